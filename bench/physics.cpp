// One fixed physics step over a streamed view's worth of cave colliders with a crowd of actors.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/physics/physics.h"

namespace {

using namespace brennic::physics;

constexpr float kDt = 1.0f / 64.0f;
constexpr int kChunks = 8;  // 8 x 8 chunks of 32 x 32 cells around the camera

struct Lcg {
    std::uint64_t state;
    float unit() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return float(state >> 40) / float(1u << 24);
    }
};

struct Scene {
    PhysicsWorld world;
    std::vector<BodyId> actors;
    BodyId character;
};

// Each chunk: a floor and a ceiling, two walls with a door, a ledge and a few slopes, about the
// collider count that merged runs leave in a chunk with a room.
void build_cave(PhysicsWorld& w) {
    std::uint64_t entity = 1;
    for (int cy = 0; cy < kChunks; ++cy) {
        for (int cx = 0; cx < kChunks; ++cx) {
            const float x0 = 32.0f * cx, y0 = 32.0f * cy;
            auto box = [&](float x, float y, float width, float height) {
                const BodyId b = w.add_body({.kind = BodyKind::Static, .position = {x0 + x, y0 + y}, .entity = entity++});
                w.add_collider(b, {Box{{width, height}}});
            };
            box(16, 0.5f, 32, 1);
            box(16, 31.5f, 32, 1);
            box(0.5f, 8, 1, 14);
            box(0.5f, 26, 1, 10);
            box(31.5f, 8, 1, 14);
            box(31.5f, 26, 1, 10);
            box(16, 12, 8, 1);
            for (int i = 0; i < 6; ++i) {
                const BodyId b =
                    w.add_body({.kind = BodyKind::Static, .position = {x0 + 4.0f + 4.0f * i, y0 + 1.5f}, .entity = entity++});
                w.add_collider(b, {Triangle{{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}}});
            }
        }
    }
}

void build(Scene& s, int actors) {
    build_cave(s.world);
    Lcg rng{7};
    for (int i = 0; i < actors; ++i) {
        const Vec2 at{32.0f * (int(rng.unit() * kChunks)) + 3.0f + 26.0f * rng.unit(),
                      32.0f * (int(rng.unit() * kChunks)) + 14.0f + 15.0f * rng.unit()};
        const bool forage = i % 3 == 0;
        const BodyId b = s.world.add_body({.position = at, .linear_damping = forage ? 2.0f : 1.0f,
                                           .angular_damping = 1.0f, .gravity_scale = 0.0f,
                                           .entity = 1'000'000u + std::uint64_t(i)});
        if (forage) {
            s.world.add_collider(b, {.shape = Circle{0.2f}, .sensor = true, .layers = {4, 1}});
        } else {
            s.world.add_collider(b, {.shape = Circle{1.0f}, .density = 4.0f, .restitution = 0.8f, .layers = {2, 27}});
        }
        s.actors.push_back(b);
    }
    s.character = s.world.add_body({.position = {16, 3}, .linear_damping = 1.0f, .entity = 1});
    s.world.add_collider(s.character, {Circle{0.8f}});
}

void push_all(Scene& s, Lcg& rng) {
    for (BodyId b : s.actors) s.world.apply_force(b, {400.0f * (rng.unit() - 0.5f), 400.0f * (rng.unit() - 0.5f)});
}

void BM_StepCaveWithActors(benchmark::State& state) {
    Scene s;
    build(s, int(state.range(0)));
    Lcg rng{11};
    for (int i = 0; i < 64; ++i) {  // settle
        push_all(s, rng);
        s.world.step(kDt);
    }
    for (auto _ : state) {
        push_all(s, rng);
        s.world.step(kDt);
        benchmark::DoNotOptimize(s.world.touching(s.character).size());
    }
    state.counters["bodies"] = double(s.world.body_count());
}
BENCHMARK(BM_StepCaveWithActors)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// The same with the character at its top airborne speed, which splits each step into substeps.
void BM_StepCaveWithAFastCharacter(benchmark::State& state) {
    Scene s;
    build(s, int(state.range(0)));
    Lcg rng{11};
    for (auto _ : state) {
        s.world.set_transform(s.character, {16, 20}, 0);
        s.world.set_linear_velocity(s.character, {300, 0});
        push_all(s, rng);
        s.world.step(kDt);
    }
}
BENCHMARK(BM_StepCaveWithAFastCharacter)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
