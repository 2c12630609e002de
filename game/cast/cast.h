#pragma once
// The cast of actors placed from chunk cells, and the tracking of where entities stand.
#include "engine/ecs/app.h"

namespace brennic::game {

struct CastPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
