#pragma once
// The window's size as the game's systems see it, for turning the cursor into a world point.
#include <glm/vec2.hpp>

namespace brennic::game {

// The window's logical size in pixels; refreshed by the shell every frame, zero without a window.
struct Viewport {
    glm::vec2 logical_size{0.0f, 0.0f};
};

}  // namespace brennic::game
