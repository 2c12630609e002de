/*
 * Checks the layer lists that the Kaleidoscope builders derive from a seed or from addresses.
 * Values that vary with the seed are held to ranges, while sizes, scales and hues fixed by the
 * arguments are compared exactly. Equal arguments must give equal results, and the tests share no
 * state.
 */
#include <gtest/gtest.h>

#include "world/cave/palette.h"
#include "world/cave/kaleidoscope.h"

namespace brennic {
namespace {

TEST(KaleidoscopeTest, FaunaLike) {
    // With no layers the scale passed in is still kept.
    const Kaleidoscope none = Kaleidoscope::fauna_like(0x1234, 0, 2.5f);
    EXPECT_TRUE(none.layers.empty());
    EXPECT_EQ(none.scale, 2.5f);
    const Kaleidoscope one = Kaleidoscope::fauna_like(0x1234, 1, 1.0f);
    ASSERT_EQ(one.layers.size(), 1u);
    EXPECT_EQ(one.layers[0].size, 2.0f);
    // Seed 0: no set bits, so the first count is 2 and every hue is the hue base.
    const Kaleidoscope plain = Kaleidoscope::fauna_like(0, 6, 1.0f);
    ASSERT_EQ(plain.layers.size(), 6u);
    for (const KaleidoscopeLayer& l : plain.layers) {
        EXPECT_EQ(l.hue, plain.layers[0].hue);
        EXPECT_EQ(l.lightness, 0.5f);
        EXPECT_GE(l.count, 2u);
        EXPECT_GE(l.param_b, -2.0f);
        EXPECT_LE(l.param_b, 2.0f);
    }
    // With a single layer, index 0 is also the first one made, so its count can be pinned to 2;
    // the six-layer list above only promises at least 2.
    EXPECT_EQ(Kaleidoscope::fauna_like(0, 1, 1.0f).layers[0].count, 2u);
    EXPECT_EQ(Kaleidoscope::fauna_like(0xdeadbeef, 7, 1.5f), Kaleidoscope::fauna_like(0xdeadbeef, 7, 1.5f));
    // The seeds differ only in their lowest bit, which must be enough to change the result.
    EXPECT_NE(Kaleidoscope::fauna_like(0xdeadbeef, 7, 1.5f), Kaleidoscope::fauna_like(0xdeadbeee, 7, 1.5f));
}

TEST(KaleidoscopeTest, NumenRelicForage) {
    for (uint32_t seed : {0u, 1u, 77u, 0xffffffffu}) {
        const Kaleidoscope n = Kaleidoscope::numen_like(seed, 3.0f);
        ASSERT_EQ(n.layers.size(), 5u);
        for (const KaleidoscopeLayer& l : n.layers) {
            EXPECT_GE(l.count, 6u);
            EXPECT_LE(l.count, 10u);
            EXPECT_TRUE(l.lightness == 1.0f || l.lightness == 0.5f);
        }
        const Kaleidoscope f = Kaleidoscope::forage_like(seed, 40, 0.5f);
        ASSERT_EQ(f.layers.size(), 40u);
        // The scale grows with the layer count: 40 · 0.5 = 20.
        EXPECT_EQ(f.scale, 20.0f);
        for (const KaleidoscopeLayer& l : f.layers) {
            EXPECT_GE(l.count, 2u);
            EXPECT_LE(l.count, 5u);
            // Hues are signed and lie strictly within one turn either way, so a reader must not
            // assume 0 to 360.
            EXPECT_GT(l.hue, -360.0f);
            EXPECT_LT(l.hue, 360.0f);
        }
        // Sizes grow as layers are made; the list is reversed, so they shrink along it.
        for (size_t i = 1; i < f.layers.size(); ++i) EXPECT_LE(f.layers[i].size, f.layers[i - 1].size);
    }
    const Kaleidoscope r = Kaleidoscope::relic_like(5, 3, 1.0f, 0.5f, 2.0f);
    ASSERT_EQ(r.layers.size(), 3u);
    EXPECT_EQ(r.scale, 6.0f);
    for (size_t i = 0; i < 3; ++i) {
        // The inner values rise along the list: 2 · (1 + 0.5) = 3, then 4, then 5.
        EXPECT_FLOAT_EQ(r.layers[i].inner, 2.0f * (1.0f + static_cast<float>(i + 1) * 0.5f));
        // One count is shared by the whole relic, unlike the forage layers, which are each only
        // held to a range.
        EXPECT_EQ(r.layers[i].count, r.layers[0].count);
        EXPECT_GE(r.layers[i].count, 3u);
        EXPECT_LE(r.layers[i].count, 9u);
    }
    // Here no layers means scale 0, whereas fauna_like keeps the scale it was given.
    const Kaleidoscope empty = Kaleidoscope::relic_like(5, 0, 1.0f, 0.5f, 2.0f);
    EXPECT_TRUE(empty.layers.empty());
    EXPECT_EQ(empty.scale, 0.0f);
}

TEST(KaleidoscopeTest, CharacterLike) {
    const Address a = Address::root().subdivide(Division::Realm, 1);
    const Kaleidoscope solo = Kaleidoscope::character_like(9, a, std::nullopt);
    ASSERT_EQ(solo.layers.size(), 4u);
    EXPECT_EQ(solo.layers[3].hue, 0.0f);
    EXPECT_EQ(solo.layers[3].lightness, 1.0f);
    EXPECT_EQ(solo.layers[3].count, 5u);
    // Sizes fall by 0.01 per layer and reach 0 at index 2.
    EXPECT_EQ(solo.layers[0].size, 0.02f);
    EXPECT_EQ(solo.layers[1].size, 0.01f);
    EXPECT_EQ(solo.layers[2].size, 0.0f);
    const Kaleidoscope pair = Kaleidoscope::character_like(9, a, Address::root());
    // The expected hue is read from the palette for the same two addresses, so this checks that
    // both agree rather than fixing a number.
    const RoomPalette::Colour c0 = RoomPalette::for_character(a, Address::root()).colours[0];
    EXPECT_EQ(pair.layers[3].hue, c0.first);
    EXPECT_EQ(pair.layers[2].hue, c0.first);
    EXPECT_EQ(pair, Kaleidoscope::character_like(9, a, Address::root()));
}

}  // namespace
}  // namespace brennic
