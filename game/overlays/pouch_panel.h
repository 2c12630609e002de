#pragma once
// The read-only panels of what the player carries (the pouch) and what the player knows (the
// knowledge register, profession by profession). Activate, Escape or Examine closes either.
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/system.h"
#include "game/messages/markup.h"
#include "game/messages/messages.h"
#include "world/geography/config.h"
#include "world/geography/geography.h"
#include "world/geography/lineage.h"
#include "world/geography/pouch.h"

namespace brennic::game {

namespace examine_pouch {

// The item lines and the weight lines, top of the pouch first, each column closed by its total.
// Without a lineage no item can be named.
std::pair<std::vector<Markup>, std::vector<Markup>> lines(const Pouch& pouch, const std::optional<Lineage>& lineage,
                                                          const Geography& geography);

// Entering Pouch (and SelectSpeciality Botanist, which shows the same panel).
void spawn(ecs::Ctx& c);
// While Pouch holds: Activate, Escape or Examine closes the panel.
void listener(ecs::Ctx& c);

}  // namespace examine_pouch

namespace browse_knowledge {

// Per profession with a level text in the catalogue: its level line, then one line per recorded
// expertise naming the objects the lineages that taught it know for it.
std::vector<Markup> lines(const Messages& catalogue, const KnowledgeRegister& knowledge, const Geography& geography);

// Entering Knowledge.
void spawn(ecs::Ctx& c);
// While Knowledge holds: Activate, Escape or Examine closes the panel.
void listener(ecs::Ctx& c);

}  // namespace browse_knowledge

}  // namespace brennic::game
