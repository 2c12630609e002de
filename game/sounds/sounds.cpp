/*
 * Turns an audible game event into sine tones and computes their samples. The observer picks
 * length and pitch from the kind of event and calls ping, which spawns a player entity holding a
 * shared, constant SineAudio. make_source builds a new SineDecoder per call, so two playbacks of
 * one tone share no position. Samples are then pulled in blocks through read, which steps next;
 * phase and sample_index carry over from block to block.
 */
#include "game/sounds/sounds.h"

#include <cmath>
#include <utility>

namespace brennic::game {

SineDecoder::u128 tone_samples(TimeSpan duration) {
    using u128 = SineDecoder::u128;
    // Nanoseconds below a microsecond are dropped: 23000 ns is 23 us, and 23 * 44100 / 1000000
    // rounds down to 1 sample.
    u128 micros = u128(duration.seconds) * 1000000u + duration.nanos / 1000u;
    return micros * SineDecoder::rate / 1000000u;
}

std::unique_ptr<platform::SampleSource> SineAudio::make_source() const {
    return std::make_unique<SineDecoder>(*this);
}

SineDecoder::SineDecoder(const SineAudio& audio)
    : duration(audio.duration),
      total_samples(tone_samples(audio.duration)),
      phase_step(audio.frequency / 44100.0f),
      amplitude(audio.amplitude) {}

std::optional<float> SineDecoder::next() {
    phase = std::fmod(phase + phase_step, 1.0f);
    sample_index += 1;
    // With no samples at all this is 1 - 1/0, minus infinity: the tone ends at the first request.
    float envelope = 1.0f - float(sample_index) / float(total_samples);
    // An envelope of exactly zero still counts as a sample: 500 ms gives 22050 samples, the last
    // one silent, and request 22051 ends the tone.
    if (envelope < 0.0f) return std::nullopt;
    return envelope * std::sin(phase * radians_per_cycle) * amplitude;
}

size_t SineDecoder::read(float* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        std::optional<float> s = next();
        if (!s) return i;
        out[i] = *s;
    }
    return count;
}

namespace sounds {

void ping(ecs::Commands& commands, uint16_t millis, float hertz) {
    auto tone = std::make_shared<const SineAudio>(TimeSpan::from_millis(millis), hertz, 1.0f);
    commands.spawn(platform::AudioPlayer{std::move(tone)},
                   platform::PlaybackSettings{.mode = platform::PlaybackMode::Despawn,
                                              .volume = 1.0f,
                                              .speed = 1.0f,
                                              .paused = false,
                                              .muted = false});
}

void on_audible_event(ecs::Ctx& c, const AudibleEvent& event) {
    ecs::Commands& commands = c.commands();
    if (std::holds_alternative<AudibleEvent::Jaunt>(event.kind)) {
        ping(commands, 500, 440.0f);
    } else if (const auto* shot = std::get_if<AudibleEvent::Shot>(&event.kind)) {
        float x = shot->power;
        // Power 0.05 gives 66 Hz; the second tone, at about 66.66 Hz, makes the pair beat slowly.
        float f = (x + x + 1.0f) * 60.0f;
        ping(commands, 500, f);
        ping(commands, 500, f * 1.01f);
    } else {
        ping(commands, 2000, 220.0f);
    }
}

}  // namespace sounds

void SoundsPlugin::build(ecs::App& app) {
    platform::add_audio_players(app);
    app.add_observer<AudibleEvent>(sounds::on_audible_event, "sounds::on_audible_event");
}

}  // namespace brennic::game
