#pragma once
// The generic systems and small markers every game module shares.
#include "engine/ecs/system.h"
#include "engine/ecs/world.h"

namespace brennic::game {

// Marks an entity for removal by the next update's `despawn<OutOfBounds>`; until then the chunk
// queries skip it.
struct OutOfBounds {};

// Despawns every entity bearing T, with its children, through the command queue (they vanish
// when the schedule's commands apply). A marked child of a marked parent goes with the parent.
template <class T>
void despawn(ecs::Ctx& c) {
    c.query<ecs::Entity, ecs::With<T>>().each([&](ecs::Entity e) {
        c.commands().queue([e](ecs::World& w) {
            if (w.alive(e)) w.despawn_recursive(e);
        });
    });
}

}  // namespace brennic::game
