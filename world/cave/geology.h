#pragma once
// The rock field under every cave cell: four values from the recursive noise, and their reading
// into a rock colour, a growth colour and a dominant channel.
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "world/cave/cell.h"
#include "world/util/rng.h"

namespace brennic {

// What a place's geology says about its colours.
struct Elements {
    uint32_t dominant = 6;  // 0 red, 1 green, 2 blue; 6 when no channel dominates
    float strength = 0.0f;
    float e0 = 0.0f, e1 = 0.0f, e2 = 0.0f;  // rock colour
    float e3 = 0.0f, e4 = 0.0f, e5 = 0.0f;  // growth colour

    // The growth colour packed into three 10-bit groups; species masks are ANDed with it.
    uint32_t species_value() const;

    friend bool operator==(const Elements&, const Elements&) = default;
};

// f32 to u32 by truncation: NaN and negatives give 0, values beyond the range 0xffffffff.
uint32_t sat_u32(float v);
// f32 to i32 by truncation, saturating at the limits; NaN gives 0.
int32_t sat_i32(float v);

// std::round of an f32 (halves away from zero), bit for bit, without the library call the
// compiler makes of it for the baseline instruction set; the rock pattern takes it four times a
// lattice per cell. v - trunc(v) is exact, and |v| >= 2^23 is already whole (d = 0).
inline float round_f32(float v) {
    const float t = std::trunc(v);
    const float d = v - t;
    if (d >= 0.5f) return t + 1.0f;
    if (d <= -0.5f) return t - 1.0f;
    return t;
}

// fmod of two f32 values, the same value as std::fmod (fmod is exact, so any exact method agrees)
// without the C library's slow loop: the quotient is taken in double and the remainder, exact
// in double, is moved into range by at most one step.
inline float fmod_f32(float x, float y) {
    const double dx = x, dy = y;
    const double q = std::trunc(dx / dy);
    if (!(std::fabs(q) < 268435456.0)) return std::fmod(x, y);  // huge quotients, zero, NaN, inf
    double r = dx - q * dy;                                       // exact: q has at most 28 bits
    const double ay = std::fabs(dy);
    if (x >= 0.0f) {
        if (r < 0.0) {
            r += ay;
        } else if (r >= ay) {
            r -= ay;
        }
    } else {
        if (r > 0.0) {
            r -= ay;
        } else if (r <= -ay) {
            r += ay;
        }
    }
    if (r == 0.0) return std::copysign(0.0f, x);
    return static_cast<float>(r);
}

// The growth mask of width n (2..9): the low n bits of each 10-bit group.
uint32_t growth_mask(uint32_t n);

struct Geology {
    float g0 = 0.0f, g1 = 0.0f, g2 = 0.0f;  // large-scale fields, read as a point in lattice space
    float g3 = 0.0f;                        // small field deciding growth

    Geology operator+(const Geology& o) const { return {g0 + o.g0, g1 + o.g1, g2 + o.g2, g3 + o.g3}; }
    Geology operator*(float k) const { return {g0 * k, g1 * k, g2 * k, g3 * k}; }
    friend bool operator==(const Geology&, const Geology&) = default;

    // One displacement step of the noise at `level` for the coarse cell (cx, cy); advances the
    // generator by four draws. A level above 27 stops the program.
    Geology perturb(Rng& h, size_t level, uint32_t cx, uint32_t cy) const;

    // The colours and dominant channel; reads g0, g1 and g2 only.
    Elements elements() const;

    // The first cell of a cave at this geology; `hot` is the hot-spot term.
    Cell cell(float hot) const;
    // The rock or vein material at lattice point p = (g0, g1, g2).
    static Material rock_material(float g0, float g1, float g2);
    // Forage at a hot-spot lattice point, if p lies close to one.
    std::optional<Actor> get_hot_spot_actor() const;
};

// The interface the noise displaces its values through.
template <class T>
concept Perturb = requires(const T& t, Rng& h, size_t level, uint32_t x, uint32_t y) {
    { t.perturb(h, level, x, y) } -> std::same_as<T>;
    { t * 0.5f } -> std::same_as<T>;
    { t + t } -> std::same_as<T>;
};
static_assert(Perturb<Geology>);

}  // namespace brennic
