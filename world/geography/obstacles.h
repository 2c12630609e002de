#pragma once
// Cutting a menu option's obstacles down to those that hold for the player in the current room.
#include <functional>
#include <optional>

#include "world/cave/room.h"
#include "world/geography/lineage.h"
#include "world/geography/action.h"

namespace brennic {

class Geography;
class Pouch;
struct Config;

// Keeps, in order, the option's obstacles that hold now (a repeated obstacle is tested once per
// occurrence). `player_lineage` is the family of the player's character, `pouch` its pouch (null
// without a character), `config` the player's configuration. `room_has_inhabitant` answers
// whether the interior laid out for the room places an inhabitant; it is asked at most once, and
// only for an option that can be blocked by the lack of one.
void resolve_obstacles(ActionOption& option, const std::optional<Lineage>& player_lineage, const RoomInfo& room,
                       const Geography& geography, const Pouch* pouch, const Config& config,
                       const std::function<bool()>& room_has_inhabitant);

}  // namespace brennic
