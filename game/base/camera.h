#pragma once
// Where the visible world lies, and the camera's shared components and input actions.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/camera.h"
#include "engine/render/colour.h"

namespace brennic::game {

// The world cell of the local coordinate origin, the birth cell and the world number. An
// entity's world cell is the origin plus its translation (one unit per cell). The single source
// of truth for where the visible world is: every change starts a world rebuild.
struct CameraProps {
    uint32_t origin_x = 0;
    uint32_t origin_y = 0;
    uint32_t birth_x = 0;
    uint32_t birth_y = 0;
    uint32_t world = 1;  // 1 is the normal world

    // Origin and birth cell at one cell, in the normal world.
    static CameraProps at(uint32_t x, uint32_t y) { return {x, y, x, y, 1}; }

    // "World 1 at 1a,2b, birth at 1a,2b": the world in decimal, the cells in hexadecimal.
    std::string to_debug() const;

    friend bool operator==(const CameraProps&, const CameraProps&) = default;
};

// The one camera entity; `step` is its last eased per-frame move in world units.
struct MainCamera {
    glm::vec2 step{0.0f, 0.0f};
};

// Marks the entities the camera follows (the title-screen entity and the player bodies).
struct CameraFocus {};

// The camera's orthographic projection: how much of the world the view shows.
struct OrthographicProjection {
    float scale = 1.0f;
    render::ScalingMode scaling = render::ScalingMode::auto_max(1600.0f, 900.0f);
};

// The colour the frame is cleared to before anything is drawn.
struct ClearColour {
    render::Srgba colour{0.2f, 0.2f, 0.2f, 1.0f};
};

// The camera's input actions, bound to keys on the camera entity.
enum class CameraAction : uint8_t {
    Pause,
    WarpLeft,
    WarpRight,
    WarpUp,
    WarpDown,
    WitchSpaceUp,
    WitchSpaceDown,
    More,
    EvenMore,
    FarMore,
};
inline constexpr int kCameraActionCount = 10;

std::string_view to_string(CameraAction action);

}  // namespace brennic::game
