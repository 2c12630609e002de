#pragma once
// The cast member and the event that places it.
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/render/colour.h"
#include "world/base/actor.h"
#include "world/util/rectangle.h"

namespace brennic::game {

// Asks the cast to place the actor of one chunk cell at its home cell.
struct CastSpawnEvent {
    Actor actor;
    glm::vec2 home_position{0.0f, 0.0f};  // the home cell in local world units
    XY home{0, 0};                        // the home cell in world cells: the cast's key
    render::Srgba colour{};               // the colour of the home chunk cell
};

// On every actor of the cast: the event that created it.
struct CastMember {
    Actor actor;
    glm::vec2 home_position{0.0f, 0.0f};
    XY home{0, 0};
    render::Srgba colour{};

    static CastMember from(const CastSpawnEvent& e) { return {e.actor, e.home_position, e.home, e.colour}; }
};

}  // namespace brennic::game
