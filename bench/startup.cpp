// Time from starting brennic-game to its first presented frame, in a window on a private X
// server (lavapipe renders). Each iteration is a whole process: spawn, wait for the first frame,
// stop it with SIGTERM. The first run warms the caches and is not counted.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/tests/process_util.h"

namespace {

namespace t = brennic::game::testing;

// build-bench/bench/bench_startup -> build-bench/brennic-game
std::filesystem::path game_binary() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "brennic-game";
}

struct Session {
    t::XServer server;
    t::TempDir dir{"bench-startup"};
    bool ok = false;
    Session() { ok = server.start(); }
};

// Milliseconds from spawn to the first presented frame; negative when it never came.
double one_start(Session& s, int n) {
    const std::string tag = std::to_string(n);
    const auto begin = std::chrono::steady_clock::now();
    t::Child child({game_binary().string(), "--windowed", "--no-vsync"},
                   {{"DISPLAY", s.server.display()},
                    {"WAYLAND_DISPLAY", std::nullopt},
                    {"SDL_VIDEODRIVER", "x11"},
                    {"XDG_DATA_HOME", (s.dir / "xdg").string()},
                    {"HOME", (s.dir / "home").string()}},
                   s.dir / (tag + "-out.txt"), s.dir / (tag + "-err.txt"));
    const bool drew = child.wait_for_err("First frame presented", std::chrono::seconds(60));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    child.signal(SIGTERM);
    child.wait(std::chrono::seconds(30));
    return drew ? ms : -1.0;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (t::find_xvfb().empty()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    Session s;
    if (!s.ok) {
        state.SkipWithError("could not start Xvfb");
        return;
    }
    int n = 0;
    if (one_start(s, n++) < 0) {
        state.SkipWithError("the game did not present a frame");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = one_start(s, n++);
        if (ms < 0) {
            state.SkipWithError("the game did not present a frame");
            break;
        }
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    if (times.empty()) return;
    double sum = 0, best = times[0];
    for (double ms : times) sum += ms, best = std::min(best, ms);
    state.counters["mean_ms"] = sum / double(times.size());
    state.counters["best_ms"] = best;
    std::printf("start to first presented frame: mean %.1f ms, best %.1f ms over %zu runs\n",
                sum / double(times.size()), best, times.size());
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
