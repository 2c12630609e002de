#pragma once
// The template choice: the player types the name of a blueprint template for the room they stand
// in; the room's first Template blueprint becomes that one (or one is added) and the world is
// rebuilt, so that the room is laid out anew.
#include "engine/ecs/system.h"

namespace brennic::game::replace_template {

// Entering ReplaceTemplate: the naming panel, its input empty; closes at once when the player is
// in no room. Stops the program with "Messages not found" while the catalogue is not loaded.
void spawn(ecs::Ctx& c);
// Each submission, in arrival order: closes the panel; a non-empty name takes the place of the
// first Template blueprint of the room's interior (or is appended when it has none; the secret
// interior is left alone) and asks for a world rebuild. A locked place refuses, as for every edit.
void listener(ecs::Ctx& c);

}  // namespace brennic::game::replace_template
