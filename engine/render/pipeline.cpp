/*
 * Builds a Vulkan graphics pipeline and its layout from a PipelineDesc and owns both handles. The
 * constructor creates the layout, wraps the SPIR-V in temporary shader modules, fills the
 * fixed-function state and creates the pipeline for dynamic rendering. Ownership moves but is
 * never copied, and destruction and move assignment both release through reset(). The device is
 * borrowed, so it must outlive the object.
 */
#include "engine/render/pipeline.h"

// Vulkan structures are initialised as {sType}, leaving every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <utility>
#include <vector>

#include "engine/render/vulkan_context.h"

namespace brennic::render {

namespace {

// The caller owns the returned module and must destroy it. Vulkan wants codeSize in bytes, while
// the span counts 32-bit words.
VkShaderModule make_module(VkDevice device, std::span<const uint32_t> code) {
    VkShaderModuleCreateInfo ci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    ci.codeSize = code.size() * sizeof(uint32_t);
    ci.pCode = code.data();
    VkShaderModule module;
    vk_check(vkCreateShaderModule(device, &ci, nullptr, &module), "vkCreateShaderModule");
    return module;
}

}  // namespace

GraphicsPipeline::GraphicsPipeline(VulkanContext& context, const PipelineDesc& desc) : device_(context.device()) {
    VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, desc.push_constant_size};
    VkPipelineLayoutCreateInfo lci{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    lci.setLayoutCount = uint32_t(desc.set_layouts.size());
    lci.pSetLayouts = desc.set_layouts.data();
    // With no push constants the count is zero and the range above is ignored; Vulkan does not
    // accept a range of size zero.
    lci.pushConstantRangeCount = desc.push_constant_size ? 1 : 0;
    lci.pPushConstantRanges = &range;
    vk_check(vkCreatePipelineLayout(device_, &lci, nullptr, &layout_), "vkCreatePipelineLayout");

    VkShaderModule vert = make_module(device_, desc.vertex_spirv);
    VkShaderModule frag = make_module(device_, desc.fragment_spirv);
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vert;
    stages[0].pName = "main";
    // Copying the vertex stage carries over sType and the entry point name, so both shaders must
    // use "main".
    stages[1] = stages[0];
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = frag;

    VkPipelineVertexInputStateCreateInfo vi{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    // Empty binding and attribute lists are valid: the vertex shader then makes its vertices
    // without buffers, for example from the vertex index.
    vi.vertexBindingDescriptionCount = uint32_t(desc.vertex_bindings.size());
    vi.pVertexBindingDescriptions = desc.vertex_bindings.data();
    vi.vertexAttributeDescriptionCount = uint32_t(desc.vertex_attributes.size());
    vi.pVertexAttributeDescriptions = desc.vertex_attributes.data();
    VkPipelineInputAssemblyStateCreateInfo ia{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    ia.topology = desc.topology;
    VkPipelineViewportStateCreateInfo vp{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // The counts are still required although the rectangles are dynamic. The pointers stay null,
    // and a viewport and a scissor must be set in the command buffer before drawing.
    vp.viewportCount = 1;
    vp.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo rs{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    rs.polygonMode = VK_POLYGON_MODE_FILL;
    // Nothing is culled, so a quad that is mirrored or wound the other way still draws.
    rs.cullMode = VK_CULL_MODE_NONE;
    rs.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    rs.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo ms{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    ms.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState att{};
    att.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                         VK_COLOR_COMPONENT_A_BIT;
    // For Opaque, blending stays disabled and the source replaces the target, alpha included.
    if (desc.blend == BlendMode::Alpha) {
        att.blendEnable = VK_TRUE;
        att.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        att.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        att.colorBlendOp = VK_BLEND_OP_ADD;
        // Alpha uses a source factor of one so that coverage accumulates: 0.5 over 0.5 gives 0.5 +
        // 0.5 * 0.5 = 0.75. The colour's factor would give 0.5.
        att.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        att.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        att.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    // The main format comes first, making it attachment 0; the extra formats follow as 1, 2 and so
    // on, matching the fragment shader's output locations.
    std::vector<VkFormat> formats{desc.colour_format};
    formats.insert(formats.end(), desc.extra_colour_formats.begin(), desc.extra_colour_formats.end());
    // One blend state per format, because the blend and rendering structures must state the same
    // attachment count.
    std::vector<VkPipelineColorBlendAttachmentState> atts(formats.size(), att);
    VkPipelineColorBlendStateCreateInfo cb{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    cb.attachmentCount = uint32_t(atts.size());
    cb.pAttachments = atts.data();
    VkDynamicState dyn[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo ds{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    ds.dynamicStateCount = 2;
    ds.pDynamicStates = dyn;
    // Chained through pNext in place of a render pass. These formats must match the attachments
    // bound when rendering begins.
    VkPipelineRenderingCreateInfo ri{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    ri.colorAttachmentCount = uint32_t(formats.size());
    ri.pColorAttachmentFormats = formats.data();

    VkGraphicsPipelineCreateInfo pci{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    pci.pNext = &ri;
    pci.stageCount = 2;
    pci.pStages = stages;
    pci.pVertexInputState = &vi;
    pci.pInputAssemblyState = &ia;
    pci.pViewportState = &vp;
    pci.pRasterizationState = &rs;
    pci.pMultisampleState = &ms;
    pci.pColorBlendState = &cb;
    pci.pDynamicState = &ds;
    pci.layout = layout_;
    // The result is held back so that both modules are destroyed before it is checked, whether
    // creation succeeded or not. A finished pipeline no longer needs them.
    VkResult r = vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &pci, nullptr, &pipeline_);
    vkDestroyShaderModule(device_, vert, nullptr);
    vkDestroyShaderModule(device_, frag, nullptr);
    vk_check(r, "vkCreateGraphicsPipelines");
}

GraphicsPipeline::~GraphicsPipeline() { reset(); }

// Exchanging with null leaves the source owning nothing, so its destructor destroys nothing.
GraphicsPipeline::GraphicsPipeline(GraphicsPipeline&& other) noexcept
    : device_(std::exchange(other.device_, VK_NULL_HANDLE)),
      pipeline_(std::exchange(other.pipeline_, VK_NULL_HANDLE)),
      layout_(std::exchange(other.layout_, VK_NULL_HANDLE)) {}

GraphicsPipeline& GraphicsPipeline::operator=(GraphicsPipeline&& other) noexcept {
    // Without this test a self-move would destroy the handles and then keep nulls.
    if (this != &other) {
        reset();
        device_ = std::exchange(other.device_, VK_NULL_HANDLE);
        pipeline_ = std::exchange(other.pipeline_, VK_NULL_HANDLE);
        layout_ = std::exchange(other.layout_, VK_NULL_HANDLE);
    }
    return *this;
}

// Vulkan requires that submitted work using the pipeline has finished before this runs. Clearing
// the handles makes a second call harmless, and a default-constructed or moved-from object passes
// straight through.
void GraphicsPipeline::reset() {
    if (device_) {
        if (pipeline_) vkDestroyPipeline(device_, pipeline_, nullptr);
        if (layout_) vkDestroyPipelineLayout(device_, layout_, nullptr);
    }
    pipeline_ = VK_NULL_HANDLE;
    layout_ = VK_NULL_HANDLE;
}

}  // namespace brennic::render
