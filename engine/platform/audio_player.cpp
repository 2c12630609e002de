#include "engine/platform/audio_player.h"

#include <string>

#include "core/log.h"
#include "engine/ecs/system.h"

namespace brennic::platform {

namespace {

// What the player systems remember between frames: which entity each sound on the mixer belongs to.
struct AudioPlayback {
    struct Playing {
        ecs::Entity entity;
        bool confirmed = false;  // its AudioSink has been seen on the entity
        bool stopping = false;
    };
    uint64_t mixer = 0;  // serial of the mixer the ids below belong to; 0: none
    std::unordered_map<SoundId, Playing> playing;
    std::vector<FinishedSound> finished;  // scratch, kept to avoid allocating
};

struct AudioPlayersAdded {};

VoiceSettings voice_settings(const PlaybackSettings& s) {
    return {s.muted ? 0.0f : s.volume, s.speed, s.paused};
}

// Despawns the entity or takes its player away, as its settings say.
void finish(ecs::Ctx& c, ecs::Entity e) {
    const auto* settings = c.get<PlaybackSettings>(e);
    if (settings && settings->mode == PlaybackMode::Remove)
        c.commands().entity(e).remove<AudioPlayer, PlaybackSettings, AudioSink>();
    else
        c.commands().entity(e).despawn();
}

// The output's mixer when sounds can play on it.
Mixer* live_mixer(ecs::Ctx& c) {
    auto* out = c.world().try_resource_mut<AudioOutput>();
    return out && !out->discards() ? &out->mixer() : nullptr;
}

}  // namespace

AudioOutput& open_audio_output(ecs::App& app, const AudioSettings& settings) {
    if (app.world().contains_resource<AudioOutput>()) app.world().remove_resource<AudioOutput>();
    return app.world().emplace_resource<AudioOutput>(settings);
}

void add_audio_players(ecs::App& app) {
    if (app.world().contains_resource<AudioPlayersAdded>()) return;
    app.world().init_resource<AudioPlayersAdded>();
    app.world().init_resource<AudioPlayback>();
    app.add_system(ecs::Schedule::PostUpdate, start_audio_players, "start_audio_players");
    app.add_system(ecs::Schedule::PostUpdate, adjust_audio_players, "adjust_audio_players");
    app.add_system(ecs::Schedule::PostUpdate, finish_audio_players, "finish_audio_players");
}

void start_audio_players(ecs::Ctx& c) {
    Mixer* mixer = live_mixer(c);
    auto& book = c.res_mut<AudioPlayback>();
    if (book.mixer != (mixer ? mixer->serial() : 0)) {
        // A new output (or none): the sounds of the old one are gone with it.
        for (auto& [id, p] : book.playing)
            if (c.alive(p.entity)) finish(c, p.entity);
        book.playing.clear();
        book.mixer = mixer ? mixer->serial() : 0;
    }
    size_t refused = 0;
    c.query<ecs::Entity, const AudioPlayer&, const PlaybackSettings*, ecs::Without<AudioSink>>().each(
        [&](ecs::Entity e, const AudioPlayer& player, const PlaybackSettings* s) {
            VoiceSettings voice = voice_settings(s ? *s : PlaybackSettings{});
            std::optional<SoundId> id;
            if (mixer && player.sound) {
                if (auto source = player.sound->make_source()) {
                    id = mixer->play(std::move(source), voice);
                    if (!id) ++refused;
                }
            }
            // A sound that cannot play has finished: silence ends at once rather than never.
            if (!id) {
                finish(c, e);
                return;
            }
            c.commands().entity(e).insert(AudioSink{*id, voice});
            book.playing[*id] = {e, false, false};
        });
    if (refused > 0)
        log::debug(std::to_string(refused) + " sounds left out: " + std::to_string(Mixer::voice_capacity) +
                   " are playing");
}

void adjust_audio_players(ecs::Ctx& c) {
    Mixer* mixer = live_mixer(c);
    if (!mixer) return;
    c.query<ecs::Entity, const AudioSink&, const PlaybackSettings&>().each(
        [&](ecs::Entity e, const AudioSink& sink, const PlaybackSettings& s) {
            VoiceSettings voice = voice_settings(s);
            // Compared, not filtered on change, so a request the full queue refused goes again.
            if (voice == sink.applied || !mixer->adjust(sink.id, voice)) return;
            c.get_mut<AudioSink>(e)->applied = voice;
        });
}

void finish_audio_players(ecs::Ctx& c) {
    Mixer* mixer = live_mixer(c);
    auto& book = c.res_mut<AudioPlayback>();
    if (!mixer || mixer->serial() != book.mixer) return;
    book.finished.clear();
    mixer->collect_finished(book.finished);
    for (const FinishedSound& f : book.finished) {
        auto it = book.playing.find(f.id);
        if (it == book.playing.end()) continue;
        ecs::Entity e = it->second.entity;
        bool confirmed = it->second.confirmed;
        book.playing.erase(it);
        // A sound may end before its AudioSink is even inserted (the insert is still queued).
        const auto* sink = c.get<AudioSink>(e);
        if (sink ? sink->id == f.id : !confirmed && c.alive(e)) finish(c, e);
    }
    // A player despawned (or stripped of its sink) while its sound plays: end the sound.
    for (auto& [id, p] : book.playing) {
        if (p.stopping) continue;
        const auto* sink = c.get<AudioSink>(p.entity);
        if (sink && sink->id == id)
            p.confirmed = true;
        else if (p.confirmed || !c.alive(p.entity))
            p.stopping = mixer->stop(id);
    }
}

}  // namespace brennic::platform
