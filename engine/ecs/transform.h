#pragma once
// Local and global transforms. GlobalTransform is derived: propagated once per
// frame after PostUpdate, and on demand (after the physics step) with
// propagate_transforms. Give an entity both components to take part.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace brennic::ecs {

class World;

struct Transform {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    static Transform from_xyz(float x, float y, float z = 0.0f) {
        Transform t;
        t.translation = {x, y, z};
        return t;
    }
    glm::mat4 matrix() const;
};

struct GlobalTransform {
    glm::mat4 matrix{1.0f};
    glm::vec3 translation() const { return glm::vec3(matrix[3]); }
};

// Recomputes GlobalTransform from Transform down the hierarchy; only changed values are written.
void propagate_transforms(World& world);

}  // namespace brennic::ecs
