#pragma once
// Projectiles and their emitters.
#include "engine/ecs/app.h"

namespace brennic::game {

struct ProjectilePlugin {
    void build(ecs::App&) {}
};

}  // namespace brennic::game
