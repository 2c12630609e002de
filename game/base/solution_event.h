#pragma once
// The event by which a player action offers a solution to a place's puzzle.
#include <optional>

#include "world/cave/room.h"
#include "world/geography/solution.h"

namespace brennic::game {

// Offered in `room` (the room the player stood in); the clue book decides whether it is met.
struct SolutionEvent {
    Solution solution;
    std::optional<RoomInfo> room;
};

}  // namespace brennic::game
