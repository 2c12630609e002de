// Query iteration against a plain-array floor, entity churn, and the transform and visibility
// propagations that run after every frame.
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/ecs/commands.h"
#include "engine/ecs/hierarchy.h"
#include "engine/ecs/transform.h"
#include "engine/ecs/visibility.h"
#include "engine/ecs/query.h"
#include "engine/ecs/world.h"

namespace {

using namespace brennic::ecs;

constexpr int kEntities = 100'000;

struct Position {
    float x, y;
};
struct Velocity {
    float x, y;
};

void per_entity(benchmark::State& state) {
    state.counters["ns_per_entity"] = benchmark::Counter(
        double(state.iterations()) * kEntities, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Two components read, one written (the write marks the component changed).
void BM_QueryTwoComponentsWriteOne(benchmark::State& state) {
    World w;
    for (int i = 0; i < kEntities; ++i) w.spawn(Position{float(i), 0}, Velocity{1, 2});
    for (auto _ : state) {
        w.increment_tick();
        w.query<Position&, const Velocity&>().each([](Position& p, const Velocity& v) {
            p.x += v.x;
            p.y += v.y;
        });
        benchmark::ClobberMemory();
    }
    per_entity(state);
}
BENCHMARK(BM_QueryTwoComponentsWriteOne);

// The same work on two plain arrays: the floor.
void BM_PlainArraysFloor(benchmark::State& state) {
    std::vector<Position> ps(kEntities);
    std::vector<Velocity> vs(kEntities, Velocity{1, 2});
    for (int i = 0; i < kEntities; ++i) ps[i] = Position{float(i), 0};
    for (auto _ : state) {
        Position* p = ps.data();
        const Velocity* v = vs.data();
        for (int i = 0; i < kEntities; ++i) {
            p[i].x += v[i].x;
            p[i].y += v[i].y;
        }
        benchmark::ClobberMemory();
    }
    per_entity(state);
}
BENCHMARK(BM_PlainArraysFloor);

// Entities spread over several tables (a third component on every other one).
void BM_QueryAcrossTables(benchmark::State& state) {
    struct Tag {};
    World w;
    for (int i = 0; i < kEntities; ++i) {
        Entity e = w.spawn(Position{float(i), 0}, Velocity{1, 2});
        if (i % 2) w.insert(e, Tag{});
    }
    for (auto _ : state) {
        w.increment_tick();
        w.query<Position&, const Velocity&>().each([](Position& p, const Velocity& v) {
            p.x += v.x;
            p.y += v.y;
        });
        benchmark::ClobberMemory();
    }
    per_entity(state);
}
BENCHMARK(BM_QueryAcrossTables);

void BM_SpawnDespawn(benchmark::State& state) {
    World w;
    std::vector<Entity> es;
    es.reserve(kEntities);
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i) es.push_back(w.spawn(Position{float(i), 0}, Velocity{1, 2}));
        for (Entity e : es) w.despawn(e);
        es.clear();
    }
    per_entity(state);
}
BENCHMARK(BM_SpawnDespawn);

// The same churn through the command queue, as systems do it.
void BM_SpawnDespawnByCommands(benchmark::State& state) {
    World w;
    CommandQueue q;
    std::vector<Entity> es;
    es.reserve(kEntities);
    for (auto _ : state) {
        Commands cmd(w, q);
        for (int i = 0; i < kEntities; ++i) es.push_back(cmd.spawn(Position{float(i), 0}, Velocity{1, 2}).id());
        q.apply(w);
        for (Entity e : es) cmd.entity(e).despawn();
        q.apply(w);
        es.clear();
    }
    per_entity(state);
}
BENCHMARK(BM_SpawnDespawnByCommands);

// A burst of wide rows (Position, Velocity and `Wide` parts), as a busy view's actors are, spawned
// each iteration; `work` runs on them timed, and they are despawned untimed.
template <int N>
struct Wide {
    float v[4] = {float(N), 0, 0, 0};
};
template <class Work, class... Extra>
void wide_burst(benchmark::State& state, Work work, Extra... extra) {
    World w;
    std::vector<Entity> es;
    es.reserve(kEntities);
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i)
            es.push_back(w.spawn(Position{float(i), 0}, Velocity{}, Wide<0>{}, Wide<1>{}, Wide<2>{}, Wide<3>{}, extra...));
        work(w, es);
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (Entity e : es) w.despawn(e);
        es.clear();
        state.ResumeTiming();
    }
    per_entity(state);
}

// An actor's set-up: each row gains a component and loses its pending mark through commands,
// a table move each.
struct Pending {};
struct Body {
    uint64_t id = 0;
};
void BM_WideRowMoves(benchmark::State& state) {
    CommandQueue q;
    wide_burst(
        state,
        [&](World& w, const std::vector<Entity>& es) {
            Commands cmd(w, q);
            for (Entity e : es) cmd.entity(e).insert(Body{e.bits()}).remove<Pending>();
            q.apply(w);
        },
        Wide<4>{}, Wide<5>{}, Wide<6>{}, Wide<7>{}, Pending{});
}
BENCHMARK(BM_WideRowMoves)->Unit(benchmark::kMillisecond);

// Visibility settles on a burst of new entities: every one gains its computed component.
void BM_VisibilityOfNewEntities(benchmark::State& state) {
    wide_burst(state, [](World& w, const std::vector<Entity>&) { propagate_visibility(w); }, Visibility::Inherited);
}
BENCHMARK(BM_VisibilityOfNewEntities)->Unit(benchmark::kMillisecond);

// A frame's propagation over a cave's worth of actors: mostly parentless, a tenth with four
// children each (tiles and forms); one in a hundred roots moved since the last frame.
void BM_PropagateTransforms(benchmark::State& state) {
    World w;
    std::vector<Entity> roots;
    for (int i = 0; i < kEntities; ++i) {
        Entity e = w.spawn(Transform::from_xyz(float(i), 1.0f), GlobalTransform{});
        roots.push_back(e);
        if (i % 10 == 0)
            for (int k = 0; k < 4; ++k) set_parent(w, w.spawn(Transform::from_xyz(0.5f, float(k)), GlobalTransform{}), e);
    }
    propagate_transforms(w);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = frame % 100; i < kEntities; i += 100) w.get_mut<Transform>(roots[std::size_t(i)])->translation.y += 1.0f;
        propagate_transforms(w);
    }
    per_entity(state);
}
BENCHMARK(BM_PropagateTransforms);

// The same cave's worth for visibility: one in a hundred roots hidden or shown since the last frame.
void BM_PropagateVisibility(benchmark::State& state) {
    World w;
    std::vector<Entity> roots;
    for (int i = 0; i < kEntities; ++i) {
        Entity e = w.spawn(Visibility::Inherited);
        roots.push_back(e);
        if (i % 10 == 0)
            for (int k = 0; k < 4; ++k) set_parent(w, w.spawn(Visibility::Inherited), e);
    }
    propagate_visibility(w);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = frame % 100; i < kEntities; i += 100) {
            Visibility& v = *w.get_mut<Visibility>(roots[std::size_t(i)]);
            v = v == Visibility::Hidden ? Visibility::Inherited : Visibility::Hidden;
        }
        propagate_visibility(w);
    }
    per_entity(state);
}
BENCHMARK(BM_PropagateVisibility);

}  // namespace
