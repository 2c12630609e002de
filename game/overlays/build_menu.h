#pragma once
// The build menu's choices for the embodied character, and the one line that tells what the
// room's interior is built from. A chosen key picks its action as the room menu's do
// (interaction::pressed_choice, interaction::chosen_action).
#include <string>
#include <vector>

#include "engine/ecs/system.h"
#include "game/base/player.h"
#include "world/cave/room.h"
#include "world/geography/action.h"
#include "world/geography/blueprint.h"

namespace brennic::game::build {

// Rename, replace the template, leave: only for a character in a room that has an interior of
// its own (none outdoors, in levels or in shafts).
std::vector<ActionOption> fixed_options(ControlState control, RoomStyle style);

// "Default interior" for an empty list; else "Interior:" with the template names and the
// words Clone and Design, in list order (other blueprints are not named).
std::string interior_summary(const std::vector<Blueprint>& interior);

// Entering Build: the menu for the player's room; closes at once when the catalogue is not loaded
// or the player is in no room.
void spawn(ecs::Ctx& c);
// Each update while Build holds: a number key, Activate or Escape closes the menu and sends the
// chosen action (Leave unless a listed, unblocked option was picked).
void listener(ecs::Ctx& c);

}  // namespace brennic::game::build
