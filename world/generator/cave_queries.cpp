#include "world/cave/maze.h"
#include "world/generator/cave.h"

namespace brennic {

namespace {

// A search gives up after this many nodes.
constexpr int kSearchLimit = 100;

// Follows the chain of first children from `path` down to the first grove. A grove only arises
// at a node that is first at its division, so no other branch can hold the one we want.
std::optional<RoomInfo> grove_below(unsigned __int128 path) {
    constexpr unsigned __int128 kTopBit = static_cast<unsigned __int128>(1) << 127;
    for (int i = 0; i < kSearchLimit; ++i) {
        const std::optional<RoomInfo> node = Maze::locate_path(path, Division::Room);
        if (!node) return std::nullopt;
        if (node->style == RoomStyle::Kind::Grove) return node;
        // One more level would not fit the path; the tree never gets that deep.
        if (path & kTopBit) return std::nullopt;
        path <<= 1;
    }
    return std::nullopt;
}

std::optional<RoomInfo> grove_in_division(uint32_t x, uint32_t y, Division d) {
    const std::optional<RoomInfo> node = Maze::find_division(x, y, d);
    if (!node) return std::nullopt;
    return grove_below(room_path(node->address));
}

}  // namespace

std::optional<RoomInfo> Cave::find_room(uint32_t x, uint32_t y) { return Maze::find_division(x, y, Division::Room); }

std::vector<RoomInfo> Cave::list_rooms(const Rectangle& rect, Division d) { return Maze::list_rooms(rect, d); }

std::optional<RoomInfo> Cave::locate_address(const Address& address) {
    return Maze::locate_path(room_path(address), address.division);
}

std::optional<RoomInfo> Cave::find_grove_for(uint32_t x, uint32_t y) {
    return grove_in_division(x, y, Division::District);
}

std::optional<RoomInfo> Cave::find_tutorial_grove_for(uint32_t x, uint32_t y) {
    return grove_in_division(x, y, Division::Region);
}

std::optional<RoomInfo> Cave::find_grove_for_address(const Address& address) {
    return grove_below(room_path(address));
}

std::optional<RoomInfo> Cave::find_monument_for_address(const Address& address) {
    return Maze::find_monument_for_address(address);
}

}  // namespace brennic
