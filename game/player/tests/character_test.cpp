// The character on the physics world, headless: it stands still on a flat floor of boxes, walks
// at 15 cells a second per Walk level, jumps 4 cells from the ground only, lands on a ghost
// platform from above and drops through it on Fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "engine/platform/input.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/cast/collisions.h"
#include "game/player/abilities.h"
#include "game/player/character.h"
#include "game/player/controller.h"
#include "game/player/health.h"

namespace brennic::game {
namespace {

// Sixty-four steps make one second, so steps(128) is two. A power of two is exact in float and
// double alike, which keeps the summed time free of rounding.
constexpr double kStep = 1.0 / 64.0;
constexpr float kRadius = 0.5f;  // the collider radius of the test character

// A platform the player can drop through, switched as the chunk module switches them.
struct Ghost {
    physics::ColliderId collider;
    // The centre of the platform, not its top, which lies half a cell higher.
    float x, y;
};

struct Counts {
    int jumps = 0;
};

// Every frame: passable while the player drops or stands below it (within the 45-degree cone
// above), solid once the player is more than three cells above the cone's edge.
void update_ghosts(ecs::Ctx& c) {
    auto player = c.query<const ecs::Transform&, const AirStatus&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    const auto& [t, status] = *player;
    physics::PhysicsWorld& world = c.res_mut<physics::Physics>().world;
    c.query<const Ghost&>().each([&](const Ghost& g) {
        // Positive while the player is inside the cone below the platform. For a platform at (0,
        // 5), a player at (0, 0) gives 5 and it is passable; at (0, 8.5) the result is -3.5 and it
        // is solid.
        const float v = (g.y - t.translation.y) - std::abs(g.x - t.translation.x);
        // Between -3 and 0 neither branch runs and the collider keeps its state. That band holds a
        // platform solid under a player standing on it, at about -1, and keeps it passable after
        // Fall is released until the player has sunk below the centre.
        if (status == AirStatus::Dropping || v > 0.0f) world.set_sensor(g.collider, true);
        else if (v < -3.0f) world.set_sensor(g.collider, false);
    });
}

// A headless app with a floor and one character. The character is spawned by a Startup system, so
// step the app at least once before asking for its position, velocity or status. That system
// captures this, so a Scene must stay where it was constructed.
struct Scene {
    ecs::App app;
    ecs::Entity character{};

    Scene(brennic::Abilities abilities, float x, float y) {
        app.init_state(ModalState(ModalState::Kind::None));
        app.init_state(ControlState::Character);
        app.order_states<ModalState, ControlState>();
        platform::add_action_map<PlayerAction>(app);
        app.add_plugin(physics::PhysicsPlugin{});
        app.add_plugin(HealthPlugin{}).add_plugin(AbilitiesPlugin{}).add_plugin(CharacterPlugin{});
        app.init_resource<Counts>();
        app.add_observer<JumpEvent>([](ecs::Ctx& c, const JumpEvent&) { ++c.res_mut<Counts>().jumps; });
        app.add_system(ecs::Schedule::PreUpdate, update_ghosts, "ghosts");

        // A floor of forty unit boxes with its top at y = 0.
        physics::PhysicsWorld& world = app.world().resource_mut<physics::Physics>().world;
        const physics::BodyId floor = world.add_body({.kind = physics::BodyKind::Static});
        for (int i = -20; i < 20; ++i) {
            physics::ColliderDesc box;
            // Each box is centred half a cell past i, so the row covers x from -20 to 20 and y
            // from -1 to 0. Walking along it crosses the seams between separate colliders.
            box.shape = physics::Box{{1.0f, 1.0f}, {float(i) + 0.5f, -0.5f}};
            world.add_collider(floor, box);
        }
        const std::pair<float, float> spot{x, y};
        app.add_system(ecs::Schedule::Startup, [abilities, spot, this](ecs::Ctx& c) {
            Character ch;
            // Keeps the collider at 0.8 of the character's radius: 0.5 / 0.8 = 0.625.
            ch.radius = kRadius / 0.8f;
            ch.collider_radius = kRadius;
            // Spawned by hand, since PlayerPlugin, whose hook would do it on entering Character,
            // isn't added here.
            character = character::spawn_body(c, ch, Abilities{abilities}, spot.first, spot.second);
        });
    }

    void ghost_platform(float x, float y, float width) {
        physics::PhysicsWorld& world = app.world().resource_mut<physics::Physics>().world;
        const physics::BodyId body = world.add_body({.kind = physics::BodyKind::Static, .position = {x, y}});
        physics::ColliderDesc box;
        box.shape = physics::Box{{width, 1.0f}, {}};
        // The platform's body is a bare physics body; the entity spawned here carries only the
        // collider's id and centre, which update_ghosts needs.
        app.world().spawn(Ghost{world.add_collider(body, box), x, y});
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) app.update(kStep);
    }
    platform::InputState& input() { return app.world().resource_mut<platform::InputState>(); }
    // Taken from the physics body rather than the transform, so the tests see the simulation's own
    // result.
    physics::Vec2 position() {
        const auto& p = app.world().resource<physics::Physics>();
        return p.world.position(p.body_of(character));
    }
    physics::Vec2 velocity() {
        const auto& p = app.world().resource<physics::Physics>();
        return p.world.linear_velocity(p.body_of(character));
    }
    const CharacterController& controller() { return *app.world().get<CharacterController>(character); }
    AirStatus status() { return *app.world().get<AirStatus>(character); }
    int jumps() { return app.world().resource<Counts>().jumps; }
};

// Walks and jumps but has no Fly entry, so W can only mean a jump in the tests that use it.
brennic::Abilities walker(float walk = 1.0f) {
    return {{Ability::EffectDuration, 1.0f}, {Ability::Walk, walk}, {Ability::Jump, 1.0f}};
}

TEST(CharacterController, StandsStillAtTheFloatHeight) {
    Scene s(walker(), 0.0f, 2.0f);
    s.steps(128);
    // The body hovers slightly: 0.5 of collider radius plus a gap of 0.01 puts its centre at 0.51
    // over the floor at 0.
    const float rest = kRadius + 0.01f;
    EXPECT_NEAR(s.position().y, rest, 0.01f);
    EXPECT_NEAR(s.position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(s.velocity().y, 0.0f, 0.01f);
    EXPECT_EQ(s.status(), AirStatus::Grounded);
    // And stays there.
    s.steps(128);
    EXPECT_NEAR(s.position().y, rest, 0.01f);
    // The drop from y = 2 and the landing must not count as a jump.
    EXPECT_EQ(s.jumps(), 0);
}

TEST(Character, ListsWhatItTouchesSoThatForageCanBeStashed) {
    // A small sensor ball where the character stands, as a forage actor is: the character's own
    // list of touching entities must name it (the stash and contact damage read that list).
    Scene s(walker(), 0.0f, 2.0f);
    // Ordered after the physics step so that the list is built from the contacts of that same
    // step.
    s.app.add_system(ecs::Schedule::FixedUpdate, collect_collisions, "collect_collisions").after("physics::step");
    s.steps(64);
    physics::Physics& physics = s.app.world().resource_mut<physics::Physics>();
    const ecs::Entity forage = s.app.world().spawn();
    // Attaching ties the body to the entity, which is what lets the list name the entity instead
    // of a bare collider. The character has had 64 steps to settle, so the ball lands right inside
    // it.
    const physics::RigidBody body =
        physics.attach(forage, {.kind = physics::BodyKind::Static, .position = {s.position().x, s.position().y}});
    physics::ColliderDesc ball;
    ball.shape = physics::Circle{0.2f, {}};
    // A sensor reports the overlap without pushing the character away from the spot.
    ball.sensor = true;
    physics.world.add_collider(body.id, ball);
    s.steps(4);
    const CollidingEntities* list = s.app.world().get<CollidingEntities>(s.character);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->contains(forage));
}

TEST(CharacterController, WalksAtFifteenCellsPerSecondPerWalkLevel) {
    for (float walk : {1.0f, 2.5f}) {
        SCOPED_TRACE(walk);
        Scene s(walker(walk), -15.0f, 0.6f);
        // Half a second to settle first, so the walk starts from the ground.
        s.steps(32);
        s.input().press(SDL_SCANCODE_D);
        // At level 2.5 this covers at most 37.5 * 40 / 64 = 23.4 cells, from -15 to about 8.4,
        // still on the floor that ends at 20.
        s.steps(40);
        EXPECT_NEAR(s.velocity().x, 15.0f * walk, 0.05f);
        // Compared exactly: the component has to mirror the body's velocity, not approximate it.
        EXPECT_EQ(s.app.world().get<LinearVelocity>(s.character)->value.x, s.velocity().x) << "the body's, for readers";
        EXPECT_NEAR(s.position().y, kRadius + 0.01f, 0.05f);
        s.input().release(SDL_SCANCODE_D);
        s.input().press(SDL_SCANCODE_A);
        // A full second leftward at 37.5 cells a second can run past the floor's edge at -20, so
        // the check that follows is on horizontal speed alone.
        s.steps(64);
        EXPECT_NEAR(s.velocity().x, -15.0f * walk, 0.05f);
    }
}

TEST(CharacterController, JumpsFourCellsFromTheGroundOnly) {
    Scene s(walker(), 0.0f, 0.6f);
    s.steps(64);
    const float rest = s.position().y;
    s.input().press(SDL_SCANCODE_W);
    float top = rest;
    bool left_ground = false;
    for (int i = 0; i < 40; ++i) {
        // One step at a time, because the peak and the airborne status would be missed by looking
        // only at the end.
        s.steps(1);
        top = std::max(top, s.position().y);
        left_ground = left_ground || s.status() == AirStatus::Airborne;
        // W is held for three steps, and the count below must still be one.
        if (i == 2) s.input().release(SDL_SCANCODE_W);
    }
    EXPECT_TRUE(left_ground);
    EXPECT_NEAR(top - rest, 4.0f, 0.2f);
    EXPECT_EQ(s.jumps(), 1) << "one take-off, one event";
    s.steps(64);
    EXPECT_NEAR(s.position().y, rest, 0.02f) << "landed";
    // A level-0 cost per jump.
    EXPECT_FLOAT_EQ(s.app.world().get<health::Health>(s.character)->value.levels[0], -0.001f);
}

TEST(CharacterController, FallNeverJumpsAndNoJumpAbilityMeansNoJump) {
    Scene fall(walker(), 0.0f, 0.6f);
    fall.steps(64);
    const float rest = fall.position().y;
    fall.input().press(SDL_SCANCODE_S);
    // A single step is enough for the key to show in the status, even on a floor that can't be
    // dropped through.
    fall.steps(1);
    EXPECT_EQ(fall.status(), AirStatus::Dropping);
    fall.steps(40);
    EXPECT_LT(fall.position().y, rest + 0.05f);
    EXPECT_EQ(fall.jumps(), 0);
    fall.input().release(SDL_SCANCODE_S);
    fall.steps(1);
    EXPECT_EQ(fall.status(), AirStatus::Grounded) << "Dropping lasts only while Fall is held";

    // The same walker without a Jump entry: an ability absent from the map must act as none at
    // all. The height from the first scene serves again, as both share floor and radius.
    Scene grounded({{Ability::EffectDuration, 1.0f}, {Ability::Walk, 1.0f}}, 0.0f, 0.6f);
    grounded.steps(64);
    grounded.input().press(SDL_SCANCODE_W);
    grounded.steps(40);
    EXPECT_LT(grounded.position().y, rest + 0.05f);
    EXPECT_EQ(grounded.jumps(), 0);
}

TEST(CharacterController, FlightLiftsOnlyInTheAirAndCostsLife) {
    Scene s({{Ability::EffectDuration, 1.0f}, {Ability::Walk, 1.0f}, {Ability::Fly, 1.0f}}, 0.0f, 3.0f);
    s.steps(1);
    // Asserted rather than expected, since the rest means nothing if the character is already on
    // the ground.
    ASSERT_EQ(s.status(), AirStatus::Airborne);
    s.input().press(SDL_SCANCODE_W);
    s.steps(32);
    EXPECT_GT(s.position().y, 3.0f) << "it rose";
    // The ceiling of 10 may be overshot by one step of thrust, 250 / 64 or about 3.9, which allows
    // roughly 13.9.
    EXPECT_LE(s.velocity().y, 10.0f + 250.0f * kStep) << "no faster than the ceiling allows";
    const float life = s.app.world().get<health::Health>(s.character)->value.levels[0];
    // Thirty-two held steps cost 0.0032. The tolerance is a fifth of one step's cost, so charging
    // one step too many or too few fails.
    EXPECT_NEAR(life, -0.0001f * 32, 2e-5f);
    EXPECT_EQ(s.jumps(), 0);
}

TEST(CharacterController, LandsOnAGhostPlatformFromAboveAndDropsThroughOnFall) {
    Scene s(walker(), 0.0f, 10.0f);
    s.ghost_platform(0.0f, 5.0f, 6.0f);  // top at 5.5
    // Starting at 10, five cells above the centre, the character finds the platform solid and
    // comes to rest at 6.01.
    s.steps(128);
    EXPECT_NEAR(s.position().y, 5.5f + kRadius + 0.01f, 0.02f) << "standing on the platform";
    EXPECT_EQ(s.status(), AirStatus::Grounded);
    s.input().press(SDL_SCANCODE_S);
    // Four steps of Fall make the platform passable. After the release the character is still
    // within the band where update_ghosts changes nothing, so it goes on falling to the floor.
    s.steps(4);
    s.input().release(SDL_SCANCODE_S);
    s.steps(128);
    EXPECT_NEAR(s.position().y, kRadius + 0.01f, 0.02f) << "dropped to the floor";

    // From below it jumps up through the platform.
    Scene up(walker(), 0.0f, 0.6f);
    // The character starts at 0.6, below the centre at 2.5, so the platform is passable before the
    // jump.
    up.ghost_platform(0.0f, 2.5f, 6.0f);  // top at 3
    up.steps(32);
    up.input().press(SDL_SCANCODE_W);
    up.steps(3);
    up.input().release(SDL_SCANCODE_W);
    float top = 0.0f;
    for (int i = 0; i < 60; ++i) {
        up.steps(1);
        top = std::max(top, up.position().y);
    }
    // Only a passage through the platform gets this high: its underside is at 2, and standing on
    // top would put the centre at 3.51.
    EXPECT_GT(top, 4.0f);
}

TEST(CharacterController, JumpSpeedReachesTheHeightOfTheSteppedArc) {
    for (float h : {1.0f, 4.0f, 9.0f}) {
        const float v = jump_speed(h, 80.0f, 1.0f, float(kStep));
        // Without damping the height of the continuous arc is v^2 / 2g, a little above the
        // damped, stepped one; the speed is thus close to sqrt(2 g h) and above it.
        EXPECT_GT(v, std::sqrt(2.0f * 80.0f * h));
        // For h = 4 the bounds are about 25.3 and 30.4.
        EXPECT_LT(v, 1.2f * std::sqrt(2.0f * 80.0f * h));
    }
    // No height must give exactly zero, not merely a small speed.
    EXPECT_EQ(jump_speed(0.0f, 80.0f, 1.0f, float(kStep)), 0.0f);
}

TEST(Character, ConsumeSourceTakesEachCandidateOnce) {
    Character ch;
    RoomInfo room;
    // The first two numbers, 7 and 9, are the place the trader is expected to offer.
    room.shape.rect = Rectangle{7, 9, 10, 10};
    const Speciality trader = Speciality::Trader{};
    EXPECT_EQ(ch.consume_source(room, trader), std::make_optional(std::pair<int32_t, int32_t>{7, 9}));
    // The character remembers the place it has used, so the same room has nothing more to give it.
    EXPECT_EQ(ch.consume_source(room, trader), std::nullopt);

    // A fresh character, because used sources are kept per character.
    Character b;
    Speciality::Botanist botanist;
    botanist.sources = {{1, 2}, {3, 4}};
    EXPECT_EQ(b.consume_source(room, botanist), std::make_optional(std::pair<int32_t, int32_t>{1, 2}));
    EXPECT_EQ(b.consume_source(room, botanist), std::make_optional(std::pair<int32_t, int32_t>{3, 4}));
    EXPECT_EQ(b.consume_source(room, botanist), std::nullopt);
    // The failed third call must leave no entry behind.
    EXPECT_EQ(b.used_sources.size(), 2u);
    // No sources means no result. The room's own place, 7,9, is still unused by this character, so
    // the check also shows that a botanist doesn't fall back on it.
    EXPECT_EQ(b.consume_source(room, Speciality::Botanist{}), std::nullopt);
}

}  // namespace
}  // namespace brennic::game
