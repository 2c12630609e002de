#pragma once
// Parent/child links. Both sides are kept in step by set_parent and by despawning.
#include <vector>

#include "engine/ecs/entity.h"

namespace brennic::ecs {

class World;

struct Parent {
    Entity entity;
};
struct Children {
    std::vector<Entity> entities;  // in the order they were attached
};

// Makes child a child of parent (moving it from any previous parent). False when either is missing.
bool set_parent(World& world, Entity child, Entity parent);
// Detaches child from its parent, if it has one.
void remove_parent(World& world, Entity child);

}  // namespace brennic::ecs
