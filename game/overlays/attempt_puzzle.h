#pragma once
// The answer panel: the player types an answer to the puzzle of the room and the clue book
// decides whether it solves anything.
#include <string>

#include "engine/ecs/system.h"
#include "world/cave/room.h"

namespace brennic::game {

// An answer typed in `room`, exactly as typed (an empty answer included). One per submission.
struct PuzzleAttemptedEvent {
    RoomInfo room;
    std::string text;
};

namespace attempt_puzzle {

// Entering AttemptPuzzle: the answer panel, its field starting with a guess to type over.
void spawn(ecs::Ctx& c);
// Each submission closes the panel; in a room it hands the answer on and notes it on the debug
// panel.
void listener(ecs::Ctx& c);

}  // namespace attempt_puzzle

}  // namespace brennic::game
