#pragma once
// The panels that take one typed line: remembering the room's address with a note, and naming the
// room (which, in a settlement's monument, claims the settlement). Escape needs nothing here: the
// player's own escape closes any panel.
#include <string>

#include "engine/ecs/system.h"
#include "game/base/modal.h"
#include "world/cave/room.h"
#include "world/geography/geography.h"

namespace brennic::game {

// Naming a room created its place's first record in the world store (never sent when the name
// claims a settlement).
struct RoomNamedEvent {};

namespace remember_address {

// Entering RememberAddress: the note panel; closes at once when the player is in no room.
void spawn(ecs::Ctx& c);
// Each submission: the room's address goes into the address book with the note (none when
// empty), the chat confirms, the Latin address goes onto the clipboard and a screenshot follows.
void listener(ecs::Ctx& c);

}  // namespace remember_address

namespace rename_room {

// The text the name field starts with: the place's stored name, else the English word of the
// room's own division (a monument's settlement, a grove's district, any other room's room).
std::string initial_text(const RoomInfo& room, const Geography& geography);

// "title:ClaimSettlement" when the panel was opened to claim, else "title:RenameRoom".
std::string_view title_key(const ModalState& state);

// Entering RenameRoom or ClaimSettlement: the name panel; closes at once when the player is in no
// room.
void spawn(ecs::Ctx& c);
// Each submission closes the panel, names the room, moves the view to it and remembers its
// address; in a monument it claims the settlement for the player's lineage.
void listener(ecs::Ctx& c);

}  // namespace rename_room

}  // namespace brennic::game
