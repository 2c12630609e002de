#pragma once
// The list of entities each body touches, copied from the physics world once per fixed step.
#include <vector>

#include "engine/ecs/ecs.h"

namespace brennic::game {

// The entities the body of this entity touches or overlaps, in the order the contacts began.
struct CollidingEntities {
    std::vector<ecs::Entity> entities;
    bool contains(ecs::Entity e) const;
};

// Refreshes every CollidingEntities from its entity's body (after the physics step).
void collect_collisions(ecs::Ctx& c);

}  // namespace brennic::game
