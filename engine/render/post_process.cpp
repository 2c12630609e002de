/*
 * Runs one full-screen draw that reads the frame so far together with its own previous output, and
 * writes two colour attachments at once: the destination and the next history. The constructor
 * builds what does not depend on the frame's size and joins the renderer's passes. For a frame,
 * record() makes the two history images if the size differs, rewrites the frame slot's uniform
 * buffer and descriptor set, draws, and swaps the images' roles through current_. Between calls
 * both images rest in the shader-read layout, which record() and read_history() expect on entry
 * and restore before they finish.
 */
#include "engine/render/post_process.h"

// Vulkan structures are initialised as {sType}, leaving every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>
#include <cstring>

#include "engine/render/vulkan_context.h"
#include "shaders/fullscreen_vert.h"

namespace brennic::render {

namespace {

// Used both for the images in make_history() and for the second attachment of the pipelines, which
// have to agree. At four bytes a texel it also fixes the size of the buffer in read_history().
constexpr VkFormat history_format = VK_FORMAT_R8G8B8A8_SRGB;

}  // namespace

PostProcessPass::PostProcessPass(Renderer& renderer, const PostProcessShaders& shaders, uint32_t settings_size)
    : renderer_(renderer), context_(renderer.context()), settings_size_(settings_size) {
    VkDevice device = context_.device();
    // Rounds up to whole 16-byte blocks and never below one block, since a Vulkan buffer may not
    // have size zero: 20 bytes of settings give 32, and 0 gives 16.
    uniform_size_ = std::max<VkDeviceSize>((settings_size + 15) / 16 * 16, 16);
    // The block keeps this size for the life of the pass, so the copy in record() fits the uniform
    // buffer however many bytes set_settings() receives.
    settings_.assign(settings_size_, std::byte{0});

    VkSamplerCreateInfo sci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sci.magFilter = VK_FILTER_NEAREST;
    sci.minFilter = VK_FILTER_NEAREST;
    sci.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sci.addressModeU = sci.addressModeV = sci.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sci.maxLod = 32.0f;
    sci.maxAnisotropy = 1.0f;
    vk_check(vkCreateSampler(device, &sci, nullptr, &sampler_), "vkCreateSampler");

    const VkDescriptorType types[4] = {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE,
                                       VK_DESCRIPTOR_TYPE_SAMPLER, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER};
    VkDescriptorSetLayoutBinding bindings[4]{};
    // The binding number is the index into types, and record() writes its descriptors with the
    // same order of types. A change here has to be made there too.
    for (uint32_t i = 0; i < 4; ++i) {
        bindings[i].binding = i;
        bindings[i].descriptorType = types[i];
        bindings[i].descriptorCount = 1;
        bindings[i].stageFlags = i == 3 ? VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT
                                        : VK_SHADER_STAGE_FRAGMENT_BIT;
    }
    VkDescriptorSetLayoutCreateInfo lci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    lci.bindingCount = 4;
    lci.pBindings = bindings;
    vk_check(vkCreateDescriptorSetLayout(device, &lci, nullptr, &layout_), "vkCreateDescriptorSetLayout");

    const uint32_t n = Renderer::frames_in_flight;
    // Room for exactly one set per frame in flight; a set holds two sampled images, the frame and
    // the history, hence the doubled first count.
    VkDescriptorPoolSize sizes[3] = {
        {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 2 * n},
        {VK_DESCRIPTOR_TYPE_SAMPLER, n},
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, n},
    };
    VkDescriptorPoolCreateInfo pci{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pci.maxSets = n;
    pci.poolSizeCount = 3;
    pci.pPoolSizes = sizes;
    vk_check(vkCreateDescriptorPool(device, &pci, nullptr, &pool_), "vkCreateDescriptorPool");
    slots_.resize(n);
    // One set and one mapped buffer per frame in flight, so that preparing a frame does not touch
    // what the GPU may still be reading for the one before.
    for (Slot& slot : slots_) {
        VkDescriptorSetAllocateInfo ai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        ai.descriptorPool = pool_;
        ai.descriptorSetCount = 1;
        ai.pSetLayouts = &layout_;
        vk_check(vkAllocateDescriptorSets(device, &ai, &slot.set), "vkAllocateDescriptorSets");
        slot.uniform = context_.create_buffer(uniform_size_, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true);
    }

    PipelineDesc desc;
    desc.vertex_spirv = shaders.vertex.empty() ? std::span<const uint32_t>(shader_fullscreen_vert) : shaders.vertex;
    desc.fragment_spirv = shaders.fragment;
    desc.set_layouts = {layout_};
    desc.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    desc.blend = BlendMode::Opaque;
    desc.colour_format = renderer_.colour_format();
    // The second colour attachment is the history, so both pipelines write two outputs in a single
    // draw.
    desc.extra_colour_formats = {history_format};
    pipeline_ = GraphicsPipeline(context_, desc);
    // The same description is reused with another fragment shader, the renderer's lighting set as
    // set 1, and push constants. Without this shader lit_pipeline_ stays empty, and lights_frame()
    // reports false from its null handle.
    if (!shaders.lighting_fragment.empty()) {
        desc.fragment_spirv = shaders.lighting_fragment;
        desc.set_layouts = {layout_, renderer_.lighting_set_layout()};
        desc.push_constant_size = sizeof(LightingPush);
        lit_pipeline_ = GraphicsPipeline(context_, desc);
    }

    // Comes last, so the renderer learns of the pass once all its objects exist.
    renderer_.add_pass(this);
}

// Leaves the renderer's list first, so no further frame records this pass, then waits for the GPU,
// because submitted frames may still use the objects destroyed below. The descriptor sets go with
// their pool.
PostProcessPass::~PostProcessPass() {
    renderer_.remove_pass(this);
    VkDevice device = context_.device();
    vkDeviceWaitIdle(device);
    pipeline_ = GraphicsPipeline();
    lit_pipeline_ = GraphicsPipeline();
    for (Slot& slot : slots_) context_.destroy(slot.uniform);
    for (GpuImage& image : history_) context_.destroy(image);
    if (pool_) vkDestroyDescriptorPool(device, pool_, nullptr);
    if (layout_) vkDestroyDescriptorSetLayout(device, layout_, nullptr);
    if (sampler_) vkDestroySampler(device, sampler_, nullptr);
}

void PostProcessPass::set_settings(std::span<const std::byte> settings) {
    // Clearing first keeps the tail of an earlier, longer block from surviving behind a shorter
    // one.
    std::fill(settings_.begin(), settings_.end(), std::byte{0});
    std::memcpy(settings_.data(), settings.data(), std::min<size_t>(settings.size(), settings_.size()));
    has_settings_ = true;
}

// Both images of the history at the target's size, cleared, ready to be read.
void PostProcessPass::make_history(VkCommandBuffer cmd, VkExtent2D extent) {
    for (GpuImage& image : history_) {
        if (image.image) {
            // The handles are copied because the member is overwritten just below, while frames
            // already submitted may still be reading the old image.
            GpuImage old = image;
            renderer_.release_later([this, old]() mutable { context_.destroy(old); });
        }
        image = context_.create_image(extent.width, extent.height, history_format,
                                      VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                                          VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
        // A new image has no contents to keep, so the transition starts from the undefined layout
        // and waits for nothing.
        image_barrier(cmd, image.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                      VK_PIPELINE_STAGE_2_NONE, 0, VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT);
        VkClearColorValue zero{};
        VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(cmd, image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
        // The destination covers both sampling and attachment writes, because within this same
        // frame one of the two images is read and the other is drawn into.
        image_barrier(cmd, image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
                      VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                      VK_ACCESS_2_SHADER_SAMPLED_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);
    }
    // Both images are equally blank now, so either could be read first; starting at 0 merely
    // settles the roles.
    current_ = 0;
    histories_made_++;
}

void PostProcessPass::record(const FramePassContext& ctx) {
    VkCommandBuffer cmd = ctx.cmd;
    // Sized from the target's physical pixels, so the history always matches the frame.
    if (history_[0].width != ctx.extent.width || history_[0].height != ctx.extent.height) {
        make_history(cmd, ctx.extent);
    }
    const GpuImage& read = history_[current_];
    const GpuImage& write = history_[1 - current_];

    // The frame slot's last use has finished: its buffer and set may be rewritten.
    Slot& slot = slots_[ctx.frame_slot % slots_.size()];
    // The settings are taken as they stand when the frame is recorded, so the last set_settings()
    // before that point wins.
    std::memcpy(slot.uniform.mapped, settings_.data(), settings_.size());
    VkDescriptorImageInfo images[3] = {
        {VK_NULL_HANDLE, ctx.source, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {VK_NULL_HANDLE, read.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {sampler_, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED},
    };
    VkDescriptorBufferInfo uniform{slot.uniform.buffer, 0, uniform_size_};
    VkWriteDescriptorSet w[4]{};
    const VkDescriptorType types[4] = {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE,
                                       VK_DESCRIPTOR_TYPE_SAMPLER, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER};
    for (uint32_t i = 0; i < 4; ++i) {
        w[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        w[i].dstSet = slot.set;
        w[i].dstBinding = i;
        w[i].descriptorCount = 1;
        w[i].descriptorType = types[i];
        // Bindings 0 to 2 are described by images or a sampler and binding 3 by a buffer; Vulkan
        // reads one pointer or the other according to the descriptor type.
        if (i < 3) {
            w[i].pImageInfo = &images[i];
        } else {
            w[i].pBufferInfo = &uniform;
        }
    }
    vkUpdateDescriptorSets(context_.device(), 4, w, 0, nullptr);

    // The image written now was read by the frame before last.
    image_barrier(cmd, write.image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                  VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_2_COPY_BIT, 0,
                  VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);

    VkRenderingAttachmentInfo attachments[2]{};
    const VkImageView views[2] = {ctx.destination, write.view};
    for (uint32_t i = 0; i < 2; ++i) {
        attachments[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        attachments[i].imageView = views[i];
        attachments[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // The triangle covers the whole area and blending is off, so the old contents of both
        // attachments need not be loaded.
        attachments[i].loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachments[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    }
    VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
    ri.renderArea = {{0, 0}, ctx.extent};
    ri.layerCount = 1;
    ri.colorAttachmentCount = 2;
    ri.pColorAttachments = attachments;
    vkCmdBeginRendering(cmd, &ri);
    VkViewport viewport{0.0f, 0.0f, float(ctx.extent.width), float(ctx.extent.height), 0.0f, 1.0f};
    VkRect2D scissor{{0, 0}, ctx.extent};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    // Needs both halves: lighting data handed over by the renderer for this frame, and a pipeline
    // built to use it. Otherwise the frame arrives already lit, or needs no lighting, and the
    // plain pipeline runs.
    const bool lit = ctx.lighting && lights_frame();
    const GraphicsPipeline& pipeline = lit ? lit_pipeline_ : pipeline_;
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.pipeline());
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout(), 0, 1, &slot.set, 0, nullptr);
    if (lit) {
        // Set 1 and the push constants exist only in the lit pipeline's layout, so they are bound
        // in this branch alone.
        vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout(), 1, 1, &ctx.lighting->set, 0,
                                nullptr);
        vkCmdPushConstants(cmd, pipeline.layout(), VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                           sizeof(LightingPush), &ctx.lighting->push);
    }
    vkCmdDraw(cmd, 3, 1, 0, 0);
    vkCmdEndRendering(cmd);

    // Returns the image to the resting layout and makes its colours visible to the fragment shader
    // that samples them as history in the next call.
    image_barrier(cmd, write.image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                  VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                  VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
    // The image just written becomes the one to read. With current_ at 0 this call read image 0
    // and wrote image 1; the next reads 1 and writes 0.
    current_ = 1 - current_;
}

// Copies the latest output into a mapped buffer with a command submission of its own. It stalls
// both CPU and GPU, and needs the image in its resting layout.
Image PostProcessPass::read_history() {
    const GpuImage& image = history_[current_];
    if (!image.image) return {};
    renderer_.wait_idle();
    // Four bytes a pixel with rows packed tightly, the layout the copy below produces with its row
    // length left at zero.
    Buffer buffer = context_.create_buffer(VkDeviceSize(image.width) * image.height * 4,
                                           VK_BUFFER_USAGE_TRANSFER_DST_BIT, true);
    context_.submit_and_wait([&](VkCommandBuffer cmd) {
        image_barrier(cmd, image.image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_MEMORY_WRITE_BIT, VK_PIPELINE_STAGE_2_COPY_BIT,
                      VK_ACCESS_2_TRANSFER_READ_BIT);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {image.width, image.height, 1};
        vkCmdCopyImageToBuffer(cmd, image.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer.buffer, 1, &region);
        // Puts back the layout that the next record() names as its starting point; without this
        // its barrier would state the wrong one.
        image_barrier(cmd, image.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_2_COPY_BIT, 0, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, 0);
    });
    Image out(image.width, image.height);
    std::memcpy(out.pixels.data(), buffer.mapped, out.pixels.size());
    context_.destroy(buffer);
    return out;
}

}  // namespace brennic::render
