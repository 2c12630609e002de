// The first cell of a cave from the geology under it: rock and veins on a cellular pattern over
// four offset lattices, open space and tunnels between, and growth where g3 allows.
#include <algorithm>
#include <bit>
#include <cmath>

#include "world/cave/cave_actors.h"
#include "world/cave/geology.h"
#include "world/material/truchet.h"

namespace brennic {
namespace {

struct Offset {
    float x, y, z;
};

// The order matters: cell() compares a lattice's index with the first element to decide whether
// its cells may open up.
constexpr Offset kCellLattices[4] = {{0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.2f}, {0.0f, 0.8f, 0.0f}, {0.1f, 0.0f, 0.0f}};

struct HotSpotRow {
    Offset offset;
    uint32_t mask;
};
constexpr HotSpotRow kHotSpots[8] = {
    {{0.5f, 0.5f, 0.5f}, 0x3FFFFFFF}, {{0.2f, 0.5f, 0.5f}, 0x3FF00000}, {{0.5f, 0.2f, 0.5f}, 0x000FFC00},
    {{0.5f, 0.5f, 0.2f}, 0x000003FF}, {{0.1f, 0.1f, 0.0f}, 0x20380E03}, {{0.1f, 0.0f, 0.1f}, 0x20380E03},
    {{0.0f, 0.1f, 0.1f}, 0x20380E03}, {{0.0f, 0.0f, 0.0f}, 0x00300C03},
};

// v minus its nearest integer (halves away from zero).
float rem(float v) { return v - round_f32(v); }

// Squared distance from p to the nearest point of the lattice offset by o.
float lattice_distance(const Geology& g, const Offset& o) {
    const float rx = rem(g.g0 - o.x), ry = rem(g.g1 - o.y), rz = rem(g.g2 - o.z);
    return rx * rx + ry * ry + rz * rz;
}

// True in a thin slice once every 11 units: 22.03 leaves 0.03 and counts, 22.1 does not.
bool vein(float v) { return fmod_f32(v, 11.0f) < 0.05f; }

// A mask width from up to seven leading draws below the threshold, starting at 2.
uint32_t random_width(Rng& rng, float threshold) {
    // The first draw at or above the threshold ends the count, so the result lies between 2 and 9.
    uint32_t n = 2;
    for (int k = 0; k < 7; ++k) {
        if (!(rng.next_f32() < threshold)) break;
        ++n;
    }
    return n;
}

Material rock_full(float g1) { return Material::RkFull(sat_u32((fmod_f32(g1, 0.5f) * 10.0f) * 2.0f), 0); }

}  // namespace

Material Geology::rock_material(float g0, float g1, float g2) {
    if (vein(g0)) return Material::VeinTolt(sat_u32((fmod_f32(g2, 0.5f) * 5.0f) * 2.0f));
    if (vein(g1)) return Material::VeinFima(sat_u32((fmod_f32(g0, 0.5f) * 5.0f) * 2.0f));
    if (vein(g2)) return Material::VeinMuot(sat_u32((fmod_f32(g1, 0.5f) * 5.0f) * 2.0f));
    // Plain rock wherever a coordinate is within about 0.2 of an even number: 4.1 gives 4.3, which
    // leaves 0.3.
    if (fmod_f32(0.2f + g0, 2.0f) < 0.4f || fmod_f32(0.2f + g1, 2.0f) < 0.4f || fmod_f32(0.2f + g2, 2.0f) < 0.4f)
        return rock_full(g1);
    // Deep inside a cube: now and then a truchet block, rarer for the richer tranches.
    const uint32_t b0 = std::bit_cast<uint32_t>(std::floor(g0));
    const uint32_t b1 = std::bit_cast<uint32_t>(std::floor(g1));
    const uint32_t b2 = std::bit_cast<uint32_t>(std::floor(g2));
    // Built from floored coordinates, so all points of one unit cube draw the same block.
    const uint64_t key = (uint64_t{b0} << 32) | uint64_t{static_cast<uint32_t>((b1 + b2) << 16)};
    Rng rng(key + 1);
    // Multiplying by an odd number only permutes the low byte. Of its 256 values, 2 give tranche
    // 3, 6 give tranche 2, 24 give tranche 1 and the other 224 stay plain rock.
    const uint64_t b = (rng.next_u64() * 187u) & 0xffu;
    uint64_t tranche;
    if (b < 2) {
        tranche = 3;
    } else if (b < 8) {
        tranche = 2;
    } else if (b < 32) {
        tranche = 1;
    } else {
        return rock_full(g1);
    }
    return Material::RkTruchet(TruchetPattern::from_tranche(rng, tranche));
}

std::optional<Actor> Geology::get_hot_spot_actor() const {
    // The first match wins, and the limit is a squared distance, so the radius is 0.1. Some spots
    // overlap: (0.05, 0.05, 0) is in reach of both the fifth and the last row, and takes the
    // fifth.
    for (const HotSpotRow& row : kHotSpots) {
        if (lattice_distance(*this, row.offset) < 0.01f)
            return cave_actors::forage(row.mask & elements().species_value());
    }
    return std::nullopt;
}

Cell Geology::cell(float hot) const {
    float d[4];
    for (int i = 0; i < 4; ++i) d[i] = lattice_distance(*this, kCellLattices[i]);
    uint32_t n = 0;
    for (uint32_t i = 1; i < 4; ++i)
        if (d[i] < d[n]) n = i;
    const float dn = d[n];
    float sorted[4] = {d[0], d[1], d[2], d[3]};
    std::sort(sorted, sorted + 4);
    const float ds = sorted[1];

    const Elements el = elements();
    const float a = el.e0, b = el.e1, c = el.e2;
    // Tunnels exist only in the first unit of each g2 period: a = 0.49 gives a period of 4, so a
    // quarter of the range. Elsewhere k is -1, below anything rem returns, and the tunnel test
    // fails.
    const float k = fmod_f32(g2, 2.0f / (0.01f + a)) <= 1.0f ? rem(g0 / 17.0f) : -1.0f;
    // The larger l is, the more space opens. The gap ds - dn is never negative, so -0.1 forces
    // rock outside tunnels: lattice 3 with a = 0.2 stays solid because 0.3 > 0.2.
    const float l = 0.1f * static_cast<float>(n) > a ? -0.1f
                                                     : hot + std::fmax(0.0f, 4.0f * b - c - 2.0f * a - 1.5f);
    const float ex = rem(g0), ey = rem(g1), ez = rem(g2);
    const int veins = int{vein(g0)} + int{vein(g1)} + int{vein(g2)};

    auto growth = [&](bool jungle) -> Cell {
        // The seed depends only on the rock coordinates, so the same spot regrows the same way
        // each time.
        const uint32_t sum = sat_u32(60.0f * g0) + sat_u32(60.0f * g1) + sat_u32(60.0f * g2);
        Rng rng((uint64_t{sum} << 32) + 472);
        const uint32_t species = el.species_value();
        if (4.0f <= g3 && g3 < 5.0f) {
            const uint32_t m = growth_mask(random_width(rng, 0.4f)) & species;
            const int count = std::popcount(m);
            // The small constant keeps the division finite when a is 0. Three species and a = 0.5
            // give 5 * 200 = 1000.
            const float odds = static_cast<float>(count + 2) * (100.0f / (a + 0.000001f));
            return Cell::Material(CellColour::Growth(), Material::Nest(),
                                  Occasion<Actor>::SparseOrEmpty(odds, cave_actors::fauna(m, count / 2 + 1)));
        }
        const Material ground = jungle ? Material::GrJungle() : Material::Background(0);
        if (const std::optional<Actor> h = get_hot_spot_actor()) {
            // Falls from 2 at g3 = 5 to 1 at g3 = 6 and stays there.
            return Cell::Material(CellColour::Growth(), ground,
                                  Occasion<Actor>::SparseOrEmpty(std::fmax(2.0f - (g3 - 5.0f), 1.0f), *h));
        }
        const uint32_t m = growth_mask(random_width(rng, 0.5f)) & species;
        // Four species, g3 = 6 and e4 = 0.5 give 3 * 10 / 0.5 = 60; the floor of 1 keeps the odds
        // positive as g3 rises.
        const float odds =
            std::fmax(static_cast<float>(std::popcount(m)) - (g3 - 5.0f), 1.0f) * 10.0f / (el.e4 + 0.000001f);
        return Cell::Material(CellColour::Growth(), ground,
                              Occasion<Actor>::SparseOrEmpty(odds, cave_actors::forage(m)));
    };

    if (k > ey && k > ez && k > ex) {  // a tunnel
        if (veins > 1) return Cell::Material(CellColour::Dark(), Material::GrFull());
        if (0.0f <= g3 && g3 < 4.0f) return Cell::Cavern();
        return growth(false);
    }
    // The gap shrinks to 0 midway between two lattice points, so cells open from their borders
    // inwards. The second test keeps thin rods of rock along g0, where g1 and g2 are both nearly
    // whole, until l reaches 1.
    if (l <= ds - dn || (std::fabs(ey) < 0.01f && l < 1.0f && std::fabs(ez) < 0.01f))
        return Cell::Material(CellColour::Rock(), rock_material(g0, g1, g2));
    if (veins > 1) return Cell::Material(CellColour::Dark(), Material::GrFull());
    const float e3 = el.e3, e4 = el.e4, e5 = el.e5;
    // The factor 513 makes the remainder swing through 0 to 1.2 for tiny changes in g3, which
    // scatters jungle among plain ground. With e4 = 0 the left side is 0 and no jungle appears for
    // g3 from 0 up.
    const bool jungle = e4 * e4 * e4 + e3 * e4 * e5 > fmod_f32(513.0f * g3, 1.2f);
    if (0.0f <= g3 && g3 < 4.0f) return Cell::Empty();
    return growth(jungle);
}

}  // namespace brennic
