/*
 * Pins the numbers that Rng produces, so that a seed keeps giving the same results. The raw 64-bit
 * stream comes first, then next_f32, below and odds, which are checked against fixed values or
 * against a second generator with the same seed. The state is compared too, because the number of
 * draws a call makes decides what later calls return.
 */
#include "world/util/rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brennic {
namespace {

TEST(Rng, NextU64MatchesTheReferenceStream) {
    Rng a(0);
    EXPECT_EQ(a.next_u64(), 0x111cb3a78f59a58eull);
    EXPECT_EQ(a.next_u64(), 0xceabd938ff4e856dull);
    EXPECT_EQ(a.next_u64(), 0x61fb51318f47d2a4ull);
    Rng b(42);
    EXPECT_EQ(b.next_u64(), 0xae4a7cbfdda9b434ull);
    EXPECT_EQ(b.next_u64(), 0xe9cc09d33d38d9d2ull);
}

TEST(Rng, SameSeedSameStreamAndCopiesFork) {
    Rng a(0x2'0000'1234), b(0x2'0000'1234);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next_u64(), b.next_u64());
    Rng c = a;
    EXPECT_EQ(a.next_u64(), c.next_u64());
}

TEST(Rng, DrawKUsesStateSeedPlusKIncrements) {
    Rng r(5);
    for (int i = 0; i < 1000; ++i) r.next_u64();
    // Each draw adds kIncrement once, modulo 2^64, so a generator can be started at any point of a
    // stream by computing its state, as direct is below.
    EXPECT_EQ(r.state(), 5 + 1000 * Rng::kIncrement);
    Rng direct(5 + 1000 * Rng::kIncrement);
    EXPECT_EQ(direct.next_u64(), 0xc5252edfdd165425ull);
    EXPECT_EQ(r.next_u64(), 0xc5252edfdd165425ull);
    EXPECT_EQ(r.state(), 0x6dd8eddc1c8cbbccull);
}

TEST(Rng, NextF32ScalesTheLow32Bits) {
    Rng r(42);
    // The first draw for seed 42 ends in 0xdda9b434, and that divided by 2^32 is about 0.86587.
    EXPECT_EQ(r.next_f32(), 0.8658707141876221f);
    EXPECT_EQ(r.next_f32(), 0.23914872109889984f);
    EXPECT_EQ(r.next_f32(), 0.17021580040454865f);
}

TEST(Rng, NextF32StaysInTheUnitInterval) {
    Rng r(9);
    for (int i = 0; i < 10000; ++i) {
        const float f = r.next_f32();
        ASSERT_GE(f, 0.0f);
        // The upper bound is inclusive because a float has 24 significant bits: 0xffffffff / 2^32
        // rounds to 1.0.
        ASSERT_LE(f, 1.0f);
    }
}

TEST(Rng, BelowMultipliesTheLowBitsAndReduces) {
    Rng r(7);
    const uint32_t expected[] = {1, 8, 6, 3, 6};
    for (uint32_t e : expected) EXPECT_EQ(r.below(10), e);
    Rng s(7);
    const uint32_t big[] = {721118, 351962, 361532, 647019, 748459};
    for (uint32_t e : big) EXPECT_EQ(s.below(1000003), e);
}

TEST(Rng, BelowTwoIsTheLowestBitOfTheDraw) {
    Rng a(11), b(11);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(a.below(2), b.next_u64() & 1);
}

TEST(Rng, BelowZeroAndOneGiveZeroButStillDraw) {
    for (uint32_t n : {0u, 1u}) {
        Rng r(3);
        EXPECT_EQ(r.below(n), 0u);
        // The draw happens even though the answer is already settled, so the stream moves on
        // equally whatever the bound.
        EXPECT_EQ(r.state(), 3 + Rng::kIncrement);
    }
}

TEST(Rng, OddsDrawsOnlyWhenItMustDecide) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        bool drawn;
    };
    // Values from 0 to 1, negative zero and positive infinity are settled without a draw. Negative
    // values and NaN do use one, although their outcome is fixed.
    const Case cases[] = {{inf, false}, {1.0f, false}, {0.5f, false}, {0.0f, false}, {-0.0f, false},
                          {2.0f, true},  {-1.0f, true}, {-inf, true},  {nan, true}};
    for (const Case& c : cases) {
        Rng r(17);
        r.odds(c.x);
        EXPECT_EQ(r.state(), 17 + (c.drawn ? Rng::kIncrement : 0)) << c.x;
    }
}

TEST(Rng, OddsOutcomes) {
    const float inf = std::numeric_limits<float>::infinity();
    Rng r(1);
    EXPECT_FALSE(r.odds(inf));
    EXPECT_TRUE(r.odds(1.0f));
    EXPECT_TRUE(r.odds(0.0f));
    for (int i = 0; i < 100; ++i) {
        // A negative x makes the product at most 0, which is below 1 for every draw; a comparison
        // with NaN is false.
        EXPECT_TRUE(r.odds(-3.0f));
        EXPECT_FALSE(r.odds(std::numeric_limits<float>::quiet_NaN()));
    }
    // x * r < 1 on the same draw.
    for (float x : {1.5f, 2.0f, 7.0f, 1000.0f}) {
        Rng a(99), b(99);
        for (int i = 0; i < 200; ++i) {
            const float f = b.next_f32();
            // b replays the draw that a is about to use. Storing the product in a float drops any
            // extra precision before the comparison.
            const float p = x * f;
            ASSERT_EQ(a.odds(x), p < 1.0f);
        }
    }
    // About one in x.
    Rng c(123);
    int hits = 0;
    for (int i = 0; i < 100000; ++i) hits += c.odds(4.0f);
    // 4 * r < 1 holds for a quarter of the draws. The standard deviation is about 137 hits, so the
    // margin of 1000 is wide.
    EXPECT_NEAR(hits, 25000, 1000);
}

}  // namespace
}  // namespace brennic
