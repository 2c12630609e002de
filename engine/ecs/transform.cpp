#include "engine/ecs/transform.h"

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/hierarchy.h"
#include "engine/ecs/query.h"
#include "engine/ecs/storage.h"

namespace brennic::ecs {

glm::mat4 Transform::matrix() const {
    // Translation * rotation * scale, written out: each rotation column scaled, the translation
    // as the last column (the general products cost more than the rest of the propagation).
    const glm::mat3 r = glm::mat3_cast(rotation);
    return glm::mat4(glm::vec4(r[0] * scale.x, 0.0f), glm::vec4(r[1] * scale.y, 0.0f), glm::vec4(r[2] * scale.z, 0.0f),
                     glm::vec4(translation, 1.0f));
}

namespace {
// Written only when it differs, so Changed<GlobalTransform> means a real move.
void store(World& w, Entity e, const GlobalTransform& g, const glm::mat4& m) {
    if (g.matrix != m) w.get_mut<GlobalTransform>(e)->matrix = m;
}
}  // namespace

void propagate_transforms(World& world) {
    // Children still to visit, each with its parent's matrix.
    static thread_local std::vector<std::pair<Entity, glm::mat4>> stack;
    stack.clear();
    auto push_children = [&](const Children* ch, const glm::mat4& m) {
        if (ch)
            for (Entity c : ch->entities) stack.emplace_back(c, m);
    };
    // The roots straight from their tables: most entities have no parent, and looking each one
    // up by id cost more than working out its matrix.
    world.query<Entity, const Transform&, const GlobalTransform&, const Children*, Without<Parent>>().each(
        [&](Entity e, const Transform& t, const GlobalTransform& g, const Children* ch) {
            const glm::mat4 m = t.matrix();
            store(world, e, g, m);
            push_children(ch, m);
        });
    release_spare(stack, stack.size());
    while (!stack.empty()) {
        auto [e, parent] = stack.back();
        stack.pop_back();
        const Transform* t = world.get<Transform>(e);
        const GlobalTransform* g = world.get<GlobalTransform>(e);
        if (!t || !g) continue;
        const glm::mat4 m = parent * t->matrix();
        store(world, e, *g, m);
        push_children(world.get<Children>(e), m);
    }
}

}  // namespace brennic::ecs
