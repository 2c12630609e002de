/*
 * Queues a frame's drawings between begin_frame() and end_frame(), then records them into one
 * command buffer and submits it. The world's items are sorted by depth and their data written to
 * mapped buffers in that order; drawing then goes through optional lighting and full-frame passes
 * to the overlay, ending in a swapchain image or an offscreen one that can be read back. Each
 * frame in flight owns its buffers, sets and fence, and begin_frame() waits for that fence before
 * anything in the slot is rewritten. Objects that submitted frames may still use are handed to
 * defer(), which keeps them until the submission serial they were stamped with has completed.
 */
#include "engine/render/renderer.h"

// Vulkan structures are initialised as {sType}, leaving every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <SDL.h>
#include <SDL_vulkan.h>

#include <cstdint>
#include "shaders/fullscreen_vert.h"
#include "shaders/kaleidoscope_frag.h"
#include "shaders/kaleidoscope_vert.h"
#include "shaders/lighting_frag.h"
#include "shaders/sprite_frag.h"
#include "shaders/sprite_vert.h"
#include "shaders/tilemap_frag.h"
#include "shaders/tilemap_vert.h"
#include "shaders/ui_frag.h"
#include "shaders/ui_vert.h"

#include "core/fatal.h"
#include "core/log.h"

namespace brennic::render {

namespace {

// One record of the per-instance vertex buffer. Its fifteen four-byte values leave no padding, so
// 60 bytes is also the stride, and the quad pipeline takes its attribute offsets from this struct.
// The axes hold the x edge and then the y edge; uv holds left, top, right and bottom as fractions
// of the texture.
struct QuadInstance {
    float centre[2];
    float axes[4];
    float uv[4];
    float tint[4];
    uint32_t flips;
};
static_assert(sizeof(QuadInstance) == 60);

// How the overlay shader colours a quad (ui.frag).
constexpr uint32_t overlay_colour = 0, overlay_coverage = 1, overlay_solid = 2;

// Thirteen four-byte values, 52 bytes, stored behind the frame's quads in the same buffer. The
// rectangle is two opposite corners rather than a corner and a size, as the area test in
// record_overlay() shows.
struct OverlayInstance {
    float rect[4];
    float uv[4];
    float colour[4];
    uint32_t mode;
};
static_assert(sizeof(OverlayInstance) == 52);

// Sent as raw push-constant bytes, so the order and offsets are a contract with the tile-map
// shaders. The last member ends at byte 100, within the 128 bytes that Vulkan guarantees.
struct TileMapPush {
    glm::mat4 view_proj;
    glm::vec2 origin;
    glm::vec2 tile_size;
    glm::uvec2 map_size;
    glm::uvec2 cell_size;
    uint32_t columns;
};
static_assert(offsetof(TileMapPush, origin) == 64 && offsetof(TileMapPush, columns) == 96);

// One tile as the tile-map shader reads it (R32G32B32A32_UINT).
struct TileTexel {
    // The tile index in bits 0 to 23, the flips in bits 24 to 26, and bit 31 set when the tile is
    // present; a word of zero is an absent tile.
    uint32_t word;
    // Two half floats, red in the low 16 bits and green in the high ones; blue_alpha is packed the
    // same way.
    uint32_t red_green;
    uint32_t blue_alpha;
    // Fills the texel to four 32-bit channels, so that the array in memory can be copied straight
    // into the image.
    uint32_t unused;
};

// Where each kaleidoscope input lives in the frame's buffer, for `capacity` layers: the five
// inputs in their bindings' order, then the squares (two vec4 a layer: centre and x axis, y axis).
struct KaleidoscopeRegions {
    // Bytes per layer in each region: a four-float colour, four single 32-bit values, and eight
    // floats for the square.
    static constexpr VkDeviceSize strides[6] = {16, 4, 4, 4, 4, 32};
    VkDeviceSize offsets[6];
    VkDeviceSize sizes[6];
    VkDeviceSize total = 0;

    // Lays the regions end to end, each start rounded up to the alignment a storage-buffer range
    // requires. With a capacity of 256 and an alignment of 256 the offsets are 0, 4096, 5120,
    // 6144, 7168 and 8192, and the total is 16384.
    KaleidoscopeRegions(VkDeviceSize capacity, VkDeviceSize alignment) {
        for (int b = 0; b < 6; ++b) {
            offsets[b] = total;
            sizes[b] = capacity * strides[b];
            total += (sizes[b] + alignment - 1) / alignment * alignment;
        }
    }
};

// One light as the lighting shader reads it, in pixels of the target (origin top left).
struct GpuLight {
    float centre_range[4];    // x, y, range squared, inner range
    float colour_falloff[4];  // colour times intensity, falloff per pixel beyond the inner range
};
static_assert(sizeof(GpuLight) == 32);

// Lights are binned into square tiles of the target, so each pixel only adds up the few lights
// that reach its tile. Must match lighting.glsl.
constexpr uint32_t light_tile = 16;

// The float format of the world while the look is high-dynamic-range.
constexpr VkFormat hdr_format = VK_FORMAT_R16G16B16A16_SFLOAT;

// Converts a 32-bit float to the bits of a 16-bit one by moving the sign, rebiasing the exponent
// from 127 to 15 and cutting the mantissa from 23 bits to 10 with rounding. Values too large
// become infinity and very small ones become a signed zero.
uint16_t to_half(float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    uint32_t sign = (x >> 16) & 0x8000u;
    int32_t exponent = int32_t((x >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = x & 0x7FFFFFu;
    // An exponent of all ones is infinity or NaN. A NaN keeps a non-zero mantissa, since a zero
    // one would turn it into infinity.
    if (((x >> 23) & 0xFF) == 0xFF) return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    if (exponent >= 31) return uint16_t(sign | 0x7C00u);
    if (exponent <= 0) {
        // Below this even the leading bit lies beneath the rounding position, so nothing is left
        // but the sign.
        if (exponent < -10) return uint16_t(sign);
        // A subnormal half has no implied leading one, so the float's hidden bit is made explicit
        // before shifting. At exponent -10 the shift is 24, the mantissa shifts away entirely, and
        // the rounding bit brings back 1, the smallest subnormal.
        mantissa |= 0x800000u;
        uint32_t shift = uint32_t(14 - exponent);
        uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1u) ++half;
        return uint16_t(sign | half);
    }
    // For 1.0 the rebiased exponent is 15 and the mantissa 0, giving 0x3C00.
    uint32_t half = sign | (uint32_t(exponent) << 10) | (mantissa >> 13);
    if (mantissa & 0x1000u) ++half;  // round half up; carries into the exponent correctly
    return uint16_t(half);
}

// Packs a tile into the integers the shader unpacks. A present tile with index 5 and flips 1
// becomes the word 0x81000005. Index bits above the 24th are masked off, so they cannot spill into
// the flips. The tint is stored even for an absent tile.
TileTexel encode_tile(const Tile& t) {
    TileTexel e{};
    if (t.present) {
        e.word = (t.index & 0xFFFFFFu) | ((t.flips & 7u) << 24) | 0x80000000u;
    }
    e.red_green = uint32_t(to_half(t.tint.r)) | (uint32_t(to_half(t.tint.g)) << 16);
    e.blue_alpha = uint32_t(to_half(t.tint.b)) | (uint32_t(to_half(t.tint.a)) << 16);
    return e;
}

}  // namespace

// One slot of textures_, whose index is the TextureId. A slot that is not alive has given up its
// image and set, and create_texture() may fill it again, so an old id can come to name a new
// texture.
struct Renderer::Texture {
    GpuImage image;
    TextureFormat format = TextureFormat::Rgba8Srgb;
    VkDescriptorSet set = VK_NULL_HANDLE;
    bool alive = false;
};

// The texels are the CPU's master copy. Edits change them and set dirty, and the next recorded
// frame copies the whole map to the image, so many edits between frames cost one upload.
struct Renderer::TileMap {
    TileMapDesc desc;
    GpuImage image;
    VkDescriptorSet set = VK_NULL_HANDLE;
    std::vector<TileTexel> texels;
    bool dirty = true;
    bool initialised = false;  // the image holds data (is in the shader-read layout)
    bool alive = false;
};

// A change waiting for the next recorded frame. The region is x, y, width and height in texels,
// and the bytes are its rows packed tightly.
struct Renderer::TextureUpload {
    TextureId texture;
    glm::uvec4 region;
    std::vector<uint8_t> bytes;
};

// A light as queued, still in world units; write_lights() converts it to pixels. The depth matters
// only when the look asks for lights sorted by depth.
struct Renderer::LightDraw {
    glm::vec2 position;
    float depth;
    PointLight2d light;
};

// The pipelines that draw the world into a target of one format.
struct Renderer::WorldPipelines {
    VkFormat format = VK_FORMAT_UNDEFINED;
    GraphicsPipeline quads;
    GraphicsPipeline tiles;
    GraphicsPipeline kaleidoscopes;
};

// What one frame in flight owns. Its buffers are mapped and written by the CPU, so nothing here
// may be changed until the fence shows that the slot's last submission is done.
struct Renderer::Frame {
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    Buffer kaleidoscope_inputs;
    VkDeviceSize kaleidoscope_capacity = 0;  // layers the set's ranges cover
    // Tile by tile, the lights that reach each tile: a copy per tile, so that a pixel reads its
    // lights in one step rather than through a list of indices.
    Buffer lights;
    Buffer light_tiles;  // per tile: its first entry in `lights` and the count
    std::vector<GpuLight> light_records;  // scratch of the binning, one per light
    VkDescriptorSet kaleidoscope_set = VK_NULL_HANDLE;
    VkDescriptorSet lighting_set = VK_NULL_HANDLE;
    std::vector<uint32_t> tile_counts;  // scratch of the binning
    VkDeviceSize overlay_offset = 0;  // of the overlay's instances in `instances`
    // Created signalled and reset just before a submission, so waiting on it returns at once for a
    // slot that has not been used yet.
    VkFence fence = VK_NULL_HANDLE;
    VkSemaphore image_available = VK_NULL_HANDLE;
    Buffer instances;
    Buffer staging;
    Buffer readback;
    // The size of the copied frame, kept because the buffer may be larger than the pixels it holds
    // and because a later resize must not change how they are read.
    VkExtent2D readback_extent{0, 0};
    VkFormat readback_format = VK_FORMAT_UNDEFINED;
    // The number of the slot's last submission. Once the fence has been waited for, everything
    // deferred up to this number can be destroyed.
    uint64_t serial = 0;
};

// With no window the constructor takes its last branch, so the present mode and presentation given
// here have no effect.
std::unique_ptr<Renderer> Renderer::offscreen(uint32_t width, uint32_t height) {
    return std::unique_ptr<Renderer>(
        new Renderer(nullptr, PresentMode::AutoVsync, Presentation::Swapchain, width, height));
}

std::unique_ptr<Renderer> Renderer::for_window(SDL_Window* window, PresentMode mode, Presentation presentation) {
    if (!window) throw Fatal("Cannot start rendering: no window");
    int w = 0, h = 0;
    SDL_Vulkan_GetDrawableSize(window, &w, &h);
    // SDL reports signed sizes, so negative ones are raised to zero before the conversion, which
    // would otherwise turn them into huge extents.
    return std::unique_ptr<Renderer>(
        new Renderer(window, mode, presentation, uint32_t(std::max(w, 0)), uint32_t(std::max(h, 0))));
}

// Chooses one of three outputs: an offscreen image copied to the window's own surface, a
// swapchain, or an offscreen image alone. The colour format has to be settled before
// create_shared_objects(), because the pipelines are built for it. Later code tells the three
// apart by swapchain_ and window_.
Renderer::Renderer(SDL_Window* window, PresentMode mode, Presentation presentation, uint32_t width, uint32_t height)
    : window_(window) {
    context_ = std::make_unique<VulkanContext>(window);
    requested_size_ = {width, height};
    if (window && presentation == Presentation::Auto && context_->software() && open_window_surface()) {
        // Blue, green, red, alpha in memory: the order of the usual 32-bit window surfaces.
        colour_format_ = VK_FORMAT_B8G8R8A8_SRGB;
        // A window without area gets no image yet; begin_frame() calls resize() once the window
        // has a size, and the image is made then.
        if (width > 0 && height > 0) create_offscreen_target(width, height);
        log::info("Frames reach the window through its shared-memory surface (" + context_->device_name() +
                  " renders on the CPU)");
    } else if (window) {
        swapchain_ = std::make_unique<Swapchain>(*context_, mode);
        colour_format_ = swapchain_->format();
        swapchain_->recreate(width, height);
    } else {
        if (width == 0 || height == 0) throw Fatal("Cannot start rendering: an offscreen target needs a size");
        colour_format_ = VK_FORMAT_R8G8B8A8_SRGB;
        create_offscreen_target(width, height);
    }
    create_shared_objects();
    quads_.reserve(4096);
    items_.reserve(4096);
    overlay_.reserve(4096);
}

// The window's own pixel surface, which SDL backs with memory shared with the X server. Only the
// plain surface will do: a texture framebuffer would put a second renderer on the window.
bool Renderer::open_window_surface() {
    // Has to be set before the surface is requested, since SDL reads this hint when it creates the
    // window's framebuffer.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        log::info(std::string("The window has no pixel surface (") + SDL_GetError() + "); frames go through a swapchain");
        return false;
    }
    return true;
}

// Copies a finished frame's pixels into the window surface and shows them. A frame whose size no
// longer matches the window (it was resized meanwhile) is dropped; the next one fits.
void Renderer::show_on_surface(uint32_t slot) {
    Frame& frame = *frames_[slot];
    // The pixels are in the read-back buffer only once the slot's submission has finished.
    // end_frame() passes the slot of the frame before, which has had time to render meanwhile.
    vk_check(vkWaitForFences(context_->device(), 1, &frame.fence, VK_TRUE, UINT64_MAX), "vkWaitForFences");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const VkExtent2D extent = frame.readback_extent;
    if (!surface || uint32_t(surface->w) != extent.width || uint32_t(surface->h) != extent.height) return;
    // XRGB and ARGB take the bytes as they are; any other layout is converted.
    const uint32_t target = surface->format->format;
    // Naming the same format as source and target makes the conversion a plain copy, so the unused
    // byte of an XRGB surface needs no work.
    const uint32_t source = target == SDL_PIXELFORMAT_RGB888 || target == SDL_PIXELFORMAT_ARGB8888
                                ? target
                                : uint32_t(SDL_PIXELFORMAT_ARGB8888);
    if (SDL_ConvertPixels(int(extent.width), int(extent.height), source, frame.readback.mapped,
                          int(extent.width * 4), target, surface->pixels, surface->pitch) != 0 ||
        SDL_UpdateWindowSurface(window_) != 0) {
        log::warn(std::string("A frame could not be shown: ") + SDL_GetError());
    }
}

// Besides being drawn into, the image can be copied from, which read-back needs. It takes over the
// member without destroying what was there, so resize() defers the old image first.
void Renderer::create_offscreen_target(uint32_t width, uint32_t height) {
    offscreen_ = context_->create_image(
        width, height, colour_format_,
        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_SAMPLED_BIT);
}

// Builds what lasts as long as the renderer, in order of need: the sampler, texture layouts and
// pool, then the pipelines together with the per-frame layouts and pool, then the frames that
// allocate from that pool, and last the white texture.
void Renderer::create_shared_objects() {
    VkDevice device = context_->device();

    VkSamplerCreateInfo sci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sci.magFilter = VK_FILTER_NEAREST;
    sci.minFilter = VK_FILTER_NEAREST;
    sci.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sci.addressModeU = sci.addressModeV = sci.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sci.maxLod = 0.0f;
    vk_check(vkCreateSampler(device, &sci, nullptr, &sampler_), "vkCreateSampler");

    // One array serves two layouts: a texture set uses the first entry alone, a tile-map set uses
    // both, for the atlas and the tile data.
    VkDescriptorSetLayoutBinding bindings[2]{};
    for (uint32_t i = 0; i < 2; ++i) {
        bindings[i].binding = i;
        bindings[i].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        bindings[i].descriptorCount = 1;
        bindings[i].stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    }
    VkDescriptorSetLayoutCreateInfo lci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    lci.bindingCount = 1;
    lci.pBindings = bindings;
    vk_check(vkCreateDescriptorSetLayout(device, &lci, nullptr, &texture_layout_), "vkCreateDescriptorSetLayout");
    lci.bindingCount = 2;
    vk_check(vkCreateDescriptorSetLayout(device, &lci, nullptr, &tile_map_layout_), "vkCreateDescriptorSetLayout");

    // Twice as many descriptors as sets, so the pool could hold nothing but tile maps, which take
    // two each.
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 8192};
    VkDescriptorPoolCreateInfo pci{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // Textures and tile maps give back their sets one at a time, which Vulkan allows only for
    // pools created with this flag.
    pci.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    pci.maxSets = 4096;
    pci.poolSizeCount = 1;
    pci.pPoolSizes = &size;
    vk_check(vkCreateDescriptorPool(device, &pci, nullptr, &pool_), "vkCreateDescriptorPool");

    create_pipelines();

    VkCommandPoolCreateInfo cpci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Lets each frame's command buffer be reset by itself in record() while the others are still
    // executing.
    cpci.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    cpci.queueFamilyIndex = context_->queue_family();
    vk_check(vkCreateCommandPool(device, &cpci, nullptr, &command_pool_), "vkCreateCommandPool");
    for (uint32_t i = 0; i < frames_in_flight; ++i) {
        auto frame = std::make_unique<Frame>();
        VkCommandBufferAllocateInfo ai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        ai.commandPool = command_pool_;
        ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        ai.commandBufferCount = 1;
        vk_check(vkAllocateCommandBuffers(device, &ai, &frame->cmd), "vkAllocateCommandBuffers");
        VkFenceCreateInfo fci{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        // begin_frame() waits on the fence before the slot has ever been submitted; an unsignalled
        // fence would block that first wait for good.
        fci.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        vk_check(vkCreateFence(device, &fci, nullptr, &frame->fence), "vkCreateFence");
        VkSemaphoreCreateInfo sci2{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        vk_check(vkCreateSemaphore(device, &sci2, nullptr, &frame->image_available), "vkCreateSemaphore");
        // Both layouts and the pool come from create_look_objects(), which create_pipelines() ran
        // above. The sets are allocated once and later only rewritten.
        VkDescriptorSetLayout layouts[2] = {kaleidoscope_layout_, lighting_layout_};
        VkDescriptorSet sets[2];
        VkDescriptorSetAllocateInfo dai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        dai.descriptorPool = frame_pool_;
        dai.descriptorSetCount = 2;
        dai.pSetLayouts = layouts;
        vk_check(vkAllocateDescriptorSets(device, &dai, sets), "vkAllocateDescriptorSets");
        frame->kaleidoscope_set = sets[0];
        frame->lighting_set = sets[1];
        frames_.push_back(std::move(frame));
    }

    // The first texture created, so it takes slot 0, which create_texture() never searches for
    // reuse. It stands in for dead or unknown textures: multiplying by white leaves a tint
    // unchanged.
    Image white(1, 1);
    std::memset(white.pixels.data(), 255, 4);
    create_texture(white);
}

// The overlay pipelines and the world's pipelines for the output format (the texture layouts must
// exist).
void Renderer::create_pipelines() {
    create_look_objects();
    // Built ahead for the output format. The set for the float format is made in the first frame
    // that needs it.
    world_pipelines(colour_format_);

    PipelineDesc overlay;
    overlay.vertex_spirv = shader_ui_vert;
    overlay.fragment_spirv = shader_ui_frag;
    overlay.vertex_bindings = {{0, sizeof(OverlayInstance), VK_VERTEX_INPUT_RATE_INSTANCE}};
    overlay.vertex_attributes = {
        {0, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(OverlayInstance, rect)},
        {1, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(OverlayInstance, uv)},
        {2, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(OverlayInstance, colour)},
        {3, 0, VK_FORMAT_R32_UINT, offsetof(OverlayInstance, mode)},
    };
    overlay.set_layouts = {texture_layout_};
    // The target's size in pixels, pushed by record_overlay() for shaders that take rectangles in
    // pixels.
    overlay.push_constant_size = sizeof(glm::vec2);
    overlay.colour_format = colour_format_;
    overlay_pipeline_ = GraphicsPipeline(*context_, overlay);
    // The description is otherwise unchanged, so the two overlay pipelines have the same layout
    // and instance format and differ in blending alone.
    overlay.blend = BlendMode::Opaque;
    overlay_opaque_pipeline_ = GraphicsPipeline(*context_, overlay);
}

// Layouts, the descriptor pool and the lighting pipeline of the look and the kaleidoscopes.
void Renderer::create_look_objects() {
    VkDevice device = context_->device();
    VkPhysicalDeviceProperties props;
    vkGetPhysicalDeviceProperties(context_->physical_device(), &props);
    // At least 16 bytes even when the device allows less; KaleidoscopeRegions uses it to place its
    // ranges.
    storage_alignment_ = std::max<VkDeviceSize>(props.limits.minStorageBufferOffsetAlignment, 16);

    // The kaleidoscope's five inputs, each in its own binding as an array over the frame's layers,
    // and the layers' squares in a sixth: one instanced draw covers a run of layers, which the
    // software rasteriser handles far faster, and in far less memory, than a draw per layer.
    VkDescriptorSetLayoutBinding k[6]{};
    for (uint32_t i = 0; i < 6; ++i) {
        k[i].binding = i;
        k[i].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        k[i].descriptorCount = 1;
        // Binding 5 holds the squares, which place the corners and so concern the vertex stage;
        // the five inputs are open to all graphics stages.
        k[i].stageFlags = i == 5 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_ALL_GRAPHICS;
    }
    VkDescriptorSetLayoutCreateInfo lci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    lci.bindingCount = 6;
    lci.pBindings = k;
    vk_check(vkCreateDescriptorSetLayout(device, &lci, nullptr, &kaleidoscope_layout_), "vkCreateDescriptorSetLayout");

    VkDescriptorSetLayoutBinding l[3]{};
    for (uint32_t i = 0; i < 3; ++i) {
        l[i].binding = i;
        // Binding 0 is the float image, 1 the lights and 2 the tile table, the order in which
        // update_lighting_set() writes them.
        l[i].descriptorType = i == 0 ? VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        l[i].descriptorCount = 1;
        l[i].stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    }
    lci.bindingCount = 3;
    lci.pBindings = l;
    vk_check(vkCreateDescriptorSetLayout(device, &lci, nullptr, &lighting_layout_), "vkCreateDescriptorSetLayout");

    // Per frame one image for the lighting set, and eight storage buffers: six for the
    // kaleidoscopes and two for the lights.
    VkDescriptorPoolSize sizes[2] = {
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, frames_in_flight},
        {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, (6 + 2) * frames_in_flight},
    };
    VkDescriptorPoolCreateInfo pci{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // No flag for freeing single sets is given, since the two sets of each frame live until the
    // pool is destroyed.
    pci.maxSets = 2 * frames_in_flight;
    pci.poolSizeCount = 2;
    pci.pPoolSizes = sizes;
    vk_check(vkCreateDescriptorPool(device, &pci, nullptr, &frame_pool_), "vkCreateDescriptorPool");

    PipelineDesc lighting;
    lighting.vertex_spirv = shader_fullscreen_vert;
    lighting.fragment_spirv = shader_lighting_frag;
    lighting.set_layouts = {lighting_layout_};
    lighting.push_constant_size = sizeof(LightingPush);
    lighting.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    lighting.blend = BlendMode::Opaque;
    lighting.colour_format = colour_format_;
    lighting_pipeline_ = GraphicsPipeline(*context_, lighting);
}

// Returns the cached pipelines for a format or builds them on first request, so the first frame in
// a new format pays for their creation. Dynamic rendering requires a pipeline's colour format to
// match the attachment it draws into.
Renderer::WorldPipelines& Renderer::world_pipelines(VkFormat format) {
    for (auto& p : world_pipelines_) {
        if (p->format == format) return *p;
    }
    auto p = std::make_unique<WorldPipelines>();
    p->format = format;

    PipelineDesc quad;
    quad.vertex_spirv = shader_sprite_vert;
    quad.fragment_spirv = shader_sprite_frag;
    // Stepped per instance: the four vertices of a draw share one record, and the vertex shader
    // works out which corner each of them is.
    quad.vertex_bindings = {{0, sizeof(QuadInstance), VK_VERTEX_INPUT_RATE_INSTANCE}};
    quad.vertex_attributes = {
        {0, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(QuadInstance, centre)},
        {1, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(QuadInstance, axes)},
        {2, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(QuadInstance, uv)},
        {3, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(QuadInstance, tint)},
        {4, 0, VK_FORMAT_R32_UINT, offsetof(QuadInstance, flips)},
    };
    quad.set_layouts = {texture_layout_};
    quad.push_constant_size = sizeof(glm::mat4);
    quad.colour_format = format;
    p->quads = GraphicsPipeline(*context_, quad);

    PipelineDesc tiles;
    tiles.vertex_spirv = shader_tilemap_vert;
    tiles.fragment_spirv = shader_tilemap_frag;
    // No vertex input at all: a whole map is one four-vertex draw placed by push constants, with
    // its tiles read from an image.
    tiles.set_layouts = {tile_map_layout_};
    tiles.push_constant_size = sizeof(TileMapPush);
    tiles.colour_format = format;
    p->tiles = GraphicsPipeline(*context_, tiles);

    PipelineDesc kaleidoscope;
    kaleidoscope.vertex_spirv = shader_kaleidoscope_vert;
    kaleidoscope.fragment_spirv = shader_kaleidoscope_frag;
    kaleidoscope.set_layouts = {kaleidoscope_layout_};
    kaleidoscope.push_constant_size = sizeof(glm::mat4);
    kaleidoscope.colour_format = format;
    p->kaleidoscopes = GraphicsPipeline(*context_, kaleidoscope);

    // The vector holds pointers, so the reference returned here, which record() keeps in world_,
    // stays valid when another format is added.
    world_pipelines_.push_back(std::move(p));
    return *world_pipelines_.back();
}

// Waits for the GPU and then destroys everything directly, without deferring. The swapchain and
// the Vulkan objects go while the context still exists.
Renderer::~Renderer() {
    if (!context_) return;
    VkDevice device = context_->device();
    vkDeviceWaitIdle(device);
    // With the device idle the serials no longer matter, so all pending destructions run. It comes
    // before the pool is destroyed, because some of them free sets from it.
    for (auto& [serial, fn] : graveyard_) fn();
    graveyard_.clear();
    for (auto& t : textures_) {
        // A dead slot's image was handed to the graveyard when the texture was destroyed, so only
        // living ones are left to release.
        if (t->alive) context_->destroy(t->image);
    }
    for (auto& m : tile_maps_) {
        if (m->alive) context_->destroy(m->image);
    }
    for (auto& f : frames_) {
        context_->destroy(f->instances);
        context_->destroy(f->staging);
        context_->destroy(f->readback);
        context_->destroy(f->kaleidoscope_inputs);
        context_->destroy(f->lights);
        context_->destroy(f->light_tiles);
        vkDestroyFence(device, f->fence, nullptr);
        vkDestroySemaphore(device, f->image_available, nullptr);
    }
    // Also frees the command buffers allocated from it, which is why the frames loop above does
    // not.
    if (command_pool_) vkDestroyCommandPool(device, command_pool_, nullptr);
    world_pipelines_.clear();
    overlay_pipeline_ = GraphicsPipeline();
    overlay_opaque_pipeline_ = GraphicsPipeline();
    lighting_pipeline_ = GraphicsPipeline();
    if (pool_) vkDestroyDescriptorPool(device, pool_, nullptr);
    if (frame_pool_) vkDestroyDescriptorPool(device, frame_pool_, nullptr);
    if (kaleidoscope_layout_) vkDestroyDescriptorSetLayout(device, kaleidoscope_layout_, nullptr);
    if (lighting_layout_) vkDestroyDescriptorSetLayout(device, lighting_layout_, nullptr);
    context_->destroy(hdr_);
    for (GpuImage& image : scratch_) context_->destroy(image);
    if (texture_layout_) vkDestroyDescriptorSetLayout(device, texture_layout_, nullptr);
    if (tile_map_layout_) vkDestroyDescriptorSetLayout(device, tile_map_layout_, nullptr);
    if (sampler_) vkDestroySampler(device, sampler_, nullptr);
    context_->destroy(offscreen_);
    swapchain_.reset();
}

// The size of the output as it is now. After resize() a swapchain still reports the old size until
// begin_frame() has recreated it.
glm::uvec2 Renderer::extent() const {
    if (swapchain_) return {swapchain_->extent().width, swapchain_->extent().height};
    return {offscreen_.width, offscreen_.height};
}

// For a swapchain it merely notes that the size is out of date, and begin_frame() asks the window
// for the real size. An offscreen target is replaced at once, unless the size is zero or
// unchanged.
void Renderer::resize(uint32_t width, uint32_t height) {
    requested_size_ = {width, height};
    if (swapchain_) {
        swapchain_stale_ = true;
        return;
    }
    if (width == 0 || height == 0 || (width == offscreen_.width && height == offscreen_.height)) return;
    // A copy of the handles is captured, since the member is about to hold the new image while
    // submitted frames may still be using the old one.
    GpuImage old = offscreen_;
    defer([this, old]() mutable { context_->destroy(old); });
    create_offscreen_target(width, height);
}

// Stamps the destruction with the latest submission, the last one that can have used the object,
// and leaves it to collect_garbage(). With serial 7 submitted, it runs once serial 7 is known to
// be complete.
void Renderer::defer(std::function<void()> destroy) {
    graveyard_.emplace_back(submitted_serial_, std::move(destroy));
}

// Runs and removes the destructions whose serial has completed. The predicate does the destroying
// itself, which works because remove_if applies it exactly once to each entry.
void Renderer::collect_garbage() {
    auto it = std::remove_if(graveyard_.begin(), graveyard_.end(), [&](auto& entry) {
        if (entry.first > completed_serial_) return false;
        entry.second();
        return true;
    });
    graveyard_.erase(it, graveyard_.end());
}

TextureId Renderer::create_texture(const Image& image) {
    if (image.width == 0 || image.height == 0) throw Fatal("Cannot create a texture from an empty image");
    return create_texture(image.width, image.height, TextureFormat::Rgba8Srgb, image.pixels.data());
}

namespace {

VkFormat vk_format(TextureFormat format) {
    // Coverage is a plain fraction and is read as stored; colours are sRGB, so sampling converts
    // them to linear light for blending.
    return format == TextureFormat::Coverage8 ? VK_FORMAT_R8_UNORM : VK_FORMAT_R8G8B8A8_SRGB;
}

uint32_t texel_bytes(TextureFormat format) { return format == TextureFormat::Coverage8 ? 1 : 4; }

}  // namespace

// Uploads through a staging buffer and waits for the copy, so the texture can be used as soon as
// the id is returned and the caller's pixels are no longer needed. That wait makes it costly
// during play; update_texture() queues its copy with the next frame instead.
TextureId Renderer::create_texture(uint32_t width, uint32_t height, TextureFormat format, const uint8_t* pixels) {
    if (width == 0 || height == 0) throw Fatal("Cannot create a texture from an empty image");
    auto tex = std::make_unique<Texture>();
    tex->format = format;
    tex->image = context_->create_image(width, height, vk_format(format),
                                        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT);
    VkDeviceSize size = VkDeviceSize(width) * height * texel_bytes(format);
    Buffer staging = context_->create_buffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true);
    // Without pixels the texture starts out as zeros, which suits an atlas that is filled piece by
    // piece later.
    if (pixels) {
        std::memcpy(staging.mapped, pixels, size);
    } else {
        std::memset(staging.mapped, 0, size);
    }
    VkImage vk_image = tex->image.image;
    context_->submit_and_wait([&](VkCommandBuffer cmd) {
        // The new image has no contents worth keeping, so the transition starts from the undefined
        // layout.
        image_barrier(cmd, vk_image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                      VK_PIPELINE_STAGE_2_NONE, 0, VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {width, height, 1};
        vkCmdCopyBufferToImage(cmd, staging.buffer, vk_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        image_barrier(cmd, vk_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
                      VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
    });
    // The submission has finished, so the staging buffer can go at once instead of through
    // defer().
    context_->destroy(staging);

    VkDescriptorSetAllocateInfo ai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    ai.descriptorPool = pool_;
    ai.descriptorSetCount = 1;
    ai.pSetLayouts = &texture_layout_;
    vk_check(vkAllocateDescriptorSets(context_->device(), &ai, &tex->set), "vkAllocateDescriptorSets");
    VkDescriptorImageInfo info{sampler_, tex->image.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    w.dstSet = tex->set;
    w.dstBinding = 0;
    w.descriptorCount = 1;
    w.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    w.pImageInfo = &info;
    vkUpdateDescriptorSets(context_->device(), 1, &w, 0, nullptr);
    tex->alive = true;

    // Reuses the first dead slot so that the list does not grow with every create and destroy.
    // Starting at 1 keeps slot 0 for the white texture.
    for (size_t i = 1; i < textures_.size(); ++i) {
        if (!textures_[i]->alive) {
            textures_[i] = std::move(tex);
            return TextureId(i);
        }
    }
    textures_.push_back(std::move(tex));
    return TextureId(textures_.size() - 1);
}

// Queues a change of part of a texture for the next recorded frame. Updates are applied in the
// order given, so where two overlap the later one shows. A dead id or an empty region is ignored.
void Renderer::update_texture(TextureId id, glm::uvec4 region, const uint8_t* pixels) {
    if (id >= textures_.size() || !textures_[id]->alive || region.z == 0 || region.w == 0) return;
    const Texture& t = *textures_[id];
    if (region.x + region.z > t.image.width || region.y + region.w > t.image.height) return;
    size_t size = size_t(region.z) * region.w * texel_bytes(t.format);
    // The bytes are copied here, so the caller may reuse its buffer as soon as this returns.
    uploads_.push_back({id, region, std::vector<uint8_t>(pixels, pixels + size)});
}

TextureId Renderer::load_texture(const std::filesystem::path& path) { return create_texture(load_image(path)); }

// The id is dead at once, but the image and its set live on until the submitted frames are done
// with them. The white texture is refused, since other code falls back on it without checking.
void Renderer::destroy_texture(TextureId id) {
    if (id == white_texture || id >= textures_.size() || !textures_[id]->alive) return;
    Texture& t = *textures_[id];
    t.alive = false;
    // The slot may be reused at once: its pending updates must not reach the next texture.
    std::erase_if(uploads_, [id](const TextureUpload& u) { return u.texture == id; });
    GpuImage image = t.image;
    VkDescriptorSet set = t.set;
    // The slot is emptied here because it may be filled again before the deferred destruction
    // runs; that works on its own copies of the handles.
    t.image = GpuImage{};
    t.set = VK_NULL_HANDLE;
    defer([this, image, set]() mutable {
        vkFreeDescriptorSets(context_->device(), pool_, 1, &set);
        context_->destroy(image);
    });
}

glm::uvec2 Renderer::texture_size(TextureId id) const {
    if (id >= textures_.size() || !textures_[id]->alive) return {0, 0};
    return {textures_[id]->image.width, textures_[id]->image.height};
}

// Resolves an id when it is used rather than when it was queued, falling back to white for a dead
// or unknown texture, so a draw has a set to bind.
VkDescriptorSet Renderer::texture_set(TextureId id) const {
    if (id >= textures_.size() || !textures_[id]->alive) return textures_[white_texture]->set;
    return textures_[id]->set;
}

// Creates the image that holds one texel per tile, and a set pairing it with the atlas. Nothing is
// uploaded yet: the map starts out dirty, so the next recorded frame copies its texels in. An
// unknown atlas is replaced by white.
TileMapId Renderer::create_tile_map(const TileMapDesc& desc) {
    if (desc.size.x == 0 || desc.size.y == 0) throw Fatal("A tile map needs at least one tile");
    auto map = std::make_unique<TileMap>();
    map->desc = desc;
    // A column count of zero is raised to one before it can reach the shader's push constants.
    if (map->desc.layout.columns == 0) map->desc.layout.columns = 1;
    if (desc.atlas >= textures_.size() || !textures_[desc.atlas]->alive) map->desc.atlas = white_texture;
    map->image = context_->create_image(desc.size.x, desc.size.y, VK_FORMAT_R32G32B32A32_UINT,
                                        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT);
    map->texels.assign(size_t(desc.size.x) * desc.size.y, encode_tile(Tile{}));

    VkDescriptorSetAllocateInfo ai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    ai.descriptorPool = pool_;
    ai.descriptorSetCount = 1;
    ai.pSetLayouts = &tile_map_layout_;
    vk_check(vkAllocateDescriptorSets(context_->device(), &ai, &map->set), "vkAllocateDescriptorSets");
    VkDescriptorImageInfo infos[2] = {
        {sampler_, textures_[map->desc.atlas]->image.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {sampler_, map->image.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
    };
    VkWriteDescriptorSet w[2]{};
    for (uint32_t i = 0; i < 2; ++i) {
        w[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        w[i].dstSet = map->set;
        w[i].dstBinding = i;
        w[i].descriptorCount = 1;
        w[i].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        w[i].pImageInfo = &infos[i];
    }
    vkUpdateDescriptorSets(context_->device(), 2, w, 0, nullptr);
    map->alive = true;

    // Unlike textures no slot is reserved here, so the search for a dead one begins at 0.
    for (size_t i = 0; i < tile_maps_.size(); ++i) {
        if (!tile_maps_[i]->alive) {
            tile_maps_[i] = std::move(map);
            return TileMapId(i);
        }
    }
    tile_maps_.push_back(std::move(map));
    return TileMapId(tile_maps_.size() - 1);
}

// Overwrites tiles from the start in row order. Extra tiles are ignored, and a shorter list leaves
// the rest of the map as it was.
void Renderer::set_tiles(TileMapId id, std::span<const Tile> tiles) {
    if (id >= tile_maps_.size() || !tile_maps_[id]->alive) return;
    TileMap& m = *tile_maps_[id];
    size_t n = std::min(tiles.size(), m.texels.size());
    for (size_t i = 0; i < n; ++i) m.texels[i] = encode_tile(tiles[i]);
    m.dirty = true;
}

void Renderer::set_tile(TileMapId id, uint32_t x, uint32_t y, const Tile& tile) {
    if (id >= tile_maps_.size() || !tile_maps_[id]->alive) return;
    TileMap& m = *tile_maps_[id];
    if (x >= m.desc.size.x || y >= m.desc.size.y) return;
    // Rows are stored one after another: in a map 10 tiles wide, x 3 and y 2 is texel 23. Changing
    // one tile still has the whole map uploaded with the next frame.
    m.texels[size_t(y) * m.desc.size.x + x] = encode_tile(tile);
    m.dirty = true;
}

// Marks the slot free and defers the image and the set as destroy_texture() does. The texels are
// dropped at once, since the CPU alone uses them.
void Renderer::destroy_tile_map(TileMapId id) {
    if (id >= tile_maps_.size() || !tile_maps_[id]->alive) return;
    TileMap& m = *tile_maps_[id];
    m.alive = false;
    GpuImage image = m.image;
    VkDescriptorSet set = m.set;
    m.image = GpuImage{};
    m.set = VK_NULL_HANDLE;
    // Assigning an empty vector gives the memory back, while clear() would keep its capacity in
    // the dead slot.
    m.texels = {};
    defer([this, image, set]() mutable {
        vkFreeDescriptorSets(context_->device(), pool_, 1, &set);
        context_->destroy(image);
    });
}

void Renderer::ensure_capacity(Buffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage) {
    if (buffer.size >= size) return;
    // Only called for the current frame's buffers, whose previous use has finished.
    context_->destroy(buffer);
    // Sizes start at 64 KiB and double, so a slowly growing scene seldom reallocates: a request
    // for 100000 bytes gets 131072. The old contents are not carried over, so callers fill the
    // buffer after this call.
    VkDeviceSize capacity = 64 * 1024;
    while (capacity < size) capacity *= 2;
    buffer = context_->create_buffer(capacity, usage, true);
}

// Waits for the slot's previous frame, frees what that wait shows to be finished, prepares the
// target and empties the queues. It returns false when there is nothing to draw into, such as a
// window without area; in_frame_ then stays false, and the draw calls and end_frame() do nothing.
bool Renderer::begin_frame(const Camera2d& camera, float viewport_scale) {
    if (in_frame_) throw Fatal("Renderer::begin_frame called twice without end_frame");
    Frame& frame = *frames_[frame_slot_];
    VkDevice device = context_->device();
    vk_check(vkWaitForFences(device, 1, &frame.fence, VK_TRUE, UINT64_MAX), "vkWaitForFences");
    // The fence covers this slot's last submission, so that serial and the ones before it count as
    // complete. The maximum keeps the value from going back after wait_idle() has moved it
    // further.
    completed_serial_ = std::max(completed_serial_, frame.serial);
    if (captured_slot_ && *captured_slot_ == frame_slot_) {
        // The capture would be overwritten by this frame; it stays readable until then.
        captured_slot_.reset();
    }
    collect_garbage();

    if (swapchain_) {
        // A stale swapchain is rebuilt from the window's current size rather than the one given to
        // resize(), which may be out of date by now.
        if (swapchain_stale_ || !swapchain_->valid()) {
            int w = 0, h = 0;
            SDL_Vulkan_GetDrawableSize(window_, &w, &h);
            swapchain_stale_ = false;
            if (!swapchain_->recreate(uint32_t(std::max(w, 0)), uint32_t(std::max(h, 0)))) return false;
        }
        // Two tries: if the swapchain turns out to be out of date it is recreated and the
        // acquisition repeated once. A second failure gives up on this frame instead of looping
        // while a window is being dragged.
        for (int attempt = 0; attempt < 2; ++attempt) {
            VkResult r = vkAcquireNextImageKHR(device, swapchain_->handle(), UINT64_MAX, frame.image_available,
                                               VK_NULL_HANDLE, &image_index_);
            if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) {
                // The image can still be drawn and presented, and its semaphore will be signalled,
                // so this frame goes ahead and the next one rebuilds the swapchain.
                if (r == VK_SUBOPTIMAL_KHR) swapchain_stale_ = true;
                break;
            }
            if (r != VK_ERROR_OUT_OF_DATE_KHR) vk_check(r, "vkAcquireNextImageKHR");
            int w = 0, h = 0;
            SDL_Vulkan_GetDrawableSize(window_, &w, &h);
            if (attempt == 1 || !swapchain_->recreate(uint32_t(std::max(w, 0)), uint32_t(std::max(h, 0)))) return false;
        }
        frame_extent_ = swapchain_->extent();
    } else {
        if (window_) {
            // The surface follows the window, whether or not resize() was called.
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(window_, &w, &h);
            if (w <= 0 || h <= 0) return false;
            resize(uint32_t(w), uint32_t(h));
        }
        frame_extent_ = {offscreen_.width, offscreen_.height};
    }

    // A scale of zero or below counts as 1. At a scale of 2 a target 1920 pixels wide shows a view
    // 960 units wide, so everything appears twice as large.
    float scale = viewport_scale > 0.0f ? viewport_scale : 1.0f;
    glm::vec2 logical{float(frame_extent_.width) / scale, float(frame_extent_.height) / scale};
    view_projection_ = camera.view_projection(logical);
    quads_.clear();
    tile_map_draws_.clear();
    customs_.clear();
    kaleidoscopes_.clear();
    lights_.clear();
    items_.clear();
    overlay_.clear();
    culled_ = {};
    in_frame_ = true;
    return true;
}

// Whether a rectangle of the world (its centre and edges, as a Quad's) lies wholly off the target.
// Drawings off the target are left out: the rasteriser spends time and memory on every triangle
// it is given, seen or not.
bool Renderer::off_target(glm::vec2 centre, glm::vec2 x_axis, glm::vec2 y_axis) const {
    const glm::vec4 clip = view_projection_ * glm::vec4(centre, 0.0f, 1.0f);
    if (clip.w != 1.0f) return false;  // only the 2D camera's affine projection is judged
    // Half the size of the upright box around the possibly turned rectangle: edges (2, 0) and (0,
    // 4) give (1, 2). The box is never smaller than the rectangle, so a turned one may be kept
    // needlessly but is not dropped while visible.
    const glm::vec2 half = 0.5f * (glm::abs(x_axis) + glm::abs(y_axis));
    const glm::vec2 reach = glm::abs(glm::vec2(view_projection_[0])) * half.x +
                            glm::abs(glm::vec2(view_projection_[1])) * half.y;
    // Clip space runs from -1 to 1. A centre at 1.2 with a reach of 0.1 begins at 1.1 and is off;
    // with a reach of 0.3 it begins at 0.9 and stays. A NaN fails all four comparisons, so it is
    // not judged to be off.
    return clip.x - reach.x > 1.0f || clip.x + reach.x < -1.0f || clip.y - reach.y > 1.0f ||
           clip.y + reach.y < -1.0f;
}

// Queues a copy of the quad and an item that points to it. The item takes part in sorting while
// the larger quad stays where it is.
void Renderer::draw_quad(const Quad& quad) {
    if (!in_frame_) return;
    if (off_target(quad.centre, quad.x_axis, quad.y_axis)) {
        culled_.quads++;
        return;
    }
    TextureId tex = quad.texture < textures_.size() && textures_[quad.texture]->alive ? quad.texture : white_texture;
    // The second value is the submission number that settles equal depths, the fourth is the key
    // that lets neighbouring quads share a draw call, and the last is the position in quads_.
    items_.push_back({quad.depth, uint32_t(items_.size()), ItemKind::Quad, tex, uint32_t(quads_.size())});
    quads_.push_back(quad);
}

void Renderer::draw_tile_map(TileMapId id, const TileMapPlacement& placement) {
    if (!in_frame_ || id >= tile_maps_.size() || !tile_maps_[id]->alive) return;
    // Every draw costs the rasteriser its state, even one that covers no pixel.
    const glm::vec2 span = glm::vec2(tile_maps_[id]->desc.size) * placement.tile_size;
    if (off_target(placement.origin + 0.5f * span, {span.x, 0.0f}, {0.0f, span.y})) {
        culled_.tile_maps++;
        return;
    }
    items_.push_back({placement.depth, uint32_t(items_.size()), ItemKind::TileMap, id, uint32_t(tile_map_draws_.size())});
    tile_map_draws_.emplace_back(id, placement);
}

// Keeps a pointer rather than a copy, so the object has to stay alive until end_frame() has
// recorded it. Its extent is unknown here, so it is never culled.
void Renderer::draw_custom(float depth, CustomDraw& draw) {
    if (!in_frame_) return;
    items_.push_back({depth, uint32_t(items_.size()), ItemKind::Custom, 0, uint32_t(customs_.size())});
    customs_.push_back(&draw);
}

void Renderer::draw_kaleidoscope(const KaleidoscopeQuad& quad) {
    if (!in_frame_) return;
    if (off_target(quad.centre, quad.x_axis, quad.y_axis)) {
        culled_.kaleidoscopes++;
        return;
    }
    items_.push_back({quad.depth, uint32_t(items_.size()), ItemKind::Kaleidoscope, 0, uint32_t(kaleidoscopes_.size())});
    kaleidoscopes_.push_back(quad);
}

// Lights are stored without a visibility test, because one centred off the target can still reach
// into it; write_lights() drops those that do not.
void Renderer::draw_light(glm::vec2 position, float depth, const PointLight2d& light) {
    if (!in_frame_) return;
    lights_.push_back({position, depth, light});
}

// Overlay quads are neither sorted nor culled; they are painted over the world in the order of
// these calls.
void Renderer::draw_overlay(const OverlayQuad& quad) {
    if (!in_frame_) return;
    overlay_.push_back(quad);
}

void Renderer::remove_pass(FramePass* pass) {
    passes_.erase(std::remove(passes_.begin(), passes_.end(), pass), passes_.end());
}

// Records the queued drawings, submits them, and presents the result or passes it on. Without a
// frame in progress it returns at once, so a caller may call it even after begin_frame() returned
// false.
void Renderer::end_frame(bool capture) {
    if (!in_frame_) return;
    in_frame_ = false;
    Frame& frame = *frames_[frame_slot_];

    if (swapchain_) {
        record(frame, swapchain_->image(image_index_), swapchain_->view(image_index_), frame_extent_, true, capture);
    } else {
        // A window surface takes every frame from the read-back copy.
        record(frame, offscreen_.image, offscreen_.view, frame_extent_, false, capture || window_);
    }

    VkDevice device = context_->device();
    // Reset only now that a submission is certain to follow. Had begin_frame() done it, a frame
    // skipped there would leave the fence unsignalled and the next wait on this slot would not
    // end.
    vk_check(vkResetFences(device, 1, &frame.fence), "vkResetFences");
    // Work before colour output may start while the window system still holds the image. The
    // barrier in to_attachment() names the same stage as its source, which places the layout
    // change after this wait as well.
    VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    // Belongs to the swapchain image rather than the frame slot, so it is not signalled again
    // while an earlier presentation of another image may still be waiting on its own.
    VkSemaphore signal = swapchain_ ? swapchain_->render_finished(image_index_) : VK_NULL_HANDLE;
    VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    if (swapchain_) {
        si.waitSemaphoreCount = 1;
        si.pWaitSemaphores = &frame.image_available;
        si.pWaitDstStageMask = &wait_stage;
        si.signalSemaphoreCount = 1;
        si.pSignalSemaphores = &signal;
    }
    si.commandBufferCount = 1;
    si.pCommandBuffers = &frame.cmd;
    vk_check(vkQueueSubmit(context_->queue(), 1, &si, frame.fence), "vkQueueSubmit");
    // Serials count submissions. Objects deferred from now on carry this number and so outlive the
    // frame just submitted.
    frame.serial = ++submitted_serial_;
    if (capture) captured_slot_ = frame_slot_;

    if (swapchain_) {
        VkSwapchainKHR sc = swapchain_->handle();
        VkPresentInfoKHR pi{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        pi.waitSemaphoreCount = 1;
        pi.pWaitSemaphores = &signal;
        pi.swapchainCount = 1;
        pi.pSwapchains = &sc;
        pi.pImageIndices = &image_index_;
        VkResult r = vkQueuePresentKHR(context_->queue(), &pi);
        // The frame was still submitted, so neither result is an error here; the next
        // begin_frame() rebuilds the swapchain.
        if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
            swapchain_stale_ = true;
        } else {
            vk_check(r, "vkQueuePresentKHR");
        }
    } else if (window_) {
        // The previous frame is shown while this one renders: a frame later, but drawing and
        // copying overlap instead of taking turns.
        if (unshown_slot_) show_on_surface(*unshown_slot_);
        unshown_slot_ = frame_slot_;
    }
    frame_slot_ = (frame_slot_ + 1) % frames_in_flight;
}

// Makes `image` a frame-sized image of the format, recreating it after a resize.
void Renderer::ensure_frame_image(GpuImage& image, VkFormat format, VkExtent2D extent, VkImageUsageFlags usage) {
    // A change of format counts like a change of size. The usage is not compared, so each image
    // has to be requested with the same flags every time.
    if (image.image && image.width == extent.width && image.height == extent.height && image.format == format) return;
    if (image.image) {
        // Earlier frames may still be reading the old image, so it is deferred like any other.
        GpuImage old = image;
        defer([this, old]() mutable { context_->destroy(old); });
    }
    image = context_->create_image(extent.width, extent.height, format, usage);
}

namespace {

// An image about to be drawn into, whose old contents are not needed. Earlier frames may still be
// reading it in a fragment shader or copying it out.
void to_attachment(VkCommandBuffer cmd, VkImage image) {
    // Starting from the undefined layout discards the contents and works whatever layout the image
    // was left in. Read access is included for blending and for loading the attachment.
    image_barrier(cmd, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                  VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_2_COPY_BIT |
                      VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                  VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                  VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT);
}

// A drawn image about to be read by the next pass's fragment shader.
void to_sampled(VkCommandBuffer cmd, VkImage image) {
    // Makes the colour writes visible to sampling and changes the layout to the one written in the
    // descriptor sets.
    image_barrier(cmd, image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                  VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                  VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
}

}  // namespace

// The frame in steps: the world (into a float image while the look is high-dynamic-range), its
// lighting and tone mapping, the full-frame passes, each reading the previous step's image, and
// last the interface overlay into the target.
void Renderer::record(Frame& frame, VkImage target, VkImageView view, VkExtent2D extent, bool present, bool capture) {
    stats_ = {};
    stats_.culled = culled_;
    // Has to come before the writers below: they store their instances in sorted order, and the
    // draws later count through them in that same order.
    sort_items();
    write_instances(frame);
    write_kaleidoscope_inputs(frame);
    const bool hdr = look_.high_dynamic_range();
    if (hdr) write_lights(frame, extent);

    // The active passes are gathered once, so that the number of step images and the choice of the
    // last pass rest on the same answers for the whole frame.
    std::vector<FramePass*> passes;
    for (FramePass* pass : passes_) {
        if (pass->active()) passes.push_back(pass);
    }
    // The first pass may light the frame itself, reading the float image straight away.
    const bool pass_lights = hdr && !passes.empty() && passes.front()->lights_frame();
    constexpr VkImageUsageFlags step_usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if (hdr) ensure_frame_image(hdr_, hdr_format, extent, step_usage);
    // Each pass reads one image and writes another. If the first reads the float image directly,
    // the frame needs one step image fewer.
    const size_t steps = pass_lights ? passes.size() - 1 : passes.size();
    // Two images suffice for any number of passes, because they take turns as source and
    // destination.
    for (size_t i = 0; i < std::min<size_t>(steps, 2); ++i) {
        ensure_frame_image(scratch_[i], colour_format_, extent, step_usage);
    }

    VkCommandBuffer cmd = frame.cmd;
    vkResetCommandBuffer(cmd, 0);
    VkCommandBufferBeginInfo bi{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vk_check(vkBeginCommandBuffer(cmd, &bi), "vkBeginCommandBuffer");
    // Copies are not allowed while rendering is in progress, so they are recorded before the first
    // begin_rendering().
    record_uploads(frame);

    // Where the world goes: the float image, the first step image before the passes, or the target.
    const GpuImage* world_image = hdr ? &hdr_ : !passes.empty() ? &scratch_[0] : nullptr;
    VkImage world_target = world_image ? world_image->image : target;
    // The pipelines have to match the image the world is drawn into, which may be the float format
    // instead of the output's.
    world_ = &world_pipelines(world_image ? world_image->format : colour_format_);
    to_attachment(cmd, world_target);
    begin_rendering(cmd, world_image ? world_image->view : view, extent, true);
    record_items(frame, extent);
    if (!world_image) {
        // Nothing lies between the world and the interface: one pass draws both.
        record_overlay(frame, extent);
        vkCmdEndRendering(cmd);
        finish_target(frame, target, extent, present, capture);
        vk_check(vkEndCommandBuffer(cmd), "vkEndCommandBuffer");
        return;
    }
    vkCmdEndRendering(cmd);

    // The image holding the frame so far, and the step image the next pass writes when not last.
    const GpuImage* source = &scratch_[0];
    // With three passes and no lighting the world is in scratch 0, and the passes go 0 to 1, 1 to
    // 0, and 0 to the target. With a lighting first pass the source is the float image, so next
    // becomes 0 and the path is float to 0, 0 to 1, 1 to the target.
    uint32_t next = 1;
    FrameLighting lighting{};
    if (hdr) {
        // Runs after the lights have been written and the float image ensured, since either step
        // may have replaced what the set points to.
        update_lighting_set(frame);
        if (pass_lights) {
            lighting = {frame.lighting_set, lighting_push()};
            source = &hdr_;
            next = 0;
        } else {
            to_sampled(cmd, hdr_.image);
            // With no pass to follow, lighting writes straight to the target; otherwise it fills
            // scratch 0, where the loop below expects to find its source.
            const bool to_target = passes.empty();
            to_attachment(cmd, to_target ? target : scratch_[0].image);
            record_lighting(frame, to_target ? view : scratch_[0].view, extent);
        }
    }
    for (size_t i = 0; i < passes.size(); ++i) {
        const bool last = i + 1 == passes.size();
        const GpuImage* destination = last ? nullptr : &scratch_[next];
        to_sampled(cmd, source->image);
        to_attachment(cmd, destination ? destination->image : target);
        // The lighting data goes to the first pass alone, and only when that pass replaces the
        // separate lighting step. Later passes receive a null pointer and find the frame already
        // lit.
        passes[i]->record({cmd, source->view, destination ? destination->view : view, colour_format_, extent,
                           frame_slot_, i == 0 && pass_lights ? &lighting : nullptr});
        stats_.frame_passes++;
        // What was just written becomes the next source. After the last pass this is null, but the
        // loop ends before it is read.
        source = destination;
        next = 1 - next;
    }
    if (!overlay_.empty()) {
        // The layout does not change; the barrier makes the overlay's blending wait for the
        // colours the last step wrote, because it belongs to a separate rendering.
        image_barrier(cmd, target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                      VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                      VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT);
        begin_rendering(cmd, view, extent, false);
        record_overlay(frame, extent);
        vkCmdEndRendering(cmd);
    }
    finish_target(frame, target, extent, present, capture);
    vk_check(vkEndCommandBuffer(cmd), "vkEndCommandBuffer");
}

void Renderer::sort_items() {
    // Painter's order: by depth, then in submission order.
    if (!std::is_sorted(items_.begin(), items_.end(),
                        [](const Item& a, const Item& b) { return a.depth < b.depth; })) {
        // Items were numbered as they were queued, so if the depths are already in order, ties are
        // too and the sort can be skipped. std::sort does not keep the order of equals, hence the
        // comparison by sequence: depths 1, 0, 0 end up as items 1, 2, 0.
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            return a.depth < b.depth || (a.depth == b.depth && a.sequence < b.sequence);
        });
    }
}

// Like texture_set(), but for the image, so the size used for texture coordinates belongs to the
// same texture that will be bound.
const GpuImage& Renderer::texture_image(TextureId id) const {
    return id < textures_.size() && textures_[id]->alive ? textures_[id]->image : textures_[white_texture]->image;
}

// Quad instances in drawing order, then the overlay's instances after them.
void Renderer::write_instances(Frame& frame) {
    VkDeviceSize quad_bytes = quads_.size() * sizeof(QuadInstance);
    // Starts the overlay on the next multiple of 64 bytes: three quads take 180 bytes, so the
    // overlay begins at 192.
    VkDeviceSize overlay_offset = (quad_bytes + 63) / 64 * 64;
    VkDeviceSize total = overlay_offset + overlay_.size() * sizeof(OverlayInstance);
    // An empty frame still asks for one byte, so a buffer exists for record_overlay() and the quad
    // runs to bind.
    ensure_capacity(frame.instances, std::max<VkDeviceSize>(total, 1), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
    frame.overlay_offset = overlay_offset;
    write_quad_instances(frame);
    write_overlay_instances(frame);
}

// Fills the buffer in item order and skips other kinds, so the n-th quad drawn is instance n.
// record_quad_run() relies on this when it counts first_instance upwards.
void Renderer::write_quad_instances(Frame& frame) {
    auto* out = static_cast<QuadInstance*>(frame.instances.mapped);
    for (const Item& item : items_) {
        if (item.kind != ItemKind::Quad) continue;
        const Quad& q = quads_[item.index];
        QuadInstance& inst = *out++;
        inst.centre[0] = q.centre.x;
        inst.centre[1] = q.centre.y;
        inst.axes[0] = q.x_axis.x;
        inst.axes[1] = q.x_axis.y;
        inst.axes[2] = q.y_axis.x;
        inst.axes[3] = q.y_axis.y;
        // The item's key is used instead of the quad's own texture, because draw_quad() may have
        // replaced that with white.
        const GpuImage& tex = texture_image(item.key);
        float iw = 1.0f / float(tex.width), ih = 1.0f / float(tex.height);
        // Source rectangles are in texels and become fractions of the texture: x 16 with width 16
        // in a texture 64 wide gives 0.25 to 0.5.
        inst.uv[0] = float(q.source.x) * iw;
        inst.uv[1] = float(q.source.y) * ih;
        inst.uv[2] = float(q.source.x + q.source.z) * iw;
        inst.uv[3] = float(q.source.y + q.source.w) * ih;
        inst.tint[0] = q.tint.r;
        inst.tint[1] = q.tint.g;
        inst.tint[2] = q.tint.b;
        inst.tint[3] = q.tint.a;
        inst.flips = q.flips;
    }
}

// Writes in submission order from the aligned offset, so overlay quad i is instance i once the
// buffer is bound at that offset.
void Renderer::write_overlay_instances(Frame& frame) {
    auto* over = reinterpret_cast<OverlayInstance*>(static_cast<uint8_t*>(frame.instances.mapped) + frame.overlay_offset);
    for (const OverlayQuad& q : overlay_) {
        OverlayInstance& inst = *over++;
        const bool alive = q.texture < textures_.size() && textures_[q.texture]->alive;
        const Texture& tex = *textures_[alive ? q.texture : white_texture];
        float iw = 1.0f / float(tex.image.width), ih = 1.0f / float(tex.image.height);
        inst.rect[0] = q.rect.x;
        inst.rect[1] = q.rect.y;
        inst.rect[2] = q.rect.z;
        inst.rect[3] = q.rect.w;
        inst.uv[0] = q.source.x * iw;
        // Here the source already holds two corners, so nothing is added, unlike the world's quads
        // with their origin and size.
        inst.uv[1] = q.source.y * ih;
        inst.uv[2] = q.source.z * iw;
        inst.uv[3] = q.source.w * ih;
        inst.colour[0] = q.colour.r;
        inst.colour[1] = q.colour.g;
        inst.colour[2] = q.colour.b;
        inst.colour[3] = q.colour.a;
        // A quad whose texture is missing or white is drawn in its plain colour and samples
        // nothing. That is what lets record_overlay() put it into a run with any texture bound.
        inst.mode = !alive || q.texture == white_texture       ? overlay_solid
                    : tex.format == TextureFormat::Coverage8 ? overlay_coverage
                                                             : overlay_colour;
    }
}

// Every layer's five inputs and square, one array per binding, in drawing order; the set's
// ranges grow (by doubling) with the most layers a frame has drawn.
void Renderer::write_kaleidoscope_inputs(Frame& frame) {
    if (kaleidoscopes_.empty()) return;
    if (frame.kaleidoscope_capacity < kaleidoscopes_.size()) {
        // Doubles from 256 layers: 300 layers give 512. The set is rewritten when this grows even
        // if the buffer stays the same, because the regions move with the capacity.
        VkDeviceSize capacity = 256;
        while (capacity < kaleidoscopes_.size()) capacity *= 2;
        const KaleidoscopeRegions regions(capacity, storage_alignment_);
        ensure_capacity(frame.kaleidoscope_inputs, regions.total, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
        frame.kaleidoscope_capacity = capacity;
        // New ranges (and perhaps a new buffer): the set's last use has finished.
        VkDescriptorBufferInfo infos[6];
        VkWriteDescriptorSet w[6]{};
        for (uint32_t b = 0; b < 6; ++b) {
            infos[b] = {frame.kaleidoscope_inputs.buffer, regions.offsets[b], regions.sizes[b]};
            w[b].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            w[b].dstSet = frame.kaleidoscope_set;
            w[b].dstBinding = b;
            w[b].descriptorCount = 1;
            w[b].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
            w[b].pBufferInfo = &infos[b];
        }
        vkUpdateDescriptorSets(context_->device(), 6, w, 0, nullptr);
    }
    // Layer k of the frame, in drawing order, is instance k.
    const KaleidoscopeRegions regions(frame.kaleidoscope_capacity, storage_alignment_);
    // The offsets come from the stored capacity rather than this frame's count, so they match the
    // ranges written into the set even when fewer layers are drawn.
    auto* base = static_cast<uint8_t*>(frame.kaleidoscope_inputs.mapped);
    auto* colours = reinterpret_cast<float*>(base + regions.offsets[0]);
    auto* folds = reinterpret_cast<uint32_t*>(base + regions.offsets[1]);
    auto* ratios = reinterpret_cast<float*>(base + regions.offsets[2]);
    auto* phases = reinterpret_cast<float*>(base + regions.offsets[3]);
    auto* params = reinterpret_cast<float*>(base + regions.offsets[4]);
    auto* squares = reinterpret_cast<float*>(base + regions.offsets[5]);
    size_t k = 0;
    for (const Item& item : items_) {
        if (item.kind != ItemKind::Kaleidoscope) continue;
        const KaleidoscopeQuad& q = kaleidoscopes_[item.index];
        const KaleidoscopeMaterial& m = q.material;
        const float colour[4] = {m.colour.r, m.colour.g, m.colour.b, m.colour.a};
        std::memcpy(colours + 4 * k, colour, sizeof colour);
        folds[k] = m.folds;
        ratios[k] = m.ratio;
        phases[k] = m.phase;
        params[k] = m.param;
        // Two four-float groups: the centre and the x edge, then the y edge with two zeros filling
        // it up, which makes the 32 bytes of the sixth stride.
        const float square[8] = {q.centre.x, q.centre.y, q.x_axis.x, q.x_axis.y, q.y_axis.x, q.y_axis.y, 0.0f, 0.0f};
        std::memcpy(squares + 8 * k, square, sizeof square);
        ++k;
    }
}

// The frame's lights in target pixels, binned into tiles: per tile the first index and the count
// of the lights whose range touches it.
void Renderer::write_lights(Frame& frame, VkExtent2D extent) {
    // Rounded up so that a partly covered edge tile counts: 100 pixels need 7 tiles of 16. The
    // width is kept in a member because lighting_push() sends it to the shader, so this has to run
    // first.
    tiles_x_ = (extent.width + light_tile - 1) / light_tile;
    const uint32_t tiles_y = (extent.height + light_tile - 1) / light_tile;
    const size_t tile_count = size_t(tiles_x_) * tiles_y;

    if (look_.lights && look_.lights->sort_by_depth) {
        // Sorting the lights beforehand also orders the list in each tile, since the copies below
        // are made in this order. Being stable, it leaves lights of equal depth in submission
        // order.
        std::stable_sort(lights_.begin(), lights_.end(),
                         [](const LightDraw& a, const LightDraw& b) { return a.depth < b.depth; });
    }
    // Pixels per world unit; the projection keeps the aspect, so one figure serves both axes.
    const float w = float(extent.width), h = float(extent.height);
    // Clip space is two units wide, hence the half: a projection scale of 0.1 on a target 200
    // pixels wide gives 10 pixels per world unit.
    const float pixels_per_unit = std::fabs(view_projection_[0][0]) * w * 0.5f;
    std::vector<GpuLight>& records = frame.light_records;
    records.clear();
    struct Span {
        uint32_t x0, y0, x1, y1;
    };
    std::vector<Span> spans;
    spans.reserve(lights_.size());
    if (look_.lights) {
        for (const LightDraw& d : lights_) {
            const PointLight2d& l = d.light;
            const glm::vec4 clip = view_projection_ * glm::vec4(d.position, 0.0f, 1.0f);
            const float x = (clip.x * 0.5f + 0.5f) * w, y = (clip.y * 0.5f + 0.5f) * h;
            const float range = l.range * pixels_per_unit;
            const float inner = std::max(l.inner_range, 0.0f) * pixels_per_unit;
            const float values[] = {x, y, range, inner, l.intensity, l.falloff_intensity,
                                    l.colour.r, l.colour.g, l.colour.b};
            // Drops a light with any infinite or NaN value. Such a value could not be turned into
            // a tile number, and it would spread through the sums of the pixels it reached.
            if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); })) continue;
            // Written as a negated comparison so that it turns away anything that is not above
            // zero. A negative intensity passes and takes light away.
            if (!(range > 0.0f) || l.intensity == 0.0f) continue;
            // Skips lights whose box lies wholly beside the target; without this the clamp below
            // would put them into the edge tiles.
            if (x + range <= 0.0f || y + range <= 0.0f || x - range >= w || y - range >= h) continue;
            auto tile_of = [](float v, uint32_t limit) {
                // Clamping keeps the parts beyond the target in the edge tiles. A light at x 40
                // with a range of 10 covers 30 to 50 and so tiles 1 to 3.
                return uint32_t(std::clamp(std::floor(v / float(light_tile)), 0.0f, float(limit - 1)));
            };
            // The span is a rectangle of tiles around the range, so a corner tile can hold a light
            // that does not quite reach it. Spans and records are appended together and share
            // their index.
            spans.push_back({tile_of(x - range, tiles_x_), tile_of(y - range, tiles_y), tile_of(x + range, tiles_x_),
                             tile_of(y + range, tiles_y)});
            // The falloff over the span from the inner range to the range, folded into one factor.
            const float falloff = l.falloff_intensity / std::max(range - inner, 1e-6f);
            // The range is stored squared, which allows a comparison with a squared distance
            // without a root, and the intensity is multiplied into the colour once here instead of
            // for each pixel.
            records.push_back({{x, y, range * range, inner},
                               {l.colour.r * l.intensity, l.colour.g * l.intensity, l.colour.b * l.intensity, falloff}});
        }
    }
    const uint32_t n = uint32_t(records.size());
    stats_.lights = n;

    // Counting sort of (tile, light) pairs: counts, then first entries, then the copies.
    std::vector<uint32_t>& counts = frame.tile_counts;
    // Cleared every frame; the vector itself belongs to the frame so that its memory is reused.
    counts.assign(tile_count + 1, 0);
    for (const Span& s : spans) {
        for (uint32_t ty = s.y0; ty <= s.y1; ++ty) {
            for (uint32_t tx = s.x0; tx <= s.x1; ++tx) counts[size_t(ty) * tiles_x_ + tx]++;
        }
    }
    ensure_capacity(frame.light_tiles, std::max<size_t>(tile_count, 1) * 8, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
    auto* tiles = static_cast<uint32_t*>(frame.light_tiles.mapped);
    uint32_t total = 0;
    for (size_t t = 0; t < tile_count; ++t) {
        // Each tile starts where the one before ends: counts 2, 0 and 3 give the starts 0, 2 and 2
        // and a total of 5. The second value begins at zero and serves as the fill position during
        // the copying.
        tiles[2 * t] = total;
        tiles[2 * t + 1] = 0;
        total += counts[t];
    }
    // The size is known only after the counting. At least one record is reserved, because the set
    // needs a real buffer even when no light is visible.
    ensure_capacity(frame.lights, std::max<size_t>(total, 1) * sizeof(GpuLight), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
    auto* out = static_cast<GpuLight*>(frame.lights.mapped);
    for (uint32_t i = 0; i < n; ++i) {
        const Span& s = spans[i];
        for (uint32_t ty = s.y0; ty <= s.y1; ++ty) {
            for (uint32_t tx = s.x0; tx <= s.x1; ++tx) {
                uint32_t* tile = &tiles[2 * (size_t(ty) * tiles_x_ + tx)];
                // Writes at the tile's start plus its fill and then advances the fill, which ends
                // up as the count the shader reads.
                out[tile[0] + tile[1]++] = records[i];
            }
        }
    }
}

// Tile data and texture regions changed since the last frame, copied in before anything draws.
void Renderer::record_uploads(Frame& frame) {
    VkDeviceSize staging_needed = 0;
    for (auto& m : tile_maps_) {
        if (m->alive && m->dirty) staging_needed += m->texels.size() * sizeof(TileTexel);
    }
    // Each block is rounded up to 16 bytes, so 5 bytes take 16. copy_region advances by the same
    // rule, which keeps the offsets within the size requested here.
    for (const TextureUpload& u : uploads_) staging_needed += (u.bytes.size() + 15) / 16 * 16;
    if (staging_needed == 0) return;
    ensure_capacity(frame.staging, staging_needed, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);

    VkCommandBuffer cmd = frame.cmd;
    VkDeviceSize offset = 0;
    auto* bytes = static_cast<uint8_t*>(frame.staging.mapped);
    // Copies one block, already placed at the current offset, into part of an image, then moves
    // the offset on. The image is back in the shader-read layout afterwards, so the next upload or
    // draw can rely on it.
    auto copy_region = [&](VkImage image, bool initialised, glm::uvec4 region, VkDeviceSize size) {
        // Earlier frames may still read the old texels: the barrier waits for them.
        image_barrier(cmd, image, initialised ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, 0,
                      VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT);
        VkBufferImageCopy copy{};
        copy.bufferOffset = offset;
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageOffset = {int32_t(region.x), int32_t(region.y), 0};
        copy.imageExtent = {region.z, region.w, 1};
        vkCmdCopyBufferToImage(cmd, frame.staging.buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
        image_barrier(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
                      VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
        // A copy must start at a multiple of the texel size, and of 4 on a graphics queue; 16
        // satisfies both for one-, four- and sixteen-byte texels.
        offset += (size + 15) / 16 * 16;
    };
    for (auto& m : tile_maps_) {
        if (!m->alive || !m->dirty) continue;
        VkDeviceSize n = m->texels.size() * sizeof(TileTexel);
        std::memcpy(bytes + offset, m->texels.data(), n);
        // A map uploaded for the first time has no readable layout yet, so its flag selects the
        // undefined one. Later uploads name the shader-read layout it was left in.
        copy_region(m->image.image, m->initialised, {0, 0, m->desc.size.x, m->desc.size.y}, n);
        m->dirty = false;
        m->initialised = true;
    }
    for (const TextureUpload& u : uploads_) {
        // A texture destroyed since the update was asked for takes nothing.
        if (u.texture >= textures_.size() || !textures_[u.texture]->alive) continue;
        std::memcpy(bytes + offset, u.bytes.data(), u.bytes.size());
        copy_region(textures_[u.texture]->image.image, true, u.region, u.bytes.size());
    }
    uploads_.clear();
}

// Starts drawing into one colour attachment that must already be in the attachment layout.
// Viewport and scissor are set here because a new command buffer has neither. Without clear the
// existing contents are loaded.
void Renderer::begin_rendering(VkCommandBuffer cmd, VkImageView view, VkExtent2D extent, bool clear) {
    VkRenderingAttachmentInfo colour{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    colour.imageView = view;
    colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    colour.loadOp = clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.clearValue.color = {{clear_.r, clear_.g, clear_.b, clear_.a}};
    VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
    ri.renderArea = {{0, 0}, extent};
    ri.layerCount = 1;
    ri.colorAttachmentCount = 1;
    ri.pColorAttachments = &colour;
    vkCmdBeginRendering(cmd, &ri);
    VkViewport viewport{0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
    VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);
}

// Walks the sorted items once, and each helper draws one item or a run and keeps `bound` up to
// date so that repeated state is not set again. The two counters advance with the quads and layers
// drawn, matching the order in which their data was written.
void Renderer::record_items(Frame& frame, VkExtent2D extent) {
    Bound bound = Bound::None;
    uint32_t first_instance = 0;
    uint32_t first_layer = 0;
    size_t i = 0;
    while (i < items_.size()) {
        const Item& item = items_[i];
        switch (item.kind) {
            case ItemKind::Quad:
                i = record_quad_run(frame, i, first_instance, bound);
                break;
            case ItemKind::TileMap:
                record_tile_map(frame, item, bound);
                ++i;
                break;
            case ItemKind::Custom:
                record_custom(frame, item, extent, bound);
                ++i;
                break;
            case ItemKind::Kaleidoscope:
                i = record_kaleidoscope_run(frame, i, first_layer, bound);
                break;
        }
    }
}

// Consecutive quads of one texture in one draw call; returns the index after the run.
size_t Renderer::record_quad_run(Frame& frame, size_t first, uint32_t& first_instance, Bound& bound) {
    VkCommandBuffer cmd = frame.cmd;
    const Item& item = items_[first];
    // A run ends at another texture or another kind of item. Quads with textures A, A, B, A make
    // three draws, because merging the last with the first would change the painting order.
    size_t end = first + 1;
    while (end < items_.size() && items_[end].kind == ItemKind::Quad && items_[end].key == item.key) ++end;
    uint32_t count = uint32_t(end - first);
    const GraphicsPipeline& pipeline = world_->quads;
    // The matrix is pushed again as well as the pipeline, since a tile map or another drawing in
    // between may have overwritten the push constants.
    if (bound != Bound::Quads) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.pipeline());
        vkCmdPushConstants(cmd, pipeline.layout(), VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                           sizeof(glm::mat4), &view_projection_);
        VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(cmd, 0, 1, &frame.instances.buffer, &offset);
        bound = Bound::Quads;
    }
    // A texture destroyed after its quads were queued draws as plain white.
    VkDescriptorSet set = texture_set(item.key);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout(), 0, 1, &set, 0, nullptr);
    // Four vertices per instance. The first instance selects where this run's records begin in the
    // shared buffer, so the buffer need not be bound again.
    vkCmdDraw(cmd, 4, count, 0, first_instance);
    first_instance += count;
    stats_.draw_calls++;
    stats_.quads += count;
    return end;
}

void Renderer::record_tile_map(Frame& frame, const Item& item, Bound& bound) {
    VkCommandBuffer cmd = frame.cmd;
    const auto& [id, placement] = tile_map_draws_[item.index];
    const TileMap& m = *tile_maps_[id];
    const GraphicsPipeline& pipeline = world_->tiles;
    // Only the pipeline is remembered between maps; the push constants and the set belong to each
    // map and are sent every time.
    if (bound != Bound::Tiles) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.pipeline());
        bound = Bound::Tiles;
    }
    TileMapPush push{};
    push.view_proj = view_projection_;
    push.origin = placement.origin;
    push.tile_size = placement.tile_size;
    // The shader receives the map's size and atlas layout here and looks up each tile by itself,
    // so the cost of recording does not depend on the number of tiles.
    push.map_size = m.desc.size;
    push.cell_size = m.desc.layout.cell_size;
    push.columns = m.desc.layout.columns;
    vkCmdPushConstants(cmd, pipeline.layout(), VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                       sizeof(push), &push);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout(), 0, 1, &m.set, 0, nullptr);
    vkCmdDraw(cmd, 4, 1, 0, 0);
    stats_.draw_calls++;
    stats_.tile_maps++;
}

void Renderer::record_custom(Frame& frame, const Item& item, VkExtent2D extent, Bound& bound) {
    VkCommandBuffer cmd = frame.cmd;
    // The format passed is that of the world's current target, which may be the float one, so the
    // drawing can choose a pipeline that matches.
    customs_[item.index]->record({cmd, view_projection_, world_->format, extent, frame_slot_});
    // The drawing may have bound anything: the next run binds again.
    bound = Bound::None;
    // Restored because viewport and scissor are state of the command buffer, and the runs that
    // follow set neither.
    VkViewport viewport{0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
    VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    stats_.draw_calls++;
}

// A run of layers: instance k reads layer k's square and five inputs from the frame's arrays.
size_t Renderer::record_kaleidoscope_run(Frame& frame, size_t first, uint32_t& first_layer, Bound& bound) {
    VkCommandBuffer cmd = frame.cmd;
    // Layers read their material from arrays and bind no texture, so neighbouring ones can be
    // merged whatever their settings.
    size_t end = first + 1;
    while (end < items_.size() && items_[end].kind == ItemKind::Kaleidoscope) ++end;
    const uint32_t count = uint32_t(end - first);
    const GraphicsPipeline& pipeline = world_->kaleidoscopes;
    if (bound != Bound::Kaleidoscopes) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.pipeline());
        vkCmdPushConstants(cmd, pipeline.layout(), VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                           sizeof(glm::mat4), &view_projection_);
        // One set covers all layers of the frame, so it is bound with the pipeline and not again
        // for each run.
        vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout(), 0, 1,
                                &frame.kaleidoscope_set, 0, nullptr);
        bound = Bound::Kaleidoscopes;
    }
    // Instances are drawn in order, so the layers of a run still blend as painted one by one.
    vkCmdDraw(cmd, 4, count, 0, first_layer);
    first_layer += count;
    stats_.draw_calls++;
    stats_.kaleidoscopes += count;
    return end;
}

// Points the frame's lighting set at the float image and this frame's lights.
void Renderer::update_lighting_set(Frame& frame) {
    // Rewritten in each frame that lights the world, since the float image and both buffers may
    // have been replaced since this slot last ran. The slot's fence has been waited for, so the
    // set is not in use.
    VkDescriptorImageInfo image{sampler_, hdr_.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkDescriptorBufferInfo buffers[2] = {
        {frame.lights.buffer, 0, VK_WHOLE_SIZE},
        {frame.light_tiles.buffer, 0, VK_WHOLE_SIZE},
    };
    VkWriteDescriptorSet w[3]{};
    for (uint32_t i = 0; i < 3; ++i) {
        w[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        w[i].dstSet = frame.lighting_set;
        w[i].dstBinding = i;
        w[i].descriptorCount = 1;
        w[i].descriptorType = i == 0 ? VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        if (i == 0) {
            w[i].pImageInfo = &image;
        } else {
            w[i].pBufferInfo = &buffers[i - 1];
        }
    }
    vkUpdateDescriptorSets(context_->device(), 3, w, 0, nullptr);
}

// Gathers the constants used both by the separate lighting step and by a pass that lights the
// frame itself. Without light settings everything but the tone mapping and tile width stays zero,
// so lit tells the shader to leave the colours unlit.
LightingPush Renderer::lighting_push() const {
    LightingPush push{};
    if (look_.lights) {
        const LightSettings& l = *look_.lights;
        push.ambient[0] = l.ambient.r * l.ambient_brightness;
        push.ambient[1] = l.ambient.g * l.ambient_brightness;
        push.ambient[2] = l.ambient.b * l.ambient_brightness;
        push.lit = 1;
        push.softness = std::clamp(l.softness, 0.0f, 1.0f);
        // Clamping takes care of infinities but passes a NaN through, because its comparisons are
        // false; this turns it into zero.
        if (!std::isfinite(push.softness)) push.softness = 0.0f;
    }
    push.tone_mapping = look_.tone_mapping == ToneMapping::ReinhardLuminance ? 1 : 0;
    push.tiles_x = tiles_x_;
    return push;
}

// The world's float colours, lit and tone mapped, into the destination.
void Renderer::record_lighting(Frame& frame, VkImageView destination, VkExtent2D extent) {
    VkCommandBuffer cmd = frame.cmd;
    const LightingPush push = lighting_push();
    // No clear is needed, as the opaque full-screen triangle overwrites every pixel.
    begin_rendering(cmd, destination, extent, false);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, lighting_pipeline_.pipeline());
    vkCmdPushConstants(cmd, lighting_pipeline_.layout(), VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                       sizeof(push), &push);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, lighting_pipeline_.layout(), 0, 1,
                            &frame.lighting_set, 0, nullptr);
    vkCmdDraw(cmd, 3, 1, 0, 0);
    vkCmdEndRendering(cmd);
    stats_.draw_calls++;
}

// The interface, in submission order. Runs of one texture share a draw call; plain colour quads
// read no texture and so join any run. Large opaque plain quads (panel boxes, bars) are drawn
// without blending, which costs a software renderer much less per pixel.
void Renderer::record_overlay(Frame& frame, VkExtent2D extent) {
    if (overlay_.empty()) return;
    VkCommandBuffer cmd = frame.cmd;
    const glm::vec2 target_size{float(extent.width), float(extent.height)};
    // The quads were bound from the start of this buffer. Binding it again at the overlay's offset
    // lets the draws below count their instances from 0.
    VkDeviceSize offset = frame.overlay_offset;
    vkCmdBindVertexBuffers(cmd, 0, 1, &frame.instances.buffer, &offset);
    // Whether the quad really samples a texture. A destroyed one counts as plain, in agreement
    // with the mode chosen in write_overlay_instances().
    auto textured = [&](const OverlayQuad& q) {
        return q.texture != white_texture && q.texture < textures_.size() && textures_[q.texture]->alive;
    };
    auto opaque_box = [&](const OverlayQuad& q) {
        // The threshold is the area of a 256 by 256 square. Smaller boxes stay in the blended
        // runs, where they do not cost a change of pipeline.
        return !textured(q) && q.colour.a >= 1.0f && (q.rect.z - q.rect.x) * (q.rect.w - q.rect.y) >= 65536.0f;
    };
    const GraphicsPipeline* bound = nullptr;
    size_t i = 0;
    while (i < overlay_.size()) {
        const bool opaque = opaque_box(overlay_[i]);
        TextureId texture = white_texture;
        // An opaque run has already accepted its first quad; a blended run begins at it, so that
        // the loop below also picks up its texture.
        size_t end = i + (opaque ? 1 : 0);
        for (; !opaque && end < overlay_.size(); ++end) {
            const OverlayQuad& q = overlay_[end];
            if (opaque_box(q)) break;
            // A plain quad is taken without fixing the run's texture. For the order plain, A,
            // plain, A, B the first run takes four quads with A bound, and B starts the next.
            if (!textured(q)) continue;
            if (texture == white_texture) {
                texture = q.texture;
            } else if (q.texture != texture) {
                break;
            }
        }
        while (opaque && end < overlay_.size() && opaque_box(overlay_[end])) ++end;
        const GraphicsPipeline& pipeline = opaque ? overlay_opaque_pipeline_ : overlay_pipeline_;
        if (bound != &pipeline) {
            vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.pipeline());
            vkCmdPushConstants(cmd, pipeline.layout(), VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                               sizeof(target_size), &target_size);
            bound = &pipeline;
        }
        // A run of nothing but plain quads still has white here, which gives the pipeline a valid
        // set although nothing is sampled.
        VkDescriptorSet set = texture_set(texture);
        vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout(), 0, 1, &set, 0, nullptr);
        vkCmdDraw(cmd, 4, uint32_t(end - i), 0, uint32_t(i));
        stats_.draw_calls++;
        i = end;
    }
    stats_.overlay_quads = uint32_t(overlay_.size());
}

// Records a copy of the finished target into the slot's mapped buffer. The pixels may be read once
// the slot's fence has signalled, as take_capture() and show_on_surface() do. The target is left
// in the transfer-source layout.
void Renderer::record_capture(Frame& frame, VkImage target, VkExtent2D extent) {
    VkCommandBuffer cmd = frame.cmd;
    VkDeviceSize bytes = VkDeviceSize(extent.width) * extent.height * 4;
    if (frame.readback.size < bytes) {
        context_->destroy(frame.readback);
        frame.readback = context_->create_buffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true);
    }
    // Size and format are noted with the copy, since the renderer's current ones may have changed
    // by the time it is read.
    frame.readback_extent = extent;
    frame.readback_format = colour_format_;
    image_barrier(cmd, target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                  VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                  VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {extent.width, extent.height, 1};
    vkCmdCopyImageToBuffer(cmd, target, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, frame.readback.buffer, 1, &region);
    // Makes the copy's writes visible to the CPU; waiting on the fence alone does not guarantee
    // that in Vulkan.
    VkMemoryBarrier2 host{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
    host.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
    host.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    host.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
    host.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
    VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dep.memoryBarrierCount = 1;
    dep.pMemoryBarriers = &host;
    vkCmdPipelineBarrier2(cmd, &dep);
}

// Leaves the target ready to present (window) or to be copied (offscreen), copying it out first
// when the frame is captured.
void Renderer::finish_target(Frame& frame, VkImage target, VkExtent2D extent, bool present, bool capture) {
    VkCommandBuffer cmd = frame.cmd;
    VkImageLayout final_layout = present ? VK_IMAGE_LAYOUT_PRESENT_SRC_KHR : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    if (capture) {
        record_capture(frame, target, extent);
        // After a capture an offscreen target is already in its final layout, so only a swapchain
        // image needs another transition.
        if (present) {
            image_barrier(cmd, target, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, final_layout, VK_PIPELINE_STAGE_2_COPY_BIT,
                          0, VK_PIPELINE_STAGE_2_BOTTOM_OF_PIPE_BIT, 0);
        }
    } else {
        // Presentation synchronises through the semaphore, so this barrier has no later stage to
        // hold back; it changes the layout once the colour writes are done.
        image_barrier(cmd, target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, final_layout,
                      VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_2_BOTTOM_OF_PIPE_BIT, 0);
    }
}

// Returns the last captured frame once and forgets it, so a second call gives an empty image. It
// waits for the GPU when the frame is still rendering. The capture is also lost when its slot
// comes round again in begin_frame().
Image Renderer::take_capture() {
    if (!captured_slot_) return {};
    Frame& frame = *frames_[*captured_slot_];
    vk_check(vkWaitForFences(context_->device(), 1, &frame.fence, VK_TRUE, UINT64_MAX), "vkWaitForFences");
    captured_slot_.reset();
    Image image(frame.readback_extent.width, frame.readback_extent.height);
    std::memcpy(image.pixels.data(), frame.readback.mapped, image.pixels.size());
    // Swapchains and window surfaces often store blue first, so red and blue are exchanged to give
    // callers RGBA; alpha and green already sit in place.
    bool bgra = frame.readback_format == VK_FORMAT_B8G8R8A8_SRGB || frame.readback_format == VK_FORMAT_B8G8R8A8_UNORM;
    if (bgra) {
        for (size_t i = 0; i < image.pixels.size(); i += 4) std::swap(image.pixels[i], image.pixels[i + 2]);
    }
    return image;
}

// After the wait all submissions are complete, so the serial jumps to the newest one and
// everything deferred so far is destroyed at once.
void Renderer::wait_idle() {
    vkDeviceWaitIdle(context_->device());
    completed_serial_ = submitted_serial_;
    collect_garbage();
}

}  // namespace brennic::render
