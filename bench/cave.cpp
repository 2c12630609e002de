// The cave generator's hot paths: the rock field of one chunk's working grid, one open-cave
// chunk from seed to finished cells, chunks inside settlements with their rooms written, the
// interior of the largest furnished room, and the 81 chunks around the start cell that a
// rebuild prepares, on one thread and on all cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "world/cave/maze.h"
#include "world/cave/noise.h"
#include "world/cave/warp.h"
#include "world/generator/cave.h"
#include "world/generator/interior.h"
#include "world/geography/geography.h"
#include "world/geography/secret_register.h"
#include "world/util/asset.h"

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

// ---- with rooms -------------------------------------------------------------------------------

// The world store with the distribution's places (next to the assets).
const brennic::Geography& places() {
    static const brennic::Geography g = [] {
        brennic::Geography p;
        const auto dir = brennic::get_asset_path("templates.ron").parent_path().parent_path() / "places";
        if (p.add_from_pathbuf(dir)) throw std::runtime_error("the shipped places do not load");
        return p;
    }();
    return g;
}
const brennic::SecretRegister kSecrets{};

bool furnished(const brennic::RoomStyle& s) {
    using K = brennic::RoomStyle::Kind;
    return s.kind != K::None && s.kind != K::Outdoor && s.kind != K::Tunnel && s.kind != K::Levels &&
           s.kind != K::Shafts;
}

// The rooms of a few settlements.
const std::vector<brennic::RoomInfo>& settlement_rooms() {
    static const std::vector<brennic::RoomInfo> rooms = [] {
        std::vector<brennic::RoomInfo> out;
        for (const auto& r : brennic::Maze::list_rooms(Rectangle{0xe7521508, 0x47f42e78, 0x1000, 0x400},
                                                       brennic::Division::Room))
            if (furnished(r.style)) out.push_back(r);
        return out;
    }();
    return rooms;
}

// The chunk holding a room's centre.
Rectangle chunk_of(const brennic::RoomInfo& r) {
    const Rectangle& q = r.shape.rect;
    return Rectangle::make((q.x + q.w / 2) & ~31u, (q.y + q.h / 2) & ~31u, 32, 32);
}

void BM_CaveFinishSettlementChunk(benchmark::State& state) {
    const brennic::CaveContext context{places(), kSecrets};
    const auto& rooms = settlement_rooms();
    size_t i = 0;
    for (auto _ : state) {
        Cave cave = Cave::make(1, chunk_of(rooms[i++ % rooms.size()]));
        cave.finish(&context);
        benchmark::DoNotOptimize(cave.cells);
    }
    state.counters["rooms"] = static_cast<double>(rooms.size());
}
BENCHMARK(BM_CaveFinishSettlementChunk)->Unit(benchmark::kMillisecond);

// The largest furnished room found by sampling 300 000 random points of the maze: a Settlement
// room 306 x 380 (a rare rule outcome; most are a few dozen cells a side).
const brennic::RoomInfo& largest_room() {
    static const brennic::RoomInfo room = [] {
        const auto r = brennic::Maze::find_division(0x9fc93238 + 100, 0xcbc3b6d0 + 100, brennic::Division::Room);
        if (!r || !furnished(r->style)) throw std::runtime_error("the largest room moved");
        return *r;
    }();
    return room;
}

void BM_CaveFinishLargestRoomChunk(benchmark::State& state) {
    const brennic::CaveContext context{places(), kSecrets};
    const brennic::RoomInfo& room = largest_room();
    for (auto _ : state) {
        Cave cave = Cave::make(1, chunk_of(room));
        cave.finish(&context);
        benchmark::DoNotOptimize(cave.cells);
    }
    state.counters["room_w"] = room.shape.rect.w;
    state.counters["room_h"] = room.shape.rect.h;
}
BENCHMARK(BM_CaveFinishLargestRoomChunk)->Unit(benchmark::kMillisecond);

void BM_InteriorLargestRoom(benchmark::State& state) {
    const brennic::RoomInfo& room = largest_room();
    for (auto _ : state) benchmark::DoNotOptimize(brennic::Interior::from_geography(1, room, places(), kSecrets));
    state.counters["room_w"] = room.shape.rect.w;
    state.counters["room_h"] = room.shape.rect.h;
}
BENCHMARK(BM_InteriorLargestRoom)->Unit(benchmark::kMillisecond);

// The 9 x 9 chunks around the chunk of the start cell.
std::vector<Rectangle> start_chunks() {
    const auto t = brennic::WarpTarget::from_str(
        "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw", false);
    if (t.kind != brennic::WarpTarget::Kind::Structure) throw std::runtime_error("the start address has no room");
    const uint32_t cx = t.point.first & ~31u, cy = t.point.second & ~31u;
    std::vector<Rectangle> out;
    for (int j = -4; j <= 4; ++j)
        for (int i = -4; i <= 4; ++i) out.push_back(Rectangle::make(cx + 32u * i, cy + 32u * j, 32, 32));
    return out;
}

void rebuild(const std::vector<Rectangle>& chunks, unsigned threads) {
    const brennic::CaveContext context{places(), kSecrets};
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < chunks.size();) {
            Cave cave = Cave::make(1, chunks[i]);
            cave.finish(&context);
            benchmark::DoNotOptimize(cave.cells);
        }
    };
    if (threads <= 1) return work();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
}

void BM_Rebuild81Chunks(benchmark::State& state) {
    const std::vector<Rectangle> chunks = start_chunks();
    const unsigned threads = state.range(0) ? static_cast<unsigned>(state.range(0))
                                            : std::max(1u, std::thread::hardware_concurrency());
    (void)places();
    for (auto _ : state) rebuild(chunks, threads);
    state.counters["threads"] = threads;
}
// 1: single-threaded; 0: one thread per core. Wall time, since the work runs on other threads.
BENCHMARK(BM_Rebuild81Chunks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
