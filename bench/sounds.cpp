// The cost of the game's tones: synthesising one, and mixing many, per second of 48 kHz output.
// "core_percent" is the share of one core that playing them takes: the time a second of sound
// costs, as a percentage of that second. The goal for one tone is under 1.
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/platform/audio.h"
#include "game/sounds/sounds.h"

namespace {

using brennic::game::SineAudio;
using brennic::game::SineDecoder;
using brennic::game::TimeSpan;
using brennic::platform::FinishedSound;
using brennic::platform::Mixer;

constexpr size_t kRate = 48000;
constexpr size_t kBlock = 1024;  // frames per device callback

// The longest tone the game can ask for, so a tone outlasts many seconds of output.
SineAudio long_tone(float hertz) { return SineAudio(TimeSpan::from_millis(65535), hertz, 1.0f); }

using Clock = std::chrono::steady_clock;

// Each iteration is one second of sound, so its time in seconds, times 100, is the percentage.
void report(benchmark::State& state, Clock::duration busy) {
    double seconds = std::chrono::duration<double>(busy).count();
    state.counters["core_percent"] = 100.0 * seconds / double(state.iterations());
}

// One tone's samples for a second of sound: 44100 sample steps.
void BM_SineDecoderSecond(benchmark::State& state) {
    SineAudio tone = long_tone(440.0f);
    auto decoder = std::make_unique<SineDecoder>(tone);
    std::vector<float> block(kBlock);
    Clock::duration busy{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (size_t done = 0; done < SineDecoder::rate; done += kBlock) {
            size_t n = std::min(kBlock, SineDecoder::rate - done);
            if (decoder->read(block.data(), n) < n) decoder = std::make_unique<SineDecoder>(tone);
        }
        benchmark::DoNotOptimize(block.data());
        busy += Clock::now() - t0;
    }
    report(state, busy);
}
BENCHMARK(BM_SineDecoderSecond)->Unit(benchmark::kMicrosecond);

// N tones synthesised, resampled to 48 kHz and mixed to stereo through the limiter: one second of
// what the device asks for. N = 1 is the cost of one tone as it is really played.
void BM_MixTonesSecond(benchmark::State& state) {
    const size_t tones = size_t(state.range(0));
    Mixer mixer(kRate, 2);
    mixer.set_volume(0.1f);
    auto start = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) mixer.play(long_tone(55.0f + 31.0f * float(i)).make_source());
    };
    start(tones);
    std::vector<float> out(kBlock * 2);
    std::vector<FinishedSound> finished;
    Clock::duration busy{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (size_t done = 0; done < kRate; done += kBlock) mixer.mix(out.data(), std::min(kBlock, kRate - done));
        benchmark::DoNotOptimize(out.data());
        busy += Clock::now() - t0;
        state.PauseTiming();
        finished.clear();
        mixer.collect_finished(finished);
        start(finished.size());  // keep N playing
        state.ResumeTiming();
    }
    report(state, busy);
}
BENCHMARK(BM_MixTonesSecond)->Arg(1)->Arg(2)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
