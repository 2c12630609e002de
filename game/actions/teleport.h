#pragma once
// Teleports: along the room's teleport link, or to a random tutorial grove below the room.
#include <cstdint>
#include <optional>

#include "engine/ecs/system.h"
#include "game/actions/actions.h"
#include "world/cave/room.h"
#include "world/util/rectangle.h"

namespace brennic::game::teleport {

// A random teleport gives up after this many draws, so a frame never waits on the clock.
inline constexpr uint32_t kMaxRandomDraws = 32;

// Where a teleport into the room lands: half-way across, four cells up from its lower edge.
XY destination_cell(const RoomInfo& room);

// Why a random teleport from `room` found no grove, or the grove it found: draws below the room
// with the seeds first_seed, first_seed + 1, ... until a tutorial grove turns up or `max_draws`
// are spent.
struct RandomDraw {
    std::optional<RoomInfo> grove;
    uint32_t draws = 0;
    bool below_world = false;  // the room gives no cell to draw beneath it
};
RandomDraw draw_random_grove(const RoomInfo& room, uint64_t first_seed, uint32_t max_draws);

// Along the room's TeleportsTo link, else its TeleportsFrom link.
void on_teleport(ecs::Ctx& c, const TeleportEvent& e);
// To a tutorial grove below the room; the player goes on as the observer.
void on_teleport_random(ecs::Ctx& c, const TeleportRandomEvent& e);

}  // namespace brennic::game::teleport
