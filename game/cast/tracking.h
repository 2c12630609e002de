#pragma once
// Keeps WorldLocation, InRoom and InSettlement of the tracked entities up to date, once per fixed
// step (registered by the cast's plugin).
#include "engine/ecs/ecs.h"
#include "game/base/location.h"

namespace brennic::game {

// Every entity with a transform and a WorldLocation: its cell, then its room (inserted when
// absent; a none is rewritten every step; a room only by one of another address).
void track_room(ecs::Ctx& c);
// Every entity whose InRoom was added or changed: the monument of its room's settlement, by the
// same rule.
void track_settlement(ecs::Ctx& c);

}  // namespace brennic::game
