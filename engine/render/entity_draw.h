#pragma once
// Drawing the look components of a world's entities: every visible entity with a GlobalTransform
// and a PointLight2d lights the frame, and every one with a SquareMesh and a KaleidoscopeMaterial
// is drawn as a kaleidoscope layer. Entities without visibility components count as visible.
#include "engine/ecs/world.h"
#include "engine/render/renderer.h"

namespace brennic::render {

// Between begin_frame() and end_frame(). The transform's translation places the light, its z the
// light's depth; a light's range is in world units, whatever the transform's scale.
void draw_point_lights(const ecs::World& world, Renderer& renderer);

// The square follows the whole transform (translation, rotation, scale); z is the layer's depth.
void draw_kaleidoscopes(const ecs::World& world, Renderer& renderer);

}  // namespace brennic::render
