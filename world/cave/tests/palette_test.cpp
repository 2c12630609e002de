/*
 * Checks how an address becomes a palette of three colours, each a hue and a tone. Fixed addresses
 * pin exact palettes, and seeded random ones check the permitted steps and ranges. The character
 * tests build on from_address: they take its palette for the lineage as the base and look only at
 * the order in which for_character returns those colours.
 */
#include "world/cave/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>

namespace brennic {
namespace {

// Writes the level straight into the root address, so a test can choose path bits directly rather
// than subdivide step by step.
Address expanse(Address::Level level) {
    Address a = Address::root();
    a.levels[0] = level;
    return a;
}

using P = RoomPalette;

TEST(RoomPaletteFromAddress, PinnedValues) {
    EXPECT_EQ(P::from_address(Address::root()), (P{{{{180, 0.25f}, {90, 0.5f}, {240, 0.25f}}}}));
    const Address b = Address::root().subdivide(Division::Realm, 1).subdivide(Division::District, 0);
    // The root's path is 1; appending 1 and then 0 gives binary 110.
    EXPECT_EQ(room_path(b), 6u);
    EXPECT_EQ(P::from_address(b), (P{{{{300, 0.75f}, {150, 0.5f}, {330, 0.5f}}}}));
}

TEST(RoomPaletteFromAddress, HuesAndTonesStayOnTheirSteps) {
    std::mt19937_64 rnd(3);
    bool full_tone_seen = false;
    for (int i = 0; i < 3000; ++i) {
        const P p = P::from_address(expanse((rnd() >> 1) | 1));
        for (size_t c = 0; c < 3; ++c) {
            // Both steps are exact in binary floating point and fmod is exact, so comparing with 0
            // needs no tolerance.
            const auto [hue, tone] = p.colours[c];
            EXPECT_EQ(std::fmod(hue, 30.0f), 0.0f);
            EXPECT_GE(hue, 0.0f);
            EXPECT_LE(hue, 330.0f);
            EXPECT_EQ(std::fmod(tone, 0.25f), 0.0f);
            EXPECT_GE(tone, 0.25f);
            EXPECT_LE(tone, c == 1 ? 1.0f : 0.75f);
            full_tone_seen |= tone == 1.0f;
        }
    }
    EXPECT_TRUE(full_tone_seen);  // only the second colour reaches 1
}

// Only the low 32 bits of the path count.
TEST(RoomPaletteFromAddress, LowBitsOfThePathDecide) {
    const Address::Level low = 0x9abcdef1;
    EXPECT_EQ(P::from_address(expanse((Address::Level{1} << 40) | low)),
              P::from_address(expanse((Address::Level{1} << 90) | (Address::Level{0x5a} << 32) | low)));
    // Holds for this pair, not for any two paths: the steps above allow at most 12³ · 3 · 4 · 3 =
    // 62208 palettes for 2^32 low halves.
    EXPECT_NE(P::from_address(expanse((Address::Level{1} << 40) | low)),
              P::from_address(expanse((Address::Level{1} << 40) | (low + 1))));
}

TEST(RoomPaletteForCharacter, LineageColoursInAnOrderChosenByTheAddress) {
    const Address a = Address::root();
    const Address lineage = Address::root().subdivide(Division::Realm, 1).subdivide(Division::District, 0);
    // The root's order is (c2, c1, c0).
    EXPECT_EQ(P::for_character(a, std::nullopt), (P{{{{240, 0.25f}, {90, 0.5f}, {180, 0.25f}}}}));
    EXPECT_EQ(P::for_character(a, lineage), (P{{{{330, 0.5f}, {150, 0.5f}, {300, 0.75f}}}}));

    // Always a permutation of the lineage's palette, and every order occurs.
    std::mt19937_64 rnd(5);
    std::set<std::array<size_t, 3>> orders;
    const P base = P::from_address(lineage);
    for (int i = 0; i < 300; ++i) {
        const P p = P::for_character(expanse((rnd() >> 1) | 1), lineage);
        std::array<size_t, 3> order{};
        // Finding by value gives true positions only because the lineage's three colours differ. A
        // colour from elsewhere would yield 3 and fail the check on the sorted order.
        for (size_t c = 0; c < 3; ++c)
            order[c] = static_cast<size_t>(std::find(base.colours.begin(), base.colours.end(), p.colours[c]) -
                                           base.colours.begin());
        auto sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::array<size_t, 3>{0, 1, 2}));
        orders.insert(order);
    }
    // Three colours have 3! = 6 orders.
    EXPECT_EQ(orders.size(), 6u);
}

}  // namespace
}  // namespace brennic
