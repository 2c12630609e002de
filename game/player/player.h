#pragma once
// The player's bodies and input. Registers ControlState, starting on the title screen.
#include "engine/ecs/app.h"
#include "game/base/player.h"

namespace brennic::game {

struct PlayerPlugin {
    void build(ecs::App& app) { app.init_state(ControlState::None); }
};

}  // namespace brennic::game
