#pragma once
// The room menu's choices: the fixed options a room offers when no conversation speaks in it,
// the prompt over them, and which action a key picks from the menu's rows.
#include <optional>
#include <vector>

#include "game/base/player.h"
#include "game/messages/markup.h"
#include "game/messages/messages.h"
#include "game/overlays/input.h"
#include "world/cave/room.h"
#include "world/geography/action.h"

namespace brennic::game::interaction {

// The options for who the player is and the room's style, without message or obstacles; none on
// the title screen and none for a character in an ordinary room.
std::vector<ActionOption> fixed_options(ControlState control, RoomStyle style);

// The prompt over the options: the character's "character:ChooseAction" or, for the observer
// (and on the title screen), "observer:ChooseAction", each in its own voice.
Markup prompt_line(const Messages& catalogue, ControlState control);

// The number (1 to 5) of the first room-action key pressed this frame; 0 when none was but
// Activate or Escape was (the menu closes choosing nothing); none when the menu waits.
std::optional<size_t> pressed_choice(const overlays::PlayerInput& input);

// The action a choice picks: option `number` when the list has it and nothing blocks it, Leave
// for anything else (no number, a number beyond the list, a blocked option).
Action chosen_action(const std::vector<ActionOption>& options, size_t number);

}  // namespace brennic::game::interaction
