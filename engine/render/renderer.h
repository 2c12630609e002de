#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <vulkan/vulkan.h>

#include "engine/render/camera.h"
#include "engine/render/colour.h"
#include "engine/render/image.h"
#include "engine/render/look.h"
#include "engine/render/pipeline.h"
#include "engine/render/swapchain.h"
#include "engine/render/vulkan_context.h"

struct SDL_Window;

namespace brennic::render {

using TextureId = uint32_t;
using TileMapId = uint32_t;

// Texture 0 always exists: one opaque white texel, for plain coloured quads.
inline constexpr TextureId white_texture = 0;

// Flip bits of a quad or a tile. As image operations the diagonal flip (a swap of x and y across
// the top-left to bottom-right diagonal) comes first, then the horizontal, then the vertical one.
enum Flip : uint32_t {
    flip_none = 0,
    flip_horizontal = 1,
    flip_vertical = 2,
    flip_diagonal = 4,
};

// A grid of equal cells in a texture, numbered row by row from the top left.
struct AtlasLayout {
    glm::uvec2 cell_size{1, 1};
    uint32_t columns = 1;
    uint32_t rows = 1;

    // x, y, width, height in texels.
    glm::uvec4 cell(uint32_t index) const {
        return {(index % columns) * cell_size.x, (index / columns) * cell_size.y, cell_size.x, cell_size.y};
    }
};

// One textured quad. Corners are centre +- x_axis / 2 +- y_axis / 2, so a rotation or a scale is
// folded into the two axes; quad_axes() builds them from a size and an angle.
struct Quad {
    TextureId texture = white_texture;
    glm::uvec4 source{0, 0, 1, 1};  // texels: x, y, width, height
    glm::vec2 centre{0.0f, 0.0f};
    glm::vec2 x_axis{1.0f, 0.0f};
    glm::vec2 y_axis{0.0f, 1.0f};
    float depth = 0.0f;             // larger depth is drawn later, on top
    LinearRgba tint{};
    uint32_t flips = flip_none;
};

inline void quad_axes(Quad& q, glm::vec2 size, float angle = 0.0f) {
    float c = std::cos(angle), s = std::sin(angle);
    q.x_axis = glm::vec2(c, s) * size.x;
    q.y_axis = glm::vec2(-s, c) * size.y;
}

// One quad of the interface overlay, drawn after the world and after the full-frame passes, in
// physical pixels of the target (origin top left, y down) in the order submitted.
struct OverlayQuad {
    TextureId texture = white_texture;
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};    // left, top, right, bottom
    glm::vec4 source{0.0f, 0.0f, 1.0f, 1.0f};  // texels: left, top, right, bottom
    LinearRgba colour{};
};

// Texel formats of textures. A coverage texture holds one byte per texel, read as the alpha of a
// quad's colour (glyph atlases).
enum class TextureFormat : uint8_t {
    Rgba8Srgb,
    Coverage8,
};

struct Tile {
    uint32_t index = 0;  // atlas cell
    uint32_t flips = flip_none;
    LinearRgba tint{};
    bool present = false;  // absent tiles draw nothing
};

// A tile map keeps using its atlas texture: destroy the atlas only after its tile maps.
struct TileMapDesc {
    TextureId atlas = white_texture;
    AtlasLayout layout{};
    glm::uvec2 size{32, 32};  // tiles
};

// Where a tile map is drawn: tile (x, y) covers origin + (x, y) * tile_size to origin + (x+1, y+1) * tile_size.
struct TileMapPlacement {
    glm::vec2 origin{0.0f, 0.0f};
    glm::vec2 tile_size{1.0f, 1.0f};
    float depth = 0.0f;
};

// A kaleidoscope layer as drawn: its square's centre and edges (corners are centre +- x_axis / 2
// +- y_axis / 2, as for a Quad) and its material.
struct KaleidoscopeQuad {
    glm::vec2 centre{0.0f, 0.0f};
    glm::vec2 x_axis{1.0f, 0.0f};
    glm::vec2 y_axis{0.0f, 1.0f};
    float depth = 0.0f;
    KaleidoscopeMaterial material{};
};

// What a custom drawing sees while it records into the main 2D pass.
struct DrawContext {
    VkCommandBuffer cmd;
    glm::mat4 view_projection;
    VkFormat colour_format;  // of the world's target: a float format while the look is high-dynamic-range
    VkExtent2D extent;
    uint32_t frame_slot;  // 0 .. frames_in_flight - 1, for per-frame buffers
};

// A drawing with its own pipeline (a custom material), recorded at its depth among the quads and
// tile maps. The object must live until end_frame() returns.
class CustomDraw {
public:
    virtual ~CustomDraw() = default;
    virtual void record(const DrawContext& context) = 0;
};

// The push constants of assets/shaders/lighting.glsl.
struct LightingPush {
    float ambient[4];  // colour times brightness
    uint32_t lit;      // whether lights apply
    uint32_t tone_mapping;
    uint32_t tiles_x;
    float softness;
};
static_assert(sizeof(LightingPush) == 32);

// What a pass that lights the frame itself binds: the frame's lights as descriptor set 1 (bindings
// 1 and 2 of Renderer::lighting_set_layout()) and the push constants, for the fragment stage.
struct FrameLighting {
    VkDescriptorSet set;
    LightingPush push;
};

// What a full-frame pass works on: it reads the frame so far and writes every pixel of the
// destination, of the same size and format.
struct FramePassContext {
    VkCommandBuffer cmd;
    VkImageView source;       // in SHADER_READ_ONLY_OPTIMAL layout
    VkImageView destination;  // in COLOR_ATTACHMENT_OPTIMAL layout, to be left so
    VkFormat format;
    VkExtent2D extent;    // physical pixels
    uint32_t frame_slot;  // 0 .. frames_in_flight - 1, for per-frame buffers
    // Set when the source holds the world's unlit float colours, which the pass must light and
    // tone map itself (only for a pass whose lights_frame() is true); null when the source is lit.
    const FrameLighting* lighting = nullptr;
};

// A full-frame pass recorded after the world (and its lighting and tone mapping) and before the
// interface overlay. Post-processing plugs in here.
class FramePass {
public:
    virtual ~FramePass() = default;
    // A pass that is not active this frame is passed over.
    virtual bool active() const { return true; }
    // True when the pass can light and tone map the frame itself (through lighting.glsl). As the
    // first pass of a high-dynamic-range frame it then reads the world directly, and the renderer's
    // own lighting pass, a whole read and write of the frame, is left out.
    virtual bool lights_frame() const { return false; }
    virtual void record(const FramePassContext& context) = 0;
};

// Drawings left out because they lay wholly off the target.
struct CulledStats {
    uint32_t quads = 0;
    uint32_t tile_maps = 0;
    uint32_t kaleidoscopes = 0;
};

struct FrameStats {
    uint32_t draw_calls = 0;
    uint32_t quads = 0;
    uint32_t tile_maps = 0;
    uint32_t overlay_quads = 0;
    uint32_t kaleidoscopes = 0;
    uint32_t lights = 0;  // lights that reach the target
    uint32_t frame_passes = 0;
    CulledStats culled;
};

// How a window's frames reach the screen. Auto: through the window's shared-memory surface when the
// device renders on the CPU (its own presentation copies each frame through the display
// connection, which costs more than drawing it), otherwise through a swapchain.
enum class Presentation { Auto, Swapchain };

// The Vulkan 2D renderer: into a window (its swapchain or its surface) or into an offscreen image.
// Usage per frame: begin_frame(), any number of draw calls, end_frame().
class Renderer {
public:
    static constexpr uint32_t frames_in_flight = 2;

    static std::unique_ptr<Renderer> offscreen(uint32_t width, uint32_t height);
    // window must have been created with SDL_WINDOW_VULKAN.
    static std::unique_ptr<Renderer> for_window(SDL_Window* window, PresentMode mode,
                                                Presentation presentation = Presentation::Auto);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    VulkanContext& context() { return *context_; }
    VkFormat colour_format() const { return colour_format_; }
    // True when a window's frames are copied into its surface rather than presented by a swapchain.
    bool presents_through_surface() const { return window_ && !swapchain_; }
    glm::uvec2 extent() const;
    // Offscreen: resizes the target image. Window: the swapchain is rebuilt before the next frame.
    void resize(uint32_t width, uint32_t height);
    void set_clear_colour(const Srgba& colour) { clear_ = colour.to_linear(); }
    // Lighting and tone mapping of the frames from the next begin_frame() on.
    void set_look(const Look& look) { look_ = look; }
    const Look& look() const { return look_; }

    TextureId create_texture(const Image& image);
    // A texture of the given format from tightly packed rows (nullptr: all zero).
    TextureId create_texture(uint32_t width, uint32_t height, TextureFormat format, const uint8_t* pixels);
    TextureId load_texture(const std::filesystem::path& path);
    // Replaces a region (x, y, width, height in texels) with tightly packed rows; the copy is made
    // now and reaches the texture before the next frame draws.
    void update_texture(TextureId id, glm::uvec4 region, const uint8_t* pixels);
    void destroy_texture(TextureId id);
    glm::uvec2 texture_size(TextureId id) const;
    // The texture's combined image sampler set (set 0, binding 0 of the quad pipeline's layout).
    VkDescriptorSet texture_set(TextureId id) const;

    TileMapId create_tile_map(const TileMapDesc& desc);
    void set_tiles(TileMapId id, std::span<const Tile> tiles);  // row-major, row 0 at the bottom
    void set_tile(TileMapId id, uint32_t x, uint32_t y, const Tile& tile);
    void destroy_tile_map(TileMapId id);

    // Starts a frame seen through the camera; viewport_scale is physical pixels per logical pixel
    // (the window's scale factor). Returns false when there is nothing to draw into this frame (a
    // minimised window); then skip drawing and end_frame().
    bool begin_frame(const Camera2d& camera, float viewport_scale = 1.0f);
    void draw_quad(const Quad& quad);
    void draw_tile_map(TileMapId id, const TileMapPlacement& placement);
    void draw_custom(float depth, CustomDraw& draw);
    void draw_kaleidoscope(const KaleidoscopeQuad& quad);
    // A light of this frame, at a world position; lights only show while the look has light settings.
    void draw_light(glm::vec2 position, float depth, const PointLight2d& light);
    // Interface quads: drawn over everything else, in submission order.
    void draw_overlay(const OverlayQuad& quad);
    // Submits (and presents). With capture, the finished image is copied for take_capture().
    void end_frame(bool capture = false);
    // Waits for the last captured frame and returns its pixels as RGBA; empty when none was captured.
    Image take_capture();

    void add_pass(FramePass* pass) { passes_.push_back(pass); }
    // The layout of FrameLighting::set, for the pipelines of passes that light the frame.
    VkDescriptorSetLayout lighting_set_layout() const { return lighting_layout_; }
    void remove_pass(FramePass* pass);
    void wait_idle();
    // Runs `destroy` once the frames recorded so far have finished on the GPU (for resources that
    // a frame in flight may still use).
    void release_later(std::function<void()> destroy) { defer(std::move(destroy)); }
    const FrameStats& last_frame_stats() const { return stats_; }
    const glm::mat4& view_projection() const { return view_projection_; }

private:
    struct Texture;
    struct TileMap;
    struct Frame;
    struct TextureUpload;
    struct LightDraw;
    struct WorldPipelines;
    enum class ItemKind : uint32_t { Quad, TileMap, Custom, Kaleidoscope };
    // One drawing of the main pass, sorted by depth.
    struct Item {
        float depth;
        uint32_t sequence;
        ItemKind kind;
        uint32_t key;    // texture for quads
        uint32_t index;  // into the quad, tile-map or custom list
    };
    // What the main pass has bound, so runs of one kind bind their pipeline once.
    enum class Bound { None, Quads, Tiles, Kaleidoscopes };

    explicit Renderer(SDL_Window* window, PresentMode mode, Presentation presentation, uint32_t width,
                      uint32_t height);
    bool open_window_surface();
    void show_on_surface(uint32_t slot);
    void create_shared_objects();
    void create_pipelines();
    void create_offscreen_target(uint32_t width, uint32_t height);
    bool off_target(glm::vec2 centre, glm::vec2 x_axis, glm::vec2 y_axis) const;
    void ensure_capacity(Buffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage);
    void defer(std::function<void()> destroy);
    void collect_garbage();
    void create_look_objects();
    WorldPipelines& world_pipelines(VkFormat format);
    void ensure_frame_image(GpuImage& image, VkFormat format, VkExtent2D extent, VkImageUsageFlags usage);
    void record(Frame& frame, VkImage target, VkImageView view, VkExtent2D extent, bool present, bool capture);
    void sort_items();
    void write_instances(Frame& frame);
    void write_quad_instances(Frame& frame);
    void write_overlay_instances(Frame& frame);
    void write_kaleidoscope_inputs(Frame& frame);
    void write_lights(Frame& frame, VkExtent2D extent);
    void record_uploads(Frame& frame);
    void begin_rendering(VkCommandBuffer cmd, VkImageView view, VkExtent2D extent, bool clear);
    void record_items(Frame& frame, VkExtent2D extent);
    size_t record_quad_run(Frame& frame, size_t first, uint32_t& first_instance, Bound& bound);
    void record_tile_map(Frame& frame, const Item& item, Bound& bound);
    void record_custom(Frame& frame, const Item& item, VkExtent2D extent, Bound& bound);
    // Consecutive kaleidoscope layers in one instanced draw; returns the index after the run.
    size_t record_kaleidoscope_run(Frame& frame, size_t first, uint32_t& first_layer, Bound& bound);
    void update_lighting_set(Frame& frame);
    LightingPush lighting_push() const;
    void record_lighting(Frame& frame, VkImageView destination, VkExtent2D extent);
    void record_overlay(Frame& frame, VkExtent2D extent);
    void record_capture(Frame& frame, VkImage target, VkExtent2D extent);
    void finish_target(Frame& frame, VkImage target, VkExtent2D extent, bool present, bool capture);
    const GpuImage& texture_image(TextureId id) const;

    std::unique_ptr<VulkanContext> context_;
    std::unique_ptr<Swapchain> swapchain_;
    SDL_Window* window_ = nullptr;
    VkFormat colour_format_ = VK_FORMAT_R8G8B8A8_SRGB;
    GpuImage offscreen_{};
    bool swapchain_stale_ = false;
    std::optional<uint32_t> unshown_slot_;  // surface presentation: the frame submitted last
    glm::uvec2 requested_size_{0, 0};

    VkSampler sampler_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout texture_layout_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout tile_map_layout_ = VK_NULL_HANDLE;
    VkDescriptorPool pool_ = VK_NULL_HANDLE;
    std::vector<std::unique_ptr<WorldPipelines>> world_pipelines_;  // one set per target format
    WorldPipelines* world_ = nullptr;  // the set the frame being recorded draws the world with
    GraphicsPipeline overlay_pipeline_;
    GraphicsPipeline overlay_opaque_pipeline_;
    VkCommandPool command_pool_ = VK_NULL_HANDLE;
    // Lighting, tone mapping and kaleidoscopes: per-frame descriptor sets from their own pool.
    VkDescriptorSetLayout lighting_layout_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout kaleidoscope_layout_ = VK_NULL_HANDLE;
    VkDescriptorPool frame_pool_ = VK_NULL_HANDLE;
    GraphicsPipeline lighting_pipeline_;
    VkDeviceSize storage_alignment_ = 256;
    GpuImage hdr_{};         // the world in linear floating-point colour
    GpuImage scratch_[2]{};  // the frame between full-frame passes

    std::vector<std::unique_ptr<Texture>> textures_;
    std::vector<std::unique_ptr<TileMap>> tile_maps_;
    std::vector<std::unique_ptr<Frame>> frames_;
    uint32_t frame_slot_ = 0;
    uint64_t submitted_serial_ = 0;
    uint64_t completed_serial_ = 0;
    std::vector<std::pair<uint64_t, std::function<void()>>> graveyard_;

    // The frame being built.
    bool in_frame_ = false;
    uint32_t image_index_ = 0;
    VkExtent2D frame_extent_{0, 0};
    LinearRgba clear_{0.0f, 0.0f, 0.0f, 1.0f};
    Look look_{};
    glm::mat4 view_projection_{1.0f};
    std::vector<Quad> quads_;
    std::vector<std::pair<TileMapId, TileMapPlacement>> tile_map_draws_;
    std::vector<CustomDraw*> customs_;
    std::vector<KaleidoscopeQuad> kaleidoscopes_;
    std::vector<LightDraw> lights_;
    uint32_t tiles_x_ = 0;  // light tiles across the target in the frame being recorded
    std::vector<Item> items_;
    std::vector<OverlayQuad> overlay_;
    std::vector<TextureUpload> uploads_;
    std::vector<FramePass*> passes_;
    std::optional<uint32_t> captured_slot_;
    FrameStats stats_{};
    CulledStats culled_;  // in the frame being drawn
};

}  // namespace brennic::render
