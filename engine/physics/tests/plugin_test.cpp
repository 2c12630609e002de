// The physics world in an app: stepped per fixed update, transforms following bodies, bodies
// going with their entities.
#include <gtest/gtest.h>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"

namespace brennic::physics {
namespace {

constexpr double kStep = ecs::FixedTime::step_seconds();

class PhysicsApp : public ::testing::Test {
protected:
    void SetUp() override { app.add_plugin(PhysicsPlugin{}); }
    Physics& physics() { return app.world().resource_mut<Physics>(); }
    ecs::Entity spawn(BodyKind kind, Vec2 at) {
        ecs::Entity e = app.world().spawn(ecs::Transform::from_xyz(at.x, at.y, 3.0f));
        app.world().insert(e, physics().attach(e, BodyDesc{.kind = kind, .position = at}));
        physics().world.add_collider(physics().body_of(e), ColliderDesc{.shape = Box{}});
        return e;
    }
    ecs::App app;
};

TEST_F(PhysicsApp, EachFixedStepMovesBodiesAndTheirTransformsFollow) {
    const ecs::Entity ball = spawn(BodyKind::Dynamic, {5, 100});
    const ecs::Entity floor = spawn(BodyKind::Static, {0, 0});
    app.update(0.0);  // the first frame enters states and runs start-up; no time has passed
    EXPECT_EQ(app.world().get<ecs::Transform>(ball)->translation.y, 100.0f);

    app.update(4 * kStep);  // four fixed steps
    const ecs::Transform& t = *app.world().get<ecs::Transform>(ball);
    const float v = 80.0f * 4 * float(kStep);
    EXPECT_NEAR(physics().world.linear_velocity(physics().body_of(ball)).y, -v, 1e-3f);
    EXPECT_LT(t.translation.y, 100.0f);
    EXPECT_EQ(t.translation.x, 5.0f);
    EXPECT_EQ(t.translation.z, 3.0f) << "depth is the game's, not the body's";
    EXPECT_EQ(t.translation.y, physics().world.position(physics().body_of(ball)).y);
    EXPECT_EQ(app.world().get<ecs::Transform>(floor)->translation.y, 0.0f);

    // Paused, nothing moves.
    physics().world.set_paused(true);
    const float before = t.translation.y;
    app.update(4 * kStep);
    EXPECT_EQ(app.world().get<ecs::Transform>(ball)->translation.y, before);
}

TEST_F(PhysicsApp, BodiesGoWithTheirEntitiesOrComponents) {
    const ecs::Entity a = spawn(BodyKind::Dynamic, {0, 10});
    const ecs::Entity b = spawn(BodyKind::Dynamic, {10, 10});
    const ecs::Entity c = spawn(BodyKind::Dynamic, {20, 10});
    const BodyId old_c = physics().body_of(c);
    app.update(0.0);
    EXPECT_EQ(physics().world.body_count(), 3u);

    app.world().despawn_recursive(a);
    app.world().remove<RigidBody>(b);
    // Taken off and given a new body in the same frame: the new one stays, the old one goes.
    app.world().remove<RigidBody>(c);
    app.world().insert(c, physics().attach(c, BodyDesc{.position = {20, 20}}));
    app.update(0.0);
    EXPECT_EQ(physics().world.body_count(), 1u);
    EXPECT_FALSE(physics().body_of(a));
    EXPECT_FALSE(physics().body_of(b));
    EXPECT_FALSE(physics().world.contains(old_c));
    EXPECT_TRUE(physics().world.contains(physics().body_of(c)));
    EXPECT_EQ(physics().world.entity(physics().body_of(c)), c.bits());
}

}  // namespace
}  // namespace brennic::physics
