#pragma once
// The records of the room maze that callers see: a room's style, its rectangle with doors, and
// the record of one node of the maze.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/util/rectangle.h"

namespace brennic {

// The kind of a room: what the cave builds inside it. `Relic` and `Item` carry a tranche (0 or 1).
struct RoomStyle {
    enum class Kind : uint8_t {
        None,  // a division that is not a room; also the style of inner nodes
        Outdoor,
        Tunnel,
        Levels,
        Shafts,
        Passages,
        Home,
        Settlement,
        Cabin,
        Teleporter,
        Monument,
        Grove,
        Relic,
        Item,
    };
    static constexpr size_t kCount = 14;

    Kind kind = Kind::None;
    uint64_t tranche = 0;  // read only for Relic and Item; kept 0 for every other kind

    constexpr RoomStyle() = default;
    // Implicit, so that `style == RoomStyle::Kind::Grove` and `RoomStyle rs = Kind::Home` read well.
    constexpr RoomStyle(Kind k) : kind(k) {}
    static constexpr RoomStyle relic(uint64_t tranche) { return RoomStyle(Kind::Relic, tranche); }
    static constexpr RoomStyle item(uint64_t tranche) { return RoomStyle(Kind::Item, tranche); }

    constexpr bool has_tranche() const { return kind == Kind::Relic || kind == Kind::Item; }

    // The variant name, e.g. "Passages".
    static std::string_view name(Kind k);
    // Debug form, the same as the stored form: "Grove", "Relic(1)".
    std::string to_string() const;

    friend constexpr bool operator==(const RoomStyle& a, const RoomStyle& b) {
        return a.kind == b.kind && (!a.has_tranche() || a.tranche == b.tranche);
    }

private:
    constexpr RoomStyle(Kind k, uint64_t t) : kind(k), tranche(t) {}
};

// A room's (or a division's) rectangle with up to four doors. A door is kept only when it lies
// within the rectangle; a vertical door has width 0, a horizontal one height 0.
struct RoomShape {
    enum Side : size_t { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    using Doors = std::array<std::optional<Rectangle>, 4>;  // top, right, bottom, left

    Doors doors{};
    Rectangle rect{};

    // Keeps the doors that lie within rect. A kept bottom door must be a hatch on the bottom edge
    // (height 0, y = rect.y) ending strictly left of the right edge; anything else throws Fatal.
    static RoomShape make(const Rectangle& rect, const Doors& doors);
    // The same rules without throwing: none where make() would throw.
    static std::optional<RoomShape> try_make(const Rectangle& rect, const Doors& doors);

    struct Halves;
    // Cuts the shape along the door: first is the left (vertical) or bottom half, second the other;
    // each half inherits the outer doors and gets the cut's door on the new edge. The door must lie
    // within the rectangle (Fatal otherwise).
    Halves split(bool vertical, const Rectangle& door) const;

    // The corridors that link the doors: the floor corridor, then a shaft up to the top door, then
    // a short opening down to the bottom door.
    std::vector<Rectangle> get_passages(bool full_width) const;

    const std::optional<Rectangle>& top() const { return doors[Top]; }
    const std::optional<Rectangle>& right() const { return doors[Right]; }
    const std::optional<Rectangle>& bottom() const { return doors[Bottom]; }
    const std::optional<Rectangle>& left() const { return doors[Left]; }

    // Debug form: the rectangle's.
    std::string to_string() const { return rect.to_string(); }

    friend bool operator==(const RoomShape&, const RoomShape&) = default;
};

struct RoomShape::Halves {
    RoomShape first;
    RoomShape second;
    Rectangle door;
};

// One node of the maze as callers see it.
struct RoomInfo {
    RoomStyle style;  // None for an inner node
    RoomShape shape;
    Address address;  // its division is the one at which the node was split off
    uint32_t seed = 0;  // drawn for the node; 0 for inner nodes

    // "Style(seed), shape at latin-address".
    std::string to_string() const;

    friend bool operator==(const RoomInfo&, const RoomInfo&) = default;
};

// The debug forms, for test output and logs.
std::ostream& operator<<(std::ostream& os, const RoomStyle& s);
std::ostream& operator<<(std::ostream& os, const RoomShape& s);
std::ostream& operator<<(std::ostream& os, const RoomInfo& r);

namespace ron {
// Stored as the bare variant name, `Relic` and `Item` as the name with the tranche: `Relic(1)`.
template <>
struct Codec<RoomStyle> {
    static RoomStyle decode(const Value& v, const Ctx& ctx);
    static Value encode(const RoomStyle& s);
};
}  // namespace ron

}  // namespace brennic
