/*
 * Works out the cell where a run begins. A start text is tried as a known place name and then as
 * an address or coordinates; without one the built-in address is used. Either way this yields a
 * requested point, and the grove found near it supplies the actual start cell. Failures are thrown
 * as Fatal, so a returned StartPoint has a usable cell.
 */
#include "game/shell/start.h"

#include <cstdio>
#include <ostream>

#include "core/fatal.h"
#include "world/generator/cave.h"
#include "world/util/asset.h"

namespace brennic::game {

namespace {

std::string hex_pair(XY p) {
    // Two numbers of eight hex digits, the comma and the terminator need 18 bytes.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%x,%x", p.first, p.second);
    return buf;
}

// The halves are rounded down: x 10 with width 5 gives 12.
XY centre(const Rectangle& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The target a start text names, with its line printed.
WarpTarget read_target(const std::string& text, bool allow_coordinates, const Geography& places, std::ostream& err) {
    // A place's name comes before reading the text as an address.
    if (const std::optional<Address> named = places.find_name(text)) {
        // A name whose address leads to no room is not an error yet; the text falls through and is
        // read as an address.
        if (const std::optional<RoomInfo> room = Cave::locate_address(*named)) {
            err << "Starting at " << named->to_debug() << '\n';
            return WarpTarget::structure(centre(room->shape.rect), *named);
        }
    }
    const WarpTarget target = WarpTarget::from_str(text, allow_coordinates);
    switch (target.kind) {
        case WarpTarget::Kind::Position: err << "Starting at " << hex_pair(target.point) << '\n'; break;
        case WarpTarget::Kind::Structure: err << "Starting at " << target.address.to_debug() << '\n'; break;
        // NoPath means the text was read as an address but leads nowhere, so it gets its own
        // message.
        case WarpTarget::Kind::NoPath: throw Fatal("Couldn't derive a path from " + target.address.to_debug());
        default: throw Fatal("Supplied destination " + debug_quote(text) + " was not recognized");
    }
    return target;
}

}  // namespace

StartPoint resolve_start(const std::optional<std::string>& text, bool allow_coordinates, const Geography& places,
                         std::ostream& err) {
    StartPoint start;
    if (text) {
        start.target = read_target(*text, allow_coordinates, places, err);
        start.requested = start.target.point;
    } else {
        // Only the point is taken from the built-in start. The target stays None, so nothing is
        // shown as asked for.
        const WarpTarget builtin = WarpTarget::from_str(kStartAddress, false);
        if (builtin.kind != WarpTarget::Kind::Structure) throw Fatal("Starting location is not a structure");
        start.requested = builtin.point;
    }
    const std::optional<RoomInfo> grove = Cave::find_grove_for(start.requested.first, start.requested.second);
    if (!grove) throw Fatal("No suitable start point near the supplied location");
    start.cell = centre(grove->shape.rect);
    // The room is looked up again at the final cell. Finding none is tolerated and printed as
    // None.
    start.room = Cave::find_room(start.cell.first, start.cell.second);
    err << "Requested target " << start.target.to_debug() << " at " << hex_pair(start.requested) << '\n'
        << "Starting at " << (start.room ? start.room->to_string() : std::string("None")) << " at "
        << hex_pair(start.cell) << '\n';
    return start;
}

}  // namespace brennic::game
