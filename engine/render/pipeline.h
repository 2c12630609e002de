#pragma once
#include <cstdint>
#include <span>
#include <vector>
#include <vulkan/vulkan.h>

namespace brennic::render {

class VulkanContext;

enum class BlendMode {
    Opaque,
    Alpha,  // straight (not premultiplied) alpha: src * a + dst * (1 - a)
};

// What a material needs from the renderer: its shaders, vertex layout, resource layouts and blending.
// Pipelines draw with dynamic rendering into a colour attachment of `colour_format` (and one more
// per extra format, blended alike), with dynamic viewport and scissor.
struct PipelineDesc {
    std::span<const uint32_t> vertex_spirv;
    std::span<const uint32_t> fragment_spirv;
    std::vector<VkVertexInputBindingDescription> vertex_bindings;
    std::vector<VkVertexInputAttributeDescription> vertex_attributes;
    std::vector<VkDescriptorSetLayout> set_layouts;
    uint32_t push_constant_size = 0;  // visible to the vertex and fragment stages
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    BlendMode blend = BlendMode::Alpha;
    VkFormat colour_format = VK_FORMAT_UNDEFINED;
    std::vector<VkFormat> extra_colour_formats;
};

class GraphicsPipeline {
public:
    GraphicsPipeline() = default;
    GraphicsPipeline(VulkanContext& context, const PipelineDesc& desc);
    ~GraphicsPipeline();
    GraphicsPipeline(GraphicsPipeline&& other) noexcept;
    GraphicsPipeline& operator=(GraphicsPipeline&& other) noexcept;
    GraphicsPipeline(const GraphicsPipeline&) = delete;
    GraphicsPipeline& operator=(const GraphicsPipeline&) = delete;

    VkPipeline pipeline() const { return pipeline_; }
    VkPipelineLayout layout() const { return layout_; }

private:
    void reset();
    VkDevice device_ = VK_NULL_HANDLE;
    VkPipeline pipeline_ = VK_NULL_HANDLE;
    VkPipelineLayout layout_ = VK_NULL_HANDLE;
};

}  // namespace brennic::render
