// The burn-in pass on lavapipe: the history a frame reads is the previous frame's output, the
// history follows the target's size, the shader uses the settings it is given, and the camera's
// look reaches the renderer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ecs/transform.h"
#include "engine/ecs/world.h"
#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "game/base/camera.h"
#include "game/camera/look.h"
#include "game/post_processing/post_processing.h"
#include "shaders/post_processing_frag.h"
#include "shaders/post_processing_lit_frag.h"
#include "shaders/post_processing_vert.h"

namespace brennic::game {
namespace {

constexpr uint32_t kWidth = 64, kHeight = 48;

int red(const render::Image& image, uint32_t x, uint32_t y) { return image.at(x, y)[0]; }
// The settings act on linear values while a captured image holds sRGB bytes, so expectations are
// converted first: linear 0.6 becomes 203, not 153.
int srgb_byte(float linear) { return int(std::lround(255.0f * render::linear_to_srgb(linear))); }

// Settings that leave the picture alone but for the burn-in: no dither, tint or vignette.
PostProcessSettings plain() {
    PostProcessSettings s;
    s.shader_constant_a = 0.0f;
    s.shader_constant_b = 0.0f;
    s.shader_constant_f = 0.0f;
    s.resolution = {float(kWidth), float(kHeight)};
    return s;
}

class PostProcessTest : public ::testing::Test {
protected:
    // One renderer serves the whole suite. release() gives up ownership to the raw pointer, so
    // TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { renderer = render::Renderer::offscreen(kWidth, kHeight).release(); }
    static void TearDownTestSuite() {
        delete renderer;
        renderer = nullptr;
    }
    void SetUp() override {
        // Tests change the shared renderer's size, clear colour and look, so each test puts them
        // back first. The pass is made anew as well, which starts its history and its count of
        // histories afresh.
        renderer->resize(kWidth, kHeight);
        renderer->set_clear_colour({0.0f, 0.0f, 0.0f, 1.0f});
        renderer->set_look({});
        node = std::make_unique<PostProcessNode>(*renderer);
        settings = world.spawn(plain());
    }
    void TearDown() override { node.reset(); }

    // Refers to the component inside the world, so a change shows in the next frame(), when
    // prepare reads it. It must not be called once the entity is despawned, as the pointer is not
    // checked.
    PostProcessSettings& s() { return *world.get_mut<PostProcessSettings>(settings); }

    // One frame; `lit` draws a white square of 16 pixels in the middle.
    render::Image frame(bool lit) {
        // The settings go to the pass before the frame begins. Passing true to end_frame asks for
        // the capture that take_capture then returns.
        node->prepare(world);
        EXPECT_TRUE(renderer->begin_frame(render::Camera2d{}));
        if (lit) {
            render::Quad q;
            render::quad_axes(q, {16.0f, 16.0f});
            renderer->draw_quad(q);
        }
        renderer->end_frame(true);
        return renderer->take_capture();
    }

    static inline render::Renderer* renderer = nullptr;
    std::unique_ptr<PostProcessNode> node;
    ecs::World world;
    ecs::Entity settings;
};

TEST_F(PostProcessTest, EachFrameReadsThePreviousFramesOutputAsItsHistory) {
    // The centre, (32, 24), lies inside the white square, which covers about x 24 to 40 and y 16
    // to 32. The pixel (2, 2) used below lies outside it and is never lit.
    const uint32_t cx = kWidth / 2, cy = kHeight / 2;
    render::Image first = frame(true);
    EXPECT_EQ(renderer->last_frame_stats().frame_passes, 1u);
    EXPECT_EQ(red(first, cx, cy), 255);
    // The history is compared with the whole captured picture, byte for byte, so it has to be the
    // finished output and not the scene before the pass.
    EXPECT_EQ(node->pass().read_history().pixels, first.pixels);

    // The square is gone, but its afterglow is the history (white) kept at 0.6.
    render::Image second = frame(false);
    EXPECT_NEAR(red(second, cx, cy), srgb_byte(0.6f), 1);
    EXPECT_EQ(red(second, 2, 2), 0);
    EXPECT_EQ(node->pass().read_history().pixels, second.pixels);
    // And the afterglow of the afterglow.
    render::Image third = frame(false);
    // White fades by the same factor again: 1.0, then 0.6, then 0.6 * 0.6 = 0.36, or bytes 255,
    // 203 and 162. Had the history been the drawn scene instead of the output, this frame would be
    // black.
    EXPECT_NEAR(red(third, cx, cy), srgb_byte(0.36f), 1);

    // A fast camera (small motion factor) keeps less of the history.
    frame(true);
    s().motion_factor = 0.4f;
    render::Image moving = frame(false);
    EXPECT_NEAR(red(moving, cx, cy), srgb_byte(0.3f), 1);
}

TEST_F(PostProcessTest, ResizeRemakesTheHistoryAtTheTargetsSize) {
    frame(true);
    EXPECT_EQ(node->pass().histories_made(), 1u);
    EXPECT_EQ(node->pass().history_size(), glm::uvec2(kWidth, kHeight));
    // A second frame at the same size must reuse the history, so the count stays at 1. It also
    // leaves an afterglow in the centre, which would show at (40, 15), the centre of the 80 by 30
    // target, if the old history were carried over.
    frame(false);
    EXPECT_EQ(node->pass().histories_made(), 1u);
    renderer->resize(80, 30);
    render::Image resized = frame(false);
    EXPECT_EQ(node->pass().histories_made(), 2u);
    EXPECT_EQ(node->pass().history_size(), glm::uvec2(80, 30));
    // The new history starts black: nothing of the old frames burns in at the new size.
    EXPECT_EQ(red(resized, 40, 15), 0);
    EXPECT_EQ(node->pass().read_history().pixels, resized.pixels);
}

TEST_F(PostProcessTest, ShaderFollowsTheSettings) {
    // One case of the table: set changes the plain settings, one frame is drawn with or without
    // the square, and the red byte at (x, y) is compared with expected. The text in what names the
    // case when it fails.
    struct Row {
        const char* what;
        void (*set)(PostProcessSettings&);
        bool lit;
        uint32_t x, y;
        int expected;
    };
    // The lit rows read the centre of the white square and the others read the black background at
    // (2, 2). A tint strength of 0.1 therefore lifts black to linear 0.1, byte 89, but leaves
    // white at 255.
    const Row rows[] = {
        {"fade halves", [](PostProcessSettings& p) { p.fade = 0.5f; }, true, 32, 24, srgb_byte(0.5f)},
        {"decay 1 is white", [](PostProcessSettings& p) { p.decay = 1.0f; }, false, 2, 2, 255},
        {"decay 0.5 half way", [](PostProcessSettings& p) { p.decay = 0.5f; }, false, 2, 2, srgb_byte(0.5f)},
        {"tint seeps into black",
         [](PostProcessSettings& p) {
             p.tint = {1.0f, 0.0f, 0.0f};
             p.shader_constant_b = 0.1f;
         },
         false, 2, 2, srgb_byte(0.1f)},
        {"tint leaves white", [](PostProcessSettings& p) {
             p.tint = {1.0f, 0.0f, 0.0f};
             p.shader_constant_b = 0.1f;
         },
         true, 32, 24, 255},
    };
    for (const Row& row : rows) {
        // Rows must not affect each other. The white that the row with decay 1 leaves at (2, 2)
        // could otherwise burn into the next row, which expects linear 0.5 at the same pixel.
        s() = plain();
        node = std::make_unique<PostProcessNode>(*renderer);  // a fresh, black history
        row.set(s());
        render::Image image = frame(row.lit);
        EXPECT_NEAR(red(image, row.x, row.y), row.expected, 1) << row.what;
    }
    // The vignette darkens the corners, and the dither stirs flat colours a little.
    s() = plain();
    s().shader_constant_f = 0.005f;
    // A white background gives the vignette something to darken everywhere. The corner must come
    // out more than 20 levels below the centre, and the clear colour returns to black before the
    // dither is measured.
    renderer->set_clear_colour({1.0f, 1.0f, 1.0f, 1.0f});
    render::Image vignette = frame(false);
    renderer->set_clear_colour({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_LT(red(vignette, 0, 0), red(vignette, 32, 24) - 20);
    s() = plain();
    s().shader_constant_a = 0.02f;
    // With fade 0 and decay 0.5 the row should be an even grey, so the spread along it measures
    // the dither: above 0 levels, but below 12.
    s().fade = 0.0f;
    s().decay = 0.5f;
    render::Image dither = frame(false);
    int lowest = 255, highest = 0;
    for (uint32_t x = 0; x < kWidth; ++x) {
        lowest = std::min(lowest, red(dither, x, 10));
        highest = std::max(highest, red(dither, x, 10));
    }
    EXPECT_GT(highest, lowest);
    EXPECT_LT(highest - lowest, 12);
}

TEST_F(PostProcessTest, WithoutSettingsThePictureGoesOnUnprocessed) {
    // prepare now finds no settings and clears them in the pass, so no frame pass is counted while
    // the square is still drawn. From here on s() must not be used.
    world.despawn(settings);
    render::Image image = frame(true);
    EXPECT_EQ(renderer->last_frame_stats().frame_passes, 0u);
    EXPECT_EQ(red(image, 32, 24), 255);
    // Two sets of settings are as good as none.
    world.spawn(plain());
    world.spawn(plain());
    frame(true);
    EXPECT_EQ(renderer->last_frame_stats().frame_passes, 0u);
}

// Lit by the pass itself or by the renderer's lighting pass before it, a frame comes out the same,
// with one full-frame pass less.
TEST_F(PostProcessTest, LightingTheFrameInThePassMatchesTheLightingPass) {
    // The fixture's pass is dropped so that only the passes made below take part.
    node.reset();
    render::Look look;
    look.tone_mapping = render::ToneMapping::ReinhardLuminance;
    look.lights = render::LightSettings{};
    renderer->set_look(look);
    // Draws the same scene with whichever pass it is given. It sets the settings on the pass
    // directly, without prepare, and the local block outlives the frame that uses it.
    auto draw = [&](render::PostProcessPass& pass) {
        PostProcessSettings settings = plain();
        settings.shader_constant_b = 0.3f;
        settings.tint = {0.2f, 0.5f, 0.9f};
        pass.set_settings(std::as_bytes(std::span(&settings, 1)));
        EXPECT_TRUE(renderer->begin_frame(render::Camera2d{}));
        render::Quad q;
        render::quad_axes(q, {40.0f, 30.0f});
        q.tint = {0.9f, 0.6f, 0.3f, 1.0f};
        renderer->draw_quad(q);
        const glm::vec2 at[] = {{-20, 10}, {0, 0}, {25, -15}};
        // The three lights differ, so a mix-up between them would show: their ranges are 12, 18
        // and 24, and their green is 0.5, 0.75 and 1.0.
        for (int i = 0; i < 3; ++i) {
            render::PointLight2d light;
            light.range = 12.0f + 6.0f * float(i);
            light.inner_range = 2.0f;
            light.intensity = 1.5f;
            light.colour = {1.0f, 0.5f + 0.25f * float(i), 0.3f, 1.0f};
            renderer->draw_light(at[i], 0.0f, light);
        }
        renderer->end_frame(true);
        return renderer->take_capture();
    };
    render::Image separate, together;
    uint32_t separate_draws = 0;
    {
        // With the lit shader left empty the pass can't light the frame, so the renderer's own
        // lighting pass does it. The braces end this pass before the second one is made.
        render::PostProcessPass pass(*renderer, {shader_post_processing_frag, {}, shader_post_processing_vert},
                                     uint32_t(sizeof(PostProcessSettings)));
        EXPECT_FALSE(pass.lights_frame());
        separate = draw(pass);
        separate_draws = renderer->last_frame_stats().draw_calls;
    }
    {
        render::PostProcessPass pass(*renderer,
                                     {shader_post_processing_frag, shader_post_processing_lit_frag,
                                      shader_post_processing_vert},
                                     uint32_t(sizeof(PostProcessSettings)));
        EXPECT_TRUE(pass.lights_frame());
        together = draw(pass);
        // Lighting inside the pass saves one full-frame draw, so adding 1 gives the separate
        // count.
        EXPECT_EQ(renderer->last_frame_stats().draw_calls + 1, separate_draws);
    }
    // The loop below indexes both images by the first one's size, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(separate.pixels.size(), together.pixels.size());
    int worst = 0, lit_pixels = 0;
    for (size_t i = 0; i < separate.pixels.size(); ++i) {
        worst = std::max(worst, std::abs(int(separate.pixels[i]) - int(together.pixels[i])));
    }
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Two black pictures would match too, so this counts the pixels more than 10 levels
        // brighter than the corner, which lies outside the quad.
        for (uint32_t x = 0; x < kWidth; ++x) lit_pixels += red(together, x, y) > red(together, 0, 0) + 10;
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(lit_pixels, 100);  // the lights show
}

TEST_F(PostProcessTest, CameraLookDrawsTheCamerasViewLightsAndForms) {
    node.reset();
    ecs::World scene;
    render::LightSettings lights;
    scene.spawn(MainCamera{}, ecs::Transform{}, OrthographicProjection{1.0f, render::ScalingMode::window_size()},
                render::ToneMapping::ReinhardLuminance, lights, plain());
    render::PointLight2d light;
    light.range = 10.0f;
    scene.spawn(ecs::GlobalTransform{}, light);
    ecs::GlobalTransform at;
    // The fourth column of the matrix holds the translation, and its last component must stay 1.
    // At one unit per pixel, x = 5 is well inside the 64-pixel view.
    at.matrix[3] = glm::vec4(5.0f, 0.0f, 1.0f, 1.0f);
    scene.spawn(at, render::SquareMesh{4.0f}, render::KaleidoscopeMaterial{{1, 1, 1, 1}, 3, 0.4f, 0.0f, 0.0f});
    CameraLook look(*renderer);
    // No prepare is called here: CameraLook has to bring the lights, the form and the settings
    // from the scene to the renderer itself. Without a begun frame, end_frame and the counts would
    // mean nothing, hence the ASSERT.
    ASSERT_TRUE(look.begin_frame(scene, 1.0f));
    renderer->end_frame();
    const render::FrameStats& stats = renderer->last_frame_stats();
    EXPECT_EQ(stats.lights, 1u);
    EXPECT_EQ(stats.kaleidoscopes, 1u);
    EXPECT_EQ(stats.frame_passes, 1u);
    EXPECT_TRUE(renderer->look().high_dynamic_range());
    EXPECT_EQ(renderer->look().tone_mapping, render::ToneMapping::ReinhardLuminance);
}

}  // namespace
}  // namespace brennic::game
