#pragma once
// A full-frame pass whose fragment shader sees, besides the frame, its own output of the previous
// frame (the history) and a block of settings.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <vulkan/vulkan.h>

#include "engine/render/image.h"
#include "engine/render/pipeline.h"
#include "engine/render/renderer.h"

namespace brennic::render {

// The shaders of a post-processing pass.
struct PostProcessShaders {
    std::span<const uint32_t> fragment;
    // Optional: the same fragment shader built to light and tone map the frame first (see below).
    std::span<const uint32_t> lighting_fragment{};
    // Optional: a vertex shader drawing the same full-screen triangle (fullscreen.vert when none),
    // which may read the settings, for what they alone decide.
    std::span<const uint32_t> vertex{};
};

// The fragment shader's interface, drawn over the full-screen triangle of fullscreen.vert:
//   set 0, binding 0: texture2D, the frame so far;
//   set 0, binding 1: texture2D, the history: what this pass wrote in the previous frame;
//   set 0, binding 2: sampler, nearest filtering, clamped to the edges;
//   set 0, binding 3: uniform block of settings_size bytes, the settings (vertex stage too);
//   output 0: the colour for the screen; output 1: the same colour again, the next history.
// The history is an RGBA 8-bit sRGB image of the target's size in physical pixels; it is made
// (cleared to transparent black) on the first frame and again whenever the target's size changes.
//
// Given a second build of the shader that includes lighting.glsl (set 1, push constants) and
// lights and tone maps the frame before the rest, the pass reads the world's unlit colours in a
// high-dynamic-range frame, and the frame takes one full-frame pass less.
class PostProcessPass final : public FramePass {
public:
    // Adds itself to the renderer's passes; removes itself when destroyed.
    PostProcessPass(Renderer& renderer, const PostProcessShaders& shaders, uint32_t settings_size);
    ~PostProcessPass() override;
    PostProcessPass(const PostProcessPass&) = delete;
    PostProcessPass& operator=(const PostProcessPass&) = delete;

    // The settings of the frames to come, settings_size bytes (a shorter block is padded with
    // zeros, a longer one cut). Until they are given, or after clear_settings(), the pass is
    // passed over and the frame reaches the screen unprocessed.
    void set_settings(std::span<const std::byte> settings);
    void clear_settings() { has_settings_ = false; }

    bool active() const override { return has_settings_; }
    bool lights_frame() const override { return lit_pipeline_.pipeline() != VK_NULL_HANDLE; }
    void record(const FramePassContext& context) override;

    // The history's size in pixels, (0, 0) before the first frame.
    glm::uvec2 history_size() const { return {history_[0].width, history_[0].height}; }
    // How many times the history was made: once at the first frame, again after each resize.
    uint32_t histories_made() const { return histories_made_; }
    // Waits for the GPU and returns the history the next frame will read, as RGBA bytes; empty
    // before the first frame.
    Image read_history();

private:
    struct Slot {
        Buffer uniform;
        VkDescriptorSet set = VK_NULL_HANDLE;
    };
    void make_history(VkCommandBuffer cmd, VkExtent2D extent);

    Renderer& renderer_;
    VulkanContext& context_;
    uint32_t settings_size_;
    VkDeviceSize uniform_size_;
    std::vector<std::byte> settings_;
    bool has_settings_ = false;
    VkSampler sampler_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout layout_ = VK_NULL_HANDLE;
    VkDescriptorPool pool_ = VK_NULL_HANDLE;
    GraphicsPipeline pipeline_;
    GraphicsPipeline lit_pipeline_;  // the build that lights the frame first, when given
    std::vector<Slot> slots_;
    // Two images, read and written in turn: history_[current_] holds the last output.
    GpuImage history_[2]{};
    uint32_t current_ = 0;
    uint32_t histories_made_ = 0;
};

}  // namespace brennic::render
