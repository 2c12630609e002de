/*
 * Checks the mixer by pulling blocks from it directly, as an audio thread would, and then
 * AudioOutput with real SDL drivers. The sources have a known length and level, so output samples,
 * finish reports and frame counts can be worked out by hand. Sounds that end inside mix() are
 * reported by a later collect_finished(), which is why the tests mix first and collect afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "core/log.h"
#include "engine/platform/audio.h"

namespace brennic::platform {
namespace {

// A sine tone of a given length that counts what it hands out.
class Sine : public SampleSource {
public:
    Sine(uint32_t rate, float seconds, float hz, std::atomic<size_t>* produced = nullptr, float amplitude = 1.0f)
        : rate_(rate),
          total_(size_t(std::lround(seconds * float(rate)))),
          hz_(hz),
          amplitude_(amplitude),
          produced_(produced) {}
    uint32_t sample_rate() const override { return rate_; }
    size_t read(float* out, size_t count) override {
        // done_ never passes total_, so the subtraction cannot wrap; at the end it gives 0.
        size_t n = std::min(count, total_ - done_);
        for (size_t i = 0; i < n; ++i) {
            // The phase comes from the position in the whole tone, not in this block, so the wave
            // has no jump where two reads meet.
            out[i] = amplitude_ * std::sin(6.2831853f * hz_ * float(done_ + i) / float(rate_));
        }
        done_ += n;
        if (produced_) *produced_ += n;
        return n;
    }

private:
    uint32_t rate_;
    size_t total_;
    size_t done_ = 0;
    float hz_;
    float amplitude_;
    // May be null. Atomic because with a real device the audio thread adds to it while the test's
    // thread holds the counter.
    std::atomic<size_t>* produced_;
};

// A flat level stays the same between samples, so the expected output does not depend on how the
// mixer resamples. The tests also use it to feed in NaN and infinity.
class Constant : public SampleSource {
public:
    Constant(uint32_t rate, size_t count, float value) : rate_(rate), left_(count), value_(value) {}
    uint32_t sample_rate() const override { return rate_; }
    size_t read(float* out, size_t count) override {
        size_t n = std::min(count, left_);
        std::fill(out, out + n, value_);
        left_ -= n;
        return n;
    }

private:
    uint32_t rate_;
    size_t left_;
    float value_;
};

TEST(MixerTest, SourceLastsItsLengthAtAnyRateAndIsRemovedAtItsEnd) {
    struct Case {
        uint32_t source_rate;
        size_t samples;
        size_t expected_frames;
    };
    // The expected length is samples x 48000 / source rate: 2400 samples at 24000 Hz last 0.1 s,
    // which is 4800 frames.
    for (const Case& c : {Case{48000, 48000, 48000}, Case{24000, 2400, 4800}, Case{44100, 44100, 48000}}) {
        Mixer mixer(48000, 2);
        std::vector<FinishedSound> finished;
        auto id = mixer.play(std::make_unique<Constant>(c.source_rate, c.samples, 0.5f));
        ASSERT_TRUE(id);
        EXPECT_EQ(mixer.active(), 1u);
        std::vector<float> out(512 * 2);
        size_t audible = 0;
        // 200 blocks of 512 are 102400 frames, more than twice the longest case, so every source
        // ends well within the loop.
        for (int block = 0; block < 200; ++block) {
            mixer.mix(out.data(), 512);
            for (size_t f = 0; f < 512; ++f) {
                // The source is never zero while it plays, so nonzero frames measure how long it
                // was heard, independently of the length the mixer reports.
                if (out[f * 2] != 0.0f) ++audible;
                EXPECT_EQ(out[f * 2], out[f * 2 + 1]);
            }
        }
        mixer.collect_finished(finished);
        ASSERT_EQ(finished.size(), 1u) << c.source_rate;
        EXPECT_EQ(finished[0].id, *id);
        // Resampling may round the length by a frame, so one frame either way is accepted.
        EXPECT_NEAR(double(finished[0].frames), double(c.expected_frames), 1.0) << c.source_rate;
        EXPECT_NEAR(double(audible), double(c.expected_frames), 1.0) << c.source_rate;
        EXPECT_EQ(mixer.active(), 0u);
    }
}

TEST(MixerTest, VolumeScalesTheSumAndClampsIt) {
    Mixer mixer(1000, 1);
    mixer.set_volume(0.1f);
    mixer.play(std::make_unique<Constant>(1000, 100, 0.5f));
    mixer.play(std::make_unique<Constant>(1000, 50, 0.25f));
    std::vector<float> out(100);
    mixer.mix(out.data(), 100);
    // Both sounds play at first: (0.5 + 0.25) x 0.1 = 0.075. From frame 50 only the longer one is
    // left: 0.5 x 0.1 = 0.05.
    EXPECT_FLOAT_EQ(out[0], 0.075f);
    EXPECT_FLOAT_EQ(out[49], 0.075f);
    EXPECT_FLOAT_EQ(out[50], 0.05f);
    mixer.set_volume(4.0f);
    mixer.play(std::make_unique<Constant>(1000, 10, 0.5f));
    mixer.mix(out.data(), 10);
    // 0.5 x 4 would be 2.0, which is held to full scale.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    std::vector<FinishedSound> finished;
    mixer.collect_finished(finished);
    // Two sounds ended in the first mix and one in the second; reports wait until they are
    // collected.
    EXPECT_EQ(finished.size(), 3u);
}

TEST(MixerTest, TooManySoundsAreRefusedNotLost) {
    Mixer mixer(1000, 1);
    for (size_t i = 0; i < Mixer::voice_capacity; ++i) {
        ASSERT_TRUE(mixer.play(std::make_unique<Constant>(1000, 10, 0.0f)));
    }
    // With all voices taken, play() returns an empty result instead of pushing out a sound that is
    // already playing.
    EXPECT_FALSE(mixer.play(std::make_unique<Constant>(1000, 10, 0.0f)));
    std::vector<float> out(20);
    mixer.mix(out.data(), 20);
    std::vector<FinishedSound> finished;
    mixer.collect_finished(finished);
    EXPECT_EQ(finished.size(), Mixer::voice_capacity);
    // The ended sounds have been mixed to their end and collected, so there is room again.
    EXPECT_TRUE(mixer.play(std::make_unique<Constant>(1000, 10, 0.0f)));
}

// Mixes `frames` frames in blocks of a device's size; returns the mono channel.
std::vector<float> mix_mono(Mixer& mixer, size_t frames) {
    std::vector<float> out(frames * mixer.channels());
    // Offsets count floats, so frames are multiplied by the channels. The last block is cut to fit
    // the buffer: 48000 frames are 46 blocks of 1024 and one of 896.
    for (size_t done = 0; done < frames; done += 1024) mixer.mix(out.data() + done * mixer.channels(), std::min<size_t>(1024, frames - done));
    std::vector<float> mono(frames);
    for (size_t f = 0; f < frames; ++f) mono[f] = out[f * mixer.channels()];
    return mono;
}

// Largest absolute sample in [from, to). The end is cut to the size, so the default reads to the
// end, and an empty range gives 0.
float peak(const std::vector<float>& v, size_t from = 0, size_t to = std::numeric_limits<size_t>::max()) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

TEST(MixerTest, AStormOfTonesStaysWithinFullScaleWithoutClippingTheWave) {
    for (float volume : {1.0f, 0.1f}) {
        Mixer mixer(48000, 2);
        mixer.set_volume(volume);
        // 64 different pitches from 60 to 2391 Hz, resampled from 44100 Hz. Even at volume 0.1
        // their amplitudes add up to 6.4, so the limiter may be needed in both runs.
        for (int i = 0; i < 64; ++i) {
            ASSERT_TRUE(mixer.play(std::make_unique<Sine>(44100, 1.0f, 60.0f + 37.0f * float(i), nullptr, 1.0f)));
        }
        std::vector<float> out = mix_mono(mixer, 48000);
        EXPECT_LE(peak(out), 1.0f) << volume;
        EXPECT_GT(peak(out), 0.5f) << volume;
        // peak() skips NaN, because std::max(p, NaN) keeps p, so finiteness needs a check of its
        // own.
        for (float s : out) ASSERT_TRUE(std::isfinite(s));
    }
    // Four times over full scale: a clipped sine would sit on the rails most of the time, a
    // limited one touches full scale only at its crests.
    Mixer mixer(48000, 1);
    // Equal tones started together are in phase, so they add up to one sine with a peak of 4.
    for (int i = 0; i < 4; ++i) mixer.play(std::make_unique<Sine>(48000, 1.0f, 440.0f));
    std::vector<float> out = mix_mono(mixer, 48000);
    EXPECT_LE(peak(out), 1.0f);
    size_t at_rails = size_t(std::count_if(out.begin(), out.end(), [](float s) { return std::fabs(s) >= 0.999f; }));
    // Clipping at a quarter of the peak would put about 84% of the samples on the rails. A sine
    // scaled to full scale is that close to it for about 3%, so a fifth separates the two clearly.
    EXPECT_LT(at_rails, out.size() / 5);
    // Half a second in, the wave is the same sine scaled down to about full scale.
    EXPECT_GT(peak(out, 24000, 24000 + 480), 0.95f);
}

TEST(MixerTest, TheLimiterRecoversAfterALoudPassage) {
    Mixer mixer(1000, 1);
    mixer.play(std::make_unique<Constant>(1000, 100, 4.0f));
    mixer.play(std::make_unique<Constant>(1000, 2000, 0.5f));
    std::vector<float> out = mix_mono(mixer, 2000);
    // The first sample is already 4.0 + 0.5 = 4.5, so the limiter has to act at once, without a
    // block of delay.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    // The loud sound ended at frame 100. The quiet one alone needs no limiting, so a value below
    // 0.5 shows the gain still on its way back.
    EXPECT_LT(out[150], 0.5f);  // still held down just after the peak
    EXPECT_EQ(out[1000], 0.5f);  // a second later, passed through unchanged
}

TEST(MixerTest, ABadSourceDoesNotSilenceTheOthers) {
    Mixer mixer(1000, 1);
    mixer.play(std::make_unique<Constant>(1000, 10, std::numeric_limits<float>::quiet_NaN()));
    mixer.play(std::make_unique<Constant>(1000, 10, std::numeric_limits<float>::infinity()));
    mixer.play(std::make_unique<Constant>(1000, 20, 0.25f));
    std::vector<float> out = mix_mono(mixer, 20);
    // All three sources sound here. A sum with NaN or infinity in it comes out as silence, and the
    // good source is lost with it for those frames.
    EXPECT_EQ(out[0], 0.0f);
    // The bad sources ended at frame 10. Exactly 0.25 shows that they left neither a NaN nor a
    // lowered gain behind.
    EXPECT_EQ(out[15], 0.25f);
}

TEST(MixerTest, EachSoundHasItsOwnVolumeSpeedPauseAndStop) {
    struct Case {
        const char* name;
        VoiceSettings at_start;
        float level;            // first output sample of a source of 0.5
        uint64_t frames;        // frames the 1000-sample source lasts, or 0: still playing
    };
    // Settings are volume, speed and paused. A negative volume plays as silence and a NaN speed as
    // normal speed, and silent sounds still run for their full length.
    const Case cases[] = {
        {"plain", {}, 0.5f, 1000},
        {"half volume", {0.5f, 1.0f, false}, 0.25f, 1000},
        {"silent", {0.0f, 1.0f, false}, 0.0f, 1000},
        {"bad volume", {-1.0f, 1.0f, false}, 0.0f, 1000},
        {"double speed", {1.0f, 2.0f, false}, 0.5f, 500},
        {"bad speed", {1.0f, std::numeric_limits<float>::quiet_NaN(), false}, 0.5f, 1000},
        {"paused", {1.0f, 1.0f, true}, 0.0f, 0},
    };
    for (const Case& c : cases) {
        Mixer mixer(1000, 1);
        mixer.play(std::make_unique<Constant>(1000, 1000, 0.5f), c.at_start);
        // Three times the source's length, so a sound still unfinished afterwards is being held,
        // not just slow.
        std::vector<float> out = mix_mono(mixer, 3000);
        EXPECT_EQ(out[0], c.level) << c.name;
        std::vector<FinishedSound> finished;
        mixer.collect_finished(finished);
        if (c.frames == 0) {
            EXPECT_TRUE(finished.empty()) << c.name;
        } else {
            ASSERT_EQ(finished.size(), 1u) << c.name;
            EXPECT_NEAR(double(finished[0].frames), double(c.frames), 1.0) << c.name;
        }
    }
}

TEST(MixerTest, PausingHoldsTheSoundsPlaceAndStopEndsItEarly) {
    Mixer mixer(1000, 1);
    auto held = mixer.play(std::make_unique<Constant>(1000, 300, 0.5f));
    auto cut = mixer.play(std::make_unique<Constant>(1000, 1000, 0.25f));
    ASSERT_TRUE(held && cut);
    // Adjusted before the audio thread has even taken the start: still applied.
    ASSERT_TRUE(mixer.adjust(*held, {1.0f, 1.0f, true}));
    std::vector<float> out = mix_mono(mixer, 100);
    // Only the second sound is heard, so the pause was in force from the very first frame.
    EXPECT_EQ(out[0], 0.25f);
    ASSERT_TRUE(mixer.adjust(*held, {1.0f, 1.0f, false}));
    ASSERT_TRUE(mixer.stop(*cut));
    out = mix_mono(mixer, 400);
    // 0.5 rather than 0.75: the stop also took effect at the start of the block. The paused sound
    // then plays all its 300 samples, up to frame 299.
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[299], 0.5f);
    EXPECT_EQ(out[300], 0.0f);
    std::vector<FinishedSound> finished;
    mixer.collect_finished(finished);
    ASSERT_EQ(finished.size(), 2u);
    // Reports come in the order the sounds ended, not the order they started.
    EXPECT_EQ(finished[0].id, *cut);
    EXPECT_EQ(finished[0].frames, 100u);
    EXPECT_EQ(finished[1].id, *held);
    // The sound was on the mixer for 100 frames longer than this; paused frames are not counted.
    EXPECT_EQ(finished[1].frames, 300u);
    // A sound that has ended ignores further requests.
    EXPECT_TRUE(mixer.stop(*held));
    mix_mono(mixer, 10);
    EXPECT_EQ(mixer.active(), 0u);
}

TEST(AudioOutputTest, OneSecondSineThroughTheDummyDriver) {
    AudioOutput audio({0.1f, 48000, "dummy"});
    ASSERT_TRUE(audio.has_device());
    EXPECT_EQ(audio.driver(), "dummy");
    Mixer& mixer = audio.mixer();
    std::atomic<size_t> produced{0};
    // The device may run at another rate than the one asked for. Making the tone at the mixer's
    // own rate avoids resampling, so the counts below can be exact.
    uint32_t rate = mixer.output_rate();
    auto id = mixer.play(std::make_unique<Sine>(rate, 1.0f, 440.0f, &produced));
    ASSERT_TRUE(id);
    std::vector<FinishedSound> finished;
    // The dummy driver takes about a second of real time for the tone; the limit makes a device
    // that never pulls fail the test instead of hanging it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (finished.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mixer.collect_finished(finished);
    }
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, *id);
    EXPECT_EQ(produced.load(), size_t(rate));
    EXPECT_EQ(finished[0].frames, uint64_t(rate));
    EXPECT_EQ(mixer.active(), 0u);
}

TEST(AudioOutputTest, UnknownDriverFallsBackToAWorkingOneAndNoLibraryWritesToStandardError) {
    // Whatever this machine has (CI has no sound card), only our own log line may reach stderr.
    ::testing::internal::CaptureStderr();
    {
        AudioOutput audio({1.0f, 48000, "no-such-driver"});
        EXPECT_TRUE(audio.has_device());
        EXPECT_FALSE(audio.driver().empty());
    }
    // Read after the output has been destroyed, so anything written while closing the device is
    // counted too.
    std::string err = ::testing::internal::GetCapturedStderr();
    size_t lines = size_t(std::count(err.begin(), err.end(), '\n'));
    EXPECT_LE(lines, 1u) << err;
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
}

TEST(AudioOutputTest, WithNoDeviceTheGameRunsSilentWithOneLoggedLine) {
    // Every driver SDL would choose by itself fails, as on a machine with no sound at all.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    log::Capture log;
    {
        AudioOutput audio({0.1f, 48000, ""});
        EXPECT_TRUE(audio.has_device());
        EXPECT_EQ(audio.driver(), "dummy");
        // The dummy driver still pulls from the mixer, so sounds run their length and end although
        // nobody hears them.
        EXPECT_FALSE(audio.discards());
        EXPECT_FLOAT_EQ(audio.mixer().volume(), 0.1f);
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_NE(log.lines()[0].find("sound is off"), std::string::npos) << log.text();
}

}  // namespace
}  // namespace brennic::platform
