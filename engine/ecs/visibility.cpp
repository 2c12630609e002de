#include "engine/ecs/visibility.h"

#include <utility>
#include <vector>

#include "engine/ecs/hierarchy.h"
#include "engine/ecs/query.h"
#include "engine/ecs/storage.h"

namespace brennic::ecs {

void propagate_visibility(World& world) {
    world.insert_where_missing<InheritedVisibility, Visibility>(InheritedVisibility{false});

    // Children still to visit, each with its parent's visibility.
    static thread_local std::vector<std::pair<Entity, bool>> stack;
    // Entities whose inherited visibility turns, with the new value.
    static thread_local std::vector<std::pair<Entity, bool>> turned;
    stack.clear();
    turned.clear();
    auto push_children = [&](const Children* ch, bool visible) {
        if (ch)
            for (Entity c : ch->entities) stack.emplace_back(c, visible);
    };
    // The roots straight from their tables: most entities have no parent, and looking each one up
    // by id three times cost a busy place (tens of thousands of actors) milliseconds a frame.
    world.query<Entity, const Visibility&, const InheritedVisibility&, const Children*, Without<Parent>>().each(
        [&](Entity e, const Visibility& v, const InheritedVisibility& inherited, const Children* ch) {
            const bool visible = v != Visibility::Hidden;
            if (inherited.visible != visible) turned.emplace_back(e, visible);
            push_children(ch, visible);
        });
    // Parentless entities without a setting pass on visible to their children.
    world.query<const Children&, Without<Parent>, Without<Visibility>>().each(
        [&](const Children& ch) { push_children(&ch, true); });
    // Written only when it differs, so Changed<InheritedVisibility> means a real change.
    for (const auto& [e, visible] : turned) world.get_mut<InheritedVisibility>(e)->visible = visible;
    release_spare(stack, stack.size());
    release_spare(turned, turned.size());
    while (!stack.empty()) {
        auto [e, parent_visible] = stack.back();
        stack.pop_back();
        bool visible = parent_visible;
        if (const Visibility* v = world.get<Visibility>(e)) {
            visible = parent_visible && *v != Visibility::Hidden;
            // Written only when it differs, so Changed<InheritedVisibility> means a real change.
            if (world.get<InheritedVisibility>(e)->visible != visible) world.get_mut<InheritedVisibility>(e)->visible = visible;
        }
        push_children(world.get<Children>(e), visible);
    }
}

}  // namespace brennic::ecs
