// The cast registry and staging: one actor per home cell, vetoed cells, release when out of range,
// the debug lines of staging, and the rebuild that throws the whole cast away.
#include <gtest/gtest.h>

#include "game/base/character.h"
#include "game/cast/actors/actors.h"
#include "engine/render/particles.h"
#include "game/cast/tests/cast_fixture.h"

namespace brennic::game {
namespace {

using testing::CastApp;

const Actor kLight = Actor::Light{3};

// Each case builds its own app, optionally goes through a rebuild, sends the requests and then
// compares the registry with the actors that really exist.
TEST(CastRegistry, SpawnRequestsByHomeCell) {
    struct Case {
        const char* name;
        ControlState control;
        bool rebuild_first;
        std::vector<XY> requests;
        std::size_t members;
    };
    const Case cases[] = {
        {"two requests for one home place one actor", ControlState::Observer, false, {{1, 2}, {1, 2}}, 1},
        {"distinct homes place one each", ControlState::Observer, false, {{1, 2}, {2, 1}, {1, 3}}, 3},
        {"the birth cell is vetoed for a character after a rebuild", ControlState::Character, true, {{1000, 1000}}, 0},
        {"other cells are not vetoed", ControlState::Character, true, {{1000, 1001}}, 1},
        {"an observer's rebuild vetoes nothing", ControlState::Observer, true, {{1000, 1000}}, 1},
    };
    for (const Case& k : cases) {
        CastApp a(k.control);
        if (k.rebuild_first) {
            // The rebuild is entered through the state change, which the following step applies.
            // It has to come before the requests, because the rebuild is what fills the veto list
            // and it also empties the registry.
            a.world().resource_mut<ecs::NextState<PauseState>>().set(PauseState::RebuildNeeded);
            a.step();
        }
        EXPECT_EQ(a.cast().vetoed.size(), k.control == ControlState::Character && k.rebuild_first ? 1u : 0u) << k.name;
        for (XY h : k.requests) a.request(kLight, h);
        // Registered at once, spawned when the commands apply.
        EXPECT_EQ(a.cast().home_map.size(), k.members) << k.name;
        a.step();
        EXPECT_EQ((a.count<ecs::With<CastMember>>()), k.members) << k.name;
    }
}

// The registry looks a member up by its home cell, so hand-built CastMember values are enough to
// call despawn(); no entity has to be passed.
TEST(CastRegistry, DespawnReleasesOnlyTheRegisteredHome) {
    CastApp a;
    a.request(kLight, {5, 5});
    a.step();
    CastMember other{kLight, {}, {6, 6}, {}};
    ecs::CommandQueue q;
    ecs::Commands commands(a.world(), q);
    a.cast().despawn(commands, other);  // not registered: nothing
    EXPECT_TRUE(q.empty());
    CastMember same{kLight, {}, {5, 5}, {}};
    // The home leaves the registry and the OutOfBounds mark is put on the real actor at {5, 5}
    // once the queue is applied. The entity itself lives on until the next step, hence one marked
    // entity here and no members after it.
    a.cast().despawn(commands, same);
    q.apply(a.world());
    EXPECT_TRUE(a.cast().home_map.empty());
    EXPECT_EQ((a.count<ecs::With<OutOfBounds>>()), 1u);
    a.step();
    EXPECT_EQ((a.count<ecs::With<CastMember>>()), 0u);
}

TEST(Staging, OnStageWithGeneratorAndDebugLineExceptForage) {
    // The stage lines are kept only for the debug panel (--debug-messages).
    for (const bool debug_messages : {true, false}) {
        CastApp a;
        // Set before the first step, since lines are written or skipped at the moment an actor
        // goes on stage.
        a.world().resource_mut<DebugInfo>().debug_messages = debug_messages;
        a.request(Actor::Forage{Captivity::Wild, Species(7)}, {0x1a, 0x2b});
        a.request(kLight, {0x1a, 0x2c});
        a.step();
        std::size_t onstage = 0;
        a.world().query<const CastMember&, const Random&, ecs::With<Onstage>>().each(
            [&](const CastMember& m, const Random& r) {
                ++onstage;
                // The seed packs the home cell into 64 bits, x in the low half and y in the high
                // half: (0x1a, 0x2b) gives 0x0000002b0000001a. An actor placed again at the same
                // home thus starts with the same generator.
                EXPECT_EQ(r.state, uint64_t(m.home.first) + (uint64_t(m.home.second) << 32));
            });
        EXPECT_EQ(onstage, 2u);
        const auto& lines = a.world().resource<DebugInfo>().messages;
        std::size_t plus = 0;
        for (const std::string& l : lines)
            if (l.starts_with("+")) {
                ++plus;
                EXPECT_EQ(l, "+" + kLight.to_string() + " (()) @1a,2c");
            }
        // Two actors are on stage in either run, but only the light may leave a line, and only
        // when messages are on.
        EXPECT_EQ(plus, debug_messages ? 1u : 0u);
    }
}

TEST(Staging, ReleaseWhenOutOfRange) {
    struct Case {
        const char* name;
        bool home_extant;
        std::size_t members_after;
    };
    // Two points decide the outcome: where the actor is now and where its home is. At x = 50 the
    // actor is out of range in both cases, while the home at (0, 0) is in range only when
    // home_extant is true.
    for (const Case& k : {Case{"home still streamed: a fresh copy stands at home", true, 1},
                         Case{"home gone: released without replacement", false, 0}}) {
        CastApp a;
        a.request(kLight, {1000, 1000});  // home position (0, 0)
        a.step(2);
        ecs::Entity first{};
        a.world().query<ecs::Entity, ecs::With<CastMember>>().each([&](ecs::Entity e) { first = e; });
        // Push the actor away: the point (50, 0) is outside the streamed area.
        a.world().get_mut<ecs::Transform>(first)->translation.x = 50.0f;
        // The position was changed by hand outside an update, so the global transforms are
        // refreshed before staging looks at them.
        ecs::propagate_transforms(a.world());
        const bool home_extant = k.home_extant;
        a.set_extent([home_extant](glm::vec2 p) { return p.x < 10.0f && home_extant; });
        a.step();
        EXPECT_FALSE(a.world().alive(first)) << k.name;
        EXPECT_EQ((a.count<ecs::With<CastMember>>()), k.members_after) << k.name;
        // The registry must agree with the entities: the old entry is given up and, where a copy
        // is made, the same home is registered again for it.
        EXPECT_EQ(a.cast().home_map.size(), k.members_after) << k.name;
        if (k.home_extant) {
            // The copy stands at home, new, and goes on stage at the next fixed step.
            a.world().query<ecs::Entity, const ecs::Transform&, ecs::With<CastMember>>().each(
                [&](ecs::Entity e, const ecs::Transform& t) {
                    EXPECT_NE(e, first);
                    EXPECT_EQ(t.translation.x, 0.0f);
                });
            a.step();
            EXPECT_EQ((a.count<ecs::With<CastMember>, ecs::With<Onstage>>()), 1u);
        }
    }
}

// The actor stays out of range through several fixed steps before the update that removes it, so
// staging can meet it more than once. Handling it twice must not leave two copies on the one home.
TEST(Staging, SeveralFixedStepsBeforeAnUpdateLeaveOneCopy) {
    CastApp a;
    a.request(kLight, {1000, 1000});
    a.step(2);
    ecs::Entity first{};
    a.world().query<ecs::Entity, ecs::With<CastMember>>().each([&](ecs::Entity e) { first = e; });
    a.world().get_mut<ecs::Transform>(first)->translation.x = 50.0f;
    ecs::propagate_transforms(a.world());
    a.set_extent([](glm::vec2 p) { return p.x < 10.0f; });
    // 3/64 s is about 0.047 s, well under the frame clock's cap of 0.25 s, so all three fixed
    // steps do run.
    a.app.update(3 * testing::kStep);  // three fixed steps, then one update
    a.step();
    EXPECT_EQ((a.count<ecs::With<CastMember>>()), 1u);
    EXPECT_EQ(a.cast().home_map.size(), 1u);
}

TEST(Rebuild, ThrowsTheCastAwayAndTheRegistryIsEmptyBeforeTheNewCast) {
    CastApp a(ControlState::Character);
    // All 25 homes differ and none is the birth cell: the plants stand at y = 990, the winds at y
    // = 999 with x = 999, 1002 and so on to 1011. Nothing is merged or vetoed, so the count can be
    // exact.
    for (uint32_t i = 0; i < 20; ++i) a.request(Actor::Plant{PlantKind::Giant, i}, {1000 + i, 990});
    for (uint32_t i = 0; i < 5; ++i) a.request(Actor::Wind{8, 0, true}, {999 + 3 * i, 999});
    a.step(3);
    ASSERT_EQ((a.count<ecs::With<CastMember>>()), 25u);
    // Makes sure pictures exist before the rebuild, since the later check for zero would otherwise
    // prove nothing.
    ASSERT_GT(SvgPicture::live(), 0u);
    a.world().resource_mut<ecs::NextState<PauseState>>().set(PauseState::RebuildNeeded);
    // Watch the registry at the moment the first new spawn request arrives.
    std::optional<std::size_t> seen;
    // Only the first request after the rebuild is recorded. That is the vetoed birth cell, which
    // adds nothing to the registry, so the size read is 0 whether this observer runs before or
    // after the cast's own handling. A request sent during the rebuild step itself would be caught
    // here too.
    a.app.add_observer<CastSpawnEvent>([&](ecs::Ctx& c, const CastSpawnEvent&) {
        if (!seen) seen = c.res<Cast>().home_map.size();
    });
    a.step();
    EXPECT_EQ((a.count<ecs::With<CastMember>>()), 0u);
    EXPECT_TRUE(a.cast().home_map.empty());
    EXPECT_EQ(SvgPicture::live(), 0u);
    EXPECT_EQ(render::ParticleEffect::live(), 0u);
    a.request(kLight, {1000, 1000});  // the birth cell: vetoed
    a.request(kLight, {1001, 1000});
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, 0u);
    // The veto holds for the birth cell alone, so the neighbouring light is the single entry.
    EXPECT_EQ(a.cast().home_map.size(), 1u);
}

}  // namespace
}  // namespace brennic::game
