#include "engine/ecs/transform.h"

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ecs/hierarchy.h"
#include "engine/ecs/query.h"
#include "engine/ecs/storage.h"

namespace brennic::ecs {

glm::mat4 Transform::matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

namespace {
void store(World& w, Entity e, const glm::mat4& m) {
    const GlobalTransform* g = w.get<GlobalTransform>(e);
    if (g && g->matrix != m) w.get_mut<GlobalTransform>(e)->matrix = m;
}
}  // namespace

void propagate_transforms(World& world) {
    static thread_local std::vector<std::pair<Entity, glm::mat4>> stack;
    stack.clear();
    world.query<Entity, const Transform&, const GlobalTransform&, Without<Parent>>().each(
        [&](Entity e, const Transform& t, const GlobalTransform&) { stack.emplace_back(e, t.matrix()); });
    release_spare(stack, stack.size());
    while (!stack.empty()) {
        auto [e, m] = stack.back();
        stack.pop_back();
        store(world, e, m);
        if (const Children* ch = world.get<Children>(e)) {
            for (Entity c : ch->entities) {
                const Transform* t = world.get<Transform>(c);
                if (t && world.has<GlobalTransform>(c)) stack.emplace_back(c, m * t->matrix());
            }
        }
    }
}

}  // namespace brennic::ecs
