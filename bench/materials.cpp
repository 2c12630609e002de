// Material::props lookups: the table is read for every cell of every cave generator pass.
#include <benchmark/benchmark.h>

#include <vector>

#include "world/material/material.h"
#include "world/util/rng.h"

namespace {

using brennic::BuildKey;
using brennic::Material;
using brennic::Rng;

// A cave-like mix: mostly rock and empty cells, then growth, walls, veins and flora, with a few
// build colours and glyphs from room interiors.
std::vector<Material> cave_mix(size_t n) {
    static const char* const kKeys[] = {"##c", "##a", "Bfc", "==b", "[]a", "ttd", "^^C", "Bwe"};
    // A fixed seed gives the same cells on every run, which keeps results comparable.
    Rng rng(0x5eed);
    std::vector<Material> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Picks the kind through rising limits, so each share is the gap to the limit before:
        // below 30 is 30 percent, 30 to 49 is 20 percent, and the final else takes the last 6
        // percent.
        const uint32_t r = rng.below(100);
        // Drawn for every cell, even where the kind has no variants, so each cell uses the same
        // two draws before its branch.
        const uint32_t a = rng.below(64);
        Material m;
        if (r < 30) m = Material::RkFull(a % 10, a % 4);
        else if (r < 50) m = Material::Empty();
        else if (r < 55) m = Material::RkIn(a & 1, a & 2);
        else if (r < 60) m = Material::RkOut(a & 1, a & 2);
        else if (r < 64) m = Material::RkFloor();
        else if (r < 67) m = Material::RkWall(a & 1);
        else if (r < 70) m = Material::Background(a % 4);
        else if (r < 74) m = Material::GrJungle();
        else if (r < 77) m = Material::GrFloor(a % 2);
        else if (r < 79) m = Material::GrWall(a & 1, a % 2);
        else if (r < 81) m = Material::GrStickFloor(a % 8);
        else if (r < 83) m = Material::GrFlower(a & 1, a & 2, a % 2);
        else if (r < 85) m = Material::VeinFima(a % 5);
        else if (r < 87) m = Material::VeinMuot(a % 5);
        else if (r < 89) m = Material::WlIn(a & 1, a & 2);
        else if (r < 91) m = Material::WlFloor();
        else if (r < 92) m = Material::FlTree(a % 2);
        else if (r < 93) m = Material::BuildEmpty();
        else if (r < 94) m = Material::Glyph(brennic::Glyph::cx(a % 10, a % 11));
        else {
            // The parse result is dereferenced unchecked, so each entry of kKeys must be a valid
            // key. The modulus must match the number of entries.
            const Material undecided = Material::Build(*BuildKey::parse(kKeys[a % 8]));
            m = undecided.get_variant_with_neighbours(static_cast<uint32_t>(rng.next_u64()), 0, 0, std::nullopt,
                                                       std::nullopt);
        }
        out.push_back(m);
    }
    return out;
}

// About 6 percent of the mix takes the build branch, so 20 n cells yield around 1.2 n candidates,
// of which the first n are kept. For 65536 that is roughly 78600 out of 1.3 million.
std::vector<Material> build_only(size_t n) {
    std::vector<Material> all = cave_mix(n * 20);
    std::vector<Material> out;
    for (const Material& m : all)
        if (m.kind() == brennic::MaterialKind::Build && out.size() < n) out.push_back(m);
    return out;
}

// The table is requested once before the loop, so any first-use set-up stays out of the timing.
void run(benchmark::State& state, const std::vector<Material>& cells) {
    (void)brennic::MATERIALS();
    for (auto _ : state) {
        uint64_t sum = 0;
        // Summing one field of each result gives the lookups a use; otherwise the compiler could
        // drop them.
        for (const Material& m : cells) sum += m.props().tile;
        benchmark::DoNotOptimize(sum);
    }
    // Counts cells, not passes, so the reported rate is lookups per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cells.size()));
}

// One chunk-sized batch: 256 x 256 cells.
void BM_PropsCaveMix(benchmark::State& state) { run(state, cave_mix(65536)); }
void BM_PropsBuildColours(benchmark::State& state) { run(state, build_only(65536)); }

void BM_ResolveBuildColour(benchmark::State& state) {
    const Material wall = Material::Build(*BuildKey::parse("##c"));
    (void)brennic::MATERIALS();
    uint32_t a = 1;
    std::optional<Material> left;
    for (auto _ : state) {
        // A linear congruential step that relies on unsigned wrap-around. It varies the seed and
        // position cheaply: from a = 1 the next value is 1015568748, whose low five bits give
        // position 12.
        a = a * 1664525u + 1013904223u;
        const Material m = wall.get_variant_with_neighbours(a, a & 31, 0, left, std::nullopt);
        // Each result becomes the left neighbour of the next call, like a wall resolved from left
        // to right. It also makes every iteration depend on the one before.
        left = m;
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_PropsCaveMix);
BENCHMARK(BM_PropsBuildColours);
BENCHMARK(BM_ResolveBuildColour);
