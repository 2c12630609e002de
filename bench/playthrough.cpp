// The observer's flight through the real game, in a borderless full-screen window on a private X
// server (lavapipe renders), at 1280x720 and 1920x1080: flying, jaunting and warping, each jaunt
// and warp a world rebuild. Prints the time to the first frame, the frame-time distribution of
// each step (median, 99th percentile, maximum) and the resident memory: after the first minute,
// its peak, its final reading, its level (median) over the second and over the last minute, and
// a reading every 30 s.
//
// The flight lasts BRENNIC_PLAY_MINUTES minutes per screen size (1 by default; 30 for the long
// flight that shows memory growth).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/tests/play/harness.h"

namespace {

namespace t = brennic::game::testing;

// From the title screen into the world as the observer, then round after round: fly right, jaunt
// onward while moving, warp a long way right, drift down and left.
constexpr const char* kFlight = R"(
wait until running within 300
wait 10
tap Enter
wait until observer within 60
wait until running within 300
loop
mark fly
hold KeyD 120
mark jaunt
down KeyD
wait 10
tap KeyJ
up KeyD
wait until rebuilding within 30
wait until running within 300
mark warp
tap ShiftLeft+ArrowRight
wait until rebuilding within 30
wait until running within 300
mark drift
hold KeyS 60
hold KeyA 60
)";

double minutes() {
    const char* text = std::getenv("BRENNIC_PLAY_MINUTES");
    const double m = text ? std::atof(text) : 1.0;
    return m > 0 ? m : 1.0;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// The median of the readings taken from `from` to before `to` seconds; 0 when there are none.
long level(const std::vector<std::pair<double, long>>& samples, double from, double to) {
    std::vector<long> in;
    for (const auto& [seconds, kb] : samples)
        if (seconds >= from && seconds < to) in.push_back(kb);
    if (in.empty()) return 0;
    std::nth_element(in.begin(), in.begin() + std::ptrdiff_t(in.size() / 2), in.end());
    return in[in.size() / 2];
}

void BM_PlayThrough(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    t::PlayEnvironment env("bench-play", std::to_string(width) + "x" + std::to_string(height) + "x24");
    if (!env.problem().empty()) {
        state.SkipWithError(env.problem().c_str());
        return;
    }
    const t::ScriptParse parsed = t::parse_play_script(kFlight);
    if (!parsed.error.empty()) {
        state.SkipWithError(parsed.error.c_str());
        return;
    }
    for (auto _ : state) {
        t::PlayHarness play(parsed.script);
        int rounds = 0;
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(minutes() * 60.0));
        play.mark("fly", [&](brennic::ecs::Ctx&) { ++rounds; });
        for (const char* step : {"jaunt", "warp", "drift"}) play.mark(step, [](brennic::ecs::Ctx&) {});
        play.repeat_while([&] { return std::chrono::steady_clock::now() < end; }).close_at_end().keep_log(false);
        const auto begin = std::chrono::steady_clock::now();
        const t::PlayReport report = play.run({"--no-vsync", "--dist-data", t::dist_places().string()});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (!report.failures.empty() || report.status != 0) {
            std::string why = report.failures.empty() ? "the game ended with status " + std::to_string(report.status)
                                                      : report.failures.front();
            std::fprintf(stderr, "%s\n", report.err.c_str());
            state.SkipWithError(why.c_str());
            return;
        }
        // The rounds' frames of one step together.
        std::map<std::string, std::vector<double>> by_step;
        std::vector<std::string> order;
        for (const t::StepTimes& s : report.steps) {
            if (!by_step.count(s.step)) order.push_back(s.step);
            auto& all = by_step[s.step];
            all.insert(all.end(), s.frame_ms.begin(), s.frame_ms.end());
        }
        std::printf("\nplay-through at %dx%d on lavapipe: %.1f min flight, %d rounds, %ld frames\n", width, height,
                    minutes(), rounds, report.frames);
        std::printf("  time to first frame: %.0f ms\n", report.first_frame_ms.value_or(-1));
        std::printf("  %-8s %8s %10s %10s %10s\n", "step", "frames", "median ms", "p99 ms", "max ms");
        for (const std::string& name : order) {
            const auto& v = by_step[name];
            if (v.empty()) continue;
            std::printf("  %-8s %8zu %10.1f %10.1f %10.1f\n", name.c_str(), v.size(), percentile(v, 0.5),
                        percentile(v, 0.99), *std::max_element(v.begin(), v.end()));
        }
        // The goal: after the first minute, resident memory stays within 10 % of its level then.
        // A reading every 30 s: the first of each half minute.
        std::vector<std::pair<double, long>> timeline;
        for (const auto& sample : report.rss_samples)
            if (sample.first >= 30.0 * double(timeline.size() + 1)) timeline.push_back(sample);
        const long at_one_minute = timeline.size() >= 2 ? timeline[1].second : report.final_rss_kb;
        std::printf("  resident memory: after 1 min %.0f MB, peak %.0f MB, final %.0f MB (%+.1f %% on 1 min)\n",
                    double(at_one_minute) / 1024.0, double(report.peak_rss_kb) / 1024.0,
                    double(report.final_rss_kb) / 1024.0,
                    100.0 * (double(report.final_rss_kb) - double(at_one_minute)) / double(std::max(1L, at_one_minute)));
        // A single reading lands on whatever the view holds then (a busy place's burst is given
        // back within seconds): the level of a stretch is the median of its readings each second.
        const double played = report.rss_samples.empty() ? 0.0 : report.rss_samples.back().first;
        const long second_minute = level(report.rss_samples, 60.0, 120.0);
        const long last_minute = level(report.rss_samples, played - 60.0, played + 1.0);
        if (second_minute > 0 && last_minute > 0 && played >= 180.0)
            std::printf("  level (median of the readings each second): minute 2 %.0f MB, last minute %.0f MB (%+.1f %%)\n",
                        double(second_minute) / 1024.0, double(last_minute) / 1024.0,
                        100.0 * (double(last_minute) - double(second_minute)) / double(second_minute));
        std::printf("  every 30 s (MB):");
        for (const auto& [seconds, kb] : timeline) std::printf(" %.0f", double(kb) / 1024.0);
        std::printf("\n\n");
        state.counters["rss_1min_mb"] = double(at_one_minute) / 1024.0;
        state.counters["first_frame_ms"] = report.first_frame_ms.value_or(-1);
        state.counters["peak_rss_mb"] = double(report.peak_rss_kb) / 1024.0;
        state.counters["final_rss_mb"] = double(report.final_rss_kb) / 1024.0;
    }
}
BENCHMARK(BM_PlayThrough)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
