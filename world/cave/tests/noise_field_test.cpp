/*
 * Checks that noise grids of Geology cells depend only on seed, level and place, and pins the
 * arithmetic behind them. The grid tests cover bounds, overlap and the lowest allowed start. The
 * Perturb and Elements tests replay a second Rng from the same seed and build the expected floats
 * from its draws, so the number and order of draws are pinned along with the formulas. The last
 * tests hold the float helpers to the standard library bit for bit, and the saturating conversions
 * to fixed values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <cstring>
#include <limits>

#include "core/fatal.h"
#include "world/cave/geology.h"
#include "world/cave/noise.h"

namespace brennic {
namespace {

// Compares representations, not values: 0.0f and -0.0f count as different, and a NaN equals an
// identical NaN, which == on floats would get the other way round.
bool same_bits(const Geology& a, const Geology& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(NoiseField, TopLevelIsZerosOverExactlyTheRectangle) {
    const Rectangle r = Rectangle::make(6, 9, 3, 4);
    const Grid<Geology> g = noise::make(7, 28, r);
    EXPECT_EQ(g.rect(), r);
    ASSERT_EQ(g.size(), 12u);
    for (const Geology& v : g) EXPECT_TRUE(same_bits(v, Geology{}));
}

// The start moves down to an odd coordinate and the exclusive end moves up to one, so the width
// comes out even. For x = b + 2 and w = 4 the end b + 6 becomes b + 7 and the start b + 1, giving
// width 6.
TEST(NoiseField, WideningToOddBounds) {
    struct Case {
        Rectangle in;
        Rectangle out;
    };
    const uint32_t b = 0x20000000;  // odd-aligned starts are b + 1, b + 3, ...
    const Case cases[] = {
        {{b + 2, b + 2, 4, 4}, {b + 1, b + 1, 6, 6}},   // even start: one cell lower
        {{b + 1, b + 3, 1, 1}, {b + 1, b + 3, 2, 2}},   // width 1 at an odd x: width 2
        {{b + 1, b + 1, 2, 2}, {b + 1, b + 1, 2, 2}},   // already odd at both ends
        {{b + 4, b + 5, 3, 2}, {b + 3, b + 5, 4, 2}},
    };
    for (const Case& c : cases) {
        const Grid<Geology> g = noise::make(1, 0, c.in);
        EXPECT_EQ(g.rect(), c.out) << c.in;
        EXPECT_EQ(g.size(), c.out.area());
    }
}

// The two starts differ in parity on both axes, so the grids are widened differently and still
// have to agree on each common cell.
TEST(NoiseField, OverlappingRectanglesAgree) {
    const Rectangle a = Rectangle::make(0x40000010, 0x3000000f, 40, 33);
    const Rectangle b = Rectangle::make(0x40000021, 0x30000020, 17, 50);
    for (const size_t level : {size_t{0}, size_t{3}}) {
        const Grid<Geology> ga = noise::make(99, level, a);
        const Grid<Geology> gb = noise::make(99, level, b);
        int shared = 0;
        for (const auto [x, y] : a.xy_range()) {
            const Geology* p = ga.get(x, y);
            const Geology* q = gb.get(x, y);
            if (!p || !q) continue;
            ++shared;
            ASSERT_TRUE(same_bits(*p, *q)) << x << "," << y << " level " << level;
        }
        // The requested rectangles share 17 columns and 16 rows, 272 cells, so this bound fails if
        // the null checks above skip nearly everything.
        EXPECT_GT(shared, 100);
    }
}

TEST(NoiseField, FieldVariesWithSeedAndPlace) {
    const Rectangle r = Rectangle::make(0x50000000, 0x50000000, 8, 8);
    const Grid<Geology> a = noise::make(1, 0, r);
    const Grid<Geology> b = noise::make(2, 0, r);
    EXPECT_FALSE(same_bits(*a.get(r.x, r.y), *b.get(r.x, r.y)));
    // Neighbouring cells of one field differ in their small-scale growth value at most levels.
    EXPECT_NE(a.get(r.x, r.y)->g3, a.get(r.x + 1, r.y)->g3);
    // The even start and end are widened here, so the loop sees 10 × 10 cells, including the
    // border that was not asked for.
    for (const Geology& g : a) {
        EXPECT_TRUE(std::isfinite(g.g0) && std::isfinite(g.g1) && std::isfinite(g.g2) && std::isfinite(g.g3));
    }
}

// The three pinned minimums fit 2^(28 - level) - 1: 0x0fffffff at level 0, 1 at level 27 and 0 at
// level 28. One axis below the minimum is enough to stop, as with x = 5 here. Level 29 is refused
// whatever the rectangle.
TEST(NoiseField, StartBelowTheLevelsMinimumStopsWithAClearMessage) {
    EXPECT_EQ(noise::min_start(0), 0x0fffffffu);
    EXPECT_EQ(noise::min_start(27), 1u);
    EXPECT_EQ(noise::min_start(28), 0u);
    try {
        noise::make(0, 0, Rectangle::make(5, 0x20000000, 2, 2));
        FAIL() << "no error";
    } catch (const Fatal& e) {
        EXPECT_STREQ(e.what(), "assertion failed: noise rectangle 2\u00d72 @ 5,20000000 starts below fffffff at level 0");
    }
    EXPECT_THROW(noise::make(0, 27, Rectangle::make(0, 5, 1, 1)), Fatal);
    EXPECT_NO_THROW(noise::make(0, 27, Rectangle::make(1, 1, 1, 1)));
    EXPECT_NO_THROW(noise::make(0, 28, Rectangle::make(0, 0, 1, 1)));
    EXPECT_NO_THROW(noise::make(0, 0, Rectangle::make(0x0fffffff, 0x0fffffff, 3, 3)));
    EXPECT_THROW(noise::make(0, 29, Rectangle::make(1, 1, 1, 1)), Fatal);
}

// The exclusive end 0xfffffff0 + 0xf = 0xffffffff is already odd, so only the start moves and the
// end still fits in 32 bits.
TEST(NoiseField, NearTheTopOfTheCellSpace) {
    const Grid<Geology> g = noise::make(3, 0, Rectangle::make(0xfffffff0, 0xfffffff0, 0xf, 0xf));
    EXPECT_EQ(g.rect(), Rectangle::make(0xffffffef, 0xffffffef, 0x10, 0x10));
}

TEST(Perturb, AboveLevel27Stops) {
    Rng h(0);
    EXPECT_THROW(Geology{}.perturb(h, 28, 0, 0), Fatal);
    // The level is checked before the first draw, so the caller's generator is left where it was.
    EXPECT_EQ(h.state(), 0u);
}

TEST(Perturb, DisplacementFollowsTheLevelTables) {
    // At level 9 g = f = 1 and GROW = 0: g3 stays, g0..g2 move by r · 1 · k.
    const uint32_t s = 0x80000000u >> 9;
    const uint32_t cx = s / 2, cy = s;  // top centre: u = 0, v = 0, so k = 0
    Rng h(5);
    const Geology m{1.5f, 2.5f, 3.5f, 4.5f};
    EXPECT_TRUE(same_bits(m.perturb(h, 9, cx, cy), m));
    // All four draws are spent even when k = 0 cancels the displacement, so the generator's
    // position afterwards does not depend on the cell.
    EXPECT_EQ(h.state(), 5u + 4 * Rng::kIncrement);

    // Bottom left corner at level 27: u = 0.5, v = 1, k = 2 + 2 = 4; AMP 1024.
    Rng h2(11);
    Rng draws(11);
    const Geology out = Geology{}.perturb(h2, 27, 0, 0);
    // Each declarator is evaluated in full before the next, so r1, r2 and r3 take the draws in
    // order. The factors 1024 and 4 are powers of two and multiply without rounding, which lets
    // the comparisons below be exact.
    const float r1 = draws.next_f32(), r2 = draws.next_f32(), r3 = draws.next_f32();
    EXPECT_EQ(out.g0, r1 * 1024.0f * 4.0f);
    EXPECT_EQ(out.g1, r2 * 1024.0f * 4.0f);
    EXPECT_EQ(out.g2, r3 * 1024.0f * 4.0f);
    EXPECT_EQ(out.g3, 0.0f);

    // Level 2: g3 grows by r4 · 1 · 1.
    Rng h3(21);
    Rng d3(21);
    const Geology o3 = Geology{0, 0, 0, 0.25f}.perturb(h3, 2, 0, 0);
    // The draws for g0 to g2 come first even where their factor is 0; dropping three leaves r4
    // next.
    d3.next_u64(), d3.next_u64(), d3.next_u64();
    EXPECT_EQ(o3.g3, 0.25f + d3.next_f32());
    EXPECT_EQ(o3.g0, 0.0f);  // g = 2 · frac(0 / 7)² = 0
}

// With zero coordinates the fmod terms vanish and each element is half its draw. The generator
// then starts from 1, and g3 = 9 has no effect on the result.
TEST(Elements, ZeroGeologyUsesTheDrawsAlone) {
    const Elements el = Geology{0.0f, 0.0f, 0.0f, 9.0f}.elements();
    Rng rng(1);
    float r[6];
    for (float& v : r) v = rng.next_f32();
    EXPECT_EQ(el.e0, r[0] / 2.0f);
    EXPECT_EQ(el.e1, r[1] / 2.0f);
    EXPECT_EQ(el.e2, r[2] / 2.0f);
    EXPECT_EQ(el.e3, r[3] / 2.0f);
    EXPECT_EQ(el.e4, r[4] / 2.0f);
    EXPECT_EQ(el.e5, r[5] / 2.0f);
}

TEST(Elements, DominanceAndNoDominance) {
    // Search a few places for each outcome and check it against the rule.
    int seen[7] = {};
    for (int i = 0; i < 400; ++i) {
        const Geology g{static_cast<float>(i * 7 % 53) - 20.0f, static_cast<float>(i * 3 % 41) - 11.0f,
                        static_cast<float>(i % 37), 0.0f};
        const Elements el = g.elements();
        // Also keeps the index into seen within its seven entries.
        ASSERT_TRUE(el.dominant <= 2 || el.dominant == 6);
        ++seen[el.dominant];
        for (float e : {el.e0, el.e1, el.e2, el.e3, el.e4, el.e5}) {
            ASSERT_GT(e, -0.5f);  // fmod keeps the sign of negative coordinates
            ASSERT_LT(e, 1.0f);
        }
        const float s1 = el.e0 + el.e1 + el.e2;
        const float s2 = el.e3 + el.e4 + el.e5;
        const float rock[3] = {el.e0, el.e1, el.e2};
        const float grow[3] = {el.e3, el.e4, el.e5};
        int rd = 6;
        // The lowest index wins. Negative elements can let two qualify: with 0.3, 0.3 and -0.2 the
        // sum is 0.4, and twice 0.3 exceeds it both times.
        for (int c = 0; c < 3 && rd == 6; ++c)
            if (2.0f * rock[c] > s1) rd = c;
        // A growth element must pass half of its own sum and also beat the dominant rock. With
        // rock 0.6, 0.1, 0.2 and growth 0.1, 0.7, 0.2, growth wins with index 1 and strength 0.7;
        // were that 0.7 only 0.5, rock 0 would stay dominant at 0.6.
        const float cmp = rd == 6 ? 0.0f : rock[rd];
        int gd = 6;
        for (int c = 0; c < 3 && gd == 6; ++c)
            if (2.0f * grow[c] > s2 && grow[c] > cmp) gd = c;
        if (gd != 6) {
            EXPECT_EQ(el.dominant, static_cast<uint32_t>(gd));
            EXPECT_EQ(el.strength, grow[gd]);
        } else if (rd != 6) {
            EXPECT_EQ(el.dominant, static_cast<uint32_t>(rd));
            EXPECT_EQ(el.strength, rock[rd]);
        } else {
            EXPECT_EQ(el.dominant, 6u);
            EXPECT_EQ(el.strength, 2.0f * el.e2);
        }
    }
    // Both outcomes must have turned up, or the branches above would have proved nothing.
    EXPECT_GT(seen[6], 0);
    EXPECT_GT(seen[0] + seen[1] + seen[2], 0);
}

TEST(Elements, NegativeCoordinatesKeepTheSignInFmod) {
    // X = floor(0.5 · −3) = −2: fmod(−2, 8) / 8 = −0.25 shifts e0 down.
    const Elements el = Geology{-3.0f, 0.0f, 0.0f, 0.0f}.elements();
    const uint32_t bx = 0xc0000000u;  // bits of −2.0f
    // The low half of the seed holds the bits of the floored X, and 1 is added to the whole.
    // Rounding -1.5 towards zero would give -1 and so another seed.
    Rng rng(((uint64_t{0} ^ 0) << 32 | (0u ^ bx)) + 1);
    const float r1 = rng.next_f32();
    EXPECT_EQ(el.e0, (r1 + -2.0f / 8.0f) / 2.0f);
}

TEST(Elements, SpeciesValuePacksTheGrowthColour) {
    Elements el;
    el.e3 = 0.5f, el.e4 = 0.25f, el.e5 = 0.125f;
    // Each value is scaled by 1024 and placed ten bits apart: 512 << 20, 256 << 10 and 128.
    EXPECT_EQ(el.species_value(), 0x20040080u);
    el.e3 = -1.0f, el.e4 = std::nanf(""), el.e5 = 1.0f;
    // Negative and NaN inputs count as 0, while 1.0 gives the full 1024, which sets bit 10.
    EXPECT_EQ(el.species_value(), 1024u);
}

TEST(FmodF32, AgreesWithTheLibraryBitForBit) {
    Rng rng(31);
    const float divisors[] = {11.0f, 8.0f, 7.0f, 2.0f, 0.5f, 1.2f, 3.7f, -2.5f, 1e-3f, 2.0f / (0.01f + 0.37f)};
    for (int i = 0; i < 200000; ++i) {
        // Values from tiny to far beyond the field's range, both signs, and exact multiples.
        const uint32_t bits = static_cast<uint32_t>(rng.next_u64());
        // Keeps the random sign and mantissa and forces an exponent field of 100 to 179,
        // magnitudes from 2^-27 to just under 2^53, so no NaN, infinity or denormal arises here.
        float x = std::bit_cast<float>((bits & 0x807fffffu) | ((100u + bits % 80u) << 23));
        if (i % 7 == 0) x = std::round(x);
        const float y = divisors[i % 10];
        const float want = std::fmod(x, y), got = fmod_f32(x, y);
        ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << x << " mod " << y;
    }
    for (const float x : {0.0f, -0.0f, 22.0f, -22.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        for (const float y : {11.0f, 0.5f, 0.0f}) {
            const float want = std::fmod(x, y), got = fmod_f32(x, y);
            // An infinite x or a zero divisor gives NaN, whose bits are not fixed, so only its
            // being NaN is compared.
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got));
            } else {
                EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << x << " mod " << y;
            }
        }
    }
}

TEST(RoundF32, AgreesWithTheLibraryBitForBit) {
    Rng rng(37);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t bits = static_cast<uint32_t>(rng.next_u64());
        // Every sign and exponent from the tiny to the whole-only range, and exact halves.
        float x = std::bit_cast<float>((bits & 0x807fffffu) | ((100u + bits % 60u) << 23));
        // Halves must round away from zero, and copysign keeps the added half on the side of x's
        // sign.
        if (i % 5 == 0) x = std::trunc(x) + std::copysign(0.5f, x);
        ASSERT_EQ(std::bit_cast<uint32_t>(round_f32(x)), std::bit_cast<uint32_t>(std::round(x))) << x;
    }
    // Adding 0.5 and flooring would fail on some of these: 0.49999997f + 0.5f rounds to 1, and
    // 8388609.0f + 0.5f rounds to 8388610. From 2^23 upwards each float is already whole.
    for (const float x : {0.0f, -0.0f, 0.5f, -0.5f, 0.49999997f, -0.49999997f, 1.5f, -2.5f, 8388607.5f, -8388607.5f,
                          8388609.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()}) {
        EXPECT_EQ(std::bit_cast<uint32_t>(round_f32(x)), std::bit_cast<uint32_t>(std::round(x))) << x;
    }
    EXPECT_TRUE(std::isnan(round_f32(std::nanf(""))));
}

// A plain cast of an out-of-range float or a NaN is undefined in C++, so these results must come
// from explicit handling. 4294967040 is the largest float below 2^32 and must pass unclamped.
TEST(Saturation, Conversions) {
    EXPECT_EQ(sat_u32(-1.0f), 0u);
    EXPECT_EQ(sat_u32(std::nanf("")), 0u);
    EXPECT_EQ(sat_u32(5e9f), 0xffffffffu);
    EXPECT_EQ(sat_u32(4294967040.0f), 4294967040u);
    EXPECT_EQ(sat_u32(3.99f), 3u);
    EXPECT_EQ(sat_i32(3e9f), 2147483647);
    EXPECT_EQ(sat_i32(-3e9f), -2147483647 - 1);
    EXPECT_EQ(sat_i32(-2.7f), -2);
    EXPECT_EQ(sat_i32(std::nanf("")), 0);
    // Sets the low n bits in each of three fields ten bits apart: for n = 2, 3 << 20 | 3 << 10 |
    // 3.
    EXPECT_EQ(growth_mask(2), 0x00300c03u);
    EXPECT_EQ(growth_mask(9), 0x1ff7fdffu);
}

}  // namespace
}  // namespace brennic
