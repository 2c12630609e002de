// Behaviour maths: the per-actor generator, attraction, random pushes, grow-in, contact damage
// and the modal gate.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "game/base/character.h"
#include "game/base/modal.h"
#include "game/cast/behaviours.h"
#include "game/cast/cast.h"
#include "game/cast/collisions.h"
#include "world/util/rng.h"

namespace brennic::game {
namespace {

// Each generator is compared with an Rng started from the same seed, so one extra or missing draw
// would shift the later values and fail. The bounds for below() run from 1, where only 0 passes,
// to 0x80000001, just over half the 32-bit range.
TEST(Random, IsTheWorldsWyrandWithUnbiasedBoundedDraws) {
    Random r{12345};
    Rng w(12345);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(r.next_u64(), w.next_u64());
    Random u{0};
    Rng v(0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(u.unit(), v.next_f32());
    Random b{99};
    for (uint32_t n : {1u, 2u, 3u, 7u, 107u, 0x80000001u})
        for (int i = 0; i < 50; ++i) ASSERT_LT(b.below(n), n);
}

TEST(Attraction, PullGrowsToTenUnitsThenIsCutOffByTheLimit) {
    struct Case {
        glm::vec2 d;
        float limit, strength;
        glm::vec2 force;
    };
    // The rows follow force = d * strength / q with q = |d|² + 100, and the pull acts only while q
    // is below the limit. For d = (10, 0), q = 100 + 100 = 200 and the force is 10 * 500 / 200 =
    // 25. The added 100 keeps the division defined at the target, where d is zero, and puts the
    // strongest pull at distance 10.
    const Case cases[] = {
        {{10, 0}, 10000, 500, {25, 0}},      // q = 200
        {{100, 0}, 10000, 500, {0, 0}},      // q = 10100 > limit
        {{0, 0}, 10000, 500, {0, 0}},        // at the target
        {{0, -10}, 200, 500, {0, 0}},        // q = 200 = limit: not strictly greater
        {{0, -10}, 200.5f, 500, {0, -25}},
        {{3, 4}, 140, 400, {0, 0}},          // q = 125 < 140: pulled
    };
    for (const Case& k : cases) {
        const glm::vec2 f = attraction(k.d, k.limit, k.strength);
        // This row's expected force is worked out here and its table entry is not read: 3 * 400 /
        // 125 = 9.6 has no exact binary form, so it gets a tolerance. The other rows come out
        // exact and are compared with ==.
        if (k.d == glm::vec2(3, 4)) {
            EXPECT_NEAR(f.x, 3 * 400 / 125.0f, 1e-4);
            continue;
        }
        EXPECT_EQ(f, k.force) << k.d.x << "," << k.d.y;
    }
}

TEST(NonFinitePushes, NeverReachThePhysicsWorld) {
    physics::PhysicsWorld world({0, 0});
    const physics::BodyId b = world.add_body(physics::BodyDesc{});
    world.add_collider(b, physics::ColliderDesc{});
    // The counter runs on across calls, so the test measures the rise from this value instead of
    // expecting an absolute count.
    const std::size_t before = dropped_pushes();
    apply_force(world, b, {NAN, 0});
    apply_impulse(world, b, {0, INFINITY});
    apply_torque(world, b, NAN);
    apply_angular_impulse(world, b, -INFINITY);
    EXPECT_EQ(dropped_pushes(), before + 4);
    // The step would turn an accepted push into velocity. With zero gravity nothing else moves the
    // body, so exact zeros are right, and a NaN velocity would fail too because NaN equals
    // nothing.
    world.step(1.0f / 64);
    EXPECT_EQ(world.linear_velocity(b), (physics::Vec2{0, 0}));
    EXPECT_EQ(world.angular_velocity(b), 0.0f);
}

// Each test gets a new app with the behaviours, no open overlay and a bare Physics resource. No
// physics plugin is added, so a test that wants forces to become velocity steps the physics world
// itself.
class Behaviours : public ::testing::Test {
protected:
    void SetUp() override {
        app.init_state(ModalState(ModalState::Kind::None));
        app.insert_resource(physics::Physics({0, 0}));
        app.add_plugin(BehavioursPlugin{});
        app.insert_resource(Hits{});
        // Damage is observed through the event alone: each impact is appended to Hits, which is
        // not cleared between updates, so counts taken from it are running totals for the test.
        app.add_observer<ActorImpactEvent>(
            [](ecs::Ctx& c, const ActorImpactEvent& e) { c.res_mut<Hits>().list.push_back(e); });
        app.update(0.0);
    }
    struct Hits {
        std::vector<ActorImpactEvent> list;
    };
    ecs::World& w() { return app.world(); }
    ecs::App app;
};

TEST_F(Behaviours, GrowInScalesThenLeavesTheLastScale) {
    // Lifetime 0.5 and frames of 0.15 s (the frame clock caps a frame at 0.25 s).
    const ecs::Entity e = w().spawn(ecs::Transform{}, ecs::Visibility::Hidden, Aging{0.0f, 0.5f});
    // The scale is age / lifetime: 0.15 / 0.5 = 0.3, then 0.6 and 0.9. The actor is spawned Hidden
    // and must be visible from the first of these frames.
    for (float expected : {0.3f, 0.6f, 0.9f}) {
        app.update(0.15);
        EXPECT_NEAR(w().get<ecs::Transform>(e)->scale.x, expected, 1e-5);
        EXPECT_EQ(*w().get<ecs::Visibility>(e), ecs::Visibility::Visible);
        EXPECT_NE(w().get<Aging>(e), nullptr);
    }
    // Age reaches 0.6, past the lifetime of 0.5, so Aging is removed without another scale being
    // written. The actor therefore stays at 0.9 and is not rounded up to 1.
    app.update(0.15);
    EXPECT_EQ(w().get<Aging>(e), nullptr);
    EXPECT_NEAR(w().get<ecs::Transform>(e)->scale.x, 0.9f, 1e-5);
    // A first frame of 0 ends the grow-in at once with the spawn scale.
    ecs::Transform t;
    t.scale = glm::vec3(0.2f);
    const ecs::Entity z = w().spawn(t, ecs::Visibility::Hidden, Aging{0.0f, 1.0f});
    app.update(0.0);
    EXPECT_EQ(w().get<Aging>(z), nullptr);
    EXPECT_EQ(w().get<ecs::Transform>(z)->scale.x, 0.2f);
}

TEST_F(Behaviours, ContactDamageWithCooldownAndForEveryTouchingCharacter) {
    // A zero-length timer ticked once is finished from the start, so the harmless actor is ready
    // to strike in the first run. Its duration changing from 0 to 1.0 below shows that the
    // cooldown was restarted from the component's second value.
    ecs::Timer done(0.0, ecs::Timer::Mode::Once);
    done.tick(0.0);
    const ecs::Entity actor = w().spawn(Deadly{2.0f}, Onstage{}, AttackCooldown{ecs::Timer(0.2, ecs::Timer::Mode::Once), 0.2f});
    const ecs::Entity harmless = w().spawn(Deadly{0.0f}, Onstage{}, AttackCooldown{done, 1.0f});
    const ecs::Entity aging = w().spawn(Deadly{1.0f}, Onstage{}, Aging{0.0f, 100.0f});
    const ecs::Entity a = w().spawn(Character{}, CollidingEntities{{actor}});
    const ecs::Entity b = w().spawn(Character{}, CollidingEntities{{aging, harmless}});
    // The event's entity is the character that was hit, not the actor that dealt the damage, so
    // hits are counted per victim.
    auto from = [&](ecs::Entity who) {
        std::size_t n = 0;
        for (const auto& h : w().resource<Hits>().list) n += h.entity == who;
        return n;
    };
    app.update(0.1);  // `actor`'s cooldown runs: no hit yet
    EXPECT_EQ(from(a), 0u);
    // The Aging actor hits (contact damage does not wait for the grow-in), in every run as it has
    // no cooldown; the harmless one restarts its cooldown and deals nothing.
    EXPECT_EQ(from(b), 1u);
    EXPECT_DOUBLE_EQ(w().get<AttackCooldown>(harmless)->timer.duration(), 1.0);
    EXPECT_FALSE(w().get<AttackCooldown>(harmless)->timer.finished());
    app.update(0.15);  // finishes after this run's check
    EXPECT_EQ(from(a), 0u);
    // The timer stood at 0.1 + 0.15 = 0.25 of 0.2 after the previous run, so this run finds it
    // finished and hits. The restarted cooldown blocks the run after it, leaving one hit on `a`,
    // while `b` has taken one from the Aging actor in each of the four runs.
    app.update(0.01);  // hits, and starts again
    app.update(0.01);
    EXPECT_EQ(from(a), 1u);
    EXPECT_EQ(from(b), 4u);
}

TEST_F(Behaviours, NothingRunsWhileAnOverlayIsOpen) {
    const ecs::Entity e = w().spawn(ecs::Transform{}, ecs::Visibility::Hidden, Aging{0.0f, 1.0f},
                                    AttackCooldown{ecs::Timer(1.0, ecs::Timer::Mode::Once), 1.0f});
    // The state change is only queued here and takes effect inside the next update. Age and
    // cooldown must still be 0 after both updates, so the gate has to close before the behaviours
    // of that same update run.
    w().resource_mut<ecs::NextState<ModalState>>().set(ModalState(ModalState::Kind::Pouch));
    app.update(0.5);
    app.update(0.5);
    EXPECT_EQ(w().get<Aging>(e)->age, 0.0f);
    EXPECT_EQ(w().get<AttackCooldown>(e)->timer.elapsed(), 0.0);
}

TEST_F(Behaviours, AttractionSkipsAgingActorsAndNeedsExactlyOneCharacter) {
    auto& physics = w().resource_mut<physics::Physics>();
    // Gives an entity a body at the same place as its transform and stores the handle from
    // attach() on it, which links the two. The extra components go in at spawn, before any system
    // sees the entity.
    auto body_at = [&](glm::vec2 p, auto... extra) {
        const ecs::Entity e = w().spawn(ecs::Transform::from_xyz(p.x, p.y), extra...);
        physics::BodyDesc d;
        d.position = {p.x, p.y};
        w().insert(e, physics.attach(e, d));
        physics.world.add_collider(physics.body_of(e), physics::ColliderDesc{});
        return e;
    };
    const ecs::Entity pulled = body_at({0, 0}, AttractedToCharacter{10000, 500});
    // The offset to the character is (10, -3), so q = 109 + 100 = 209, far below the limit of
    // 10000. Distance would allow the pull, so only Aging can be what keeps this body still.
    const ecs::Entity aging = body_at({0, 3}, AttractedToCharacter{10000, 500}, Aging{0.0f, 100.0f});
    w().spawn(ecs::Transform::from_xyz(10, 0), Character{});
    app.update(0.0);
    // The update only applies the force; velocity appears once the world is stepped, so the order
    // of these two calls matters.
    physics.world.step(1.0f / 64);
    EXPECT_GT(physics.world.linear_velocity(physics.body_of(pulled)).x, 0.0f);
    EXPECT_EQ(physics.world.linear_velocity(physics.body_of(aging)).x, 0.0f);
    // With two characters nobody is pulled.
    physics.world.set_linear_velocity(physics.body_of(pulled), {0, 0});
    w().spawn(ecs::Transform::from_xyz(-10, 0), Character{});
    app.update(0.0);
    physics.world.step(1.0f / 64);
    EXPECT_EQ(physics.world.linear_velocity(physics.body_of(pulled)).x, 0.0f);
}

TEST_F(Behaviours, RandomPushDrawsOnlyWhenItMayAct) {
    // odds 0 and not newly on stage: no draw at all; magnitude 0: neither draw; a RandomImpulse
    // newly on stage still makes its turn draw.
    struct Case {
        const char* name;
        bool impulse;
        uint32_t odds;
        float magnitude;
        bool fresh;
        // Expected number of generator draws; -1 stands for at least one, where chance decides
        // whether a second follows.
        int draws;
    };
    const Case cases[] = {
        {"force, odds 0, not new", false, 0, 1.0f, false, 0},
        {"force, odds 0, new", false, 0, 1.0f, true, 1},
        {"force, magnitude 0, new", false, 5, 0.0f, true, 0},
        {"force, odds 5, not new", false, 5, 1.0f, false, -1},  // one bounded draw, maybe a push draw
        {"impulse, magnitude 0, new", true, 5, 0.0f, true, 1},
        {"impulse, odds 0, new", true, 0, 1.0f, true, 2},
    };
    for (const Case& k : cases) {
        const uint64_t seed = 77;
        ecs::Entity e;
        if (!k.fresh) {
            // Onstage has to live through one update before the push component is added, so that
            // the later update no longer sees it as new. The state is then put back to the seed,
            // so the count below starts from a known point.
            e = w().spawn(ecs::Transform{}, Random{seed}, Onstage{});
            app.update(0.01);  // Onstage is no longer new to the systems
            w().get_mut<Random>(e)->state = seed;
        } else {
            e = w().spawn(ecs::Transform{}, Random{seed});
            w().insert(e, Onstage{});
        }
        if (k.impulse)
            w().insert(e, RandomImpulse{k.odds, k.magnitude, 0.1f});
        else
            w().insert(e, RandomForce{k.odds, k.magnitude, 0.1f});
        app.update(0.01);
        // Draws are counted by replaying: a second generator with the same seed is advanced until
        // its state matches the actor's. No draw means the loop ends at 0, and the cap of 10 stops
        // it if the states never meet.
        Random probe{seed};
        const uint64_t after = w().get<Random>(e)->state;
        int draws = 0;
        while (probe.state != after && draws < 10) probe.next_u64(), ++draws;
        if (k.draws >= 0)
            EXPECT_EQ(draws, k.draws) << k.name;
        else
            EXPECT_GE(draws, 1) << k.name;
        // Removes the actor so that the next case's updates do not run on it as well.
        w().despawn(e);
    }
}

}  // namespace
}  // namespace brennic::game
