/*
 * Drives the physics world through its public calls and compares positions, velocities and contact
 * lists with values worked out by hand. The helpers build a body with one collider and step the
 * world at the fixed rate. The entity numbers given to bodies serve as their names, so a contact
 * list can be compared as a plain list of numbers. Many checks depend on a body having settled or
 * fallen asleep first, so the length of each run matters as much as the check after it.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "engine/physics/physics.h"

namespace brennic::physics {
namespace {

constexpr float kDt = 1.0f / 64.0f;  // the game's fixed step
constexpr float kPi = std::numbers::pi_v<float>;

// Rounds the time to whole steps: 0.1 seconds is 6.4 steps and runs 6.
void run(PhysicsWorld& w, float seconds) {
    for (int i = 0; i < int(std::lround(seconds / kDt)); ++i) w.step(kDt);
}

// Keeps the list's order, so comparing the result also checks which contact began first.
std::vector<std::uint64_t> entities(std::span<const Touch> touches) {
    std::vector<std::uint64_t> out;
    for (const Touch& t : touches) out.push_back(t.entity);
    return out;
}

struct Made {
    BodyId body;
    ColliderId collider;
};

// The body goes in first because the collider needs its id. A refused body hands on an empty id,
// and the collider is then refused as well.
Made make(PhysicsWorld& w, BodyDesc body, ColliderDesc collider) {
    Made m{w.add_body(body), {}};
    m.collider = w.add_collider(m.body, collider);
    return m;
}

Made ball(PhysicsWorld& w, Vec2 at, std::uint64_t entity, ColliderDesc c = {Circle{0.5f}}) {
    return make(w, {.position = at, .entity = entity}, c);
}

// A static slab whose top is at y = 0.5.
Made slab(PhysicsWorld& w, std::uint64_t entity, ColliderDesc c = {Box{{20.0f, 1.0f}}}) {
    // The body stays at the origin, so a ball of radius 0.5 at rest on it has its centre at y = 1,
    // the height many tests below look for.
    return make(w, {.kind = BodyKind::Static, .entity = entity}, c);
}

TEST(Physics, BodiesFallAtTheRateOfGravityTimesTheirScale) {
    EXPECT_EQ(PhysicsWorld().gravity(), (Vec2{0.0f, -80.0f}));
    for (float scale : {1.0f, 0.5f, 0.0f, -0.25f}) {
        SCOPED_TRACE(scale);
        PhysicsWorld w;
        const BodyId b = make(w, {.position = {0, 100}, .gravity_scale = scale}, {Circle{0.5f}}).body;
        const int n = 64;
        for (int i = 0; i < n; ++i) w.step(kDt);
        // Velocity first, then position: after n steps y0 + g h^2 n (n + 1) / 2.
        const float g = -80.0f * scale;
        // At scale 1 the speed after 64 steps is -80 and the height 100 - 80 * 2080 / 4096 =
        // 59.375. The exact parabola would give 60, so the tight tolerance pins the order of
        // integration too. The scale of -0.25 makes the body rise.
        EXPECT_NEAR(w.linear_velocity(b).y, g * n * kDt, 1e-3f);
        EXPECT_NEAR(w.position(b).y, 100.0f + g * kDt * kDt * n * (n + 1) / 2.0f, 2e-3f);
        EXPECT_EQ(w.position(b).x, 0.0f);
    }
}

TEST(Physics, DampingSlowsBodiesToTheirTerminalSpeed) {
    PhysicsWorld w;
    // The character's damping: it falls no faster than gravity over damping, 80 units a second.
    const BodyId fall = make(w, {.position = {0, 1000}, .linear_damping = 1.0f}, {Circle{0.5f}}).body;
    const BodyId spin =
        make(w, {.angular_velocity = 10.0f, .angular_damping = 1.0f, .gravity_scale = 0.0f}, {Circle{0.5f}}).body;
    w.step(kDt);
    // Damping divides the velocity by 1 + damping * dt, giving about 9.8462. Multiplying by 1 -
    // damping * dt would give 9.8438, which the tolerance rejects.
    EXPECT_NEAR(w.angular_velocity(spin), 10.0f / (1.0f + kDt), 1e-4f);
    run(w, 10.0f);
    EXPECT_NEAR(w.linear_velocity(fall).y, -80.0f, 0.1f);
    EXPECT_NEAR(w.angular_velocity(spin), 0.0f, 1e-3f);
}

TEST(Physics, StaticAndKinematicBodiesIgnoreGravityAndKinematicOnesPassThroughWalls) {
    PhysicsWorld w;
    // The wall spans x from 1.5 to 2.5, so the ghost has to go right through it to get from 0 to 3
    // in the second below.
    const BodyId wall = make(w, {.kind = BodyKind::Static, .position = {2, 5}}, {Box{{1, 10}}}).body;
    const BodyId ghost =
        make(w, {.kind = BodyKind::Kinematic, .position = {0, 5}, .linear_velocity = {3, 0}}, {Circle{0.5f}}).body;
    run(w, 1.0f);
    EXPECT_EQ(w.position(wall), (Vec2{2, 5}));
    EXPECT_NEAR(w.position(ghost).x, 3.0f, 1e-4f);
    EXPECT_EQ(w.position(ghost).y, 5.0f);
    EXPECT_TRUE(w.touching(ghost).empty());  // neither body is dynamic: no contact at all
    EXPECT_EQ(w.kind(ghost), BodyKind::Kinematic);
}

// The distance from p to the segment from a to b.
float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    // Clamping keeps the nearest point on the segment, so a p beyond either end is measured to
    // that end. The points a and b must differ, or the division is by zero.
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST(Physics, StaticBoxesAndTrianglesHoldBodiesAndASlopeRollsABall) {
    PhysicsWorld w;
    slab(w, 1, {Box{{200.0f, 1.0f}}});  // the floor, top at y = 0.5
    // A box standing on the floor, top at y = 2.5.
    make(w, {.kind = BodyKind::Static, .position = {-6, 1.5f}}, {Box{{2, 2}}});
    const BodyId on_box = ball(w, {-6, 5}, 2).body;
    // A slope from (-2, 4.5) down to (2, 0.5): high on the left, as a left slope cell.
    make(w, {.kind = BodyKind::Static, .position = {0, 0.5f}}, {Triangle{{-2, 0}, {2, 0}, {-2, 4}}});
    const BodyId roller = ball(w, {-1.5f, 6}, 3).body;

    float lowest_gap = 1.0f;  // of the ball's surface above the slope's face and the floor
    for (int i = 0; i < 64 * 3; ++i) {
        w.step(kDt);
        const Vec2 p = w.position(roller);
        const float face = segment_distance(p, {-2, 4.5f}, {2, 0.5f});
        // The floor counts once the centre is past the slope's foot at x = 2. For a ball resting
        // at (3, 1) the foot is about 1.12 away and the floor 0.5, so the floor is taken and the
        // gap is 0 after the radius comes off.
        lowest_gap = std::min(lowest_gap, std::min(face, p.x > 2.0f ? p.y - 0.5f : face) - 0.5f);
    }
    EXPECT_NEAR(w.position(on_box).y, 3.0f, 0.02f);
    EXPECT_NEAR(w.position(on_box).x, -6.0f, 1e-3f);
    EXPECT_GT(lowest_gap, -0.03f);          // never sank into the slope or the floor
    EXPECT_GT(w.position(roller).x, 2.5f);  // rolled down and off to the right
    EXPECT_NEAR(w.position(roller).y, 1.0f, 0.03f);
    // Rolling, not sliding: it turned clockwise by about the distance over its radius.
    EXPECT_LT(w.rotation(roller), -2.0f * (w.position(roller).x + 1.5f) * 0.8f);
}

TEST(Physics, SensorsReportOverlapsAndStopBlockingWhenSwitched) {
    PhysicsWorld w;
    const Made platform = slab(w, 100, {Box{{4, 1}}});
    const BodyId first = ball(w, {0, 3}, 1).body;
    run(w, 2.0f);  // long enough to come to rest and fall asleep
    ASSERT_NEAR(w.position(first).y, 1.0f, 0.02f);
    EXPECT_EQ(entities(w.touching(first)), (std::vector<std::uint64_t>{100}));

    // Passable: the resting ball drops through, still reported while it overlaps.
    w.set_sensor(platform.collider, true);
    EXPECT_TRUE(w.is_sensor(platform.collider));
    // Three steps from rest fall 80 * 6 / 4096, about 0.12, so the ball is still inside the slab
    // and both lists must name the other body.
    run(w, 3 * kDt);
    // Fails if switching the collider leaves the sleeping ball asleep, hanging where it was.
    EXPECT_LT(w.position(first).y, 1.0f);
    EXPECT_EQ(entities(w.touching(first)), (std::vector<std::uint64_t>{100}));
    EXPECT_EQ(entities(w.touching(platform.body)), (std::vector<std::uint64_t>{1}));
    run(w, 1.0f);
    EXPECT_LT(w.position(first).y, -3.0f);
    EXPECT_TRUE(w.touching(first).empty());
    EXPECT_TRUE(w.touching(platform.body).empty());

    // A ball falling through the sensor is seen overlapping on the way.
    const BodyId second = ball(w, {0, 3}, 2).body;
    // The ball starts to overlap after about 0.22 s and is through at about 0.32 s, so the list is
    // looked at after every step; a single look at the end would miss it.
    bool overlapped = false;
    for (int i = 0; i < 64; ++i) {
        w.step(kDt);
        overlapped |= entities(w.touching(platform.body)) == std::vector<std::uint64_t>{2};
    }
    EXPECT_TRUE(overlapped);
    EXPECT_LT(w.position(second).y, -1.0f);

    // Solid again: the next ball lands on it.
    w.set_sensor(platform.collider, false);
    const BodyId third = ball(w, {0, 3}, 3).body;
    run(w, 2.0f);
    EXPECT_NEAR(w.position(third).y, 1.0f, 0.02f);
    EXPECT_EQ(entities(w.touching(platform.body)), (std::vector<std::uint64_t>{3}));
}

TEST(Physics, LayersFilterBothWays) {
    struct Case {
        const char* name;
        Layers ball, floor;
        bool sensor_floor;
        bool touched, held;
    };
    // Each pair holds memberships, then filters. In the wind row the ball's filters 17 (16 + 1)
    // hold the floor's layer 16, and the floor's 11 (8 + 2 + 1) hold the ball's 8, so the two
    // interact, but a sensor does not hold. In the last row the ball's filters 1 miss the floor's
    // layer 2, so no contact arises.
    const Case cases[] = {
        {"all meet all", {}, {}, false, true, true},
        {"fauna on the cave", {2, 27}, {1, kAllLayers}, false, true, true},
        {"forage on the cave", {4, 1}, {1, kAllLayers}, false, true, true},
        {"the ball's filters miss the floor", {kAllLayers, 2}, {1, kAllLayers}, false, false, false},
        {"the floor's filters miss the ball", {2, kAllLayers}, {1, 1}, false, false, false},
        {"projectile through wind", {8, 17}, {16, 11}, true, true, false},
        {"forage past fauna", {4, 1}, {2, 27}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        slab(w, 100, {.shape = Box{{20, 1}}, .sensor = c.sensor_floor, .layers = c.floor});
        const BodyId b = ball(w, {0, 3}, 1, {.shape = Circle{0.5f}, .layers = c.ball}).body;
        bool touched = false;
        for (int i = 0; i < 128; ++i) {
            w.step(kDt);
            // Gathered over all the steps, because a ball passing through a sensor no longer
            // overlaps it at the end.
            touched |= !w.touching(b).empty();
        }
        EXPECT_EQ(touched, c.touched);
        // Held means resting at y = 1 after two seconds; a ball that was not stopped is more than
        // 150 units below by then.
        EXPECT_EQ(std::abs(w.position(b).y - 1.0f) < 0.02f, c.held);
    }

    // Changing the layers at run time frees a resting, sleeping ball.
    PhysicsWorld w;
    const Made floor = slab(w, 100, {.shape = Box{{20, 1}}, .layers = {1, kAllLayers}});
    const BodyId b = ball(w, {0, 3}, 1, {.shape = Circle{0.5f}, .layers = {2, kAllLayers}}).body;
    run(w, 2.0f);
    ASSERT_NEAR(w.position(b).y, 1.0f, 0.02f);
    // The floor's new filters, 4, no longer hold the ball's layer 2. One side refusing is enough
    // to end the contact, and the ball must also wake to fall.
    w.set_layers(floor.collider, {1, 4});
    EXPECT_EQ(w.layers(floor.collider), (Layers{1, 4}));
    run(w, 1.0f);
    EXPECT_LT(w.position(b).y, -2.0f);
    EXPECT_TRUE(w.touching(b).empty());
}

TEST(Physics, RestitutionIsTheAverageOfTheTwoColliders) {
    struct Case {
        float ball, floor, bounce;
    };
    // The engine alone would take the larger value: every row but the equal ones tells them apart.
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.4f}, {0.0f, 0.8f, 0.4f},
                          {0.8f, 0.8f, 0.8f}, {1.0f, 0.5f, 0.75f}, {0.2f, 0.6f, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ball) + " on " + std::to_string(c.floor));
        PhysicsWorld w;
        slab(w, 100, {.shape = Box{{20, 1}}, .restitution = c.floor});
        // Without gravity the ball meets the floor at exactly 10 and keeps its rebound speed
        // afterwards, so the velocity at the end of the run is the bounce itself: 7.5 for 1.0 on
        // 0.5.
        const BodyId b = make(w, {.position = {0, 3}, .linear_velocity = {0, -10}, .gravity_scale = 0.0f},
                              {.shape = Circle{0.5f}, .restitution = c.ball})
                             .body;
        run(w, 1.0f);
        EXPECT_NEAR(w.linear_velocity(b).y, 10.0f * c.bounce, 0.05f);
    }
}

TEST(Physics, CollisionListsKeepTheOrderContactsBeganAndDropEndedOnes) {
    PhysicsWorld w;
    const BodyId floor = slab(w, 100).body;
    // The balls have 1, 3 and 5 units to fall, which takes about 0.16, 0.27 and 0.35 s, so the
    // contacts begin in the order 1, 2, 3.
    const BodyId a = ball(w, {-3, 2}, 1).body;  // lands first
    const BodyId b = ball(w, {0, 4}, 2).body;
    const BodyId c = ball(w, {3, 6}, 3).body;  // lands last
    run(w, 2.0f);
    EXPECT_EQ(entities(w.touching(floor)), (std::vector<std::uint64_t>{1, 2, 3}));
    for (BodyId x : {a, b, c}) EXPECT_EQ(entities(w.touching(x)), (std::vector<std::uint64_t>{100}));
    EXPECT_EQ(w.touching(a)[0].body, floor);

    w.apply_impulse(b, {0, 20});  // the middle one leaves...
    // The ball's mass is pi / 4, so it leaves at about 25 units a second and is in the air for
    // some 0.64 s: still up after these 6 steps, and down again well within the next run.
    run(w, 0.1f);
    EXPECT_EQ(entities(w.touching(floor)), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_TRUE(w.touching(b).empty());
    run(w, 2.0f);  // ...and comes back last
    EXPECT_EQ(entities(w.touching(floor)), (std::vector<std::uint64_t>{1, 3, 2}));

    w.set_transform(a, {-3, 10}, 0);  // lifted while asleep, it falls back and lands last
    run(w, 1.0f);
    EXPECT_NEAR(w.position(a).y, 1.0f, 0.02f);
    EXPECT_EQ(entities(w.touching(floor)), (std::vector<std::uint64_t>{3, 2, 1}));
}

TEST(Physics, APausedWorldStandsStillAndKeepsItsPushesForTheNextStep) {
    PhysicsWorld w;
    const BodyId floor = slab(w, 100).body;
    const BodyId resting = ball(w, {-3, 2}, 1).body;
    run(w, 1.0f);
    const BodyId flying =
        make(w, {.position = {0, 5}, .linear_velocity = {0, 3}, .gravity_scale = 0.0f, .entity = 2}, {Circle{0.5f}})
            .body;
    // A force of 64 * m over a step of 1/64 s changes the velocity by exactly 1, whatever the
    // mass.
    const float m = w.mass(flying).mass;
    w.set_paused(true);
    EXPECT_TRUE(w.paused());
    const Vec2 before = w.position(resting);
    w.apply_force(flying, {64.0f * m, 0});
    // These 64 paused steps must neither use up the waiting force nor clear it.
    run(w, 1.0f);
    EXPECT_EQ(w.position(flying), (Vec2{0, 5}));
    EXPECT_EQ(w.linear_velocity(flying), (Vec2{0, 3}));
    EXPECT_EQ(w.position(resting), before);
    EXPECT_EQ(entities(w.touching(floor)), (std::vector<std::uint64_t>{1}));

    w.set_paused(false);
    w.step(kDt);  // the force waited: it acts over this step, and only this one
    EXPECT_NEAR(w.linear_velocity(flying).x, 1.0f, 1e-5f);
    w.step(kDt);
    EXPECT_NEAR(w.linear_velocity(flying).x, 1.0f, 1e-5f);
    // Two steps of upward motion at speed 3, and nothing from the paused second.
    EXPECT_NEAR(w.position(flying).y, 5.0f + 2.0f * 3.0f * kDt, 1e-4f);
    w.apply_force(flying, {-64.0f * m, 0});  // a later push is not lost behind the first
    w.step(kDt);
    EXPECT_NEAR(w.linear_velocity(flying).x, 0.0f, 1e-5f);
}

TEST(Physics, RemovingABodyCleansEveryContactAndWakesWhatRestedOnIt) {
    PhysicsWorld w;
    const BodyId floor = slab(w, 100).body;
    const BodyId a = ball(w, {-3, 2}, 1).body;
    const BodyId b = ball(w, {0, 4}, 2).body;
    const BodyId c = ball(w, {3, 6}, 3).body;
    run(w, 2.0f);  // all three asleep on the floor
    ASSERT_EQ(entities(w.touching(floor)), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(w.body_count(), 4u);

    EXPECT_TRUE(w.remove_body(b));
    EXPECT_FALSE(w.remove_body(b));
    EXPECT_EQ(entities(w.touching(floor)), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(w.body_count(), 3u);
    // The stale id names nothing, not even a body that takes over its slot.
    const BodyId d = ball(w, {20, 20}, 4).body;
    // Matching on the slot's index alone would let b name d if d took the freed slot, and the
    // calls on b below would then reach d.
    EXPECT_NE(d, b);
    EXPECT_FALSE(w.contains(b));
    EXPECT_EQ(w.entity(b), 0u);
    EXPECT_TRUE(w.touching(b).empty());
    w.apply_impulse(b, {0, 100});
    w.set_transform(b, {0, 0}, 0);
    // No step has run since d was added, so its position must be exactly the one it was given.
    EXPECT_EQ(w.position(d), (Vec2{20, 20}));

    EXPECT_TRUE(w.remove_body(floor));
    // The lists are empty at once, before another step runs. The fall checked afterwards shows
    // that the sleeping balls were woken.
    EXPECT_TRUE(w.touching(a).empty());
    EXPECT_TRUE(w.touching(c).empty());
    run(w, 1.0f);
    EXPECT_LT(w.position(a).y, -2.0f);
    EXPECT_LT(w.position(c).y, -2.0f);
}

TEST(Physics, PushesChangeVelocityByTheMassFromShapeAndDensity) {
    const MassProperties disc = mass_of(Circle{1.0f}, 4.0f);
    EXPECT_NEAR(disc.mass, 4.0f * kPi, 1e-4f);
    EXPECT_NEAR(disc.inertia, 0.5f * disc.mass, 1e-4f);
    // The box sits 3 units off the body's origin, yet its inertia is about its own centre: 2 * 5 /
    // 12, or about 0.83. Taken about the origin it would be larger by 2 * 9 = 18.
    const MassProperties box = mass_of(Box{{2, 1}, {3, 0}}, 1.0f);
    EXPECT_NEAR(box.mass, 2.0f, 1e-5f);
    EXPECT_NEAR(box.centre.x, 3.0f, 1e-5f);
    EXPECT_NEAR(box.inertia, 2.0f * (4.0f + 1.0f) / 12.0f, 1e-4f);

    struct Case {
        const char* name;
        void (*push)(PhysicsWorld&, BodyId);
        Vec2 velocity;  // after one step
        float spin;
    };
    const float m = disc.mass, i = disc.inertia;
    // A force or torque is scaled by the step's length, an impulse is not: a force of 10 gives 10
    // * kDt / m where an impulse of 10 gives 10 / m. The spins follow the same rule with the
    // inertia in place of the mass.
    const Case cases[] = {
        {"force", [](PhysicsWorld& w, BodyId b) { w.apply_force(b, {10, -4}); }, {10 * kDt / m, -4 * kDt / m}, 0},
        {"impulse", [](PhysicsWorld& w, BodyId b) { w.apply_impulse(b, {10, 0}); }, {10 / m, 0}, 0},
        {"torque", [](PhysicsWorld& w, BodyId b) { w.apply_torque(b, 5); }, {}, 5 * kDt / i},
        {"angular impulse", [](PhysicsWorld& w, BodyId b) { w.apply_angular_impulse(b, 5); }, {}, 5 / i},
        {"two forces add", [](PhysicsWorld& w, BodyId b) { w.apply_force(b, {1, 0}), w.apply_force(b, {2, 0}); },
         {3 * kDt / m, 0}, 0},
        {"non-finite values are ignored",
         [](PhysicsWorld& w, BodyId b) {
             w.apply_force(b, {NAN, 0});
             w.apply_impulse(b, {INFINITY, 0});
             w.apply_torque(b, NAN);
             w.apply_angular_impulse(b, -INFINITY);
         },
         {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        const BodyId b = make(w, {.gravity_scale = 0.0f}, {.shape = Circle{1.0f}, .density = 4.0f}).body;
        EXPECT_NEAR(w.mass(b).mass, m, 1e-4f);
        c.push(w, b);
        w.step(kDt);
        EXPECT_NEAR(w.linear_velocity(b).x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(w.linear_velocity(b).y, c.velocity.y, 1e-5f);
        EXPECT_NEAR(w.angular_velocity(b), c.spin, 1e-5f);
    }

    // A body without colliders takes its mass outright; fixed rotation ignores torques;
    // static bodies are not pushed.
    PhysicsWorld w;
    const BodyId bare = w.add_body({.gravity_scale = 0.0f, .fixed_rotation = true});
    const MassProperties small = mass_of(Circle{0.2f}, 1.0f);
    // With no collider there is no shape to derive a mass from, so the impulse below divides by
    // this one: 1 / (0.04 * pi), about 7.96.
    w.set_mass(bare, small);
    EXPECT_NEAR(w.mass(bare).mass, 0.04f * kPi, 1e-6f);
    w.apply_impulse(bare, {1, 0});
    w.apply_angular_impulse(bare, 1);
    EXPECT_NEAR(w.linear_velocity(bare).x, 1.0f / small.mass, 1e-3f);
    EXPECT_EQ(w.angular_velocity(bare), 0.0f);
    const BodyId wall = slab(w, 7).body;
    w.apply_force(wall, {100, 100});
    w.apply_impulse(wall, {100, 100});
    w.step(kDt);
    EXPECT_EQ(w.position(wall), (Vec2{0, 0}));
}

TEST(Physics, FastBodiesKeepTheirSpeedUpToTheDocumentedLimit) {
    // The character at its top airborne speed (60 per walking level 4, times 5 with flight level 4).
    PhysicsWorld w;
    // At 300 units a second the body covers about 4.7 units per step, over the 2 allowed per
    // internal step, so it keeps its speed only if the step is split.
    const BodyId fast = make(w, {.linear_velocity = {300, 0}, .gravity_scale = 0.0f}, {Circle{0.5f}}).body;
    // The three moving bodies run in lanes 50 units apart, so they cannot meet one another.
    const BodyId too_fast = make(w, {.position = {0, 50}, .linear_velocity = {5000, 0}, .gravity_scale = 0.0f},
                                 {Circle{0.5f}})
                                .body;
    // Nor does a fast ball pass through a thin wall.
    make(w, {.kind = BodyKind::Static, .position = {10, -50}}, {Box{{0.5f, 10}}});
    // The wall is 0.5 thick and the shot moves about 4.7 per step, so checking for overlap at the
    // end of each step alone could miss the wall.
    const BodyId shot =
        make(w, {.position = {0, -50}, .linear_velocity = {300, 0}, .gravity_scale = 0.0f}, {Circle{0.1f}}).body;
    // Set up before the run because the line about the slowed body is logged while stepping.
    log::Capture capture;
    run(w, 1.0f);
    EXPECT_NEAR(w.position(fast).x, 300.0f, 0.05f);
    EXPECT_NEAR(w.linear_velocity(too_fast).x, max_speed(kDt), 0.5f);
    // 2 units times 8 internal steps times 64 steps a second.
    EXPECT_NEAR(max_speed(kDt), 1024.0f, 1e-3f);
    EXPECT_LT(w.position(shot).x, 10.0f);
    EXPECT_NE(capture.text().find("faster than the physics allows"), std::string::npos);
}

TEST(Physics, DebugLinesOutlineEveryColliderInItsColour) {
    PhysicsWorld w;
    const Colour cyan{0, 1, 1, 1}, yellow{1, 1, 0, 1};
    const Made box = make(w, {.kind = BodyKind::Static, .position = {5, 5}}, {.shape = Box{{2, 1}}, .debug_colour = cyan});
    const Made disc = make(w, {.kind = BodyKind::Static, .position = {-5, 0}, .rotation = kPi / 2},
                           {.shape = Circle{1.0f}, .debug_colour = yellow});
    make(w, {.kind = BodyKind::Static}, {Triangle{{0, 0}, {1, 0}, {0, 1}}});

    std::vector<DebugLine> lines = w.debug_lines();
    // Four sides of the box, 16 segments of the circle plus its radius, and three sides of the
    // triangle. The index ranges below rely on the lines following the order in which the
    // colliders were added.
    ASSERT_EQ(lines.size(), 4u + 17u + 3u);
    std::vector<Vec2> corners;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].colour, cyan);
        EXPECT_EQ(lines[i].b, lines[(i + 1) % 4].a);
        corners.push_back(lines[i].a);
    }
    // The outline may start at any corner, so each expected one is searched for: the box is
    // centred on (5, 5) with half sides 1 and 0.5.
    for (Vec2 want : {Vec2{4, 4.5f}, Vec2{6, 4.5f}, Vec2{6, 5.5f}, Vec2{4, 5.5f}}) {
        EXPECT_NE(std::find(corners.begin(), corners.end(), want), corners.end()) << want.x << "," << want.y;
    }
    for (int i = 4; i < 21; ++i) {
        EXPECT_EQ(lines[i].colour, yellow);
        // Holds for the radius line at index 20 as well, since its end b lies on the rim.
        EXPECT_NEAR(std::hypot(lines[i].b.x + 5, lines[i].b.y), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(lines[20].b.y, 1.0f, 1e-5f);  // the radius shows the quarter turn
    EXPECT_EQ(lines[21].colour, kDefaultDebugColour);

    w.set_debug_colour(box.collider, yellow);
    EXPECT_EQ(w.debug_colour(box.collider), yellow);
    EXPECT_EQ(w.debug_lines()[0].colour, yellow);
    w.remove_body(disc.body);
    // Removing the body takes its collider along, so the circle's 17 lines disappear from the
    // count below.
    EXPECT_FALSE(w.contains(disc.collider));
    EXPECT_EQ(w.debug_lines().size(), 4u + 3u);
}

TEST(Physics, RayCastsFindTheFirstSolidColliderItsLayersMeet) {
    PhysicsWorld w;
    const BodyId floor = slab(w, 100, {.shape = Box{{20, 1}}, .layers = {1, kAllLayers}}).body;
    make(w, {.kind = BodyKind::Static, .position = {0, 3}, .entity = 101}, {.shape = Box{{2, 1}}, .sensor = true});
    const BodyId self = ball(w, {0, 8}, 1).body;

    // The ray passes the ball at y = 8, which is ignored, and the sensor around y = 3, which is
    // skipped, before it reaches the floor's top at 0.5. That is 9.5 of its 20 units, hence the
    // fraction 0.475.
    const auto hit = w.ray_cast({0, 10}, {0, -10}, {}, self);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->body, floor);
    EXPECT_EQ(hit->entity, 100u);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-5f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(hit->fraction, 9.5f / 20.0f, 1e-5f);

    EXPECT_EQ(w.ray_cast({0, 10}, {0, -10})->entity, 1u);       // its own body, unless ignored
    EXPECT_FALSE(w.ray_cast({0, 10}, {0, -10}, {2, 2}, self));  // layers that miss the floor
    // The ray ends at y = 1, half a unit above the floor.
    EXPECT_FALSE(w.ray_cast({5, 8}, {5, 1}, {}, self));         // stops short
    EXPECT_FALSE(w.ray_cast({5, 8}, {5, 8}));                   // no segment at all
}

TEST(Physics, InvalidBodiesAndCollidersAreRefusedWithALoggedLine) {
    PhysicsWorld w;
    const BodyId b = w.add_body({});
    struct Case {
        const char* name;
        ColliderDesc desc;
    };
    const Case cases[] = {
        {"zero radius", {Circle{0.0f}}},
        {"negative radius", {Circle{-1.0f}}},
        {"NaN radius", {Circle{NAN}}},
        {"box thinner than the tolerance", {Box{{0.001f, 1.0f}}}},
        {"collinear triangle", {Triangle{{0, 0}, {1, 0}, {2, 0}}}},
        {"sliver triangle", {Triangle{{0, 0}, {1, 0}, {0.5f, 0.001f}}}},
        {"repeated corner", {Triangle{{0, 0}, {1, 0}, {1, 0}}}},
        {"negative density", {.shape = Circle{1.0f}, .density = -1.0f}},
        {"NaN restitution", {.shape = Circle{1.0f}, .restitution = NAN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a line logged by an earlier one cannot satisfy the
        // check.
        log::Capture capture;
        EXPECT_FALSE(w.add_collider(b, c.desc));
        EXPECT_NE(capture.text().find("Refused a collider"), std::string::npos);
    }
    // A refused collider must leave nothing behind, and the body must still accept a valid one
    // afterwards.
    EXPECT_EQ(w.debug_lines().size(), 0u);
    EXPECT_TRUE(w.add_collider(b, {Triangle{{0, 0}, {1, 0}, {0, 1}}}));

    log::Capture capture;
    EXPECT_FALSE(w.add_body({.position = {NAN, 0}}));
    EXPECT_FALSE(w.add_body({.linear_damping = -1.0f}));
    EXPECT_FALSE(w.add_collider(BodyId{}, {Circle{1.0f}}));
    EXPECT_NE(capture.text().find("Refused a physics body"), std::string::npos);
    EXPECT_EQ(w.body_count(), 1u);
    // The body is dynamic and under gravity, so a world that advanced at all would move it; an
    // unchanged position shows that both step lengths were turned away.
    w.step(NAN);
    w.step(-1.0f);
    EXPECT_EQ(w.position(b), (Vec2{0, 0}));
}

}  // namespace
}  // namespace brennic::physics
