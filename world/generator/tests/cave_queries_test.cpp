#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "world/cave/maze.h"
#include "world/generator/cave.h"

namespace brennic {
namespace {

// The game's default start: a room deep in the maze.
constexpr const char* kStartRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";

Address start_address() {
    std::optional<Address> a = Address::from_latin(kStartRoom);
    EXPECT_TRUE(a.has_value());
    return a.value_or(Address{});
}

XY centre(const RoomInfo& r) { return {r.shape.rect.x + r.shape.rect.w / 2, r.shape.rect.y + r.shape.rect.h / 2}; }

// Whether `below` lies on the chain of first children that starts at `above`.
bool on_first_child_chain(const Address& above, const Address& below) {
    const unsigned __int128 a = room_path(above);
    unsigned __int128 b = room_path(below);
    while (b > a && (b & 1) == 0) b >>= 1;
    return a == b;
}

TEST(CaveQueries, LocateAddressFindsRoomsAndInnerNodes) {
    const Address address = start_address();
    const std::optional<RoomInfo> room = Cave::locate_address(address);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->address, address);
    EXPECT_NE(room->style, RoomStyle::Kind::None);

    // The room found at its own centre is the same room.
    const auto [cx, cy] = centre(*room);
    EXPECT_EQ(Cave::find_room(cx, cy), room);

    // An ancestor is located at its own division, around the room: a node that hands its
    // children a deeper division answers as a leaf there, with its style and seed.
    const Address district_address = address.ancestor(Division::District);
    const std::optional<RoomInfo> district = Cave::locate_address(district_address);
    ASSERT_TRUE(district);
    EXPECT_EQ(district->address, district_address);
    EXPECT_EQ(district, Maze::locate_path(room_path(district_address), Division::District));
    EXPECT_TRUE(district->shape.rect.contains(cx, cy));
    // Located down to Room instead, the same path is an inner node: style None, seed 0.
    const std::optional<RoomInfo> inner = Maze::locate_path(room_path(district_address), Division::Room);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->style, RoomStyle::Kind::None);
    EXPECT_EQ(inner->seed, 0u);

    // A path that runs past the leaf names nothing.
    EXPECT_FALSE(Cave::locate_address(address.subdivide(Division::Room, 0)));
    EXPECT_FALSE(Cave::locate_address(address.subdivide(Division::Room, 1)));
}

TEST(CaveQueries, GroveOfTheDistrictAndOfTheRegion) {
    const std::optional<RoomInfo> room = Cave::locate_address(start_address());
    ASSERT_TRUE(room);
    const auto [x, y] = centre(*room);

    const std::optional<RoomInfo> grove = Cave::find_grove_for(x, y);
    ASSERT_TRUE(grove);
    EXPECT_EQ(grove->style, RoomStyle::Kind::Grove);
    const std::optional<RoomInfo> district = Maze::find_division(x, y, Division::District);
    ASSERT_TRUE(district);
    EXPECT_TRUE(on_first_child_chain(district->address, grove->address));

    // A grove's own address answers that grove at once.
    EXPECT_EQ(Cave::find_grove_for_address(grove->address), grove);
    // The district's address leads to the same grove as a point inside it.
    EXPECT_EQ(Cave::find_grove_for_address(district->address), grove);

    const std::optional<RoomInfo> tutorial = Cave::find_tutorial_grove_for(x, y);
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(tutorial->style, RoomStyle::Kind::Grove);
    const std::optional<RoomInfo> region = Maze::find_division(x, y, Division::Region);
    ASSERT_TRUE(region);
    EXPECT_TRUE(on_first_child_chain(region->address, tutorial->address));
}

TEST(CaveQueries, RoomOnlyAddressesHaveNoGroveBelowThem) {
    // A room that is not a grove has no children to search.
    const Address address = start_address();
    const std::optional<RoomInfo> room = Cave::locate_address(address);
    ASSERT_TRUE(room);
    if (room->style != RoomStyle::Kind::Grove) {
        EXPECT_FALSE(Cave::find_grove_for_address(address));
    }
}

TEST(CaveQueries, PointsOutsideTheMazeAnswerNothing) {
    const uint32_t edges[][2] = {{0, 0}, {0xffffffffu, 0xffffffffu}, {0, 0x80000000u}, {0xffffffffu, 0x80000000u},
                                 {Maze::kRect.x - 1, Maze::kRect.y}};
    for (const auto& p : edges) {
        SCOPED_TRACE(testing::Message() << std::hex << p[0] << "," << p[1]);
        EXPECT_FALSE(Cave::find_room(p[0], p[1]));
        EXPECT_FALSE(Cave::find_grove_for(p[0], p[1]));
        EXPECT_FALSE(Cave::find_tutorial_grove_for(p[0], p[1]));
    }
}

TEST(CaveQueries, ListRoomsIsTheMazesList) {
    const std::optional<RoomInfo> room = Cave::locate_address(start_address());
    ASSERT_TRUE(room);
    const Rectangle area{room->shape.rect.x, room->shape.rect.y, 200, 200};
    const std::vector<RoomInfo> rooms = Cave::list_rooms(area, Division::Room);
    EXPECT_EQ(rooms, Maze::list_rooms(area, Division::Room));
    ASSERT_FALSE(rooms.empty());
    EXPECT_TRUE(std::find(rooms.begin(), rooms.end(), *room) != rooms.end());
}

TEST(CaveQueries, GeologyOnlyWithinTheRockField) {
    const Cave inside = Cave::make(1, Rectangle{0x40000000, 0x40000000, 4, 4});
    EXPECT_TRUE(inside.geology_at(0x40000000, 0x40000000));
    EXPECT_TRUE(inside.geology_at(0x40000003, 0x40000003));
    // Far outside the cave's own rectangle.
    EXPECT_FALSE(inside.geology_at(0x50000000, 0x40000000));
    // Outside the generated band the field is clipped away.
    const Cave outside = Cave::make(1, Rectangle{0x100, 0x100, 4, 4});
    EXPECT_FALSE(outside.geology_at(0x100, 0x100));
    const Cave top = Cave::make(1, Rectangle{0xfffffffbu, 0xfffffffbu, 4, 4});
    EXPECT_FALSE(top.geology_at(0xfffffffcu, 0xfffffffcu));
}

}  // namespace
}  // namespace brennic
