/*
 * Builds one render frame's camera state from the world and starts the frame. Clear colour and
 * look reach the renderer before its begin_frame, and the entities' lights and kaleidoscopes are
 * drawn only once that has succeeded. PostProcessNode is prepared from the world only when exactly
 * one MainCamera exists.
 */
#include "game/camera/look.h"

#include "engine/ecs/transform.h"
#include "engine/render/entity_draw.h"
#include "engine/render/look.h"
#include "game/base/camera.h"

namespace brennic::game {

CameraLook::CameraLook(render::Renderer& renderer) : renderer_(renderer), post_(renderer) {}

bool CameraLook::begin_frame(const ecs::World& world, float scale_factor) {
    if (const ClearColour* clear = world.try_resource<ClearColour>()) renderer_.set_clear_colour(clear->colour);
    render::Camera2d view;
    render::Look look;
    auto camera = world
                      .query<const ecs::Transform&, const OrthographicProjection&, const render::ToneMapping*,
                             const render::LightSettings*, ecs::With<MainCamera>>()
                      .single();
    if (camera) {
        const auto& [transform, projection, tone_mapping, lights] = *camera;
        view.position = glm::vec2(transform.translation);
        view.scale = projection.scale;
        view.scaling = projection.scaling;
        // Tone mapping and lights are optional components, so a camera lacking either keeps that
        // part of the default Look.
        if (tone_mapping) look.tone_mapping = *tone_mapping;
        if (lights) look.lights = *lights;
        post_.prepare(world);
    } else {
        // Settings from an earlier frame would otherwise stay in the pass after the camera is
        // gone.
        post_.pass().clear_settings();
    }
    renderer_.set_look(look);
    if (!renderer_.begin_frame(view, scale_factor)) return false;
    render::draw_point_lights(world, renderer_);
    render::draw_kaleidoscopes(world, renderer_);
    return true;
}

}  // namespace brennic::game
