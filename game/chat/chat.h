#pragma once
// The chat line.
#include "engine/ecs/app.h"

namespace brennic::game {

struct ChatPlugin {
    void build(ecs::App&) {}
};

}  // namespace brennic::game
