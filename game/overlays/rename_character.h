#pragma once
// The birth-name panel: the character just embodied is given its name, and with it its home room
// and the lineage of that room.
#include <string>

#include "engine/ecs/system.h"
#include "world/cave/room.h"
#include "world/geography/geography.h"

namespace brennic::game::rename_character {

// The name offered in the field: the place's stored name, else the English spelling of the word
// the room's address offers for a character born there.
std::string suggested_name(const RoomInfo& room, const Geography& geography);

// Entering RenameCharacter: the name panel; closes at once when the player is in no room.
void spawn(ecs::Ctx& c);
// Each submission closes the panel; in a room the chat announces the birth and the player is
// named, with the room as its home and the room's lineage as its own.
void listener(ecs::Ctx& c);

}  // namespace brennic::game::rename_character
