#pragma once
// The trade-name panel: a character takes up a trade in the room it stands in by naming it. The
// room's place gets the new speciality and the character's home is linked to the room as the
// place its inhabitant moved to.
#include <optional>
#include <string>

#include "engine/ecs/system.h"
#include "world/cave/room.h"
#include "world/geography/geography.h"
#include "world/geography/profession.h"
#include "world/geography/speciality.h"

namespace brennic::game::name_new_speciality {

// The speciality a name stands for in the trade of `profession`: a storyteller's cycle (with the
// first story the room's lineage does not know yet), an architect's plan or a maker's craft
// (made in the room). None for a storyteller in a room without a lineage and for the trades that
// are not named here.
std::optional<Speciality> new_speciality(Profession profession, const std::string& name, const RoomInfo& room,
                                         const Geography& geography);

// Entering SelectSpeciality for Storyteller, Architect or Maker: the name panel; closes at once
// when the player is in no room.
void spawn(ecs::Ctx& c);
// Each submission closes the panel. An embodied character in a room that takes the new
// speciality moves in: the world is rebuilt around the room and the player lets the character
// go. A refusal leaves the store as it was.
void listener(ecs::Ctx& c);

// Entering SelectSpeciality for a trade that has no panel: the state closes at once and the chat
// says so, instead of leaving the game paused behind a stale panel.
void close_without_panel(ecs::Ctx& c);

}  // namespace brennic::game::name_new_speciality
