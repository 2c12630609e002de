#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ecs/ecs.h"
#include "game/sounds/sounds.h"

namespace brennic::game {
namespace {

SineAudio tone(TimeSpan duration, float hertz) { return SineAudio(duration, hertz, 1.0f); }

// Steps a decoder to its end; returns how many samples it gave.
uint64_t drain(SineDecoder& d) {
    uint64_t n = 0;
    while (d.next()) ++n;
    return n;
}

TEST(SineDecoderTest, ToneLengthsInSamples) {
    struct Case {
        TimeSpan duration;
        uint64_t samples;
    };
    const Case cases[] = {
        {TimeSpan::from_millis(500), 22050},  {TimeSpan::from_millis(2000), 88200},
        {TimeSpan::from_millis(1), 44},       {TimeSpan::from_millis(65535), 2890093},
        {TimeSpan{0, 0}, 0},                  {TimeSpan{0, 22000}, 0},
        {TimeSpan{0, 22999}, 0},              {TimeSpan{0, 23000}, 1},  // 23 us: 1.0143 samples
        {TimeSpan{1, 999999999}, 88199},      // 1999999 us, the nanoseconds below a microsecond dropped
    };
    for (const Case& c : cases) {
        SineDecoder d(tone(c.duration, 440.0f));
        std::string label = std::to_string(c.duration.seconds) + " s " + std::to_string(c.duration.nanos) + " ns";
        EXPECT_EQ(uint64_t(d.total_samples), c.samples) << label;
        EXPECT_EQ(drain(d), c.samples) << label;
        EXPECT_FALSE(d.next()) << label;  // ended for good
        EXPECT_EQ(d.total_duration(), c.duration);
    }
    // A length beyond 64 bits of microseconds times the rate does not wrap.
    SineDecoder huge(tone(TimeSpan{UINT64_MAX, 0}, 440.0f));
    EXPECT_EQ(huge.total_samples, SineDecoder::u128(UINT64_MAX) * 44100u);
    EXPECT_TRUE(huge.next());
}

TEST(SineDecoderTest, AJauntToneFromItsFirstSampleToItsEnd) {
    SineDecoder d(tone(TimeSpan::from_millis(500), 440.0f));
    EXPECT_EQ(d.sample_rate(), 44100u);
    EXPECT_EQ(d.channels(), 1u);
    EXPECT_EQ(d.phase_step, 440.0f / 44100.0f);
    EXPECT_EQ(d.radians_per_cycle, 6.2831855f);
    std::vector<float> samples;
    while (auto s = d.next()) samples.push_back(*s);
    ASSERT_EQ(samples.size(), 22050u);
    EXPECT_NEAR(samples[0], 0.062645f, 0.0000005f);
    EXPECT_EQ(samples[0], std::sin(6.2831855f * (440.0f / 44100.0f)) * (1.0f - 1.0f / 22050.0f));
    EXPECT_EQ(samples[22049], 0.0f);
    EXPECT_NE(samples[22048], 0.0f);
    for (float s : samples) ASSERT_LE(std::fabs(s), 1.0f);
    // The steps of the ending request still happened.
    EXPECT_EQ(uint64_t(d.sample_index), 22051u);
}

TEST(SineDecoderTest, TheLevelFallsLinearlyAndTheAmplitudeScalesIt) {
    SineDecoder d(SineAudio(TimeSpan::from_millis(10), 11025.0f, 0.5f));  // a quarter cycle per step
    // Every fourth step lands on the cycle's crest: the envelope times the amplitude.
    for (uint32_t i = 1; i <= 441; ++i) {
        float s = *d.next();
        if (i % 4 == 1) {
            EXPECT_NEAR(s, (1.0f - float(i) / 441.0f) * 0.5f, 1e-6f) << i;
        }
    }
    EXPECT_FALSE(d.next());
}

TEST(SineDecoderTest, ThePhaseStaysInItsCycleAtAnyPositiveFrequency) {
    for (float hz : {0.5f, 66.659996f, 440.0f, 22050.0f, 44100.0f, 50000.0f, 100000.0f, 1.0e9f}) {
        SineDecoder d(tone(TimeSpan::from_millis(100), hz));
        float before = d.phase;
        bool moved = false;
        while (d.next()) {
            ASSERT_GE(d.phase, 0.0f) << hz;
            ASSERT_LT(d.phase, 1.0f) << hz;
            moved = moved || d.phase != before;
        }
        if (hz == 44100.0f) {
            EXPECT_FALSE(moved);  // a whole cycle per step wraps to 0 every time
        } else {
            EXPECT_TRUE(moved) << hz;
        }
    }
}

TEST(SineDecoderTest, ReadFillsBlocksAndReportsTheEnd) {
    SineDecoder a(tone(TimeSpan::from_millis(500), 440.0f));
    SineDecoder b(tone(TimeSpan::from_millis(500), 440.0f));
    std::vector<float> block(1000);
    size_t total = 0;
    for (;;) {
        size_t n = a.read(block.data(), block.size());
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(block[i], *b.next());
        total += n;
        if (n < block.size()) break;
    }
    EXPECT_EQ(total, 22050u);
    EXPECT_EQ(a.read(block.data(), block.size()), 0u);
}

// Stand-ins for the events of the player, projectile and clue modules.
struct JauntEvent {};
struct ShootEvent {
    float power = 0.0f;
};
struct SecretRevealedEvent {};

struct Tone {
    uint64_t seconds;
    uint32_t nanos;
    float hertz;
    bool operator==(const Tone&) const = default;
};
void PrintTo(const Tone& t, std::ostream* os) { *os << t.seconds << " s " << t.nanos << " ns " << t.hertz << " Hz"; }

class SoundsTest : public ::testing::Test {
protected:
    SoundsTest() {
        app.world().emplace_resource<platform::AudioOutput>(platform::AudioOutput::Headless{}, 48000u, 2u);
        app.add_plugin(SoundsPlugin{});
        sounds::add_relays<JauntEvent, SecretRevealedEvent, ShootEvent>(app);
    }
    platform::Mixer& mixer() { return app.world().resource_mut<platform::AudioOutput>().mixer(); }
    // The tones of the players there are, in spawn order; checks their settings on the way.
    std::vector<Tone> tones() {
        std::vector<Tone> out;
        app.world().query<const platform::AudioPlayer&, const platform::PlaybackSettings&>().each(
            [&](const platform::AudioPlayer& p, const platform::PlaybackSettings& s) {
                auto sine = std::dynamic_pointer_cast<const SineAudio>(p.sound);
                ASSERT_TRUE(sine);
                EXPECT_EQ(sine->amplitude, 1.0f);
                EXPECT_EQ(s.mode, platform::PlaybackMode::Despawn);
                EXPECT_EQ(s.volume, 1.0f);
                EXPECT_EQ(s.speed, 1.0f);
                EXPECT_FALSE(s.paused);
                EXPECT_FALSE(s.muted);
                out.push_back({sine->duration.seconds, sine->duration.nanos, sine->frequency});
            });
        return out;
    }
    // Plays `seconds` of output, as the device would between frames.
    std::vector<float> play(double seconds) {
        size_t frames = size_t(seconds * 48000.0);
        std::vector<float> out(frames * 2);
        for (size_t done = 0; done < frames; done += 1024)
            mixer().mix(out.data() + done * 2, std::min<size_t>(1024, frames - done));
        return out;
    }
    template <class E>
    void trigger_in_update(E event) {
        app.add_system(ecs::Schedule::Update, [event, done = false](ecs::Ctx& c) mutable {
            if (!done) c.commands().trigger(event);
            done = true;
        });
    }

    ecs::App app;
};

TEST_F(SoundsTest, EachEventStartsItsTones) {
    struct Case {
        const char* name;
        AudibleEvent event;
        std::vector<Tone> tones;
    };
    const Case cases[] = {
        {"jaunt", {AudibleEvent::Jaunt{}}, {{0, 500000000, 440.0f}}},
        {"turret shot", {AudibleEvent::Shot{0.05f}}, {{0, 500000000, 66.0f}, {0, 500000000, 66.659996f}}},
        {"shot of power 0", {AudibleEvent::Shot{0.0f}}, {{0, 500000000, 60.0f}, {0, 500000000, 60.6f}}},
        {"revelation", {AudibleEvent::Revelation{}}, {{2, 0, 220.0f}}},
    };
    for (const Case& c : cases) {
        app.world().trigger(c.event);
        EXPECT_EQ(tones(), c.tones) << c.name;
        // Clear the players for the next case.
        std::vector<ecs::Entity> all;
        app.world().query<ecs::Entity, const platform::AudioPlayer&>().each(
            [&](ecs::Entity e, const platform::AudioPlayer&) { all.push_back(e); });
        for (ecs::Entity e : all) app.world().despawn(e);
    }
    // The 32-bit results the table names.
    EXPECT_EQ((0.05f + 0.05f + 1.0f) * 60.0f, 66.0f);
    EXPECT_EQ(66.0f * 1.01f, 66.659996f);
}

TEST_F(SoundsTest, TheRelaysTurnOtherModulesEventsIntoTones) {
    trigger_in_update(JauntEvent{});
    trigger_in_update(ShootEvent{0.05f});
    trigger_in_update(SecretRevealedEvent{});
    app.update(0.0);
    // Several events in one frame: one player each, two for the shot, in the order triggered.
    EXPECT_EQ(tones(), (std::vector<Tone>{{0, 500000000, 440.0f},
                                          {0, 500000000, 66.0f},
                                          {0, 500000000, 66.659996f},
                                          {2, 0, 220.0f}}));
    // Started on the mixer in the same frame, in PostUpdate.
    EXPECT_EQ(mixer().active(), 4u);
}

TEST_F(SoundsTest, TonesPlayToTheirEndAndLeaveNothingBehind) {
    size_t baseline = app.world().entity_count();
    trigger_in_update(JauntEvent{});
    trigger_in_update(ShootEvent{0.05f});
    trigger_in_update(SecretRevealedEvent{});
    app.update(0.0);
    std::vector<std::weak_ptr<const platform::Playable>> assets;
    app.world().query<const platform::AudioPlayer&>().each(
        [&](const platform::AudioPlayer& p) { assets.push_back(p.sound); });
    ASSERT_EQ(assets.size(), 4u);

    // Half a second of 44100 Hz is 24000 frames at 48 kHz: the short tones end just after.
    std::vector<float> out = play(0.5 + 0.001);
    app.update(0.0);
    EXPECT_EQ(tones(), (std::vector<Tone>{{2, 0, 220.0f}}));
    EXPECT_TRUE(assets[0].expired());
    EXPECT_FALSE(assets[3].expired());
    EXPECT_NE(out[2], 0.0f);  // sounding from the first frame

    play(1.5);
    app.update(0.0);
    EXPECT_TRUE(tones().empty());
    for (const auto& a : assets) EXPECT_TRUE(a.expired());
    EXPECT_EQ(mixer().active(), 0u);
    EXPECT_EQ(app.world().entity_count(), baseline);
}

TEST_F(SoundsTest, ManyFramesOfShotsDoNotGrowAnything) {
    // A shot every frame at 60 frames a second for ten seconds of play.
    app.add_system(ecs::Schedule::Update, [](ecs::Ctx& c) { c.commands().trigger(ShootEvent{0.05f}); });
    size_t most = 0;
    for (int frame = 0; frame < 600; ++frame) {
        app.update(1.0 / 60.0);
        play(1.0 / 60.0);
        most = std::max(most, app.world().entity_count());
    }
    // Two tones of half a second per frame: about 60 at a time, never more than the ones playing.
    EXPECT_LE(most, 70u);
    EXPECT_LE(mixer().active(), 70u);
}

TEST_F(SoundsTest, AStormOf64TonesStaysWithinFullScale) {
    for (float volume : {0.1f, 1.0f}) {
        mixer().set_volume(volume);
        app.add_system(ecs::Schedule::Update, [done = false](ecs::Ctx& c) mutable {
            for (int i = 0; !done && i < 64; ++i) sounds::ping(c.commands(), 500, 55.0f + 31.0f * float(i));
            done = true;
        });
        app.update(0.0);
        ASSERT_EQ(mixer().active(), 64u);
        std::vector<float> out = play(0.51);
        float peak = 0.0f;
        for (float s : out) peak = std::max(peak, std::fabs(s));
        EXPECT_LE(peak, 1.0f) << volume;
        EXPECT_GT(peak, 0.5f) << volume;
        app.update(0.0);
        EXPECT_EQ(mixer().active(), 0u);
    }
}

}  // namespace
}  // namespace brennic::game
