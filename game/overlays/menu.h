#pragma once
// What the room menu and the build menu share: the world store and configuration as the menus see
// them, the resolving of their options for the player, and the choosing of one option by key.
#include <optional>
#include <vector>

#include "engine/ecs/system.h"
#include "game/actions/actions.h"
#include "world/cave/room.h"
#include "world/geography/action.h"
#include "world/geography/lineage.h"

namespace brennic {
class Geography;
class Pouch;
struct Config;
}  // namespace brennic

namespace brennic::game::menu {

// The world store and the configuration; an app built without them (some tests) sees empty ones.
const Geography& geography_of(ecs::Ctx& c);
const Config& config_of(ecs::Ctx& c);

// The options with the obstacles that hold now for the player in `room`; options blocked by an
// unclaimed settlement or a missing inhabitant are left out.
ActionOptions resolve(ecs::Ctx& c, std::vector<ActionOption> options, const RoomInfo& room,
                      const std::optional<Lineage>& lineage, const Pouch* pouch);

// One update of a menu's listener: on a number key, Activate or Escape, closes the menu, notes
// "Your action: " on the debug panel and sends the chosen action to the dispatcher; the room
// menu (`confirm`) notes "Completed your action: " after it.
void choose(ecs::Ctx& c, bool confirm);

}  // namespace brennic::game::menu
