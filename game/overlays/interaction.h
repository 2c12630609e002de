#pragma once
// The room interaction menu: opening it in the player's room starts or resumes the room's
// conversation and lists what the player can do there; a number key picks one action, which goes
// to the action dispatcher; leaving the menu runs the room's look action.
#include <optional>
#include <vector>

#include "engine/ecs/system.h"
#include "game/base/player.h"
#include "game/messages/markup.h"
#include "game/messages/messages.h"
#include "game/overlays/input.h"
#include "world/cave/room.h"
#include "world/geography/action.h"
#include "world/geography/script.h"

namespace brennic {
class Geography;
}

namespace brennic::game {

// Sent (queued) each time the room menu opens, with the player's room at that moment.
struct RoomInteractedEvent {
    RoomInfo room;
};

}  // namespace brennic::game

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

// The place whose inhabitant speaks in the room: a home speaks for itself unless its inhabitant
// moved out; any other room only through the place its inhabitant moved to.
std::optional<Address> speaking_place(const RoomInfo& room, const Geography& geography);

// The key a conversation in the room starts at. `home` is the character's home: none for the
// observer (`character` false), possibly none for a character.
ScriptKey starting_key(const RoomInfo& room, const Geography& geography, bool character,
                       const std::optional<Address>& home);

// The replies of a script state as options: the first five responses, each a Reply with its own
// line and voice, blocked by what blocks any of its actions; Leave alone when it has none.
std::vector<ActionOption> reply_options(const ScriptState& state);

// Entering Room: the menu for the player's room; closes at once when the catalogue is not loaded
// or the player is in no room.
void spawn(ecs::Ctx& c);
// Each update while Room holds: a number key, Activate or Escape closes the menu and sends the
// chosen action (Leave unless a listed, unblocked option was picked).
void listener(ecs::Ctx& c);

}  // namespace brennic::game::interaction

namespace brennic::game::overlays {

// Leaving Room, whatever comes next: the place's look action, when it has one.
void on_look_action(ecs::Ctx& c);

}  // namespace brennic::game::overlays
