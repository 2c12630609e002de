#pragma once
// The cast of actors placed from chunk cells.
#include "engine/ecs/app.h"

namespace brennic::game {

struct CastPlugin {
    void build(ecs::App&) {}
};

}  // namespace brennic::game
