#pragma once
// The full-screen post-processing pass.
#include "engine/ecs/app.h"

namespace brennic::game {

struct PostProcessPlugin {
    void build(ecs::App&) {}
};

}  // namespace brennic::game
