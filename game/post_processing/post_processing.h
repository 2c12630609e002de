#pragma once
// The full-screen post-processing pass: the camera's settings block and the GPU side that feeds it
// to the shader assets/shaders/post_processing.frag with the burn-in history.
#include <cstddef>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/app.h"
#include "engine/ecs/world.h"
#include "engine/render/post_process.h"
#include "engine/render/renderer.h"

namespace brennic::game {

// The settings of the pass, a component of the camera entity, laid out exactly as the shader's
// uniform block (GPU uniform rules: a three-component vector starts on a 16-byte boundary).
struct PostProcessSettings {
    float shader_constant_a = 0.002f;
    float shader_constant_b = 0.1f;
    float shader_constant_c = 0.6f;
    float shader_constant_d = 3200.0f;
    float fade = 1.0f;
    float decay = 0.0f;
    float padding_0[2]{};
    glm::vec3 tint{0.0f, 0.0f, 0.0f};  // sRGB
    float frame = 0.0f;
    glm::vec2 resolution{0.0f, 0.0f};       // logical pixels
    glm::vec2 camera_position{0.0f, 0.0f};  // world units from the local origin
    float shader_constant_e = 0.8f;
    float motion_factor = 0.8f;
    float shader_constant_f = 0.00025f;
    float padding_1 = 0.0f;
};
static_assert(sizeof(PostProcessSettings) == 80);
static_assert(offsetof(PostProcessSettings, shader_constant_a) == 0);
static_assert(offsetof(PostProcessSettings, shader_constant_b) == 4);
static_assert(offsetof(PostProcessSettings, shader_constant_c) == 8);
static_assert(offsetof(PostProcessSettings, shader_constant_d) == 12);
static_assert(offsetof(PostProcessSettings, fade) == 16);
static_assert(offsetof(PostProcessSettings, decay) == 20);
static_assert(offsetof(PostProcessSettings, tint) == 32);
static_assert(offsetof(PostProcessSettings, frame) == 44);
static_assert(offsetof(PostProcessSettings, resolution) == 48);
static_assert(offsetof(PostProcessSettings, camera_position) == 56);
static_assert(offsetof(PostProcessSettings, shader_constant_e) == 64);
static_assert(offsetof(PostProcessSettings, motion_factor) == 68);
static_assert(offsetof(PostProcessSettings, shader_constant_f) == 72);

// The pass on the GPU, made once the renderer exists: each frame it takes the settings of the one
// entity that has them; in a frame with none (or several) the picture goes on unprocessed.
class PostProcessNode {
public:
    explicit PostProcessNode(render::Renderer& renderer);
    void prepare(const ecs::World& world);
    render::PostProcessPass& pass() { return *pass_; }

private:
    std::unique_ptr<render::PostProcessPass> pass_;
};

// The pass needs nothing in the app: the camera spawns with its settings and the camera's systems
// keep them (game/camera); the render hook's PostProcessNode hands them to the GPU.
struct PostProcessPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
