#include "engine/ecs/visibility.h"

#include <utility>
#include <vector>

#include "engine/ecs/hierarchy.h"
#include "engine/ecs/query.h"
#include "engine/ecs/storage.h"

namespace brennic::ecs {

void propagate_visibility(World& world) {
    static thread_local std::vector<Entity> missing;
    missing.clear();
    world.query<Entity, With<Visibility>, Without<InheritedVisibility>>().each(
        [&](Entity e) { missing.push_back(e); });
    for (Entity e : missing) world.insert(e, InheritedVisibility{false});

    static thread_local std::vector<std::pair<Entity, bool>> stack;
    stack.clear();
    // Roots: every parentless entity with a setting, or with children that may have one.
    world.query<Entity, const Visibility&, Without<Parent>>().each(
        [&](Entity e, const Visibility&) { stack.emplace_back(e, true); });
    world.query<Entity, With<Children>, Without<Parent>, Without<Visibility>>().each(
        [&](Entity e) { stack.emplace_back(e, true); });
    release_spare(stack, stack.size());
    release_spare(missing, missing.size());
    while (!stack.empty()) {
        auto [e, parent_visible] = stack.back();
        stack.pop_back();
        bool visible = parent_visible;
        if (const Visibility* v = world.get<Visibility>(e)) {
            visible = parent_visible && *v != Visibility::Hidden;
            // Written only when it differs, so Changed<InheritedVisibility> means a real change.
            if (world.get<InheritedVisibility>(e)->visible != visible) world.get_mut<InheritedVisibility>(e)->visible = visible;
        }
        if (const Children* ch = world.get<Children>(e))
            for (Entity c : ch->entities) stack.emplace_back(c, visible);
    }
}

}  // namespace brennic::ecs
