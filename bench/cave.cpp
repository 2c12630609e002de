// The cave generator's hot paths: the rock field of one chunk's working grid, and one open-cave
// chunk from seed to finished cells.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "world/generator/cave.h"
#include "world/cave/noise.h"

namespace {

using brennic::Cave;
using brennic::Rectangle;

// Chunk corners spread over the world's band, stepping one chunk at a time.
Rectangle chunk(uint64_t i) {
    const uint32_t x = 0x40000000u + static_cast<uint32_t>(i % 4096) * 32u;
    const uint32_t y = 0x48000000u + static_cast<uint32_t>(i / 4096 % 4096) * 32u;
    return Rectangle::make(x, y, 32, 32);
}

void BM_NoiseWorkingGrid(benchmark::State& state) {
    uint64_t i = 0;
    for (auto _ : state) {
        const Rectangle c = chunk(i++);
        auto g = brennic::noise::make(1743, 0, Rectangle::make(c.x - 6, c.y - 6, 44, 44));
        benchmark::DoNotOptimize(g);
    }
    // Seconds per chunk, printed with an SI prefix ("u" for microseconds).
    state.counters["s_per_chunk"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 44 * 44, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NoiseWorkingGrid)->Unit(benchmark::kMicrosecond);

void BM_CaveFinishChunk(benchmark::State& state) {
    uint64_t i = 0;
    for (auto _ : state) {
        Cave cave = Cave::make(1, chunk(i++));
        cave.finish();
        benchmark::DoNotOptimize(cave.cells);
    }
    // Seconds per chunk, printed with an SI prefix ("u" for microseconds).
    state.counters["s_per_chunk"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 32 * 32, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaveFinishChunk)->Unit(benchmark::kMicrosecond);

}  // namespace
