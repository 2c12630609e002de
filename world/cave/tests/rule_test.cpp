#include "world/cave/rule.h"

#include <gtest/gtest.h>

#include <set>

#include "core/fatal.h"
#include "world/base/tests/address_test_util.h"
#include "world/util/tests/world_test_util.h"

namespace brennic {
namespace {

using K = RoomStyle::Kind;
using enum Rule::State;
using test::at;

const Address kFirst = at(Division::District, 0b100);
const Address kLast = at(Division::District, 0b111);       // odd
const Address kMiddle = at(Division::District, 0b110);     // neither first nor last, even
const Address kMiddleOdd = at(Division::District, 0b101);  // neither, odd

RoomShape shape(uint32_t w, uint32_t h, uint32_t y = 0x1000) {
    return RoomShape{{}, Rectangle{0x1000, y, w, h}};
}

// How many outputs the step took from a generator started at `seed`.
int draws_taken(uint64_t seed, const Rng& after) {
    Rng g(seed);
    for (int n = 0; n < 64; ++n) {
        if (g == after) return n;
        g.next_u64();
    }
    return -1;
}

struct Case {
    const char* what;
    Rule parent;
    RoomShape shape;
    Address address;
    Rule expected;
    int draws;  // outputs taken from the generator
};

class RuleTransitions : public ::testing::TestWithParam<Case> {};

// Transitions that take no draw, or whose outcome does not depend on the draws taken.
TEST_P(RuleTransitions, StepsAsTabled) {
    const Case& c = GetParam();
    for (uint64_t seed : {1ull, 0x1234567ull, 0xdeadbeefcafeull}) {
        Rng g(seed);
        EXPECT_EQ(Rule::step(c.parent, c.shape, c.address, g), c.expected) << c.what;
        EXPECT_EQ(draws_taken(seed, g), c.draws) << c.what;
    }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

const Rule s0 = Rule::plain(kExpanse);
const Rule s5 = Rule::with_odds(kNarrowDistrict, 20.0f);
const Rule s8 = Rule::with_odds(kWarren, 30.0f);
const Rule s9 = Rule::with_odds(kQuarter, 40.0f);

INSTANTIATE_TEST_SUITE_P(
    Table, RuleTransitions,
    ::testing::Values(
        // The maze rectangle (c = 31) stays an expanse until a side falls below 2^27.
        Case{"maze root", s0, shape(0xDFC00000, 0xDFC00000), Address::root(), s0, 0},
        Case{"expanse c = 27 stays", s0, shape(1u << 27, 5), Address::root(), s0, 0},
        Case{"expanse c = 26 moves on", s0, shape((1u << 27) - 1, 5), Address::root(), Rule::plain(kRealm), 0},
        Case{"realm c = 23 stays", Rule::plain(kRealm), shape(1u << 23, 5), kFirst, Rule::plain(kRealm), 0},
        Case{"realm c = 22", Rule::plain(kRealm), shape((1u << 23) - 1, 5), kFirst, Rule::plain(kRegion), 0},
        Case{"region c = 18", Rule::plain(kRegion), shape(5, (1u << 19) - 1), kFirst, Rule::plain(kDistrict), 0},
        Case{"district first c = 12", Rule::plain(kDistrict), shape(8191, 8191), kFirst, Rule::plain(kTown), 0},
        Case{"district first c = 13", Rule::plain(kDistrict), shape(8192, 100), kFirst, Rule::plain(kDistrict), 0},
        Case{"district wide c = 15 stays", Rule::plain(kDistrict), shape(40000, 2000), kMiddle,
             Rule::plain(kDistrict), 0},
        Case{"town neither", Rule::plain(kTown), shape(4000, 4000), kMiddle, Rule::with_style(kStyled, K::Outdoor), 0},
        Case{"town last c = 8", Rule::plain(kTown), shape(511, 300), kLast, Rule::plain(kHamlet), 0},
        Case{"town last c = 9", Rule::plain(kTown), shape(512, 300), kLast, Rule::plain(kTown), 0},
        Case{"town first c = 8", Rule::plain(kTown), shape(511, 300), kFirst, Rule::plain(kVillage), 0},
        // A level holding only its leading 1 is both first and last: first wins.
        Case{"town only child", Rule::plain(kTown), shape(300, 300), at(Division::District, 0b1), Rule::plain(kVillage),
             0},
        Case{"narrow first grove", s5, shape(127, 100), kFirst, Rule::with_style(kLeaf, K::Grove), 0},
        Case{"narrow first too big", s5, shape(128, 100), kFirst, s5, 0},
        Case{"narrow not first c > 9 stays, no draw", s5, shape(1024, 100), kMiddle, s5, 0},
        // 32 · 90 = 2880 < 3000 makes a shaft; at 2880 high the strict test fails and c = 11 stays.
        Case{"warren shaft", s8, shape(90, 3000), kMiddle, Rule::with_style(kLeaf, K::Shafts), 0},
        Case{"warren not quite a shaft", s8, shape(90, 2880), kMiddle, s8, 0},
        Case{"warren levels", s8, shape(3000, 90), kMiddle, Rule::with_style(kLeaf, K::Levels), 0},
        Case{"warren first", s8, shape(1023, 100), kFirst, Rule::plain(kVillage), 0},
        Case{"quarter shaft at 16", s9, shape(90, 1441), kMiddle, Rule::with_style(kLeaf, K::Shafts), 0},
        Case{"quarter last", s9, shape(4095, 100), kLast, Rule::plain(kBuiltSettlement), 0},
        // A first, small cabin hands its style on through kStyled: the tranche survives.
        Case{"cabin relic passes on", Rule::with_style(kCabin, RoomStyle::relic(1)), shape(100, 60),
             kFirst, Rule::with_style(kStyled, RoomStyle::relic(1)), 0},
        Case{"styled to leaf", Rule::with_style(kStyled, RoomStyle::relic(1)), shape(5000, 5000), kMiddle,
             Rule::with_style(kLeaf, RoomStyle::relic(1)), 0},
        Case{"leaf stays", Rule::with_style(kLeaf, K::Home), shape(5000, 5000), kFirst,
             Rule::with_style(kLeaf, K::Home), 0},
        Case{"passage settlement first item out of band", Rule::plain(kPassageSettlement), shape(200, 100), kFirst,
             Rule::with_style(kCabin, RoomStyle::item(0)), 0},
        Case{"passage settlement last", Rule::plain(kPassageSettlement), shape(200, 100), kLast,
             Rule::plain(kPassageRooms), 0},
        Case{"passage settlement c = 8 stays", Rule::plain(kPassageSettlement), shape(256, 100), kFirst,
             Rule::plain(kPassageSettlement), 0},
        Case{"built settlement first relic", Rule::plain(kBuiltSettlement), shape(127, 100), kFirst,
             Rule::with_style(kLeaf, RoomStyle::relic(0)), 0},
        Case{"hamlet last landmark", Rule::plain(kHamlet), shape(63, 40), kLast, Rule::with_style(kLeaf, K::Settlement),
             0},
        Case{"village first grove", Rule::plain(kVillage), shape(127, 40), kFirst,
             Rule::with_style(kLeaf, K::Grove), 0},
        // odds(2^0) passes without a draw.
        Case{"dwellings one cell", Rule::plain(kDwellings), shape(1, 1), kMiddle,
             Rule::with_style(kLeaf, K::Settlement), 0},
        Case{"passage rooms last small landmark", Rule::plain(kPassageRooms), shape(63, 40, 0x50000000), kLast,
             Rule::with_style(kLeaf, K::Monument), 0},
        Case{"outskirts not last small", Rule::plain(kOutskirts), shape(63, 40), kMiddle,
             Rule::with_style(kLeaf, K::Settlement), 0}),
    test::NameFromWhat{});

// The band includes both its ends.
TEST(RuleBand, TrancheIsOneInsideTheBand) {
    const std::pair<uint32_t, uint64_t> cases[] = {
        {0x3fffffff, 0}, {0x40000000, 1}, {0x50000000, 1}, {0x60000000, 1}, {0x60000001, 0}};
    for (const auto& [y, tranche] : cases) {
        Rng g(7);
        EXPECT_EQ(Rule::step(Rule::plain(kPassageSettlement), shape(200, 100, y), kFirst, g),
                  Rule::with_style(kCabin, RoomStyle::item(tranche)))
            << std::hex << y;
        Rng g2(7);
        EXPECT_EQ(Rule::step(Rule::plain(kHamlet), shape(63, 40, y), kLast, g2),
                  Rule::with_style(kLeaf, tranche ? K::Monument : K::Settlement))
            << std::hex << y;
    }
}

// A district node that is not first and narrower than 2000 becomes a narrow district with odds 10
// to 49, whatever its c; the wider ones with c <= 14 draw k then g.
TEST(RuleDistrict, OddsComeFromTheDraws) {
    std::set<int> odds5, states;
    for (uint64_t seed = 0; seed < 2000; ++seed) {
        Rng g(seed);
        const Rule r = Rule::step(Rule::plain(kDistrict), shape(1500, 1u << 20), kMiddle, g);
        ASSERT_EQ(r.state, kNarrowDistrict);
        EXPECT_EQ(draws_taken(seed, g), 1);
        Rng expect(seed);
        EXPECT_EQ(r.odds, static_cast<float>(expect.below(40) + 10));
        odds5.insert(static_cast<int>(r.odds));

        Rng g2(seed);
        const Rule w = Rule::step(Rule::plain(kDistrict), shape(3000, 3000), kMiddle, g2);
        EXPECT_EQ(draws_taken(seed, g2), 2);
        Rng e2(seed);
        const uint32_t k = e2.below(10), d = e2.below(100);
        const Rule expected = k <= 1 ? Rule::with_odds(kWoodland, d + 10.0f)
                              : k == 2 ? Rule::with_odds(kQuarter, d + 20.0f)
                                       : Rule::with_odds(kWarren, d + 5.0f);
        EXPECT_EQ(w, expected);
        states.insert(w.state);
    }
    EXPECT_EQ(*odds5.begin(), 10);
    EXPECT_EQ(*odds5.rbegin(), 49);
    EXPECT_EQ(states, (std::set<int>{kWoodland, kWarren, kQuarter}));
}

// Dwellings with odds failing and a top door as their only door draw once more for the item and
// otherwise become Passages.
TEST(RuleSettlement, LoneTopDoorDrawsForTheItem) {
    RoomShape s = shape(40, 30);  // c = 5: odds(32) takes a draw
    s.doors[RoomShape::Top] = Rectangle{0x1004, 0x1000 + 30, 7, 0};
    int items = 0, passages = 0;
    for (uint64_t seed = 0; seed < 3000; ++seed) {
        Rng g(seed);
        const Rule r = Rule::step(Rule::plain(kDwellings), s, kMiddle, g);
        Rng e(seed);
        if (32.0f * e.next_f32() < 1.0f) {
            EXPECT_EQ(r, Rule::with_style(kLeaf, K::Settlement));
            EXPECT_EQ(draws_taken(seed, g), 1);
            continue;
        }
        EXPECT_EQ(draws_taken(seed, g), 2);
        if (30.0f * e.next_f32() < 1.0f) {
            EXPECT_EQ(r, Rule::with_style(kLeaf, RoomStyle::item(0)));
            ++items;
        } else {
            EXPECT_EQ(r, Rule::with_style(kLeaf, K::Passages));
            ++passages;
        }
    }
    EXPECT_GT(items, 0);
    EXPECT_GT(passages, 0);

    // With a second door there is no item draw: a top door still gives Passages.
    s.doors[RoomShape::Left] = Rectangle{0x1000, 0x1002, 0, 4};
    for (uint64_t seed = 0; seed < 200; ++seed) {
        Rng g(seed);
        const Rule r = Rule::step(Rule::plain(kDwellings), s, kMiddle, g);
        if (r.state == kLeaf && r.style == K::Passages) {
            EXPECT_EQ(draws_taken(seed, g), 1);
        }
    }
}

// Draws are taken only when the transition reaches them.
TEST(RuleDraws, OddsDrawnOnlyForOddLevelsFromC8) {
    const Rule parent = Rule::with_odds(kWarren, 1.0f);  // odds(1) passes without a draw
    Rng g(3);
    EXPECT_EQ(Rule::step(parent, shape(300, 200), kMiddleOdd, g), Rule::plain(kPassageSettlement));
    EXPECT_EQ(draws_taken(3, g), 0);
    // Even level: no odds test, one draw for 3r < 1.
    Rng g2(3);
    const Rule r = Rule::step(parent, shape(300, 200), kMiddle, g2);
    EXPECT_TRUE(r == parent || r == Rule::plain(kOpenSettlement));
    EXPECT_EQ(draws_taken(3, g2), 1);
}

TEST(RuleDwelling, SmallValueGivesPassagesThenDoorsDecide) {
    // A hamlet, not last, c <= 6: v = 4r.
    for (uint64_t seed = 0; seed < 500; ++seed) {
        RoomShape s = shape(100, 40, 0x50000000);  // c = 6, in the band
        s.doors[RoomShape::Bottom] = Rectangle{0x1004, 0x50000000, 7, 0};
        Rng g(seed);
        const Rule r = Rule::step(Rule::plain(kHamlet), s, kMiddle, g);
        Rng e(seed);
        if (4.0f * e.next_f32() < 1.0f) {
            EXPECT_EQ(r, Rule::with_style(kLeaf, K::Passages));
        } else {
            EXPECT_EQ(r, Rule::plain(kHamlet));  // c = 6 stays
        }

        RoomShape small = s;
        small.rect.w = 60;  // c = 5: the bottom door makes a home in the band
        Rng g2(seed);
        const Rule r2 = Rule::step(Rule::plain(kHamlet), small, kMiddle, g2);
        if (r != Rule::plain(kHamlet)) {
            EXPECT_EQ(r2, Rule::with_style(kLeaf, K::Passages));
        } else {
            EXPECT_EQ(r2, Rule::with_style(kLeaf, K::Home));
        }
    }
}

TEST(RuleShape, EmptyShapeStops) {
    Rng g(1);
    EXPECT_THROW(Rule::step(Rule::plain(kDistrict), shape(0, 0), kFirst, g), Fatal);
}

TEST(RuleDivision, ChildDepthAndStopStyleByState) {
    const uint8_t depth[Rule::kStateCount] = {0, 1, 2, 3, 4, 4, 4, 6, 4, 4,
                                              5, 5, 5, 6, 6, 6, 6, 6, 6, Rule::kBeyondRoom};
    for (uint8_t s = 0; s < Rule::kStateCount; ++s) EXPECT_EQ(Rule::plain(s).child_depth(), depth[s]) << int(s);
    EXPECT_EQ(Rule::plain(kCabin).stop_style(), K::Cabin);
    EXPECT_EQ(Rule::plain(kPassageSettlement).stop_style(), K::Passages);
    EXPECT_EQ(Rule::plain(kDwellings).stop_style(), K::Settlement);
    EXPECT_EQ(Rule::plain(kBuiltSettlement).stop_style(), K::Outdoor);
    EXPECT_EQ(Rule::with_style(kStyled, RoomStyle::item(1)).stop_style(), RoomStyle::item(1));
}

// The debug form shows the state's number, with its odds or style where it carries one.
TEST(RuleText, DebugForm) {
    EXPECT_EQ(Rule::plain(kExpanse).to_string(), "Rule0");
    EXPECT_EQ(Rule::plain(kOutskirts).to_string(), "Rule17");
    EXPECT_EQ(Rule::with_odds(kNarrowDistrict, 23.0f).to_string(), "Rule5(23)");
    EXPECT_EQ(Rule::with_odds(kQuarter, 110.0f).to_string(), "Rule9(110)");
    EXPECT_EQ(Rule::with_style(kLeaf, RoomStyle::relic(1)).to_string(), "Rule19(Relic(1))");
    EXPECT_EQ(Rule::with_style(kStyled, K::Outdoor).to_string(), "Rule18(Outdoor)");
}

}  // namespace
}  // namespace brennic
