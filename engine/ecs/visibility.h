#pragma once
// Visibility down the hierarchy. An entity's Visibility is its own setting;
// InheritedVisibility is what the renderer reads: visible unless the entity or
// one of its ancestors is Hidden (a hidden parent hides its whole subtree).
// Computed once per frame after PostUpdate, and on demand with
// propagate_visibility; entities with a Visibility get the computed component.
#include <cstdint>

namespace brennic::ecs {

class World;

enum class Visibility : std::uint8_t {
    Inherited,  // as the parent (visible at the root)
    Hidden,
    Visible,  // shown unless an ancestor is hidden; differs from Inherited only in intent
};

struct InheritedVisibility {
    bool visible = true;
    bool get() const { return visible; }
};

// Recomputes InheritedVisibility of every entity with a Visibility. Ancestors without a
// Visibility pass their parent's value through.
void propagate_visibility(World& world);

}  // namespace brennic::ecs
