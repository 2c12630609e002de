#pragma once
#include <glm/glm.hpp>

namespace brennic::render {

// How the camera's visible area follows the viewport.
struct ScalingMode {
    enum class Kind {
        WindowSize,   // one world unit per logical pixel
        AutoMax,      // keeps the viewport's aspect, at most max_width x max_height units
    };
    Kind kind = Kind::WindowSize;
    float max_width = 0.0f;
    float max_height = 0.0f;

    static ScalingMode window_size() { return {}; }
    static ScalingMode auto_max(float w, float h) { return {Kind::AutoMax, w, h}; }
};

// An orthographic 2D camera: world y grows upward, the position is the centre of the view.
struct Camera2d {
    glm::vec2 position{0.0f, 0.0f};
    float scale = 1.0f;
    ScalingMode scaling{};

    // The visible area in world units for a viewport of the given logical size.
    glm::vec2 visible_size(glm::vec2 viewport) const;
    // Clip-space matrix for Vulkan (y down in clip space).
    glm::mat4 view_projection(glm::vec2 viewport) const;
    // A point in viewport coordinates (logical pixels, origin top-left) to world coordinates.
    glm::vec2 viewport_to_world(glm::vec2 point, glm::vec2 viewport) const;
    // A world point to viewport coordinates (logical pixels, origin top-left).
    glm::vec2 world_to_viewport(glm::vec2 point, glm::vec2 viewport) const;
};

}  // namespace brennic::render
