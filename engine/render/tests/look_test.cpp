// The look on lavapipe, read back from an offscreen target: point lights reach exactly their
// range, tone mapping brings over-bright colours below white, and kaleidoscope forms have the
// rotational symmetry of their folds. The pictures are left under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/render/look.h"
#include "engine/render/renderer.h"

namespace brennic::render {
namespace {

constexpr uint32_t size = 256;
constexpr float pi = 3.14159265358979f;

// The red channel, 0 to 255.
int red(const Image& image, uint32_t x, uint32_t y) { return image.at(x, y)[0]; }

// A pixel's red channel at a fractional place, interpolated between the four nearest pixels
// (x and y are pixel-centre coordinates).
float sample(const Image& image, float x, float y) {
    x -= 0.5f;
    y -= 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    auto at = [&](float px, float py) {
        const int ix = std::clamp(int(px), 0, int(image.width) - 1), iy = std::clamp(int(py), 0, int(image.height) - 1);
        return float(red(image, uint32_t(ix), uint32_t(iy)));
    };
    return (1 - ty) * ((1 - tx) * at(fx, fy) + tx * at(fx + 1, fy)) + ty * ((1 - tx) * at(fx, fy + 1) + tx * at(fx + 1, fy + 1));
}

// The share of the pixels within `radius` of the target's centre that change by more than 24 of
// 255 when the picture is turned by `degrees` about the centre.
float mismatch_when_turned(const Image& image, float degrees, float radius) {
    const float c = float(image.width) / 2.0f, a = degrees * pi / 180.0f;
    const float cs = std::cos(a), sn = std::sin(a);
    uint32_t total = 0, wrong = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
            if (dx * dx + dy * dy > radius * radius) continue;
            ++total;
            const float turned = sample(image, c + cs * dx - sn * dy, c + sn * dx + cs * dy);
            if (std::fabs(turned - float(red(image, x, y))) > 24.0f) ++wrong;
        }
    }
    return total ? float(wrong) / float(total) : 0.0f;
}

void save(const Image& image, const std::string& name) {
    const auto dir = std::filesystem::path(BRENNIC_BINARY_DIR) / "look_screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(write_png(image, dir / name), "");
}

class LookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        renderer = Renderer::offscreen(size, size).release();
        white = white_texture;
    }
    static void TearDownTestSuite() {
        delete renderer;
        renderer = nullptr;
    }
    void SetUp() override {
        renderer->resize(size, size);
        renderer->set_clear_colour({0.0f, 0.0f, 0.0f, 1.0f});
        renderer->set_look({});
    }

    // One world unit per pixel, the origin in the middle of the target.
    template <typename F>
    static Image render(F&& draw) {
        EXPECT_TRUE(renderer->begin_frame(Camera2d{}));
        draw(*renderer);
        renderer->end_frame(true);
        return renderer->take_capture();
    }

    // A plain quad covering the whole target.
    static Quad backdrop(LinearRgba tint) {
        Quad q;
        q.texture = white;
        q.source = {0, 0, 1, 1};
        quad_axes(q, {float(size), float(size)});
        q.tint = tint;
        return q;
    }

    static KaleidoscopeQuad form(float radius_px, KaleidoscopeMaterial material) {
        KaleidoscopeQuad k;
        k.x_axis = {16.0f * radius_px, 0.0f};
        k.y_axis = {0.0f, 16.0f * radius_px};
        k.material = material;
        return k;
    }

    static inline Renderer* renderer = nullptr;
    static inline TextureId white = 0;
};

Look lit(bool tone_mapped) {
    Look look;
    look.lights = LightSettings{};
    if (tone_mapped) look.tone_mapping = ToneMapping::ReinhardLuminance;
    return look;
}

TEST_F(LookTest, LightBrightensWithinItsRangeAndNotBeyond) {
    renderer->set_look(lit(false));
    PointLight2d light;
    light.range = 60.0f;
    light.inner_range = 10.0f;
    // Lit to the left of the centre; the pixel columns are read along the middle row.
    Image image = render([&](Renderer& r) {
        r.draw_quad(backdrop({1, 1, 1, 1}));
        r.draw_light({-40.0f, 0.0f}, 0.0f, light);
    });
    save(image, "light_range.png");
    EXPECT_EQ(renderer->last_frame_stats().lights, 1u);
    const uint32_t row = size / 2, cx = size / 2 - 40;  // the light's pixel column
    const int ambient = red(image, size - 2, row);      // white at half brightness
    EXPECT_NEAR(ambient, 188, 1);
    // Within the inner range: full brightness (ambient 0.5 + light 1 clips to white).
    EXPECT_EQ(red(image, cx, row), 255);
    EXPECT_EQ(red(image, cx + 9, row), 255);
    // Falling off between the inner range and the range, on both sides alike.
    EXPECT_GT(red(image, cx + 40, row), ambient + 5);
    EXPECT_LT(red(image, cx + 40, row), 255);
    EXPECT_NEAR(red(image, cx + 40, row), red(image, cx - 41, row), 1);  // pixel centres 40.5 away
    EXPECT_GE(red(image, cx + 58, row), ambient);
    // Beyond the range nothing changes: across the tiles the light's bounds touch, too.
    for (uint32_t d : {61u, 64u, 70u, 100u}) EXPECT_EQ(red(image, cx + d, row), ambient) << d;
    EXPECT_EQ(red(image, cx, row - 62), ambient);

    // Off the target the light is left out altogether; a light of no range or not-a-number
    // place lights nothing.
    Image off = render([&](Renderer& r) {
        r.draw_quad(backdrop({1, 1, 1, 1}));
        r.draw_light({400.0f, 0.0f}, 0.0f, light);
        PointLight2d dark = light;
        dark.range = 0.0f;
        r.draw_light({0.0f, 0.0f}, 0.0f, dark);
        r.draw_light({std::numeric_limits<float>::quiet_NaN(), 0.0f}, 0.0f, light);
    });
    EXPECT_EQ(renderer->last_frame_stats().lights, 0u);
    EXPECT_EQ(red(off, size / 2, row), ambient);
}

TEST_F(LookTest, LightsAddUpAndFollowTheCamera) {
    renderer->set_look(lit(false));
    PointLight2d dim;
    dim.intensity = 0.25f;
    dim.range = 30.0f;
    dim.inner_range = 30.0f;  // flat to its edge
    // Two overlapping lights add; a camera moved right by 50 moves the lights left by 50 pixels.
    Camera2d camera;
    camera.position = {50.0f, 0.0f};
    ASSERT_TRUE(renderer->begin_frame(camera));
    renderer->draw_quad(backdrop({1, 1, 1, 1}));
    renderer->draw_light({50.0f, 0.0f}, 0.0f, dim);
    renderer->draw_light({60.0f, 0.0f}, 1.0f, dim);
    renderer->end_frame(true);
    Image image = renderer->take_capture();
    const uint32_t row = size / 2, c = size / 2;
    auto srgb = [](float linear) { return int(std::lround(255.0f * linear_to_srgb(linear))); };
    EXPECT_NEAR(red(image, c - 25, row), srgb(0.75f), 1);   // one light
    EXPECT_NEAR(red(image, c + 5, row), srgb(1.0f), 1);     // both
    EXPECT_NEAR(red(image, c + 35, row), srgb(0.75f), 1);   // the second only
    EXPECT_NEAR(red(image, c + 45, row), srgb(0.5f), 1);    // ambient
}

TEST_F(LookTest, ToneMappingBringsOverBrightColoursBelowWhiteAndKeepsTheirHue) {
    // Three times white: clipped without tone mapping, L / (1 + L) = 0.75 with it.
    const Quad bright = backdrop({3, 3, 3, 1});
    Image clipped = render([&](Renderer& r) { r.draw_quad(bright); });
    EXPECT_EQ(red(clipped, 10, 10), 255);

    Look look;
    look.tone_mapping = ToneMapping::ReinhardLuminance;
    renderer->set_look(look);
    Image mapped = render([&](Renderer& r) { r.draw_quad(bright); });
    EXPECT_NEAR(red(mapped, 10, 10), std::lround(255.0f * linear_to_srgb(0.75f)), 1);

    // An over-bright orange keeps its hue: every channel is divided by the same 1 + L.
    Image orange = render([&](Renderer& r) { r.draw_quad(backdrop({2, 1, 0, 1})); });
    const float l = 0.2126f * 2 + 0.7152f * 1;
    const uint8_t* p = orange.at(10, 10);
    EXPECT_LT(p[0], 255);
    EXPECT_NEAR(p[0], std::lround(255.0f * linear_to_srgb(2 / (1 + l))), 1);
    EXPECT_NEAR(p[1], std::lround(255.0f * linear_to_srgb(1 / (1 + l))), 1);
    EXPECT_EQ(p[2], 0);

    // With lights and tone mapping a strong light over white stays below white.
    renderer->set_look(lit(true));
    PointLight2d strong;
    strong.intensity = 10.0f;
    strong.range = 100.0f;
    Image both = render([&](Renderer& r) {
        r.draw_quad(backdrop({1, 1, 1, 1}));
        r.draw_light({0.0f, 0.0f}, 0.0f, strong);
    });
    save(both, "tone_mapped_light.png");
    EXPECT_LT(red(both, size / 2, size / 2), 255);
    EXPECT_GT(red(both, size / 2, size / 2), red(both, 2, 2));
}

TEST_F(LookTest, KaleidoscopeHasTheRotationalSymmetryOfItsFolds) {
    renderer->set_look(lit(true));
    for (uint32_t folds : {1u, 3u, 8u}) {
        KaleidoscopeMaterial m;
        m.colour = {0.6f, 0.6f, 0.6f, 1.0f};
        m.folds = folds;
        m.ratio = 0.4f;
        m.phase = 0.0f;
        Image image = render([&](Renderer& r) { r.draw_kaleidoscope(form(100.0f, m)); });
        save(image, "kaleidoscope_" + std::to_string(folds) + ".png");
        EXPECT_EQ(renderer->last_frame_stats().kaleidoscopes, 1u);
        // The same after a turn of one fold, different after half a fold: no finer symmetry.
        const float fold = 360.0f / float(folds);
        EXPECT_LT(mismatch_when_turned(image, fold, 110.0f), 0.01f) << folds;
        EXPECT_GT(mismatch_when_turned(image, fold / 2.0f, 110.0f), 0.08f) << folds;
        // With phase 0 a point lies along +x (to the right) and a hollow half a fold round.
        const float c = float(size) / 2.0f, a = (fold / 2.0f) * pi / 180.0f;
        EXPECT_GT(sample(image, c + 80.0f, c), sample(image, c + 80.0f * std::cos(a), c - 80.0f * std::sin(a)) + 40.0f)
            << folds;
    }
}

TEST_F(LookTest, KaleidoscopePhaseTurnsTheFormAndAlphaBlendsIt) {
    KaleidoscopeMaterial m;
    m.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    m.folds = 3;
    m.ratio = 0.3f;
    Image upright = render([&](Renderer& r) { r.draw_kaleidoscope(form(100.0f, m)); });
    m.phase = 90.0f;
    Image turned = render([&](Renderer& r) { r.draw_kaleidoscope(form(100.0f, m)); });
    // Turned by 90 degrees counter-clockwise, y up: the point at +x is now at +y (up).
    const float c = float(size) / 2.0f;
    EXPECT_NEAR(sample(turned, c, c - 80.0f), sample(upright, c + 80.0f, c), 8.0f);
    EXPECT_LT(sample(turned, c + 80.0f, c), sample(upright, c + 80.0f, c) - 40.0f);

    // Half-transparent over a red backdrop: the form's alpha mixes it with what lies beneath.
    m.colour = {0.0f, 0.0f, 1.0f, 0.5f};
    Image blended = render([&](Renderer& r) {
        Quad back = backdrop({1, 0, 0, 1});
        back.depth = -1.0f;
        r.draw_quad(back);
        r.draw_kaleidoscope(form(100.0f, m));
    });
    const uint8_t* p = blended.at(size / 2 + 20, size / 2);  // inside the body
    EXPECT_GT(p[0], 100);
    EXPECT_GT(p[2], 100);
}

TEST_F(LookTest, KaleidoscopeRunsDrawEachLayerWithItsOwnInputsInPaintersOrder) {
    // A grid of 32 x 32 small discs, each of its own colour (more layers than the frame's arrays
    // first hold), drawn by one call; then discs below and above a quad that covers them all.
    constexpr int n = 32;
    constexpr float cell = float(size) / n;
    auto colour_of = [](int i, int j) { return LinearRgba{float(i) / (n - 1), float(j) / (n - 1), 0.5f, 1.0f}; };
    auto disc = [&](int i, int j, float depth) {
        KaleidoscopeQuad k = form(cell * 0.45f, {colour_of(i, j), 1, 1.0f, 0.0f, 0.0f});
        k.centre = {(float(i) + 0.5f) * cell - float(size) / 2, float(size) / 2 - (float(j) + 0.5f) * cell};
        k.depth = depth;
        return k;
    };
    Image grid = render([&](Renderer& r) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) r.draw_kaleidoscope(disc(i, j, 0.0f));
    });
    save(grid, "kaleidoscope_grid.png");
    EXPECT_EQ(renderer->last_frame_stats().kaleidoscopes, uint32_t(n * n));
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 1u);
    // Each disc shows its own colour: red grows to the right along a row and green downward
    // along a column, from none at the first disc (a layer's inputs mixed up would break this).
    auto at = [&](int i, int j) { return grid.at(uint32_t((float(i) + 0.5f) * cell), uint32_t((float(j) + 0.5f) * cell)); };
    for (int k = 0; k + 1 < n; ++k) {
        EXPECT_LE(at(k, 7)[0], at(k + 1, 7)[0]) << k;
        EXPECT_LE(at(7, k)[1], at(7, k + 1)[1]) << k;
    }
    EXPECT_LT(at(0, 7)[0], 10);
    EXPECT_GT(at(n - 1, 7)[0], 200);
    EXPECT_LT(at(7, 0)[1], 10);
    EXPECT_GT(at(7, n - 1)[1], 200);
    EXPECT_LT(at(12, 3)[0], at(13, 3)[0]) << "neighbours differ";

    // Below, a black quad, above: discs at depth 2 over it, discs at depth 0 hidden by it.
    Image layered = render([&](Renderer& r) {
        r.draw_kaleidoscope(disc(4, 16, 2.0f));
        Quad cover = backdrop({0.0f, 0.0f, 0.0f, 1.0f});
        cover.depth = 1.0f;
        r.draw_quad(cover);
        r.draw_kaleidoscope(disc(28, 16, 0.0f));
        r.draw_kaleidoscope(disc(29, 16, 0.0f));
    });
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 3u) << "two discs below, the quad, one disc above";
    EXPECT_GT(red(layered, uint32_t(4.5f * cell), uint32_t(16.5f * cell)), 60);
    EXPECT_EQ(red(layered, uint32_t(28.5f * cell), uint32_t(16.5f * cell)), 0);
    EXPECT_EQ(red(layered, uint32_t(29.5f * cell), uint32_t(16.5f * cell)), 0);
}

TEST_F(LookTest, KaleidoscopeOfUnboundedRatioDrawsLikeItsNearestBound) {
    // A layer of radius 0 has an infinite ratio (or not a number): it draws as a whole disc, or
    // as a star with no hollows, and never as not-a-number.
    renderer->set_look(lit(true));
    auto draw = [&](float ratio) {
        KaleidoscopeMaterial m;
        m.colour = {0.5f, 0.8f, 0.3f, 1.0f};
        m.folds = 5;
        m.ratio = ratio;
        return render([&](Renderer& r) { r.draw_kaleidoscope(form(90.0f, m)); });
    };
    const Image disc = draw(1.0f), star = draw(0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(draw(inf).pixels, disc.pixels);
    EXPECT_EQ(draw(std::numeric_limits<float>::quiet_NaN()).pixels, star.pixels);
    EXPECT_EQ(draw(-inf).pixels, star.pixels);
    EXPECT_NE(disc.pixels, star.pixels);
    // A zero-sized square draws nothing at all.
    KaleidoscopeMaterial m;
    m.ratio = inf;
    Image nothing = render([&](Renderer& r) { r.draw_kaleidoscope(form(0.0f, m)); });
    EXPECT_EQ(red(nothing, size / 2, size / 2), 0);
}

TEST_F(LookTest, LitSceneOfFormsAndLights) {
    // The picture to look at: forms of several folds and colours on a grey floor under lights.
    renderer->set_look(lit(true));
    renderer->set_clear_colour({0.05f, 0.05f, 0.08f, 1.0f});
    Image image = render([&](Renderer& r) {
        Quad floor = backdrop({0.35f, 0.3f, 0.25f, 1.0f});
        floor.centre = {0.0f, -96.0f};
        quad_axes(floor, {float(size), 64.0f});
        floor.depth = -1.0f;
        r.draw_quad(floor);
        const struct {
            glm::vec2 at;
            uint32_t folds;
            LinearRgba colour;
            float phase;
        } forms[] = {{{-70, 40}, 8, {1.0f, 1.0f, 1.0f, 0.5f}, 30.0f},
                     {{60, 50}, 3, {0.9f, 0.2f, 0.1f, 0.5f}, 0.0f},
                     {{0, -30}, 5, {0.1f, 0.5f, 1.0f, 0.5f}, 10.0f},
                     {{80, -60}, 1, {0.2f, 1.0f, 0.3f, 0.5f}, 90.0f}};
        for (const auto& f : forms) {
            KaleidoscopeQuad k = form(24.0f, {f.colour, f.folds, 0.4f, f.phase, 0.0f});
            k.centre = f.at;
            r.draw_kaleidoscope(k);
        }
        PointLight2d warm;
        warm.colour = {1.0f, 0.8f, 0.5f, 1.0f};
        warm.range = 120.0f;
        r.draw_light({-70.0f, 40.0f}, 0.0f, warm);
        PointLight2d blue;
        blue.colour = {0.3f, 0.5f, 1.0f, 1.0f};
        blue.intensity = 2.0f;
        blue.range = 90.0f;
        r.draw_light({40.0f, -80.0f}, 0.0f, blue);
    });
    save(image, "lit_scene.png");
    EXPECT_EQ(renderer->last_frame_stats().kaleidoscopes, 4u);
    EXPECT_EQ(renderer->last_frame_stats().lights, 2u);
}

}  // namespace
}  // namespace brennic::render
