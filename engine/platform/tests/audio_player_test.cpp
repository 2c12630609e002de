/*
 * Runs the player systems against a headless output, with the test in the place of the device.
 * app.update() starts, adjusts and finishes players, play() pulls frames from the mixer, and a
 * later update acts on what ended in between. At 1000 Hz mono one frame uses one sample at normal
 * speed, so lengths can be counted by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ecs/ecs.h"
#include "engine/platform/audio_player.h"

namespace brennic::platform {
namespace {

// `samples` samples of 0.5 at 1000 Hz, so a mixer at 1000 Hz plays one sample per frame.
class Level : public SampleSource {
public:
    explicit Level(size_t samples) : left_(samples) {}
    uint32_t sample_rate() const override { return 1000; }
    size_t read(float* out, size_t count) override {
        // With 40 samples left, a request for 60 gives 40 and later ones give 0, which ends the
        // sound.
        size_t n = std::min(count, left_);
        std::fill(out, out + n, 0.5f);
        left_ -= n;
        return n;
    }

private:
    size_t left_;
};

struct Blip final : Playable {
    explicit Blip(size_t samples) : samples(samples) {}
    // A new Level each time, so players sharing one Blip do not use up each other's samples.
    std::unique_ptr<SampleSource> make_source() const override { return std::make_unique<Level>(samples); }
    size_t samples;
};

// A component that has nothing to do with sound, to show what survives when a player is taken off
// its entity.
struct Tag {};

class AudioPlayerTest : public ::testing::Test {
protected:
    AudioPlayerTest() {
        app.world().emplace_resource<AudioOutput>(AudioOutput::Headless{}, 1000, 1);
        add_audio_players(app);
        add_audio_players(app);  // a second call adds nothing
    }
    Mixer& mixer() { return app.world().resource_mut<AudioOutput>().mixer(); }
    // What the device would play next.
    std::vector<float> play(size_t frames) {
        // One float per frame is enough only because the fixture's mixer is mono.
        std::vector<float> out(frames);
        mixer().mix(out.data(), frames);
        return out;
    }
    ecs::Entity spawn(std::shared_ptr<const Playable> sound, PlaybackSettings settings = {}) {
        return app.world().spawn(Tag{}, AudioPlayer{std::move(sound)}, settings);
    }
    size_t players() { return app.world().query<const AudioPlayer&>().count(); }

    ecs::App app;
};

TEST_F(AudioPlayerTest, APlayerStartsInItsFrameAndGoesWhenItsSoundHasFinished) {
    auto blip = std::make_shared<const Blip>(100);
    // After the move below, the entity's AudioPlayer holds the sound, so this pointer expires only
    // if the despawn really lets go of it.
    std::weak_ptr<const Blip> watch = blip;
    ecs::Entity e = spawn(std::move(blip));
    blip.reset();
    app.update(0.0);
    ASSERT_NE(app.world().get<AudioSink>(e), nullptr);
    EXPECT_EQ(mixer().active(), 1u);
    EXPECT_EQ(play(60)[0], 0.5f);
    app.update(0.0);
    EXPECT_TRUE(app.world().alive(e));  // still playing
    // 60 of the 100 samples are gone, so the last 40 run out within this block.
    play(60);
    app.update(0.0);
    EXPECT_FALSE(app.world().alive(e));
    EXPECT_TRUE(watch.expired());  // the sound's data went with its player
    EXPECT_EQ(mixer().active(), 0u);
}

TEST_F(AudioPlayerTest, RemoveModeKeepsTheEntityAndTakesItsPlayer) {
    ecs::Entity e = spawn(std::make_shared<const Blip>(10), {.mode = PlaybackMode::Remove});
    app.update(0.0);
    play(20);
    app.update(0.0);
    EXPECT_TRUE(app.world().alive(e));
    EXPECT_TRUE(app.world().has<Tag>(e));
    EXPECT_FALSE(app.world().has<AudioPlayer>(e));
    EXPECT_FALSE(app.world().has<AudioSink>(e));
    EXPECT_FALSE(app.world().has<PlaybackSettings>(e));
}

TEST_F(AudioPlayerTest, SettingsReachTheMixerAtStartAndWhenChanged) {
    // The volume is set while the sound is paused; the 0.25 after resuming (0.5 x 0.5) shows that
    // it was kept.
    ecs::Entity e = spawn(std::make_shared<const Blip>(1000), {.volume = 0.5f, .paused = true});
    app.update(0.0);
    EXPECT_EQ(play(10)[0], 0.0f);
    app.world().get_mut<PlaybackSettings>(e)->paused = false;
    app.update(0.0);
    EXPECT_EQ(play(10)[0], 0.25f);
    app.world().get_mut<PlaybackSettings>(e)->muted = true;
    app.update(0.0);
    EXPECT_EQ(play(10)[0], 0.0f);
    app.world().get_mut<PlaybackSettings>(e)->muted = false;
    app.world().get_mut<PlaybackSettings>(e)->speed = 4.0f;
    app.update(0.0);
    // Pausing used no samples, but the audible and the muted block took 10 each. The 980 left last
    // about 245 frames at speed 4.
    play(300);  // 4 x 300 samples: the rest of the 1000 and more
    app.update(0.0);
    EXPECT_FALSE(app.world().alive(e));
}

TEST_F(AudioPlayerTest, DespawningAPlayingPlayerStopsItsSound) {
    ecs::Entity e = spawn(std::make_shared<const Blip>(100000));
    app.update(0.0);
    EXPECT_EQ(play(10)[0], 0.5f);
    app.world().despawn(e);
    // Gives the systems a chance to notice the despawn before the next block is mixed.
    app.update(0.0);
    EXPECT_EQ(play(10)[0], 0.0f);
    app.update(0.0);
    EXPECT_EQ(mixer().active(), 0u);
}

TEST_F(AudioPlayerTest, ASoundEndingBeforeItsSinkArrivesStillEndsItsPlayer) {
    // The device plays between the start and the clean-up of one frame, before the start's
    // commands apply.
    app.add_system(ecs::Schedule::PostUpdate, [this](ecs::Ctx&) { play(50); })
        .after(start_audio_players)
        .before(finish_audio_players);
    ecs::Entity e = spawn(std::make_shared<const Blip>(10));
    app.update(0.0);
    app.update(0.0);
    EXPECT_FALSE(app.world().alive(e));
    EXPECT_EQ(players(), 0u);
}

TEST(AudioPlayerWithoutOutput, PlayersEndAtOnceWhenNothingCanPlayThem) {
    ecs::App app;
    add_audio_players(app);
    ecs::Entity silent = app.world().spawn(AudioPlayer{std::make_shared<const Blip>(1000)}, PlaybackSettings{});
    // No PlaybackSettings here: they are optional, and without them the entity is despawned as in
    // the default mode.
    ecs::Entity empty = app.world().spawn(AudioPlayer{nullptr});
    app.update(0.0);
    EXPECT_FALSE(app.world().alive(silent));
    EXPECT_FALSE(app.world().alive(empty));
}

TEST_F(AudioPlayerTest, PlayersBeyondTheMixersCapacityEndAtOnceTheOthersPlay) {
    std::vector<ecs::Entity> all;
    // All of them ask to start in the same update, and three find no free voice.
    for (size_t i = 0; i < Mixer::voice_capacity + 3; ++i) all.push_back(spawn(std::make_shared<const Blip>(1000)));
    app.update(0.0);
    app.update(0.0);
    EXPECT_EQ(players(), Mixer::voice_capacity);
    EXPECT_EQ(mixer().active(), Mixer::voice_capacity);
    // One frame more than the 1000 samples, so every voice meets its end inside this block.
    play(1001);
    app.update(0.0);
    EXPECT_EQ(players(), 0u);
}

}  // namespace
}  // namespace brennic::platform
