// The debug panel's texts.
#include <gtest/gtest.h>

#include "game/debug/debug.h"
#include "world/cave/maze.h"
#include "world/generator/cave.h"

namespace brennic::game {
namespace {

// The display form drops the fraction of a whole number (50), while the debug form keeps it
// (10.0). Very large and very small values switch to an exponent, but ten million is still written
// out.
TEST(DebugTexts, FloatForms) {
    EXPECT_EQ(debug::float_display(50.0f), "50");
    EXPECT_EQ(debug::float_display(33.333332f), "33.333332");
    EXPECT_EQ(debug::float_debug(10.0f), "10.0");
    EXPECT_EQ(debug::float_debug(0.0f), "0.0");
    EXPECT_EQ(debug::float_debug(2.5f), "2.5");
    EXPECT_EQ(debug::float_debug(10000000.0f), "10000000.0");
    EXPECT_EQ(debug::float_debug(1e20f), "1e20");
    EXPECT_EQ(debug::float_debug(1.5e-7f), "1.5e-7");
    EXPECT_EQ(debug::float_debug(std::nanf("")), "NaN");
    EXPECT_EQ(debug::float_fixed(-1.0f, 3), "-1.000");
}

// The arguments after the time are cameras, entities counted and entities in total. Counts are
// padded to at least six digits and the percentage to two: 1 of 20 gives 05, while 1 of 3 gives
// 33.333332 and 1234567 keeps its seven digits.
TEST(DebugTexts, TimeSectionPadsTheCounts) {
    const Time t{1, 3, 1, 500};
    EXPECT_EQ(debug::time_section(t, 1, 50, 100),
              "\nTime { season: 1, watch: 3, hour: 1, milli: 500 }; 1 cameras, 000050/000100 entities = 50 %");
    const std::string time = "\nTime { season: 1, watch: 3, hour: 1, milli: 500 }; ";
    EXPECT_EQ(debug::time_section(t, 1, 1, 20), time + "1 cameras, 000001/000020 entities = 05 %");
    EXPECT_EQ(debug::time_section(t, 2, 0, 3), time + "2 cameras, 000000/000003 entities = 00 %");
    EXPECT_EQ(debug::time_section(t, 1, 1, 3), time + "1 cameras, 000001/000003 entities = 33.333332 %");
    EXPECT_EQ(debug::time_section(t, 1, 1234567, 1234567), time + "1 cameras, 1234567/1234567 entities = 100 %");
}

// Messages are joined by line breaks with none at the end, so an empty list gives an empty text.
TEST(DebugTexts, WorkrateAndMessages) {
    EXPECT_EQ(debug::workrate_section("ChunkWorkrate { .. }"), "\nWorkrate: ChunkWorkrate { .. }");
    EXPECT_EQ(debug::messages_section({"Start", "two", "three"}), "Start\ntwo\nthree");
    EXPECT_EQ(debug::messages_section({}), "");
}

// The world number prints in hexadecimal, and the velocity carries a plus sign where the position
// does not. Room, settlement and geology are left unset, so each prints its own placeholder.
TEST(DebugTexts, PlayerBlockDefaults) {
    debug::PlayerSnapshot p;
    p.translation = {1.5f, -2.0f};
    p.velocity = {0.25f, 0.0f};
    p.world = 0x1f;
    p.location = "WorldLocation(None)";
    EXPECT_EQ(debug::player_monitor(p),
              "\n1.500,-2.000 +0.250,0.000\nWorld 1f, WorldLocation(None)\nnowhere\nno settlement\nno geology\n"
              "DebugMonitoring { n_lights: 0 }");
}

TEST(DebugTexts, PlayerBlockWithRoomAndGeology) {
    const std::optional<RoomInfo> room = Cave::find_room(0x80000000, 0x80000000);
    ASSERT_TRUE(room);
    debug::PlayerSnapshot p;
    p.room = room;
    p.settlement = room;
    // Two decimals are kept. 0.125 is exact in binary and lies halfway, and it is expected to
    // round to the even digit, 0.12.
    p.geology = Geology{1.234f, 5.0f, -0.5f, 0.125f};
    const std::string text = debug::player_monitor(p);
    std::string doors;
    // Builds the expected door marks in the order N, S, E, W, with a slash for a side without a
    // door. A room open at the top and left gives " N / / W".
    for (const auto& [door, letter] : {std::pair{room->shape.top(), 'N'}, std::pair{room->shape.bottom(), 'S'},
                                       std::pair{room->shape.right(), 'E'}, std::pair{room->shape.left(), 'W'}})
        doors += std::string(" ") + (door ? letter : '/');
    EXPECT_NE(text.find("\nRoom: " + room->to_string() + doors + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSettlement: " + room->to_string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nGeology { g0: 1.23, g1: 5.00, g2: -0.50, g3: 0.12 }\nElements: ("), std::string::npos)
        << text;
    // Only the fixed starts of these entries are checked, not the numbers that follow.
    EXPECT_NE(text.find("\nRarest species: 0x"), std::string::npos);
    EXPECT_NE(text.find("\nForage 1/"), std::string::npos);
    EXPECT_NE(text.find(" Fauna 1/"), std::string::npos);
}

TEST(DebugTexts, GeologyLookUpNearTheEdgesOfTheCellSpace) {
    // Outside the generated band there is none, and no rectangle overflows at the very edges.
    EXPECT_FALSE(debug::geology_under(1, {0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_FALSE(debug::geology_under(1, {0, 0}));
    // One coordinate at the edge is enough to give nothing, since the other is the one used inside
    // the band below. A rectangle 4 cells wide begun at 0xFFFFFFFE would wrap round to 2 in 32
    // bits.
    EXPECT_FALSE(debug::geology_under(1, {0xFFFFFFFE, 0x80000000}));
    const auto inside = debug::geology_under(1, {0x80000000, 0x80000000});
    ASSERT_TRUE(inside);
    // The look-up must agree with a cave made for the same world over a small rectangle that
    // starts at that cell.
    EXPECT_EQ(inside, Cave::make(1, Rectangle{0x80000000, 0x80000000, 4, 4}).geology_at(0x80000000, 0x80000000));
}

}  // namespace
}  // namespace brennic::game
