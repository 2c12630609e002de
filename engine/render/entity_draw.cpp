/*
 * Turns entity components into renderer submissions, reading the world without changing it. Both
 * functions run a query, skip hidden entities and pass position and depth on from the global
 * transform; lights keep their own range, while kaleidoscope squares take their edges from the
 * full matrix.
 */
#include "engine/render/entity_draw.h"

#include "engine/ecs/transform.h"
#include "engine/ecs/visibility.h"

namespace brennic::render {

namespace {

bool visible(const ecs::InheritedVisibility* v) { return !v || v->visible; }

}  // namespace

void draw_point_lights(const ecs::World& world, Renderer& renderer) {
    world.query<const ecs::GlobalTransform&, const PointLight2d&, const ecs::InheritedVisibility*>().each(
        [&](const ecs::GlobalTransform& t, const PointLight2d& light, const ecs::InheritedVisibility* v) {
            if (!visible(v)) return;
            const glm::vec3 p = t.translation();
            renderer.draw_light({p.x, p.y}, p.z, light);
        });
}

void draw_kaleidoscopes(const ecs::World& world, Renderer& renderer) {
    world
        .query<const ecs::GlobalTransform&, const SquareMesh&, const KaleidoscopeMaterial&,
               const ecs::InheritedVisibility*>()
        .each([&](const ecs::GlobalTransform& t, const SquareMesh& mesh, const KaleidoscopeMaterial& material,
                  const ecs::InheritedVisibility* v) {
            if (!visible(v)) return;
            const float side = 2.0f * mesh.half_size;
            KaleidoscopeQuad q;
            q.centre = glm::vec2(t.matrix[3]);
            // The zero w drops the translation, leaving rotation and scale. The axes are full
            // edges, not half ones: half_size 8 under a scale of 2 gives an edge of 32.
            q.x_axis = glm::vec2(t.matrix * glm::vec4(side, 0.0f, 0.0f, 0.0f));
            q.y_axis = glm::vec2(t.matrix * glm::vec4(0.0f, side, 0.0f, 0.0f));
            q.depth = t.matrix[3].z;
            q.material = material;
            renderer.draw_kaleidoscope(q);
        });
}

}  // namespace brennic::render
