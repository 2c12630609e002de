/*
 * Moves the four field values one noise step at a time and reads them back as colours. perturb
 * scales random displacements by level, by position in the coarse cell and, at the low levels, by
 * the current values themselves. elements derives its generator from the first three fields, so
 * equal geology gives equal colours without stored state. The saturating conversions keep
 * out-of-range floats from reaching an undefined cast.
 */
#include "world/cave/geology.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "core/fatal.h"

namespace brennic {
namespace {

// The sign is kept: -1.25 gives -0.25.
float frac(float v) { return v - std::trunc(v); }

// Displacement sizes of g0..g2 and of g3, by level 0..27.
constexpr float kAmp[28] = {0.01f, 0.01f, 0.01f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f,
                            2.0f,  2.0f,  4.0f,  4.0f,  4.0f,  4.0f,  4.0f, 4.0f, 4.0f, 4.0f,
                            8.0f,  16.0f, 32.0f, 64.0f, 128.0f, 256.0f, 512.0f, 1024.0f};
// Entries past the sixth are zero, so g3 stops changing from level 6 on.
constexpr float kGrow[28] = {0.0f, 0.0f, 1.0f, 1.0f, 1.5f, 1.5f};

}  // namespace

uint32_t sat_u32(float v) {
    if (!(v > 0.0f)) return 0;  // NaN and negatives
    if (v >= 4294967296.0f) return 0xffffffffu;
    return static_cast<uint32_t>(v);
}

int32_t sat_i32(float v) {
    if (std::isnan(v)) return 0;
    // The bound is 2^31 because a float cannot hold 2147483647 exactly.
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// For n = 2 the group is 3 and the mask 3148803. Above 10 the groups would overlap.
uint32_t growth_mask(uint32_t n) {
    const uint32_t group = (uint32_t{1} << n) - 1u;
    return (group << 20) | (group << 10) | group;
}

// Each value must stay below 1, since 1.0 becomes 1024 and carries into the next group. Negative
// values pack as 0.
uint32_t Elements::species_value() const {
    return (sat_u32(e3 * 1024.0f) << 20) + (sat_u32(e4 * 1024.0f) << 10) + sat_u32(e5 * 1024.0f);
}

Geology Geology::perturb(Rng& h, size_t level, uint32_t cx, uint32_t cy) const {
    if (level > 27)
        throw Fatal("assertion failed: perturb at level " + std::to_string(level) + " above 27");
    const float e = std::floor(0.5f * g0);
    float g = 1.0f, f = 1.0f;
    switch (level) {
        case 0:
        case 1: g = frac(g2 / 3.0f); break;
        case 2:
        case 3: {
            const float r = frac(g2 / 7.0f);
            g = 2.0f * (r * r);
            break;
        }
        case 4:
        case 5: {
            const float r = frac(g1 / 17.0f);
            g = 3.0f * (r * r);
            f = frac(e / 91.0f) + 1.0f;
            break;
        }
        case 6:
        case 7: {
            const float r = frac(g0 / 41.0f);
            g = 2.0f * (r * r);
            f = 1.0f - frac(e / 91.0f);
            break;
        }
        default: break;
    }
    // The cell size halves with each level, from 2^31 at level 0 to 16 at level 27.
    const double s = static_cast<double>(uint32_t{0x80000000u} >> level);
    const float u = std::fabs(static_cast<float>(static_cast<double>(cx) / s - 0.5));
    const float v = 1.0f - static_cast<float>(static_cast<double>(cy) / s);
    // The displacement is strongest away from the middle column and towards cy = 0: cx = 0, cy = 0
    // gives 4g, while cx = s/2, cy = s gives 0.
    const float k = g * (2.0f * (v * v) + 8.0f * (u * u));
    // All four draws are taken at every level, even where the fourth is multiplied by zero, so the
    // generator advances evenly.
    const float r1 = h.next_f32(), r2 = h.next_f32(), r3 = h.next_f32(), r4 = h.next_f32();
    const float amp = kAmp[level], grow = kGrow[level];
    return {g0 + r1 * amp * k, g1 + r2 * amp * k, g2 + r3 * amp * k, g3 + r4 * grow * f};
}

Elements Geology::elements() const {
    // Halving and flooring makes steps two units wide: 4.0 and 5.9 both give 2, hence the same
    // seed and colours.
    const float x = std::floor(0.5f * g0), y = std::floor(0.5f * g1), z = std::floor(0.5f * g2);
    const uint64_t bx = std::bit_cast<uint32_t>(x), by = std::bit_cast<uint32_t>(y),
                   bz = std::bit_cast<uint32_t>(z);
    const uint64_t key = ((bz ^ by) << 32) | (bz ^ bx);
    Rng rng(key + 1);
    const float r1 = rng.next_f32(), r2 = rng.next_f32(), r3 = rng.next_f32();
    const float r4 = rng.next_f32(), r5 = rng.next_f32(), r6 = rng.next_f32();
    Elements el;
    // Half random, half periodic in the field: x = 5 and r1 = 0.4 give (0.4 + 0.625) / 2 = 0.5125.
    el.e0 = (r1 + fmod_f32(x, 8.0f) / 8.0f) / 2.0f;
    el.e1 = (r2 + fmod_f32(y, 8.0f) / 8.0f) / 2.0f;
    el.e2 = (r3 + fmod_f32(z, 8.0f) / 8.0f) / 2.0f;
    el.e3 = (r4 + fmod_f32(x, 7.0f) / 7.0f) / 2.0f;
    el.e4 = (r5 + fmod_f32(y, 7.0f) / 7.0f) / 2.0f;
    el.e5 = (r6 + fmod_f32(z, 7.0f) / 7.0f) / 2.0f;

    float compare = 0.0f;
    const float s1 = el.e0 + el.e1 + el.e2;
    // A channel dominates when it exceeds the other two together: 0.6 against 0.2 and 0.3 does.
    if (2.0f * el.e0 > s1) {
        el.dominant = 0, el.strength = el.e0, compare = el.e0;
    } else if (2.0f * el.e1 > s1) {
        el.dominant = 1, el.strength = el.e1, compare = el.e1;
    } else if (2.0f * el.e2 > s1) {
        el.dominant = 2, el.strength = el.e2, compare = el.e2;
    } else {
        el.dominant = 6, el.strength = 2.0f * el.e2;
    }
    const float s2 = el.e3 + el.e4 + el.e5;
    // Growth takes over only if it dominates its own triple and beats the rock's dominant value;
    // compare is 0 when rock had none.
    if (2.0f * el.e3 > s2 && el.e3 > compare) {
        el.dominant = 0, el.strength = el.e3;
    } else if (2.0f * el.e4 > s2 && el.e4 > compare) {
        el.dominant = 1, el.strength = el.e4;
    } else if (2.0f * el.e5 > s2 && el.e5 > compare) {
        el.dominant = 2, el.strength = el.e5;
    }
    return el;
}

}  // namespace brennic
