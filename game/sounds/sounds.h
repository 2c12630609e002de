#pragma once
// The game's voice: short synthesised sine tones for a jaunt, a shot and a revealed secret.
// Playback and mixing belong to the platform's audio players; this module makes the tones.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/ecs/app.h"
#include "engine/ecs/system.h"
#include "engine/platform/audio_player.h"

namespace brennic::game {

// Asks for the tones of one game event. Triggered globally; nothing but the relays below
// triggers it.
struct AudibleEvent {
    struct Jaunt {};
    struct Shot {
        float power = 0.0f;  // the shot's float, copied unchanged
    };
    struct Revelation {};
    std::variant<Jaunt, Shot, Revelation> kind;
};

// A span of time: whole seconds and nanoseconds below 1,000,000,000.
struct TimeSpan {
    uint64_t seconds = 0;
    uint32_t nanos = 0;
    static TimeSpan from_millis(uint64_t millis) { return {millis / 1000, uint32_t(millis % 1000) * 1000000u}; }
    bool operator==(const TimeSpan&) const = default;
};

// One tone. Each player of it that starts gets a new SineDecoder.
class SineAudio final : public platform::Playable {
public:
    static constexpr std::string_view type_name = "SineAudio";
    static constexpr std::string_view module_path = "brennic_game::game::sounds";

    SineAudio(TimeSpan duration, float frequency, float amplitude)
        : duration(duration), frequency(frequency), amplitude(amplitude) {}
    std::unique_ptr<platform::SampleSource> make_source() const override;

    TimeSpan duration;
    float frequency;  // hertz
    float amplitude;  // peak level
};

// Synthesises one SineAudio: a mono 44100 Hz sine whose level falls linearly from full to zero
// over the tone, computed in single precision one sample at a time. Runs on the audio thread
// once handed to the mixer; it allocates nothing and takes no lock.
class SineDecoder final : public platform::SampleSource {
public:
    using u128 = unsigned __int128;
    static constexpr uint32_t rate = 44100;

    explicit SineDecoder(const SineAudio& audio);

    // One sample step; nothing once the tone has ended.
    std::optional<float> next();
    uint32_t sample_rate() const override { return sample_rate_; }
    size_t read(float* out, size_t count) override;
    static constexpr uint32_t channels() { return 1; }
    TimeSpan total_duration() const { return duration; }

    TimeSpan duration;
    uint32_t sample_rate_ = rate;
    u128 total_samples = 0;
    u128 sample_index = 0;
    float phase = 0.0f;  // in cycles, kept in [0, 1)
    float phase_step = 0.0f;
    float radians_per_cycle = 6.2831855f;
    float amplitude = 0.0f;
};

// Samples in a tone of this length at 44100 Hz (whole microseconds, rounding down).
SineDecoder::u128 tone_samples(TimeSpan duration);

namespace sounds {

// Starts one tone of amplitude 1.0: a new SineAudio and a new player entity that is despawned,
// releasing the tone, when it has finished. Identical tones play side by side.
void ping(ecs::Commands& commands, uint16_t millis, float hertz);

// Jaunt: 500 ms at 440 Hz. Shot x: 500 ms at f = (x + x + 1) * 60, then 500 ms at f * 1.01.
// Revelation: 2000 ms at 220 Hz.
void on_audible_event(ecs::Ctx& c, const AudibleEvent& event);

// Relays from the events of other modules to AudibleEvent. Each reads only its event and queues
// the trigger, so the tones start when that command applies.
template <class JauntEvent>
void relay_jaunt(ecs::Ctx& c, const JauntEvent&) {
    c.commands().trigger(AudibleEvent{AudibleEvent::Jaunt{}});
}
template <class SecretRevealedEvent>
void relay_revelation(ecs::Ctx& c, const SecretRevealedEvent&) {
    c.commands().trigger(AudibleEvent{AudibleEvent::Revelation{}});
}
template <class ShootEvent>
void relay_shot(ecs::Ctx& c, const ShootEvent& e) {
    c.commands().trigger(AudibleEvent{AudibleEvent::Shot{e.power}});
}

// Adds the three relays, in this order: jaunt, revealed secret, shot.
template <class JauntEvent, class SecretRevealedEvent, class ShootEvent>
void add_relays(ecs::App& app) {
    app.add_observer<JauntEvent>(relay_jaunt<JauntEvent>, "sounds::relay_jaunt");
    app.add_observer<SecretRevealedEvent>(relay_revelation<SecretRevealedEvent>, "sounds::relay_revelation");
    app.add_observer<ShootEvent>(relay_shot<ShootEvent>, "sounds::relay_shot");
}

}  // namespace sounds

// Adds the audio players and the AudibleEvent observer. The relays of the jaunt, shot and
// revealed-secret events are to be added here with sounds::add_relays once the modules that
// define those events exist.
struct SoundsPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
