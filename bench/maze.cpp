// Look-ups in the room maze: every query rebuilds its branch of the tree from the root.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "world/cave/maze.h"

namespace {

using namespace brennic;

// The fixed seed repeats the same points on every run. Each remainder is below the width or
// height, so every point lies inside the maze rectangle.
std::vector<std::pair<uint32_t, uint32_t>> random_points(size_t n) {
    std::mt19937_64 rnd(42);
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const Rectangle r = Maze::kRect;
    for (size_t i = 0; i < n; ++i)
        out.emplace_back(r.x + static_cast<uint32_t>(rnd() % r.w), r.y + static_cast<uint32_t>(rnd() % r.h));
    return out;
}

void BM_FindDivision(benchmark::State& state) {
    const auto points = random_points(4096);
    size_t i = 0;
    for (auto _ : state) {
        // Masking with 4095 wraps the index only because the number of points is a power of two;
        // change both together.
        const auto& [x, y] = points[i++ & 4095];
        benchmark::DoNotOptimize(Maze::find_division(x, y, Division::Room));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindDivision);

void BM_LocatePath(benchmark::State& state) {
    // Paths are collected before the timed loop. Points that find no room are left out, so the
    // count may be below 4096 and the index wraps with a modulus instead of a mask. At least one
    // path is needed.
    std::vector<unsigned __int128> paths;
    for (const auto& [x, y] : random_points(4096))
        if (auto room = Maze::find_division(x, y, Division::Room)) paths.push_back(room_path(room->address));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Maze::locate_path(paths[i++ % paths.size()], Division::Room));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocatePath);

// The rooms over a working rectangle of the size a cave generates.
void BM_ListRooms256(benchmark::State& state) {
    // Only the corner is sure to lie in the maze; a rectangle may reach past its right or bottom
    // edge.
    const auto points = random_points(256);
    size_t i = 0;
    for (auto _ : state) {
        const auto& [x, y] = points[i++ & 255];
        benchmark::DoNotOptimize(Maze::list_rooms(Rectangle{x, y, 256, 256}, Division::Room));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListRooms256);

}  // namespace
