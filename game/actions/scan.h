#pragma once
// The settlement scan: marks the monuments and district groves around the player.
#include <cstdint>

#include "engine/ecs/system.h"
#include "game/actions/actions.h"
#include "world/util/rectangle.h"

namespace brennic::game::scan {

// How far the scan reaches from the player's cell on each axis.
inline constexpr uint32_t kReach = 6000;

// The square of cells within kReach of (x, y) on each axis, cut off at the edges of the cell
// space (so near them it is smaller, and it is always a valid rectangle).
Rectangle scan_rectangle(uint32_t x, uint32_t y);

// Sets an indicator entry for each settlement monument and each district grove in range.
void on_locate_settlement(ecs::Ctx& c, const LocateSettlementEvent& e);

}  // namespace brennic::game::scan
