#pragma once
// Streams the cave around the camera as tiled chunks and moves the rebuild cycle on.
#include "engine/ecs/app.h"

namespace brennic::game {

struct ChunkPlugin {
    void build(ecs::App&) {}
};

}  // namespace brennic::game
