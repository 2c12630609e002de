#pragma once
// Tones for game events.
#include "engine/ecs/app.h"

namespace brennic::game {

struct SoundsPlugin {
    void build(ecs::App&) {}
};

}  // namespace brennic::game
