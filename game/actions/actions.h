#pragma once
// Turns world actions into their effects.
#include "engine/ecs/app.h"

namespace brennic::game {

struct ActionPlugin {
    void build(ecs::App&) {}
};

}  // namespace brennic::game
