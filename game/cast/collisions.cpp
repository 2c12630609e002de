/*
 * Copies the contacts of the physics world into the CollidingEntities of each body and answers
 * whether an entity is among them.
 */
#include "game/cast/collisions.h"

#include <algorithm>

#include "engine/physics/plugin.h"

namespace brennic::game {

bool CollidingEntities::contains(ecs::Entity e) const {
    return std::find(entities.begin(), entities.end(), e) != entities.end();
}

void collect_collisions(ecs::Ctx& c) {
    const physics::Physics* physics = c.try_res<physics::Physics>();
    if (!physics) return;
    c.query<const physics::RigidBody&, CollidingEntities&>().each(
        [&](const physics::RigidBody& body, CollidingEntities& list) {
            // Clearing first drops contacts that have ended.
            list.entities.clear();
            // The 64-bit value holds the index in its low half and the generation in its high
            // half.
            for (const physics::Touch& t : physics->world.touching(body.id))
                list.entities.push_back(ecs::Entity{uint32_t(t.entity), uint32_t(t.entity >> 32)});
        });
}

}  // namespace brennic::game
