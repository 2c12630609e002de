#pragma once
// The clue book.
#include "engine/ecs/app.h"

namespace brennic::game {

struct CluePlugin {
    void build(ecs::App&) {}
};

}  // namespace brennic::game
