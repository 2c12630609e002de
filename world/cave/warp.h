#pragma once
// A jump target given as text: a place's Latin address or, where allowed, hexadecimal cell
// coordinates "x,y".
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/util/rectangle.h"

namespace brennic {

struct WarpTarget {
    enum class Kind : uint8_t { None, Position, BadFormat, NoAddress, NoPath, NoReceiver, Structure };

    Kind kind = Kind::None;
    XY point{};         // Position, Structure
    Address address{};  // NoPath, NoReceiver, Structure

    static WarpTarget none() { return {}; }
    static WarpTarget position(uint32_t x, uint32_t y) { return {Kind::Position, {x, y}, {}}; }
    static WarpTarget bad_format() { return {Kind::BadFormat, {}, {}}; }
    static WarpTarget no_address() { return {Kind::NoAddress, {}, {}}; }
    static WarpTarget no_path(const Address& a) { return {Kind::NoPath, {}, a}; }
    static WarpTarget no_receiver(const Address& a) { return {Kind::NoReceiver, {}, a}; }
    static WarpTarget structure(XY p, const Address& a) { return {Kind::Structure, p, a}; }

    // Finds the maze node of a room path at a division.
    using Locator = std::function<std::optional<RoomInfo>(unsigned __int128, Division)>;

    // Reads the text as an address (looked up with `locate` at division Room) or, when
    // `allow_coordinates` is set and it is not an address, as "x,y" in hexadecimal.
    // Gives Structure, NoPath, Position or BadFormat; never fails otherwise.
    static WarpTarget from_str(std::string_view text, bool allow_coordinates, const Locator& locate);
    // The same, looked up in the world's room maze.
    static WarpTarget from_str(std::string_view text, bool allow_coordinates);

    // Debug form: the variant name and its payload in parentheses, e.g. "Position((255, 0))".
    std::string to_debug() const;

    friend bool operator==(const WarpTarget& a, const WarpTarget& b);
};

std::ostream& operator<<(std::ostream& os, const WarpTarget& t);

}  // namespace brennic
