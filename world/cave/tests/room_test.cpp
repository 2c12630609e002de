/*
 * Pins down how room styles are written and read, how a room's doors are checked, divided and
 * linked, and how a room prints. Most shape tests share kRoom, which spans x 100 to 160 and y 200
 * to 240, so a right door sits at x 160 and a top door at y 240. Doors are listed as top, right,
 * bottom, left, and y grows upwards. Bad style text is expected to raise ron::Error, while an
 * unusable bottom door or dividing wall raises Fatal.
 */
#include "world/cave/room.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fatal.h"
#include "world/util/tests/world_test_util.h"

namespace brennic {
namespace {

using K = RoomStyle::Kind;
using ::testing::HasSubstr;

// -- RoomStyle ----------------------------------------------------------------------------------

TEST(RoomStyleText, EveryStyleRoundTrips) {
    // Pairs with the text array by index, and this array bounds the loop. A style added here needs
    // its text at the same position, or the loop compares wrong pairs or reads past the end.
    const RoomStyle all[] = {K::None,     K::Outdoor,  K::Tunnel,          K::Levels,        K::Shafts,
                             K::Passages, K::Home,     K::Settlement,      K::Cabin,         K::Teleporter,
                             K::Monument, K::Grove,    RoomStyle::relic(1), RoomStyle::item(0)};
    const char* text[] = {"None",  "Outdoor",  "Tunnel",   "Levels", "Shafts",   "Passages", "Home",
                          "Settlement", "Cabin", "Teleporter", "Monument", "Grove", "Relic(1)", "Item(0)"};
    for (size_t i = 0; i < std::size(all); ++i) {
        EXPECT_EQ(all[i].to_string(), text[i]);
        // Parsing the literal instead of the output of to_string keeps a matching mistake in
        // writer and reader from cancelling out.
        EXPECT_EQ(ron::from_str<RoomStyle>(text[i]), all[i]) << text[i];
        EXPECT_EQ(ron::from_str<RoomStyle>(ron::to_string_pretty(all[i])), all[i]) << text[i];
    }
}

TEST(RoomStyleText, TrancheIsKeptAndCompared) {
    const RoomStyle relic = ron::from_str<RoomStyle>("Relic(1)");
    EXPECT_EQ(relic.kind, K::Relic);
    EXPECT_EQ(relic.tranche, 1u);
    // Equality needs both parts to match: here only the tranche differs, in the next line only the
    // kind.
    EXPECT_NE(relic, RoomStyle::relic(0));
    EXPECT_NE(RoomStyle::relic(1), RoomStyle::item(1));
    EXPECT_EQ(RoomStyle(K::Grove), K::Grove);
}

TEST(RoomStyleText, RejectsOtherForms) {
    try {
        ron::from_str<RoomStyle>("Cellar");
        FAIL() << "no error";
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
        EXPECT_THAT(e.what(), HasSubstr("Cellar"));
        EXPECT_THAT(e.what(), HasSubstr("`Teleporter`"));  // the names are listed
    }
    // In order: a missing tranche, one too many, a negative one, a tranche on a style that carries
    // none, and a quoted string in place of a bare name.
    for (const char* bad : {"Relic", "Item(1, 2)", "Item(-1)", "Outdoor(1)", "\"Grove\""})
        EXPECT_THROW(ron::from_str<RoomStyle>(bad), ron::Error) << bad;
}

// -- RoomShape ----------------------------------------------------------------------------------

const Rectangle kRoom{100, 200, 60, 40};

// Doors that do not fit are dropped without an error, leaving the others and the rectangle
// untouched.
TEST(RoomShapeMake, KeepsOnlyDoorsWithinTheRoom) {
    const RoomShape s = RoomShape::make(kRoom, {Rectangle{110, 240, 7, 0}, Rectangle{161, 202, 0, 4},
                                               Rectangle{154, 200, 7, 0}, Rectangle{100, 202, 0, 4}});
    EXPECT_TRUE(s.top());
    EXPECT_FALSE(s.right());  // one cell beyond the right edge
    EXPECT_FALSE(s.bottom());  // 154 + 7 passes the right edge
    EXPECT_TRUE(s.left());
    EXPECT_EQ(s.rect, kRoom);
}

TEST(RoomShapeMake, BottomDoorMustBeAHatchOnTheBottomEdge) {
    const Rectangle good{110, 200, 7, 0};
    EXPECT_NO_THROW(RoomShape::make(kRoom, {std::nullopt, std::nullopt, good, std::nullopt}));
    // These doors raise Fatal instead of being dropped. The last one ends at 153 + 7 = 160,
    // exactly on the edge; one cell further, at 154, the test above expects a silent drop.
    const Rectangle bad[] = {
        {110, 201, 7, 0},  // above the bottom edge
        {110, 200, 7, 1},  // not a hatch
        {153, 200, 7, 0},  // ends on the right edge
    };
    for (const Rectangle& door : bad) {
        try {
            RoomShape::make(kRoom, {std::nullopt, std::nullopt, door, std::nullopt});
            // ADD_FAILURE lets the loop go on, so the remaining doors are still tried after one is
            // wrongly accepted.
            ADD_FAILURE() << door.to_string();
        } catch (const Fatal& f) {
            EXPECT_THAT(f.what(), HasSubstr(door.to_string()));
            EXPECT_THAT(f.what(), HasSubstr(kRoom.to_string()));
        }
    }
}

TEST(RoomShapeSplit, HalvesInheritTheOuterDoors) {
    const RoomShape s{{Rectangle{110, 240, 7, 0}, Rectangle{160, 202, 0, 4}, Rectangle{140, 200, 7, 0},
                       Rectangle{100, 202, 0, 4}},
                      kRoom};
    const Rectangle wall{130, 202, 0, 4};
    // A vertical cut at x 130 makes the left half first, and the wall becomes the right door of
    // one half and the left door of the other.
    const auto v = s.split(true, wall);
    EXPECT_EQ(v.first.rect, (Rectangle{100, 200, 30, 40}));
    EXPECT_EQ(v.second.rect, (Rectangle{130, 200, 30, 40}));
    EXPECT_EQ(v.first.top(), s.top());
    EXPECT_EQ(v.first.right(), wall);
    EXPECT_FALSE(v.first.bottom());  // 140 lies in the right half
    EXPECT_EQ(v.first.left(), s.left());
    EXPECT_FALSE(v.second.top());
    EXPECT_EQ(v.second.right(), s.right());
    EXPECT_EQ(v.second.bottom(), s.bottom());
    EXPECT_EQ(v.second.left(), wall);
    EXPECT_EQ(v.door, wall);

    const Rectangle hatch{120, 220, 7, 0};
    // A horizontal cut at y 220 makes the lower half first. The hatch is its top door and the
    // upper half's bottom door.
    const auto h = s.split(false, hatch);
    EXPECT_EQ(h.first.rect, (Rectangle{100, 200, 60, 20}));
    EXPECT_EQ(h.second.rect, (Rectangle{100, 220, 60, 20}));
    EXPECT_EQ(h.first.top(), hatch);
    EXPECT_EQ(h.first.bottom(), s.bottom());
    EXPECT_EQ(h.first.right(), s.right());
    EXPECT_EQ(h.second.bottom(), hatch);
    EXPECT_EQ(h.second.top(), s.top());
    EXPECT_FALSE(h.second.right());  // the side doors sit at floor level of the lower half

    // The wall lies at x 161, beyond the room's right edge at 160, so there is nothing to divide.
    EXPECT_THROW(s.split(true, Rectangle{161, 202, 0, 4}), Fatal);
}

// One row of the table; expected is compared in order, with the horizontal passage first, then the
// shaft to the top door, then the one to the bottom door.
struct PassageCase {
    const char* what;
    RoomShape::Doors doors;
    bool full;
    std::vector<Rectangle> expected;
};

class RoomShapePassages : public ::testing::TestWithParam<PassageCase> {};

TEST_P(RoomShapePassages, LinkTheDoors) {
    const PassageCase& c = GetParam();
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ((RoomShape{c.doors, kRoom}.get_passages(c.full)), c.expected) << c.what;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PassageCase.
void PrintTo(const PassageCase& c, std::ostream* os) { *os << c.what; }

const std::optional<Rectangle> none;

INSTANTIATE_TEST_SUITE_P(
    Table, RoomShapePassages,
    ::testing::Values(
        PassageCase{"no doors", {}, false, {{127, 202, 6, 6}}},
        PassageCase{"full width", {}, true, {{100, 202, 60, 6}}},
        PassageCase{"left and right", {none, Rectangle{160, 202, 0, 4}, none, Rectangle{100, 202, 0, 4}}, false,
                    {{100, 202, 60, 6}}},
        PassageCase{"left only", {none, none, none, Rectangle{100, 202, 0, 4}}, false, {{100, 202, 33, 6}}},
        PassageCase{"top and bottom",
                    {Rectangle{140, 240, 7, 0}, none, Rectangle{110, 200, 7, 0}, none},
                    false,
                    {{110, 202, 37, 6}, {140, 208, 6, 32}, {110, 200, 6, 2}}},
        PassageCase{"top and right",
                    {Rectangle{104, 240, 7, 0}, Rectangle{160, 202, 0, 4}, none, none},
                    true,
                    {{100, 202, 60, 6}, {104, 208, 6, 32}}}),
    test::NameFromWhat{});

TEST(RoomShapePassagesEdge, ShaftNearZeroIsClamped) {
    // Centring a shaft 6 wide on this door 4 wide would start it at 0 + 2 - 3 = -1, which an
    // unsigned coordinate cannot hold; the shaft is expected at 0. It is entry 1, after the
    // horizontal passage.
    const RoomShape s{{Rectangle{0, 40, 4, 0}, std::nullopt, std::nullopt, std::nullopt}, Rectangle{0, 0, 60, 40}};
    EXPECT_EQ(s.get_passages(false).at(1), (Rectangle{0, 8, 6, 32}));
}

// -- RoomInfo -----------------------------------------------------------------------------------

TEST(RoomInfoText, DebugForm) {
    // The rectangle prints in hexadecimal without a prefix, so 0x30 shows as 30, while the number
    // in parentheses stays decimal.
    const RoomInfo info{RoomStyle::item(1), RoomShape{{}, Rectangle{0x10, 0x20, 0x30, 0x40}}, Address::root(), 42};
    EXPECT_EQ(info.to_string(), "Item(1)(42), 30×40 @ 10,20 at " + Address::root().to_latin());
}

}  // namespace
}  // namespace brennic
