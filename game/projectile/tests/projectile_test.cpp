// Projectiles: firing patterns and spread, direction, ageing, and popping on impact.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "game/cast/actors/actors.h"
#include "game/cast/collisions.h"
#include "game/projectile/projectile.h"
#include "game/base/camera.h"

namespace brennic::game {
namespace {

// next_shot advances the emitter's count itself, so these loops only call it again and n mirrors
// the count as it stood before the call.
TEST(NextShot, PatternGroupsAndSpread) {
    // 0x0000000F: eight periods per group; counts 0-7 fire with g = 15, 8-63 do not; repeats at 64.
    ProjectileEmitter e;
    // The low three bits of F are 7, which means eight periods per group. The group for count n is
    // therefore (n / 8) % 8, and only group 0 is nonzero.
    e.pattern = 0x0000000F;
    // 130 counts cover two whole cycles of 64 and two more, so the wrap is checked at 64 and again
    // at 128.
    for (uint64_t n = 0; n < 130; ++n) {
        const Shot s = next_shot(e);
        const bool fires = (n % 64) < 8;
        ASSERT_EQ(s.fire, fires) << n;
        if (fires) {
            ASSERT_EQ(s.group, 15u);
        }
    }
    // 0x88888888: every period fires with g = 8 and spin +0.8 * power.
    ProjectileEmitter f;
    // The low three bits of 8 are zero, so each group lasts a single period and the count steps
    // through the groups one by one.
    f.pattern = 0x88888888;
    f.power = 0.5f;
    for (int n = 0; n < 20; ++n) {
        const Shot s = next_shot(f);
        ASSERT_TRUE(s.fire);
        ASSERT_EQ(s.group, 8u);
        ASSERT_FLOAT_EQ(s.angular_velocity, 0.8f * 0.5f);
    }
    // spread 3, count becoming 4 (even): offset -(h mod 3) * step with h = (pattern >> 4) & 15.
    ProjectileEmitter g;
    g.pattern = 0x999999F8;  // p = 1; group of count 3 is 9 (fires, odd: negative spin)
    g.spread = 3;
    g.spread_step = 0.25f;
    g.power = 1.0f;
    // With one-period groups, count 3 picks the fourth digit from the right, a 9. The spread uses
    // the count after the increment, 4, while the spin follows the group's value.
    g.count = 3;
    const Shot s = next_shot(g);
    ASSERT_TRUE(s.fire);
    EXPECT_EQ(g.count, 4u);
    const uint32_t h = (g.pattern >> 4) & 15;
    // Here h is 15 and 15 mod 3 is 0, so the expected offset is zero.
    EXPECT_FLOAT_EQ(s.offset, -float(h % 3) * 0.25f);
    EXPECT_FLOAT_EQ(s.angular_velocity, 9 * -0.1f);
}

TEST(ProjectileSize, GrowsShrinksAndEndsAtTheLifetimeBound) {
    struct Case {
        float age, lifetime, size;
    };
    // The size steps from 1.0 to 1.1 just past age 0.2, then falls linearly. At lifetime 5 it
    // reaches zero at 0.2 + 1.1 * 4.8 = 5.48, later than the lifetime itself.
    const Case cases[] = {{0.0f, 5, 0.0f}, {0.1f, 5, 0.5f}, {0.2f, 5, 1.0f}, {0.2001f, 5, 1.1f}, {5.48f, 5, 0.0f}};
    for (const Case& k : cases) EXPECT_NEAR(projectile_size(k.age, k.lifetime), k.size, 1e-3) << k.age;
    // The sign on either side of 5.48 is what marks the end of a projectile, so it is checked
    // apart from the rounded values above.
    EXPECT_GT(projectile_size(5.47f, 5), 0.0f);
    EXPECT_LE(projectile_size(5.49f, 5), 0.0f);
}

// The fixture runs the projectile plugin in a bare app and records its events in a Log resource,
// so the tests read what was sent as well as the state of the entities.
class Projectiles : public ::testing::Test {
protected:
    void SetUp() override {
        app.insert_resource(physics::Physics({0, 0}));
        app.insert_resource(Log{});
        app.add_plugin(ProjectilePlugin{});
        app.add_observer<ProjectileImpactEvent>(
            [](ecs::Ctx& c, const ProjectileImpactEvent& e) { c.res_mut<Log>().impacts.push_back(e); });
        app.add_observer<ShootEvent>([](ecs::Ctx& c, const ShootEvent&) { ++c.res_mut<Log>().shots; });
        // An update of zero seconds gets the first frame over with before a test spawns anything,
        // without advancing time.
        app.update(0.0);
    }
    struct Log {
        std::vector<ProjectileImpactEvent> impacts;
        int shots = 0;
    };
    // 1/64 is exact in binary, so the steps add up without drift and a timer with a 1/64 period
    // completes once per step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) app.update(1.0 / 64);
    }
    ecs::World& w() { return app.world(); }
    ecs::App app;
};

TEST_F(Projectiles, FiredAlongTheUpAxisWithTheBaseAngleUnsigned) {
    // Only the size of the turn counts: a quarter turn left and one right must give the same
    // direction, although the rotations are opposite.
    for (float turn : {0.0f, std::numbers::pi_v<float> / 2, -std::numbers::pi_v<float> / 2}) {
        ecs::Transform t;
        t.rotation = glm::angleAxis(turn, glm::vec3(0, 0, 1));
        // This pattern fires on every period and the spread is zero, so the velocity has length 4
        // with no sideways offset.
        ProjectileEmitter e{ecs::Timer(1.0 / 64, ecs::Timer::Mode::Repeating), 0, 0x88888888, 4.0f, 0.0f, 0, 5.0f, 0.1f};
        const ecs::Entity emitter = w().spawn(t, e);
        step();
        step();  // the spawn and its body apply at the end of the step
        bool found = false;
        w().query<const Projectile&, const physics::RigidBody&>().each([&](const Projectile& p, const physics::RigidBody& b) {
            // The emitter fires again on the second step, so only the first projectile found from
            // this emitter is examined.
            if (p.source != emitter || found) return;
            found = true;
            const physics::Vec2 v = w().resource<physics::Physics>().world.linear_velocity(b.id);
            // Base angle 0 fires along +y; a quarter turn either way fires toward +x.
            EXPECT_NEAR(v.x, turn == 0.0f ? 0.0f : 4.0f, 1e-3) << turn;
            EXPECT_NEAR(v.y, turn == 0.0f ? 4.0f : 0.0f, 1e-3) << turn;
        });
        EXPECT_TRUE(found);
        w().despawn_recursive(emitter);
        // The entities are gathered first and despawned afterwards, because despawning inside the
        // query would change what it is walking over. Clearing them keeps one turn's shots out of
        // the next.
        std::vector<ecs::Entity> gone;
        w().query<ecs::Entity, ecs::With<Projectile>>().each([&](ecs::Entity p) { gone.push_back(p); });
        for (ecs::Entity p : gone) w().despawn_recursive(p);
    }
}

TEST_F(Projectiles, RemovedWhenItsAgePassesTheBound) {
    // With lifetime 5 the bound is 5.48, not 5. After 350 steps the size is 1.1 - 5.26875 / 4.8,
    // about 0.002, and after 352 it is about -0.004.
    const ecs::Entity p = w().spawn(Projectile{ecs::Entity{}, 5.0f, 0.0f, 1.0f, 1.0f}, ecs::Transform{});
    step(350);  // 5.47 s
    EXPECT_TRUE(w().alive(p));
    step(2);  // 5.5 s
    EXPECT_FALSE(w().alive(p));
}

TEST_F(Projectiles, AtMostOnePopsPerStepAndNeverOnItsOwnEmitter) {
    const ecs::Entity emitter = w().spawn(ecs::Transform{});
    const ecs::Entity target = w().spawn(ecs::Transform{});
    // The three cover the cases: touching only the shooter, touching the shooter and a target, and
    // touching only a target. The second must report the target, not the shooter listed before it.
    const ecs::Entity own = w().spawn(Projectile{emitter, 50, 0, 1, 1}, ecs::Transform{}, CollidingEntities{{emitter}});
    const ecs::Entity a = w().spawn(Projectile{emitter, 50, 0, 1, 2}, ecs::Transform{}, CollidingEntities{{emitter, target}});
    const ecs::Entity b = w().spawn(Projectile{emitter, 50, 0, 1, 3}, ecs::Transform{}, CollidingEntities{{target}});
    step();
    auto& log = w().resource_mut<Log>();
    ASSERT_EQ(log.impacts.size(), 1u);
    EXPECT_EQ(log.impacts[0].entity, target);
    // Both rates start at 1, so a sum of 7 means that one became 6 and the other stayed. Which of
    // the two pops first is left open.
    EXPECT_EQ(w().get<Projectile>(a)->rate + w().get<Projectile>(b)->rate, 7.0f);
    step();
    EXPECT_EQ(log.impacts.size(), 2u);
    EXPECT_EQ(w().get<Projectile>(own)->rate, 1.0f);
}

TEST_F(Projectiles, TheFormsOneLayerOfRadiusZeroIsHiddenAndFinite) {
    ProjectileEmitter e{ecs::Timer(1.0 / 64, ecs::Timer::Mode::Repeating), 0, 0x88888888, 4.0f, 0.0f, 0, 5.0f, 0.1f};
    w().spawn(ecs::Transform{}, e);
    step(2);
    std::size_t layers = 0;
    w().query<const render::SquareMesh&, const render::KaleidoscopeMaterial&, const ecs::Visibility&>().each(
        [&](const render::SquareMesh& m, const render::KaleidoscopeMaterial& l, const ecs::Visibility& v) {
            ++layers;
            // A radius of zero makes a ratio of radii a division by zero, so the ratio is pinned
            // to 0 and the colour must stay finite.
            EXPECT_EQ(m.half_size, 0.0f);
            EXPECT_EQ(l.ratio, 0.0f);
            EXPECT_TRUE(std::isfinite(l.colour.r));
            EXPECT_EQ(v, ecs::Visibility::Hidden);
        });
    // The checks above sit inside a query and would pass unseen if it matched nothing, so at least
    // one layer is required.
    EXPECT_GE(layers, 1u);
    EXPECT_GE(w().resource<Log>().shots, 1);
}

TEST_F(Projectiles, AllGoWhenTheCameraPropsChange) {
    // A lifetime of 50 puts the age bound near 55 seconds, so one step of ageing cannot be what
    // removes it.
    w().spawn(Projectile{ecs::Entity{}, 50, 0, 1, 1}, ecs::Transform{});
    w().insert_resource(CameraProps::at(5, 5));
    step();
    EXPECT_EQ(w().query<ecs::With<Projectile>>().count(), 0u);
}

}  // namespace
}  // namespace brennic::game
