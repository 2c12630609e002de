#pragma once
// Where a run starts: the start target from --start-at (or the built-in start), and the grove
// near it whose centre becomes the start cell.
#include <iosfwd>
#include <optional>
#include <string>

#include "world/cave/room.h"
#include "world/cave/warp.h"
#include "world/geography/geography.h"
#include "world/util/rectangle.h"

namespace brennic::game {

// Where a run starts without --start-at.
inline constexpr std::string_view kStartAddress =
    "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";

struct StartPoint {
    WarpTarget target;              // as given; None without --start-at
    XY requested{0, 0};             // the cell the target names
    XY cell{0, 0};                  // the centre of the grove near it
    std::optional<RoomInfo> room;   // the room at that cell
};

// Resolves the start: `text` is a place name known to `places`, a Latin address, or, with
// `allow_coordinates`, hexadecimal "x,y". Prints its progress lines on `err`. A text that cannot
// be recognised or located, and a point with no grove near it, throw brennic::Fatal with the
// line to show.
StartPoint resolve_start(const std::optional<std::string>& text, bool allow_coordinates, const Geography& places,
                         std::ostream& err);

}  // namespace brennic::game
