#pragma once
// The title screen: the game's name in huge letters, the numbers of lineages and places the world
// store loaded, and the invitation to begin.
#include <string>

#include "engine/ecs/commands.h"
#include "engine/ecs/system.h"
#include "game/base/font.h"

namespace brennic::game::title {

// The line of load counts: a line break, the lineages, " / ", the places and " / ???".
std::string load_counts(unsigned __int128 lineages, unsigned __int128 places);

// Builds the title panel (its root marked Modal) and gives its root.
ecs::Entity spawn_panel(ecs::Commands& commands, const std::string& counts, const UiFonts& fonts);

// Entering Title: empties the chat, queues the two start messages and spawns the panel.
void spawn(ecs::Ctx& c);

// While Title holds: Activate or Continue enters the world as the observer (ControlState
// Observer, ModalState None); MoveDown opens the remembered addresses.
void listener(ecs::Ctx& c);

}  // namespace brennic::game::title
