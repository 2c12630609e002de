// The cast per frame: a storm of 2000 projectiles in flight, and the behaviours of 1000 actors.
#include <benchmark/benchmark.h>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"

#include <glm/gtc/quaternion.hpp>
#include "engine/physics/plugin.h"
#include "game/base/cast.h"
#include "game/base/character.h"
#include "game/base/modal.h"
#include "game/cast/behaviours.h"
#include "game/cast/cast.h"
#include "game/cast/collisions.h"
#include "game/projectile/projectile.h"

namespace brennic::game {
namespace {

void add_body(ecs::World& w, ecs::Entity e, glm::vec2 at, float radius, physics::Layers layers) {
    auto& physics = w.resource_mut<physics::Physics>();
    physics::BodyDesc d;
    d.position = {at.x, at.y};
    d.gravity_scale = 0.0f;
    w.insert(e, physics.attach(e, d));
    physics::ColliderDesc c;
    c.shape = physics::Circle{radius};
    c.layers = layers;
    physics.world.add_collider(physics.body_of(e), c);
}

// 2000 projectiles spread over a field with a few targets, stepped one fixed step per frame with
// the physics world (`physics` 1) or with the projectile systems alone (0).
void BM_ProjectileStorm(benchmark::State& state) {
    ecs::App app;
    app.add_plugin(physics::PhysicsPlugin{{0.0f, 0.0f}});
    app.add_plugin(ProjectilePlugin{});
    app.add_system(ecs::Schedule::FixedUpdate, collect_collisions, "collect_collisions").after(physics::kStepSet);
    app.update(0.0);
    ecs::World& w = app.world();
    w.resource_mut<physics::Physics>().world.set_paused(state.range(0) == 0);
    const ecs::Entity source = w.spawn(ecs::Transform{});
    for (int i = 0; i < 2000; ++i) {
        const glm::vec2 at{float(i % 50) * 2.0f, float(i / 50) * 2.0f};
        const ecs::Entity p = w.spawn(Projectile{source, 1e9f, 1.0f, 1.0f, 0.1f}, ecs::Transform::from_xyz(at.x, at.y),
                                      ecs::GlobalTransform{}, CollidingEntities{});
        add_body(w, p, at, 0.1f, {8, 17});
        w.resource_mut<physics::Physics>().world.set_linear_velocity(w.resource<physics::Physics>().body_of(p),
                                                                     {float(i % 7) - 3.0f, float(i % 5) - 2.0f});
    }
    for (int i = 0; i < 40; ++i) {
        const ecs::Entity t = w.spawn(ecs::Transform{});
        add_body(w, t, {float(i % 10) * 10.0f, float(i / 10) * 20.0f}, 1.0f, {1, 0xFFFF});
    }
    for (auto _ : state) app.update(1.0 / 64);
    state.counters["projectiles"] = double(w.query<ecs::With<Projectile>>().count());
}
BENCHMARK(BM_ProjectileStorm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A storm kept at about 2000 shots by 64 emitters firing every step: spawning, ageing, removing
// and moving them, per frame of one fixed step.
void BM_ProjectileStormFiring(benchmark::State& state) {
    ecs::App app;
    app.add_plugin(physics::PhysicsPlugin{{0.0f, 0.0f}});
    app.add_plugin(ProjectilePlugin{});
    app.add_system(ecs::Schedule::FixedUpdate, collect_collisions, "collect_collisions").after(physics::kStepSet);
    app.update(0.0);
    ecs::World& w = app.world();
    for (int i = 0; i < 64; ++i) {
        ecs::Transform t = ecs::Transform::from_xyz(float(i % 8) * 12.0f, float(i / 8) * 12.0f);
        t.rotation = glm::angleAxis(float(i) * 0.1f, glm::vec3(0, 0, 1));
        w.spawn(t, ProjectileEmitter{ecs::Timer(1.0 / 64, ecs::Timer::Mode::Repeating), 0, 0x88888888, 6.0f, 0.3f,
                                     3, 0.46f, 0.1f});
    }
    for (int i = 0; i < 64; ++i) app.update(1.0 / 64);  // fill the storm
    double shots = 0;
    for (auto _ : state) {
        app.update(1.0 / 64);
        shots += double(w.query<ecs::With<Projectile>>().count());
    }
    state.counters["projectiles"] = shots / double(state.iterations());
}
BENCHMARK(BM_ProjectileStormFiring)->Unit(benchmark::kMillisecond);

// 1000 fauna-like actors with every moving behaviour, a character to be drawn to, and the
// behaviour systems of one update frame.
void BM_Behaviours(benchmark::State& state) {
    ecs::App app;
    app.init_state(ModalState(ModalState::Kind::None));
    app.insert_resource(physics::Physics({0.0f, 0.0f}));
    app.add_plugin(BehavioursPlugin{});
    app.update(0.0);
    ecs::World& w = app.world();
    const ecs::Entity character = w.spawn(ecs::Transform::from_xyz(5, 5), Character{}, CollidingEntities{});
    std::vector<ecs::Entity> touching;
    for (int i = 0; i < 1000; ++i) {
        const glm::vec2 at{float(i % 40) * 3.0f, float(i / 40) * 3.0f};
        CastMember m{Actor::Fauna{Captivity::Wild, Species(uint32_t(i)), 2}, at, {uint32_t(i % 40), uint32_t(i / 40)}, {}};
        const ecs::Entity e = w.spawn(m, ecs::Transform::from_xyz(at.x, at.y), Onstage{}, Random{uint64_t(i)},
                                      RandomForce{uint32_t(i % 107 + 1), 60.0f, 0.5f},
                                      RandomImpulse{uint32_t(i % 197 + 50), 3.0f, 0.1f}, AttractedToHome{10000, 5},
                                      AttractedToCharacter{10000, 20}, CollidingEntities{}, Deadly{0.1f},
                                      AttackCooldown{ecs::Timer(1.0, ecs::Timer::Mode::Once), 1.0f});
        add_body(w, e, at, 1.0f, {2, 27});
        if (i < 8) touching.push_back(e);
    }
    w.get_mut<CollidingEntities>(character)->entities = touching;
    for (auto _ : state) app.update(1.0 / 128);  // below one fixed step: the update schedule alone
    std::size_t drew = 0;
    w.query<const Random&, const CastMember&>().each([&](const Random& r, const CastMember& m) {
        drew += r.state != uint64_t(m.home.first);  // seeded from the index above
    });
    state.counters["actors"] = 1000;
    state.counters["drew"] = double(drew);
}
BENCHMARK(BM_Behaviours)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brennic::game
