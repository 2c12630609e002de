#pragma once
// A secret holder's quests and puzzles.
#include "engine/ecs/system.h"
#include "game/actions/actions.h"

namespace brennic::game::secrets {

// Sets the player the first puzzle of each quest not yet unlocked at the holder's target.
void on_set_quest(ecs::Ctx& c, const SetQuestEvent& e);
// Offers the holder's solution of the puzzle to the clue book.
void on_unlock_puzzle(ecs::Ctx& c, const UnlockPuzzleEvent& e);

}  // namespace brennic::game::secrets
