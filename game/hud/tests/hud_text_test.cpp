// The heads-up display's texts as tables of values and what the player reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/hud/hud_text.h"

namespace brennic::game::hud {
namespace {

TEST(HudTextTest, HealthNumbersRoundHalvesToEvenAndKeepTwoDigits) {
    struct Case {
        float v;
        const char* text;
    };
    const Case cases[] = {
        {-1.0f, "00"}, {0.0f, "50"},  // 49.5 goes to the even neighbour
        {1.0f, "99"},  {0.5f, "74"},  // 74.25
        {-0.9f, "05"},                // the single-precision result is 4.9500008, above the half
        {-0.98f, "01"}, {0.98f, "98"},
        {-1.0f / 99.0f, "49"},  // 49.0 exactly
    };
    for (const Case& c : cases) EXPECT_EQ(health_text(c.v), c.text) << c.v;
    // A NaN has no integer value and converting one is undefined in C++, so it has to come out as
    // a word and not as digits.
    EXPECT_EQ(health_text(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

TEST(HudTextTest, EachMoodSpeaksOncePerFallBelowTheLine) {
    // A value going 0.0, -0.85, -0.9, -0.7, -0.81 speaks in the second and the fifth update.
    const float values[] = {0.0f, -0.85f, -0.9f, -0.7f, -0.81f};
    std::vector<int> spoke;
    float previous = 0.0f;
    for (int frame = 0; frame < 5; ++frame) {
        // The caller supplies the previous value. At frame 2 the pair is -0.9 after -0.85, both
        // below -0.8, so nothing is said; the -0.7 of frame 3 is back above the line, which lets
        // -0.81 speak at frame 4.
        if (mood_message(1, values[frame], previous)) spoke.push_back(frame);
        previous = values[frame];
    }
    EXPECT_EQ(spoke, (std::vector<int>{1, 4}));

    struct Case {
        size_t index;
        float v, previous;
        std::optional<std::string_view> key;
    };
    // Ordered comparisons with NaN are false. The row with a NaN as the previous value would fail
    // if the fall were tested as "not already below" instead of "was at or above the line".
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, -0.9f, 0.0f, "character:Starving"},
        {1, -0.9f, 0.0f, "character:Injured"},  // a new character already low speaks at once
        {2, -0.9f, 0.0f, "character:Miserable"},
        {3, -0.9f, 0.0f, std::nullopt},          // only the first three values have moods
        {0, -0.8f, 0.0f, std::nullopt},          // at the line is not below it
        {0, -0.9f, -0.8f, "character:Starving"},  // from the line counts as a fall
        {0, -0.95f, -0.81f, std::nullopt},       // already below
        {0, nan, 0.0f, std::nullopt},
        {0, -0.9f, nan, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(mood_message(c.index, c.v, c.previous), c.key) << c.index << " " << c.v;
}

TEST(HudTextTest, NameAndPouchLines) {
    EXPECT_EQ(name_line("Brimble", std::nullopt), "Brimble");
    EXPECT_EQ(name_line("Brimble", std::string("Oskatown")), "Brimble of Oskatown");

    // With the first argument true the bracketed part is left out. With it false a missing name
    // still shows, as a question mark.
    EXPECT_EQ(pouch_line(true, 0, 100, std::nullopt), "0/100 oz");
    EXPECT_EQ(pouch_line(false, 12, 100, std::nullopt), "12/100 oz (?)");
    EXPECT_EQ(pouch_line(false, 12, 100, std::string("Moonwort")), "12/100 oz (Moonwort)");
    // The largest 32-bit unsigned value, which would print as -1 if it passed through a signed int
    // on the way.
    EXPECT_EQ(pouch_line(false, 4294967295u, 4294967295u, std::string("x")), "4294967295/4294967295 oz (x)");
}

TEST(HudTextTest, RoomLineByKindAndNames) {
    using K = RoomStyle::Kind;
    const std::optional<std::string> none;
    const std::optional<std::string> room = "Hollow", town = "Oskatown";
    struct Case {
        // Holds a whole RoomStyle and not just its Kind, because the relic row is built with a
        // number as well.
        RoomStyle kind;
        std::optional<std::string> room, settlement;
        const char* line;
    };
    const Case cases[] = {
        {K::Grove, room, town, "Sacred Grove, Fisp District"},
        {K::Grove, none, none, "Sacred Grove, Fisp District"},
        {K::Monument, room, none, "Hollow Cenotaph, Fisp District"},
        {K::Monument, room, town, "Hollow Cenotaph, Fisp District"},
        {K::Monument, none, town, "Unknown Cenotaph, Fisp District"},
        {K::Home, room, town, "Hollow, Oskatown"},
        {K::Cabin, room, none, "Hollow, Fisp District"},
        {RoomStyle::relic(1), none, town, "Oskatown, Fisp District"},
        {K::Tunnel, none, none, ""},
    };
    // The home, cabin and relic rows fit one pattern: the first two that exist of room name,
    // settlement and district. A grove ignores both names, a cenotaph ignores the settlement and
    // falls back to "Unknown", and a tunnel has no line at all.
    for (const Case& c : cases)
        EXPECT_EQ(room_line(c.kind, c.room, c.settlement, "Fisp"), c.line) << c.kind.to_string();
}

TEST(HudTextTest, HintsForCenotaphsAndSettlements) {
    EXPECT_EQ(cenotaph_hint(ControlState::Observer), "hint:ObserverAtUnknownCenotaph");
    EXPECT_EQ(cenotaph_hint(ControlState::Character), "hint:CharacterAtUnknownCenotaph");
    EXPECT_EQ(cenotaph_hint(ControlState::None), std::nullopt);

    const Address here = *Address::from_latin("fispmeb-blefrogo");
    const Address other = here.subdivide(Division::Region, 1);
    // The third argument decides the hint: absent means unknown, equal to the settlement's own
    // address means lineage, and a different address means claimed. Only the claimed hint carries
    // the fourth argument, so "unused" must not turn up in the first two results.
    EXPECT_EQ(settlement_hint("Oskatown", here, std::nullopt, "unused"),
              (Hint{"hint:EnteredUnknownSettlement", {"Oskatown"}}));
    EXPECT_EQ(settlement_hint("Oskatown", here, here, "unused"), (Hint{"hint:EnteredLineageSettlement", {"Oskatown"}}));
    EXPECT_EQ(settlement_hint("Oskatown", here, other, "Vell"),
              (Hint{"hint:EnteredClaimedSettlement", {"Oskatown", "Vell"}}));
}

TEST(HudTextTest, AbilityCellsInAbilityOrderWithTheirLevelMarks) {
    // Unordered map in, ascending ability number out; the old slots are the caller's to drop.
    EXPECT_EQ(ability_cells({{Ability::B2, 2.5f}, {Ability::EffectDuration, 0.4f}}),
              (std::vector<AbilityCell>{{Ability::EffectDuration, 32, 0}, {Ability::B2, 34, 2}}));
    EXPECT_EQ(ability_cells({{Ability::R4, 9.0f}, {Ability::Walk, 1.0f}}),
              (std::vector<AbilityCell>{{Ability::Walk, 42, 1}, {Ability::R4, 56, 3}}));
    EXPECT_TRUE(ability_cells({}).empty());

    struct Case {
        float level;
        uint32_t mark;
    };
    // Marks are the level cut down to a whole number and held within 0 to 3. Negative and NaN
    // levels must be caught before any conversion to unsigned, since C++ leaves that conversion
    // undefined for them.
    const Case cases[] = {{-1.0f, 0}, {0.999f, 0}, {1.0f, 1}, {1.999f, 1}, {2.0f, 2},
                          {2.999f, 2}, {3.0f, 3}, {1e9f, 3}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(level_mark_cell(c.level), c.mark) << c.level;
}

TEST(HudTextTest, MaskTextLetterByBit) {
    // Thirty places in groups of five, bit 0 leftmost, with a space after each group including the
    // last. B stands for a bit set in both masks, C for the first only, L for the second only.
    EXPECT_EQ(mask_text(0, 0), "_____ _____ _____ _____ _____ _____ ");
    // bit 0 in both, bit 1 first only, bit 2 second only, bit 29 first only; bits 30 and 31 unseen.
    EXPECT_EQ(mask_text(0b011u | (1u << 29) | (3u << 30), 0b101u | (3u << 30)),
              "BCL__ _____ _____ _____ _____ ____C ");
    EXPECT_EQ(mask_text(0x3fffffffu, 0x3fffffffu), "BBBBB BBBBB BBBBB BBBBB BBBBB BBBBB ");
}

}  // namespace
}  // namespace brennic::game::hud
