/*
 * Turns typed text into a warp target and gives targets their debug text and equality. Text is
 * tried as an address first and looked up through a locator; only text that is no address can be
 * read as coordinates. Bad input comes back as a kind of target, not as an exception raised here.
 */
#include "world/cave/warp.h"

#include <cstdio>
#include <ostream>

#include "world/cave/maze.h"

namespace brennic {

namespace {

// An unsigned 32-bit number in base 16: an optional "+", then one or more hex digits, nothing
// else. Leading zeros are allowed; the value must fit.
std::optional<uint32_t> parse_hex_u32(std::string_view s) {
    // Only one plus is removed, so "++1" still meets a plus in the loop and is rejected.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // Tested after the sign is removed, so a lone "+" fails just like empty text.
    if (s.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : s) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * 16 + d;
        // Checking after each digit keeps value below 2^36 before this test, so the 64-bit sum
        // cannot wrap however long the text is.
        if (value > 0xffffffffu) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string_view kind_name(WarpTarget::Kind k) {
    switch (k) {
        case WarpTarget::Kind::None: return "None";
        case WarpTarget::Kind::Position: return "Position";
        case WarpTarget::Kind::BadFormat: return "BadFormat";
        case WarpTarget::Kind::NoAddress: return "NoAddress";
        case WarpTarget::Kind::NoPath: return "NoPath";
        case WarpTarget::Kind::NoReceiver: return "NoReceiver";
        case WarpTarget::Kind::Structure: return "Structure";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

std::string point_text(XY p) {
    // The longest text, two numbers of ten digits, takes 24 characters and the terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%u, %u)", p.first, p.second);
    return buf;
}

}  // namespace

WarpTarget WarpTarget::from_str(std::string_view text, bool allow_coordinates, const Locator& locate) {
    if (const std::optional<Address> address = Address::from_latin(text)) {
        const std::optional<RoomInfo> room = locate(room_path(*address), Division::Room);
        // Returns the address as read, since there is no room to take one from.
        if (!room) return no_path(*address);
        const Rectangle& r = room->shape.rect;
        return structure({r.x + r.w / 2, r.y + r.h / 2}, room->address);
    }
    if (!allow_coordinates) return bad_format();

    const size_t comma = text.find(',');
    // Exactly one comma is required; "1,2,3" stops here, while "1," passes and fails on its empty
    // second half.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return bad_format();
    const auto x = parse_hex_u32(text.substr(0, comma));
    const auto y = parse_hex_u32(text.substr(comma + 1));
    if (!x || !y) return bad_format();
    return position(*x, *y);
}

WarpTarget WarpTarget::from_str(std::string_view text, bool allow_coordinates) {
    // Delegating keeps the parsing rules the same for both overloads.
    return from_str(text, allow_coordinates, [](unsigned __int128 path, Division d) { return Maze::locate_path(path, d); });
}

std::string WarpTarget::to_debug() const {
    std::string out(kind_name(kind));
    switch (kind) {
        // point_text adds its own parentheses, hence the double pair in "Position((255, 0))".
        case Kind::Position: out += "(" + point_text(point) + ")"; break;
        case Kind::NoPath:
        case Kind::NoReceiver: out += "(" + address.to_debug() + ")"; break;
        case Kind::Structure: out += "(" + point_text(point) + ", " + address.to_debug() + ")"; break;
        default: break;
    }
    return out;
}

// Compares only the payload that the kind uses, so kinds without one are equal by kind alone,
// whatever their other fields hold.
bool operator==(const WarpTarget& a, const WarpTarget& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case WarpTarget::Kind::Position: return a.point == b.point;
        case WarpTarget::Kind::NoPath:
        case WarpTarget::Kind::NoReceiver: return a.address == b.address;
        case WarpTarget::Kind::Structure: return a.point == b.point && a.address == b.address;
        default: return true;
    }
}

std::ostream& operator<<(std::ostream& os, const WarpTarget& t) { return os << t.to_debug(); }

}  // namespace brennic
