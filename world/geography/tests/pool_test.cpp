/*
 * Follows a room's doors and number to the blueprints it receives. The door slots become bits, the
 * bits select candidate choices from a pool, and an index worked out from the number picks one
 * candidate. Each step is tested alone and then on whole rooms, including one pool that has
 * nothing to offer. A pool whose designs reveal their own keys lets the tests read back which
 * entries were selected.
 */
#include "world/geography/pool.h"

#include <gtest/gtest.h>

#include "core/fatal.h"
#include "world/geography/geography.h"

namespace brennic {
namespace {

using K = Blueprint::Kind;

// A door is present when its slot holds a rectangle, and every present door gets the same
// rectangle, so the slot alone tells doors apart. The parsed address is dereferenced unchecked and
// must stay valid.
RoomInfo room_with(RoomStyle style, std::array<bool, 4> doors, uint32_t seed = 0) {
    RoomInfo r;
    r.style = style;
    r.seed = seed;
    r.shape.rect = Rectangle{100, 100, 40, 20};
    for (size_t i = 0; i < 4; ++i)
        if (doors[i]) r.shape.doors[i] = Rectangle{110, 100, 4, 0};
    r.address = *Address::from_latin("fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-frevumbow-dludupok");
    return r;
}

// One choice per key, holding a Design with as many rows as the key, to tell them apart.
Pool numbered_pool() {
    Pool pool;
    for (uint64_t key = 0; key < 16; ++key) {
        // Key 5 gets a design of five default rows and key 0 an empty one, so the row count gives
        // the key back.
        pool.choices[key] = {{Blueprint::Design{std::vector<Row>(key)}}};
    }
    // This key lies beyond the sixteen door patterns, and its rock has no rows to count; `keys_of`
    // would report it as 99.
    pool.choices[99] = {{Blueprint::Rock{}}};
    return pool;
}

// Looks at the first blueprint of a choice, so no choice passed in may be empty.
std::vector<size_t> keys_of(const std::vector<Pool::Choice>& choices) {
    std::vector<size_t> out;
    for (const auto& c : choices) out.push_back(c[0].kind() == K::Design ? c[0].get_if<Blueprint::Design>()->tiles.size() : 99);
    return out;
}

TEST(PoolTest, DoorKeysSelectTheCandidates) {
    const Pool pool = numbered_pool();
    // Doors in the first and third slots need bits 8 and 2.
    EXPECT_EQ(Pool::door_bits(room_with(RoomStyle::Kind::Home, {true, false, true, false}).shape), 10u);
    // A candidate must hold every needed bit but may hold more: 10 is 1010, so 1010, 1011, 1110
    // and 1111 qualify, in ascending order.
    EXPECT_EQ(keys_of(pool.candidates(10)), (std::vector<size_t>{10, 11, 14, 15}));
    // No doors need no bits, so all sixteen patterns fit, yet key 99 must stay out.
    EXPECT_EQ(keys_of(pool.candidates(0)),
              (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(keys_of(pool.candidates(15)), std::vector<size_t>{15});
    // Slot i stands for 8 >> i, so the last slot gives 1 and the second gives 4.
    EXPECT_EQ(Pool::door_bits(room_with(RoomStyle::Kind::Home, {false, false, false, true}).shape), 1u);
    EXPECT_EQ(Pool::door_bits(room_with(RoomStyle::Kind::Home, {false, true, false, false}).shape), 4u);
}

TEST(PoolTest, ChoiceIndex) {
    struct Case {
        uint32_t number;
        size_t n;
        size_t expected;
    };
    // A plain remainder cannot replace this function: 6 % 3 is 0 and 5 % 3 is 2, but the expected
    // indexes are 2 and 1.
    for (const Case& c : std::vector<Case>{{6, 3, 2},
                                           {1, 3, 1},
                                           {5, 3, 1},
                                           {0xFFFFFFFF, 3, 1},
                                           {0x80000000, 3, 0},
                                           {123456, 1, 0},
                                           {2, 3, 2},
                                           {0xFFFFFFFF, 0xFFFFFFFFull, 0x7FFFFFFF}}) {
        EXPECT_EQ(pool_choice_index(c.number, c.n), c.expected) << c.number << " of " << c.n;
    }
}

TEST(PoolTest, PoolBlueprintsByStyle) {
    Geography geography;
    const auto passages = get_pool_blueprints(geography, room_with(RoomStyle::Kind::Passages, {true, true, true, true}));
    ASSERT_EQ(passages.size(), 1u);
    EXPECT_EQ(passages[0].kind(), K::Passages);
    // An empty list is a valid answer for these styles, unlike a pool without a fitting choice,
    // which throws in the last case below.
    for (RoomStyle s : {RoomStyle(RoomStyle::Kind::None), RoomStyle(RoomStyle::Kind::Outdoor),
                        RoomStyle(RoomStyle::Kind::Tunnel), RoomStyle(RoomStyle::Kind::Levels),
                        RoomStyle(RoomStyle::Kind::Shafts), RoomStyle(RoomStyle::Kind::Teleporter)})
        EXPECT_TRUE(get_pool_blueprints(geography, room_with(s, {true, false, false, false})).empty()) << s.to_string();

    // The room's number picks among the candidates; templates in the choice are expanded.
    Pool pool;
    // Key 15 has every door bit, so its three choices are candidates whatever the doors. Number 6
    // of three gives index 2, the grove.
    pool.choices[15] = {{Blueprint::Rock{}}, {Blueprint::Empty{}}, {Blueprint::Grove{}, Blueprint::Description{"x"}}};
    EXPECT_EQ(choose_from_pool(geography, room_with(RoomStyle::Kind::Home, {}, 6), pool).at(0).kind(), K::Grove);
    // The chosen entry holds two blueprints, but the description is not handed on.
    EXPECT_EQ(choose_from_pool(geography, room_with(RoomStyle::Kind::Home, {}, 6), pool).size(), 1u);
    EXPECT_EQ(choose_from_pool(geography, room_with(RoomStyle::Kind::Home, {}, 1), pool).at(0).kind(), K::Empty);

    Pool only_doorless;
    only_doorless.choices[0] = {{Blueprint::Rock{}}};
    try {
        // A door in the second slot needs bit 4, which key 0 lacks, so no candidate is left.
        choose_from_pool(geography, room_with(RoomStyle::Kind::Home, {false, true, false, false}, 3), only_doorless);
        ADD_FAILURE() << "expected a stop";
    } catch (const Fatal& e) {
        // `rfind` with position 0 can match only at the start, so this is a prefix test and the
        // rest of the message is free.
        EXPECT_EQ(std::string(e.what()).rfind("No pool choices available for Home(3), ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace brennic
