#pragma once
// Sounds on entities. An entity with an AudioPlayer (and optionally PlaybackSettings) is started on
// the AudioOutput resource's mixer in the next PostUpdate; when its sound has finished the entity is
// despawned (or loses its player components, as its settings say). Holding the player's handle
// keeps the sound's data alive, so the entity's despawn releases it.
//
//   platform::open_audio_output(app).set_volume(0.1f);   // the shell: the device, or its fallback
//   platform::add_audio_players(app);                    // whoever plays sounds
//   c.commands().spawn(platform::AudioPlayer{tone}, platform::PlaybackSettings{});
//
// Without an AudioOutput resource, or when it discards (no driver at all), players end at once.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/ecs/app.h"
#include "engine/platform/audio.h"

namespace brennic::platform {

// A sound that players can play: each player that starts gets a fresh source of its own.
class Playable {
public:
    virtual ~Playable() = default;
    // Called on the game thread; the mixer owns the source from then on. Nothing: no sound.
    virtual std::unique_ptr<SampleSource> make_source() const = 0;
};

enum class PlaybackMode : uint8_t {
    Despawn,  // despawn the entity when the sound has finished
    Remove,   // keep the entity; take away its AudioPlayer, PlaybackSettings and AudioSink
};

struct PlaybackSettings {
    PlaybackMode mode = PlaybackMode::Despawn;
    float volume = 1.0f;  // linear
    float speed = 1.0f;
    bool paused = false;
    bool muted = false;  // plays on, silently
};

struct AudioPlayer {
    std::shared_ptr<const Playable> sound;
};

// Added to a player entity once its sound is on the mixer.
struct AudioSink {
    SoundId id = 0;
    VoiceSettings applied;  // what the mixer was last told; changed settings are sent again
};

// Opens the output device (with the fallbacks of AudioOutput) as a resource, replacing any
// output the app had; returns it so the caller can set the global volume.
AudioOutput& open_audio_output(ecs::App& app, const AudioSettings& settings = {});

// Adds the systems that start, adjust, stop and finish players (once per app; later calls do
// nothing). They run in PostUpdate.
void add_audio_players(ecs::App& app);

// The PostUpdate systems, in their order.
void start_audio_players(ecs::Ctx& c);
void adjust_audio_players(ecs::Ctx& c);
void finish_audio_players(ecs::Ctx& c);

}  // namespace brennic::platform
