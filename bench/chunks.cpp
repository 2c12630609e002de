// The chunk streamer: a full rebuild of the view around the start cell, and ten seconds of
// streaming while the camera moves at the observer's top speed (150 cells per second), drawn
// offscreen at 1280x720 when a Vulkan device is there (lavapipe in CI). Prints the frame-time
// distribution and the time the chunk stages take per frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/allocator.h"
#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "engine/render/renderer.h"
#include "game/base/camera.h"
#include "game/base/pause.h"
#include "game/base/util.h"
#include "game/chunk/chunk.h"
#include "game/chunk/view.h"
#include "game/shell/start.h"

namespace {

// As the game sets it up before its first frame.
const bool allocator_tuned = (brennic::tune_allocator(), true);

using namespace brennic;
using namespace brennic::game;
using Clock = std::chrono::steady_clock;

// Both the fixed step of the rebuild frames and the shortest step a streaming frame may take.
constexpr double kDisplayFrame = 1.0 / 60.0;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The start is resolved once, on the first call, and kept in a function-local static; later calls
// only pass the static's guard. No start is requested (nullopt), and the messages written to `err`
// are dropped.
XY start_cell() {
    static const XY cell = [] {
        Geography places(std::filesystem::temp_directory_path() / "brennic-bench-chunks");
        std::ostringstream err;
        return resolve_start(std::nullopt, false, places, err).cell;
    }();
    return cell;
}

// Time spent in the chunk stages of the update schedule this frame.
struct StageClock {
    // Shared by the PreUpdate pair and the Update pair of systems, so one interval has to be
    // closed before the other opens.
    Clock::time_point begin;
    Clock::time_point prepare_begin;
    // Sums both intervals. Nothing here resets it by itself: the streaming loop zeroes it before
    // each update, otherwise the samples would be running totals.
    double ms = 0.0;
    double prepare_ms = 0.0;
};

void stages_begin(ecs::Ctx& c) { c.res_mut<StageClock>().begin = Clock::now(); }
// Adds to the PreUpdate share instead of overwriting it. The preparing interval lies inside this
// one, so `prepare_ms` is a part of `ms` and the two must not be added up.
void stages_end(ecs::Ctx& c) { c.res_mut<StageClock>().ms += ms_since(c.res<StageClock>().begin); }
void prepare_begin(ecs::Ctx& c) { c.res_mut<StageClock>().prepare_begin = Clock::now(); }
void prepare_end(ecs::Ctx& c) { c.res_mut<StageClock>().prepare_ms += ms_since(c.res<StageClock>().prepare_begin); }
void pre_begin(ecs::Ctx& c) { c.res_mut<StageClock>().begin = Clock::now(); }
void pre_end(ecs::Ctx& c) { c.res_mut<StageClock>().ms += ms_since(c.res<StageClock>().begin); }

// A game reduced to what streaming needs, with the timing systems ordered around the chunk
// systems. Each benchmark iteration builds its own, so every run starts with no chunk tiled.
struct Streamer {
    ecs::App app;
    ecs::Entity camera;
    Streamer() {
        app.init_state(PauseState::Running);
        app.add_plugin(physics::PhysicsPlugin{});
        app.add_plugin(ChunkPlugin{});
        app.add_system(ecs::Schedule::Update, despawn<OutOfBounds>, "despawn OutOfBounds");
        app.insert_resource(StageClock{});
        // The order constraints are what make the numbers mean anything: the clock starts before
        // the first chunk stage and stops after the last. It is wall time, so other systems
        // scheduled in between count too.
        app.add_system(ecs::Schedule::Update, stages_begin, "stages_begin").before(spawn_chunks);
        app.add_system(ecs::Schedule::Update, stages_end, "stages_end").after(tile_chunks);
        // Constrained on both sides, so that spawning stays out of the preparing time; prepare_end
        // does the same for tiling.
        app.add_system(ecs::Schedule::Update, prepare_begin, "prepare_begin")
            .after(spawn_chunks)
            .before(prepare_chunks);
        app.add_system(ecs::Schedule::Update, prepare_end, "prepare_end").after(prepare_chunks).before(tile_chunks);
        app.add_system(ecs::Schedule::PreUpdate, pre_begin, "pre_begin").before(adapt_work_rate);
        app.add_system(ecs::Schedule::PreUpdate, pre_end, "pre_end").after(find_chunks_to_despawn);
        app.insert_resource(CameraProps::at(start_cell().first, start_cell().second));
        camera = app.world().spawn(MainCamera{}, ecs::Transform{}, ecs::GlobalTransform{});
    }
    // Progress measure for the rebuild loops: a view counts as complete at 81 tiled chunks.
    std::size_t tiled() { return app.world().query<ecs::With<ChunkTileMap>>().count(); }
};

void BM_FullRebuildAroundStart(benchmark::State& state) {
    std::size_t frames = 0;
    for (auto _ : state) {
        Streamer s;
        // Started after the Streamer is built, so app and plugin set-up are not timed.
        const auto t = Clock::now();
        int n = 0;
        // Work may be spread over several frames, so this updates until the view is full. The cap
        // of 10 frames turns a view that never fills into a reported error instead of an endless
        // loop.
        while (s.tiled() < 81 && n < 10) {
            s.app.update(kDisplayFrame);
            ++n;
        }
        // Manual time is given in seconds, hence the division.
        state.SetIterationTime(ms_since(t) / 1000.0);
        frames += std::size_t(n);
        if (s.tiled() != 81) state.SkipWithError("the view was not tiled");
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_FullRebuildAroundStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Nearest-rank percentile. The vector is taken by value because sorting must not reorder the
// caller's samples. With 600 samples and p = 0.99 the index is 0.99 * 599 + 0.5 = 593.51, cut to
// 593; p = 1 gives the last element.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

void BM_StreamAtObserverTopSpeed(benchmark::State& state) {
    std::unique_ptr<render::Renderer> renderer;
    // Without a usable device the pointer stays null, each drawing step below is skipped, and the
    // chunk work is still measured.
    try {
        renderer = render::Renderer::offscreen(1280, 720);
    } catch (const std::exception& e) {
        std::printf("no offscreen renderer (%s): chunk work only\n", e.what());
    }
    for (auto _ : state) {
        Streamer s;
        std::unique_ptr<ChunkView> view = renderer ? std::make_unique<ChunkView>(*renderer) : nullptr;
        render::Camera2d camera;
        camera.scale = 0.1f;
        camera.scaling = render::ScalingMode::auto_max(1600.0f, 900.0f);
        // The rebuild and the first drawing of the whole view are not part of the run.
        for (int n = 0; n < 10 && s.tiled() < 81; ++n) s.app.update(kDisplayFrame);
        // Draws the complete view once, so the cost of showing it for the first time does not land
        // in the first sample.
        if (view) {
            renderer->begin_frame(camera);
            view->draw(s.app.world());
            renderer->end_frame();
        }
        std::vector<double> frame_ms, chunk_ms, prepare_ms;
        std::size_t prepared = 0;
        double dt = kDisplayFrame, x = 0.0, seconds = 0.0;
        // Runs on paced time, not on the wall clock: frames at the full 60 Hz give about 600
        // samples, slower ones fewer.
        while (seconds < 10.0) {
            const auto t = Clock::now();
            s.app.world().resource_mut<StageClock>().ms = 0.0;
            s.app.world().resource_mut<StageClock>().prepare_ms = 0.0;
            // The same x goes to the ECS camera here and to the render camera below, so the drawn
            // window follows the area being streamed.
            s.app.world().get_mut<ecs::Transform>(s.camera)->translation.x = float(x);
            s.app.update(dt);
            if (view) {
                camera.position = {float(x), 0.0f};
                renderer->begin_frame(camera);
                view->draw(s.app.world());
                renderer->end_frame();
            }
            // Covers the update and, with a renderer, the drawing calls, but not the wait for the
            // next refresh.
            const double ms = ms_since(t);
            frame_ms.push_back(ms);
            chunk_ms.push_back(s.app.world().resource<StageClock>().ms);
            prepare_ms.push_back(s.app.world().resource<StageClock>().prepare_ms);
            prepared += s.app.world().resource<ChunkWorkrate>().prepared;
            // A 60 Hz display: a frame takes at least its refresh interval.
            dt = std::max(kDisplayFrame, ms / 1000.0);
            // A 4 ms frame still counts as 16.7 ms and moves the camera 2.5 cells. A 40 ms frame
            // counts in full and moves it 6 cells, so a slow frame leaves more to stream in the
            // next one.
            seconds += dt;
            x += 150.0 * dt;
        }
        // The view was built on the renderer, so the device has to finish its submitted frames
        // before the view is released.
        if (renderer) renderer->wait_idle();
        view.reset();
        // Reports the paced length of the run, 10 seconds or slightly more, whatever the work
        // cost. The cost is in the printout and the counters.
        state.SetIterationTime(seconds);
        // Dereferencing max_element needs non-empty samples, which holds because the loop above
        // runs at least once.
        std::printf(
            "streaming 10 s at 150 cells/s%s: %zu frames, %zu chunks prepared\n"
            "  frame ms: median %.2f  p99 %.2f  max %.2f\n"
            "  chunk stages ms per frame: median %.2f  p99 %.2f  max %.2f\n"
            "  of which preparing: median %.2f  p99 %.2f  max %.2f\n",
            renderer ? " drawn offscreen at 1280x720" : "", frame_ms.size(), prepared, percentile(frame_ms, 0.5),
            percentile(frame_ms, 0.99), *std::max_element(frame_ms.begin(), frame_ms.end()),
            percentile(chunk_ms, 0.5), percentile(chunk_ms, 0.99),
            *std::max_element(chunk_ms.begin(), chunk_ms.end()), percentile(prepare_ms, 0.5),
            percentile(prepare_ms, 0.99), *std::max_element(prepare_ms.begin(), prepare_ms.end()));
        // Counters are assigned, not accumulated, which suits the single iteration registered
        // below.
        state.counters["frame_ms_p99"] = percentile(frame_ms, 0.99);
        state.counters["frame_ms_max"] = *std::max_element(frame_ms.begin(), frame_ms.end());
        state.counters["chunk_ms_max"] = *std::max_element(chunk_ms.begin(), chunk_ms.end());
    }
}
BENCHMARK(BM_StreamAtObserverTopSpeed)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

namespace {

// One chunk's preparation in its two parts: generating the cave, and turning its cells into views.
Rectangle chunk_near_start(uint64_t i) {
    // Walks a 64 x 64 block of chunks row by row: i = 65 is one chunk right and one down. It
    // repeats after 4096 chunks, so successive iterations generate different caves.
    return Rectangle{start_cell().first + uint32_t(i % 64) * 32u, start_cell().second + uint32_t(i / 64 % 64) * 32u,
                     32, 32};
}

void BM_PrepareCave(benchmark::State& state) {
    uint64_t i = 0;
    for (auto _ : state) {
        Cave cave = Cave::make(1, chunk_near_start(i++));
        cave.finish();
        benchmark::DoNotOptimize(cave.cells);
    }
}
BENCHMARK(BM_PrepareCave)->Unit(benchmark::kMicrosecond);

// The cave is finished once before the loop, leaving only the conversion of its 1024 cells in the
// timing. The buffer is reused, so no allocation is measured either.
void BM_PrepareCellViews(benchmark::State& state) {
    Cave cave = Cave::make(1, chunk_near_start(0));
    cave.finish();
    const CellOverrides none;
    std::vector<ChunkCell> cells(kChunkCells);
    for (auto _ : state) {
        const Rectangle& r = cave.rect();
        // Row-major within the chunk: local cell (3, 2) goes to index 2 * 32 + 3 = 67, while
        // from_cave takes world coordinates, hence the added corner.
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) cells[y * 32 + x] = ChunkCell::from_cave(cave, r.x + x, r.y + y, none);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_PrepareCellViews)->Unit(benchmark::kMicrosecond);

}  // namespace
