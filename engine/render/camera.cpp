/*
 * Converts between world units, viewport pixels and clip space for the 2D camera. The matrix and
 * both point conversions start from visible_size, so drawing and picking agree when given the same
 * viewport.
 */
#include "engine/render/camera.h"

namespace brennic::render {

glm::vec2 Camera2d::visible_size(glm::vec2 viewport) const {
    glm::vec2 size = viewport;
    if (scaling.kind == ScalingMode::Kind::AutoMax && viewport.x > 0.0f && viewport.y > 0.0f) {
        float aspect = viewport.x / viewport.y;
        // A 1000 x 500 viewport with limits 400 x 300 has aspect 2; 2 * 300 exceeds 400, so width
        // binds and the area is 400 x 200.
        if (aspect * scaling.max_height > scaling.max_width) {
            size = {scaling.max_width, scaling.max_width / aspect};
        } else {
            size = {scaling.max_height * aspect, scaling.max_height};
        }
    }
    return size * scale;
}

glm::mat4 Camera2d::view_projection(glm::vec2 viewport) const {
    glm::vec2 size = visible_size(viewport);
    glm::mat4 m(1.0f);
    m[0][0] = 2.0f / size.x;
    // Negative because world y grows upward while Vulkan's clip y grows downward.
    m[1][1] = -2.0f / size.y;
    m[3][0] = -position.x * m[0][0];
    m[3][1] = -position.y * m[1][1];
    return m;
}

glm::vec2 Camera2d::viewport_to_world(glm::vec2 point, glm::vec2 viewport) const {
    glm::vec2 size = visible_size(viewport);
    glm::vec2 ndc{point.x / viewport.x - 0.5f, 0.5f - point.y / viewport.y};
    return position + ndc * size;
}

glm::vec2 Camera2d::world_to_viewport(glm::vec2 point, glm::vec2 viewport) const {
    glm::vec2 size = visible_size(viewport);
    glm::vec2 rel = (point - position) / size;
    return {(rel.x + 0.5f) * viewport.x, (0.5f - rel.y) * viewport.y};
}

}  // namespace brennic::render
