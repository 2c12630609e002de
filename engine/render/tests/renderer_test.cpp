#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/render/renderer.h"
#include "core/fatal.h"

namespace brennic::render {
namespace {

constexpr uint32_t size = 64;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb pixel(const Image& image, uint32_t x, uint32_t y) {
    const uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2]};
}

const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, grey{51, 51, 51};

void fill(Image& image, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, Rgb c) {
    for (uint32_t y = y0; y < y0 + h; ++y) {
        for (uint32_t x = x0; x < x0 + w; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
        }
    }
}

// Four cells of 4x4 texels in a row: red, green, blue, and one split into quadrants
// (top left red, top right green, bottom left blue, bottom right white) that shows every flip.
Image test_atlas() {
    Image atlas(16, 4);
    fill(atlas, 0, 0, 4, 4, red);
    fill(atlas, 4, 0, 4, 4, green);
    fill(atlas, 8, 0, 4, 4, blue);
    fill(atlas, 12, 0, 2, 2, red);
    fill(atlas, 14, 0, 2, 2, green);
    fill(atlas, 12, 2, 2, 2, blue);
    fill(atlas, 14, 2, 2, 2, white);
    return atlas;
}

const AtlasLayout layout{{4, 4}, 4, 1};
constexpr uint32_t quadrant_cell = 3;

void quad_axes_of(KaleidoscopeQuad& q, float side) {
    q.x_axis = {side, 0.0f};
    q.y_axis = {0.0f, side};
}

// One offscreen renderer for the suite: starting lavapipe takes a while.
class RendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        renderer = Renderer::offscreen(size, size).release();
        renderer->set_clear_colour({0.2f, 0.2f, 0.2f, 1.0f});
        atlas = renderer->create_texture(test_atlas());
    }
    static void TearDownTestSuite() {
        delete renderer;
        renderer = nullptr;
    }
    void SetUp() override {
        renderer->resize(size, size);
        renderer->set_clear_colour({0.2f, 0.2f, 0.2f, 1.0f});
    }

    // One world unit per pixel, the origin in the middle of the target.
    static Camera2d pixel_camera() { return Camera2d{}; }

    template <typename F>
    static Image render(F&& draw) {
        EXPECT_TRUE(renderer->begin_frame(pixel_camera()));
        draw(*renderer);
        renderer->end_frame(true);
        return renderer->take_capture();
    }

    static Quad quad_at(glm::vec2 centre, float side, uint32_t cell, uint32_t flips = flip_none) {
        Quad q;
        q.texture = atlas;
        q.source = layout.cell(cell);
        q.centre = centre;
        quad_axes(q, {side, side});
        q.flips = flips;
        return q;
    }

    static inline Renderer* renderer = nullptr;
    static inline TextureId atlas = 0;
};

TEST_F(RendererTest, ClearColourReadsBackAsSrgbBytes) {
    Image image = render([](Renderer&) {});
    ASSERT_EQ(image.width, size);
    ASSERT_EQ(image.height, size);
    for (uint32_t y = 0; y < size; y += 7) {
        for (uint32_t x = 0; x < size; x += 7) {
            ASSERT_EQ(pixel(image, x, y), grey) << x << "," << y;
            ASSERT_EQ(image.at(x, y)[3], 255);
        }
    }
}

struct FlipCase {
    uint32_t flips;
    Rgb top_left, top_right, bottom_left, bottom_right;
};

TEST_F(RendererTest, AtlasCellAppearsInPlaceWithEachFlip) {
    const FlipCase cases[] = {
        {flip_none, red, green, blue, white},
        {flip_horizontal, green, red, white, blue},
        {flip_vertical, blue, white, red, green},
        {flip_horizontal | flip_vertical, white, blue, green, red},
        {flip_diagonal, red, blue, green, white},
        // Transpose then mirror: a quarter turn clockwise.
        {flip_diagonal | flip_horizontal, blue, red, white, green},
        {flip_diagonal | flip_vertical, green, white, red, blue},
    };
    for (const FlipCase& c : cases) {
        // A 32-pixel quad centred on the target covers pixels 16 to 47.
        Image image = render([&](Renderer& r) { r.draw_quad(quad_at({0, 0}, 32, quadrant_cell, c.flips)); });
        SCOPED_TRACE("flips " + std::to_string(c.flips));
        EXPECT_EQ(pixel(image, 24, 24), c.top_left);
        EXPECT_EQ(pixel(image, 40, 24), c.top_right);
        EXPECT_EQ(pixel(image, 24, 40), c.bottom_left);
        EXPECT_EQ(pixel(image, 40, 40), c.bottom_right);
        // Exact edges: nothing bleeds in from the neighbouring cell and the quad ends where it should.
        EXPECT_EQ(pixel(image, 16, 16), c.top_left);
        EXPECT_EQ(pixel(image, 47, 47), c.bottom_right);
        EXPECT_EQ(pixel(image, 15, 30), grey);
        EXPECT_EQ(pixel(image, 48, 30), grey);
        EXPECT_EQ(pixel(image, 30, 15), grey);
        EXPECT_EQ(pixel(image, 30, 48), grey);
    }
}

TEST_F(RendererTest, TintMultipliesAndAlphaBlendsOverTheBackground) {
    Image image = render([&](Renderer& r) {
        Quad a = quad_at({-16, 0}, 16, quadrant_cell);  // white quadrant at bottom right
        a.tint = Srgba{1.0f, 0.5f, 0.0f, 1.0f}.to_linear();
        r.draw_quad(a);
        Quad b = quad_at({16, 0}, 16, 1);  // green cell, half transparent
        b.tint = {1.0f, 1.0f, 1.0f, 0.5f};
        r.draw_quad(b);
    });
    // Bottom-right quadrant of the left quad: white times the tint.
    Rgb orange = pixel(image, 20, 36);
    EXPECT_EQ(orange.r, 255);
    EXPECT_NEAR(orange.g, 128, 1);  // 0.5 through linear light and back
    EXPECT_EQ(orange.b, 0);
    // Top-left quadrant: red times the tint stays red.
    EXPECT_EQ(pixel(image, 12, 28), red);
    // Half green over the grey background, blended in linear light.
    float bg = srgb_to_linear(0.2f);
    int g = int(std::lround(linear_to_srgb(0.5f + 0.5f * bg) * 255.0f));
    int rb = int(std::lround(linear_to_srgb(0.5f * bg) * 255.0f));
    Rgb blended = pixel(image, 48, 32);
    EXPECT_NEAR(blended.g, g, 1);
    EXPECT_NEAR(blended.r, rb, 1);
    EXPECT_NEAR(blended.b, rb, 1);
}

TEST_F(RendererTest, DepthOrdersQuadsAndEqualDepthKeepsSubmissionOrder) {
    Image image = render([&](Renderer& r) {
        Quad top = quad_at({-8, 0}, 16, 0);  // red, submitted first but deeper
        top.depth = 2.0f;
        Quad under = quad_at({-8, 0}, 24, 2);  // blue, bigger
        under.depth = 1.0f;
        r.draw_quad(top);
        r.draw_quad(under);
        Quad first = quad_at({16, 0}, 8, 0);
        Quad second = quad_at({16, 0}, 8, 1);
        r.draw_quad(first);
        r.draw_quad(second);
    });
    EXPECT_EQ(pixel(image, 24, 32), red);
    EXPECT_EQ(pixel(image, 24 - 10, 32), blue);
    EXPECT_EQ(pixel(image, 48, 32), green);
}

TEST_F(RendererTest, QuadsOfOneTextureShareOneDrawCall) {
    render([&](Renderer& r) {
        for (int i = 0; i < 500; ++i) r.draw_quad(quad_at({float(i % 40 - 20), float(i / 40 - 6)}, 4, i % 4, i % 8));
    });
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 1u);
    EXPECT_EQ(renderer->last_frame_stats().quads, 500u);

    render([&](Renderer& r) {
        r.draw_quad(quad_at({0, 0}, 4, 0));
        Quad plain = quad_at({4, 0}, 4, 0);
        plain.texture = white_texture;
        r.draw_quad(plain);
        r.draw_quad(quad_at({8, 0}, 4, 0));
    });
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 3u);
}

TEST_F(RendererTest, TileMapChunkDrawsEveryPresentTileInPlace) {
    constexpr uint32_t n = 8;
    constexpr float tile = 6.0f;
    TileMapId map = renderer->create_tile_map({atlas, layout, {n, n}});
    std::vector<Tile> tiles(n * n);
    const Rgb solid[] = {red, green, blue};
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x < n; ++x) {
            Tile& t = tiles[y * n + x];
            t.present = (x * 3 + y) % 4 != 0;
            t.index = (x + 2 * y) % 3;
        }
    }
    // A tinted tile, and a flipped quadrant tile.
    tiles[1 * n + 2] = Tile{quadrant_cell, flip_none, {0.0f, 1.0f, 1.0f, 1.0f}, true};
    tiles[5 * n + 6] = Tile{quadrant_cell, flip_horizontal | flip_vertical, {}, true};
    renderer->set_tiles(map, tiles);
    const glm::vec2 origin{-24.0f, -24.0f};

    Image image = render([&](Renderer& r) { r.draw_tile_map(map, {origin, {tile, tile}, 0.0f}); });
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 1u);
    Camera2d camera = pixel_camera();
    auto at = [&](uint32_t x, uint32_t y, float fx, float fy) {
        glm::vec2 world = origin + glm::vec2(float(x) + fx, float(y) + fy) * tile;
        glm::vec2 p = camera.world_to_viewport(world, {float(size), float(size)});
        return pixel(image, uint32_t(p.x), uint32_t(p.y));
    };
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x < n; ++x) {
            const Tile& t = tiles[y * n + x];
            if (t.index == quadrant_cell) continue;
            Rgb expected = t.present ? solid[t.index] : grey;
            EXPECT_EQ(at(x, y, 0.5f, 0.5f), expected) << "tile " << x << "," << y;
        }
    }
    // Quadrant (2, 1) tinted cyan: red goes black, white goes cyan. World y grows upward, so the
    // image's top row is the tile's upper half.
    EXPECT_EQ(at(2, 1, 0.25f, 0.75f), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(2, 1, 0.75f, 0.25f), (Rgb{0, 255, 255}));
    EXPECT_EQ(at(6, 5, 0.25f, 0.75f), white);
    EXPECT_EQ(at(6, 5, 0.75f, 0.75f), blue);
    EXPECT_EQ(at(6, 5, 0.25f, 0.25f), green);
    EXPECT_EQ(at(6, 5, 0.75f, 0.25f), red);
    // Outside the map.
    EXPECT_EQ(pixel(image, 2, 2), grey);

    // Changing one tile shows in the next frame; a removed tile leaves the background.
    renderer->set_tile(map, 1, 0, Tile{0, flip_none, {}, true});
    renderer->set_tile(map, 1, 1, Tile{});
    image = render([&](Renderer& r) { r.draw_tile_map(map, {origin, {tile, tile}, 0.0f}); });
    EXPECT_EQ(at(1, 0, 0.5f, 0.5f), red);
    EXPECT_EQ(at(1, 1, 0.5f, 0.5f), grey);
    renderer->destroy_tile_map(map);
}

TEST_F(RendererTest, TileMapsAndQuadsInterleaveByDepth) {
    TileMapId map = renderer->create_tile_map({atlas, layout, {1, 1}});
    renderer->set_tile(map, 0, 0, Tile{2, flip_none, {}, true});
    Image image = render([&](Renderer& r) {
        Quad above = quad_at({0, 0}, 8, 0);
        above.depth = 10.0f;
        r.draw_quad(above);
        r.draw_tile_map(map, {{-8, -8}, {16, 16}, 1.0f});
        Quad below = quad_at({0, 0}, 24, 1);
        below.depth = 0.0f;
        r.draw_quad(below);
    });
    EXPECT_EQ(pixel(image, 32, 32), red);
    EXPECT_EQ(pixel(image, 26, 32), blue);
    EXPECT_EQ(pixel(image, 22, 32), green);
    renderer->destroy_tile_map(map);
}

// Maps wholly off the target cost no draw; one that reaches in by a single tile is still drawn.
TEST_F(RendererTest, TileMapsOffTheTargetAreNotDrawn) {
    TileMapId map = renderer->create_tile_map({atlas, layout, {4, 4}});
    renderer->set_tiles(map, std::vector<Tile>(16, Tile{1, flip_none, {}, true}));
    // The target spans -32 to 32 on both axes; each map is 16 units square.
    const glm::vec2 off[] = {{40, -8}, {-60, -8}, {-8, 33}, {-8, -49}, {100, 100}};
    Image image = render([&](Renderer& r) {
        for (glm::vec2 origin : off) r.draw_tile_map(map, {origin, {4, 4}, 0.0f});
        r.draw_tile_map(map, {{28, 28}, {4, 4}, 0.0f});  // its corner tile covers 28..32
    });
    EXPECT_EQ(renderer->last_frame_stats().tile_maps, 1u);
    EXPECT_EQ(renderer->last_frame_stats().culled.tile_maps, 5u);
    EXPECT_EQ(pixel(image, 62, 1), green);
    EXPECT_EQ(pixel(image, 58, 1), grey);

    // Moving the camera brings a culled map back.
    Camera2d camera = pixel_camera();
    camera.position = {48, 0};
    ASSERT_TRUE(renderer->begin_frame(camera));
    renderer->draw_tile_map(map, {off[0], {4, 4}, 0.0f});
    renderer->end_frame(true);
    image = renderer->take_capture();
    EXPECT_EQ(renderer->last_frame_stats().tile_maps, 1u);
    EXPECT_EQ(renderer->last_frame_stats().culled.tile_maps, 0u);
    EXPECT_EQ(pixel(image, 32, 32), green);
    renderer->destroy_tile_map(map);
}

// Quads and kaleidoscope layers wholly off the target are left out; a rotated quad whose corner
// alone reaches in, and a layer overlapping the edge, are drawn.
TEST_F(RendererTest, QuadsAndLayersOffTheTargetAreNotDrawn) {
    Image image = render([&](Renderer& r) {
        r.draw_quad(quad_at({60, 0}, 16, 0));     // 52..68: beyond the right edge at 32
        r.draw_quad(quad_at({0, -45}, 16, 0));    // below
        r.draw_quad(quad_at({-41, 41}, 16, 0));   // off the top left corner
        Quad turned = quad_at({42, 0}, 16, 1, flip_none);
        quad_axes(turned, {16, 16}, 0.785398f);   // its corner reaches 42 - 11.3, inside
        r.draw_quad(turned);
        KaleidoscopeQuad off, edge;
        off.centre = {0, 80};
        quad_axes_of(off, 20);
        edge.centre = {-35, 0};
        quad_axes_of(edge, 20);
        r.draw_kaleidoscope(off);
        r.draw_kaleidoscope(edge);
    });
    const FrameStats& stats = renderer->last_frame_stats();
    EXPECT_EQ(stats.culled.quads, 3u);
    EXPECT_EQ(stats.quads, 1u);
    EXPECT_EQ(stats.culled.kaleidoscopes, 1u);
    EXPECT_EQ(stats.kaleidoscopes, 1u);
    EXPECT_EQ(pixel(image, 63, 32), green);  // the turned quad's corner
}

TEST_F(RendererTest, CameraPositionAndScaleMoveTheView) {
    Camera2d camera;
    camera.position = {16.0f, 0.0f};
    camera.scale = 0.5f;  // two pixels per world unit
    ASSERT_TRUE(renderer->begin_frame(camera));
    renderer->draw_quad(quad_at({16, 0}, 8, 0));
    renderer->end_frame(true);
    Image image = renderer->take_capture();
    EXPECT_EQ(pixel(image, 24, 24), red);
    EXPECT_EQ(pixel(image, 39, 39), red);
    EXPECT_EQ(pixel(image, 23, 32), grey);
    EXPECT_EQ(pixel(image, 40, 32), grey);
}

TEST_F(RendererTest, ResizedTargetRendersAtTheNewSize) {
    renderer->resize(40, 20);
    Image image = render([&](Renderer& r) { r.draw_quad(quad_at({0, 0}, 4, 1)); });
    ASSERT_EQ(image.width, 40u);
    ASSERT_EQ(image.height, 20u);
    EXPECT_EQ(pixel(image, 20, 10), green);
    EXPECT_EQ(pixel(image, 0, 0), grey);
}

// A full-frame pass that paints the whole target one colour, as post-processing would.
class FillPass final : public FramePass {
public:
    explicit FillPass(LinearRgba colour) : colour_(colour) {}
    void record(const FramePassContext& ctx) override {
        VkRenderingAttachmentInfo colour{};
        colour.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        colour.imageView = ctx.destination;
        colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        colour.clearValue.color = {{colour_.r, colour_.g, colour_.b, colour_.a}};
        VkRenderingInfo ri{};
        ri.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
        ri.renderArea = {{0, 0}, ctx.extent};
        ri.layerCount = 1;
        ri.colorAttachmentCount = 1;
        ri.pColorAttachments = &colour;
        vkCmdBeginRendering(ctx.cmd, &ri);
        vkCmdEndRendering(ctx.cmd);
    }

private:
    LinearRgba colour_;
};

OverlayQuad overlay_rect(float x0, float y0, float x1, float y1, LinearRgba colour, TextureId texture = white_texture) {
    OverlayQuad q;
    q.texture = texture;
    q.rect = {x0, y0, x1, y1};
    q.colour = colour;
    return q;
}

TEST_F(RendererTest, OverlayDrawsOverTheWorldAndAfterTheFramePasses) {
    // Without passes: the overlay covers a world quad of any depth, in pixels from the top left.
    Image image = render([&](Renderer& r) {
        r.draw_overlay(overlay_rect(0, 0, 16, 8, {0, 0, 1, 1}));
        Quad top = quad_at({-24, 24}, 16, 0);  // red, top left corner of the target
        top.depth = 100.0f;
        r.draw_quad(top);
    });
    EXPECT_EQ(pixel(image, 2, 2), blue);
    EXPECT_EQ(pixel(image, 15, 7), blue);
    EXPECT_EQ(pixel(image, 2, 12), red);
    EXPECT_EQ(pixel(image, 16, 2), grey);
    EXPECT_EQ(renderer->last_frame_stats().overlay_quads, 1u);

    // With a pass that paints everything green: the world is gone, the overlay is on top.
    FillPass pass({0, 1, 0, 1});
    renderer->add_pass(&pass);
    image = render([&](Renderer& r) {
        r.draw_quad(quad_at({0, 0}, 32, 0));
        r.draw_overlay(overlay_rect(8, 8, 24, 24, {1, 0, 0, 1}));
        r.draw_overlay(overlay_rect(16, 16, 32, 32, {0, 0, 1, 0.5f}));  // later overlays blend on top
    });
    renderer->remove_pass(&pass);
    EXPECT_EQ(pixel(image, 10, 10), red);
    EXPECT_EQ(pixel(image, 40, 40), green);
    Rgb blended = pixel(image, 20, 20);  // half blue over red, mixed in linear light
    EXPECT_NEAR(blended.r, 188, 2);
    EXPECT_NEAR(blended.b, 188, 2);
    EXPECT_NEAR(pixel(image, 28, 28).g, 188, 2);
}

TEST_F(RendererTest, LargeOpaqueOverlayBoxesKeepTheirPlaceInTheOrder) {
    renderer->resize(300, 300);
    Image image = render([&](Renderer& r) {
        r.draw_overlay(overlay_rect(0, 0, 150, 300, {0, 0, 1, 0.5f}));   // blended, under the box
        r.draw_overlay(overlay_rect(20, 20, 280, 280, {0, 0, 0, 1}));    // a large opaque box
        r.draw_overlay(overlay_rect(40, 40, 60, 60, {1, 0, 0, 0.5f}));   // blended, over it
    });
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 3u);
    EXPECT_EQ(pixel(image, 10, 150), (Rgb{35, 35, 190}));  // half blue over the grey clear colour
    EXPECT_EQ(pixel(image, 100, 100), (Rgb{0, 0, 0}));
    EXPECT_NEAR(pixel(image, 50, 50).r, 188, 2);
    EXPECT_EQ(pixel(image, 50, 50).b, 0);
    EXPECT_EQ(pixel(image, 290, 150), grey);
}

TEST_F(RendererTest, CoverageTexturesScaleTheAlphaAndUpdatesArriveBeforeTheNextFrame) {
    // Two texels: full and no coverage.
    const uint8_t texels[2] = {255, 0};
    TextureId coverage = renderer->create_texture(2, 1, TextureFormat::Coverage8, texels);
    OverlayQuad q = overlay_rect(0, 0, 32, 16, {1, 1, 0, 1}, coverage);
    q.source = {0, 0, 2, 1};
    Image image = render([&](Renderer& r) { r.draw_overlay(q); });
    EXPECT_EQ(pixel(image, 8, 8), (Rgb{255, 255, 0}));
    EXPECT_EQ(pixel(image, 24, 8), grey);

    const uint8_t swapped[2] = {0, 255};
    renderer->update_texture(coverage, {0, 0, 2, 1}, swapped);
    image = render([&](Renderer& r) { r.draw_overlay(q); });
    EXPECT_EQ(pixel(image, 8, 8), grey);
    EXPECT_EQ(pixel(image, 24, 8), (Rgb{255, 255, 0}));
    // A region outside the texture is refused rather than written past its end.
    renderer->update_texture(coverage, {1, 0, 2, 1}, swapped);
    image = render([&](Renderer& r) { r.draw_overlay(q); });
    EXPECT_EQ(pixel(image, 24, 8), (Rgb{255, 255, 0}));
    renderer->destroy_texture(coverage);
}

TEST_F(RendererTest, ScreenshotWritesAPngThatReadsBack) {
    Image image = render([&](Renderer& r) { r.draw_quad(quad_at({0, 0}, 32, quadrant_cell)); });
    auto dir = std::filesystem::temp_directory_path() / ("brennic-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / "shot.png";
    ASSERT_EQ(write_png(image, path), "");
    Image back = load_image(path);
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary file left
    // A target under a file reports the error and leaves nothing behind.
    EXPECT_NE(write_png(image, dir / "shot.png" / "inner.png"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

TEST(ImageTest, MissingOrBrokenImageStopsWithAClearMessage) {
    try {
        load_image("/nonexistent/tiles.png");
        FAIL() << "expected Fatal";
    } catch (const Fatal& e) {
        EXPECT_STREQ(e.what(), "Could not find /nonexistent/tiles.png: No such file or directory (os error 2)");
    }
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_THROW(decode_image(junk, sizeof junk, "junk.png"), Fatal);
}

TEST(CameraTest, AutoMaxKeepsAspectWithinTheLimits) {
    Camera2d camera;
    camera.scaling = ScalingMode::auto_max(1600.0f, 900.0f);
    EXPECT_EQ(camera.visible_size({1280, 720}), glm::vec2(1600, 900));
    EXPECT_EQ(camera.visible_size({1920, 1080}), glm::vec2(1600, 900));
    EXPECT_EQ(camera.visible_size({1000, 1000}), glm::vec2(900, 900));
    EXPECT_EQ(camera.visible_size({2000, 500}), glm::vec2(1600, 400));
    camera.scale = 0.1f;
    glm::vec2 v = camera.visible_size({1280, 720});
    EXPECT_FLOAT_EQ(v.x, 160.0f);
    EXPECT_FLOAT_EQ(v.y, 90.0f);
    camera.position = {100.0f, -50.0f};
    glm::vec2 centre = camera.viewport_to_world({640, 360}, {1280, 720});
    EXPECT_FLOAT_EQ(centre.x, 100.0f);
    EXPECT_FLOAT_EQ(centre.y, -50.0f);
    glm::vec2 corner = camera.viewport_to_world({0, 0}, {1280, 720});
    EXPECT_FLOAT_EQ(corner.x, 20.0f);
    EXPECT_FLOAT_EQ(corner.y, -5.0f);
    glm::vec2 back = camera.world_to_viewport(corner, {1280, 720});
    EXPECT_NEAR(back.x, 0.0f, 1e-3);
    EXPECT_NEAR(back.y, 0.0f, 1e-3);
}

TEST(RendererStartTest, NoVulkanDriverStopsWithAClearMessage) {
    const char* old = std::getenv("VK_ICD_FILENAMES");
    std::string saved = old ? old : "";
    ::setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
    try {
        Renderer::offscreen(8, 8);
        ADD_FAILURE() << "expected Fatal";
    } catch (const Fatal& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot start rendering"), std::string::npos) << e.what();
    }
    if (old) {
        ::setenv("VK_ICD_FILENAMES", saved.c_str(), 1);
    } else {
        ::unsetenv("VK_ICD_FILENAMES");
    }
}

}  // namespace
}  // namespace brennic::render
