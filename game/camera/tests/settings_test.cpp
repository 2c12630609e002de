// The camera's look from frame to frame: the post-processing settings' steps, the Oklch easing of
// the background and the tint, the zoom, and how the running game drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/log.h"
#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "engine/platform/window.h"
#include "engine/render/look.h"
#include "game/base/camera.h"
#include "game/base/colour.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/camera/camera.h"
#include "game/player/player.h"
#include "game/shell/game_app.h"

namespace brennic::game {
namespace {

TEST(CameraSettingsSteps, FrameDecayFadeAndMotionFollowTheirFormulas) {
    struct Row {
        const char* what;
        // A plain function pointer lets the three one-argument steps share one table.
        float (*step)(float);
        float in, out;
    };
    // The counter wraps at 2^24 because a 32-bit float cannot hold 16777217: adding 1 there would
    // round back to 16777216 and the count would stand still. The fade row from 0.5 closes 0.5 /
    // 256 = 0.001953125 of the gap.
    const Row rows[] = {
        {"frame counts on", camera::next_frame, 0.0f, 1.0f},
        {"frame counts on", camera::next_frame, 41.0f, 42.0f},
        {"frame reaches 2^24", camera::next_frame, 16777215.0f, 16777216.0f},
        {"frame wraps to 1", camera::next_frame, 16777216.0f, 1.0f},
        {"decay shrinks", camera::next_decay, 1.0f, 0.98f},
        {"decay at rest", camera::next_decay, 0.0f, 0.0f},
        {"fade after a rebuild", camera::next_fade, 0.5f, 0.501953125f},
        {"fade from black", camera::next_fade, 0.0f, 1.0f / 256.0f},
        {"fade at full", camera::next_fade, 1.0f, 1.0f},
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(r.step(r.in), r.out) << r.what << " " << r.in;

    struct Motion {
        glm::vec2 step;
        float factor;
    };
    // The step (3, 4) has length 5, giving 0.5 / (2 * 5 + 1) = 0.5 / 11. The step (-0.25, 0) shows
    // that length counts and not sign: 0.5 / (0.5 + 1) = 1/3.
    const Motion motions[] = {{{0, 0}, 0.5f}, {{3, 4}, 0.5f / 11.0f}, {{-0.25f, 0}, 1.0f / 3.0f}};
    for (const Motion& m : motions) EXPECT_FLOAT_EQ(camera::motion_factor(m.step), m.factor) << m.step.x;

    // Fade closes 1/256 of its gap per frame: half way back from 0.5 in about 177 frames.
    float fade = 0.5f;
    // Each step leaves 255/256 of the gap, and (255/256)^177 is about 0.5, so the gap of 0.5
    // shrinks to about 0.25.
    for (int i = 0; i < 177; ++i) fade = camera::next_fade(fade);
    EXPECT_NEAR(fade, 0.75f, 0.002f);
}

TEST(CameraSettingsSteps, ZoomHalvesItsDistanceToTheControlStatesTarget) {
    struct Row {
        ControlState control;
        bool debug;
        float target;
    };
    // The debug flag changes the target for the Observer only; the paired rows for None and
    // Character pin that it has no effect there.
    const Row rows[] = {{ControlState::None, false, 0.1f},       {ControlState::None, true, 0.1f},
                        {ControlState::Observer, false, 0.1f},   {ControlState::Observer, true, 0.2f},
                        {ControlState::Character, false, 0.03f}, {ControlState::Character, true, 0.03f}};
    for (const Row& r : rows) {
        // One step from 1.0 lands on the midpoint, for example (1.0 + 0.1) / 2 = 0.55 for a target
        // of 0.1.
        EXPECT_FLOAT_EQ(camera::next_zoom(1.0f, r.control, r.debug), (1.0f + r.target) / 2.0f);
        float scale = 1.0f;
        // The widest gap here, 0.97, halved 30 times is below 1e-9, so what remains of the 1e-6
        // tolerance is room for float rounding.
        for (int i = 0; i < 30; ++i) scale = camera::next_zoom(scale, r.control, r.debug);
        EXPECT_NEAR(scale, r.target, 1e-6f);
    }
}

TEST(Oklch, ConvertsKnownColoursBothWays) {
    struct Row {
        render::Srgba srgb;
        Oklcha oklch;
    };
    // Reference values of the Oklab definition.
    const Row rows[] = {
        {{1, 1, 1, 1}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {{0, 0, 0, 0.5f}, {0.0f, 0.0f, 0.0f, 0.5f}},
        {{1, 0, 0, 1}, {0.62796f, 0.25768f, 29.234f, 1.0f}},
        {{0, 1, 0, 1}, {0.86644f, 0.29483f, 142.495f, 1.0f}},
        {{0, 0, 1, 1}, {0.45201f, 0.31321f, 264.052f, 1.0f}},
    };
    for (const Row& r : rows) {
        const Oklcha c = srgba_to_oklch(r.srgb);
        EXPECT_NEAR(c.lightness, r.oklch.lightness, 1e-3f);
        EXPECT_NEAR(c.chroma, r.oklch.chroma, 1e-3f);
        // Greys have a chroma of almost 0, where the hue is only the angle of rounding noise, so
        // hue is compared for the saturated rows alone.
        if (r.oklch.chroma > 0.01f) {
            EXPECT_NEAR(c.hue, r.oklch.hue, 0.05f);
        }
        EXPECT_FLOAT_EQ(c.alpha, r.oklch.alpha);
        // The way back starts from the computed value, not from the rounded reference, which is
        // why it can be held to a tighter tolerance.
        const render::Srgba back = oklch_to_srgba(c);
        EXPECT_NEAR(back.r, r.srgb.r, 1e-4f);
        EXPECT_NEAR(back.g, r.srgb.g, 1e-4f);
        EXPECT_NEAR(back.b, r.srgb.b, 1e-4f);
    }
}

TEST(Oklch, EasingTakesTheShorterWayRoundTheHue) {
    struct Row {
        float from, to, hue;  // one step of 1 %
    };
    // Each result is the start plus 1 % of the signed shorter difference. From 350 to 10 that is
    // +20, giving 350.2. From 0.1 to 350 it is -10.1, so the hue reaches -0.001 and wraps to
    // 359.999. From 0 to 180 both ways are equally long, and -180 gives -1.8, wrapped to 358.2.
    const Row rows[] = {
        {10.0f, 50.0f, 10.4f},     // plain
        {50.0f, 10.0f, 49.6f},     // backward
        {350.0f, 10.0f, 350.2f},   // forward across 360
        {10.0f, 350.0f, 9.8f},     // backward across 0
        {0.1f, 350.0f, 359.999f},  // wraps below 0 into [0, 360)
        {0.0f, 180.0f, 358.2f},    // exactly opposite: the difference is taken as -180
    };
    for (const Row& r : rows) {
        // The other channels ease linearly by the same 1 %: lightness 0.5 + 0.01 * 0.2 = 0.502,
        // chroma 0.1 + 0.01 * 0.1 = 0.101, alpha 1 - 0.01 = 0.99.
        const Oklcha eased = ease_toward({0.5f, 0.1f, r.from, 1.0f}, {0.7f, 0.2f, r.to, 0.0f}, 0.01f);
        EXPECT_NEAR(eased.hue, r.hue, 1e-3f) << r.from << " -> " << r.to;
        EXPECT_GE(eased.hue, 0.0f);
        // The range is half open: a wrapped hue of exactly 360 would have to come out as 0.
        EXPECT_LT(eased.hue, 360.0f);
        EXPECT_FLOAT_EQ(eased.lightness, 0.502f);
        EXPECT_FLOAT_EQ(eased.chroma, 0.101f);
        EXPECT_FLOAT_EQ(eased.alpha, 0.99f);
    }
    // A colour never jumps: many small steps reach the target.
    render::Srgba c{0.2f, 0.2f, 0.2f, 1.0f};
    const render::Srgba target{0.1f, 0.6f, 0.9f, 1.0f};
    const render::Srgba first = camera::ease_colour(c, target);
    // Blue has the widest gap of the three channels, 0.7, so a jump would show there first.
    EXPECT_LT(std::fabs(first.b - c.b), 0.02f);
    // After 2000 steps 0.99^2000, about 2e-9, of the gap is left in Oklch.
    for (int i = 0; i < 2000; ++i) c = camera::ease_colour(c, target);
    EXPECT_NEAR(c.r, target.r, 1e-3f);
    EXPECT_NEAR(c.g, target.g, 1e-3f);
    EXPECT_NEAR(c.b, target.b, 1e-3f);
}

TEST(CameraCell, CellUnderTheCameraSaturates) {
    // The y origin lies only 15 cells below the top of the 32-bit range, so a small positive step
    // already saturates.
    const CameraProps props = CameraProps::at(100, 0xFFFFFFF0u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        glm::vec2 point;
        uint32_t x, y;
    };
    // Truncation goes toward zero: 5.9 adds 5 and -3.9 takes away 3. In the second row -200 from
    // 100 stops at 0, and 100 more than 0xFFFFFFF0 stops at the top. In the last row -3e10 is
    // first limited to -2^31, which the y origin can absorb without reaching 0, while x cannot.
    const Row rows[] = {
        {{5.9f, -3.9f}, 105, 0xFFFFFFF0u - 3},
        {{-200.0f, 100.0f}, 0, 0xFFFFFFFFu},
        {{nan, 3e10f}, 100, 0xFFFFFFFFu},
        {{-3e10f, -3e10f}, 0, 0xFFFFFFF0u - 2147483648u},
    };
    for (const Row& r : rows) {
        const auto [x, y] = camera::cell_under(props, r.point);
        EXPECT_EQ(x, r.x) << r.point.x;
        EXPECT_EQ(y, r.y) << r.point.y;
    }
}

// The game's plugins, run headless with a stand-in chunk streamer that moves each step of the
// rebuild cycle on in one frame.
struct Game {
    ecs::App app;

    Game() {
        add_game_plugins(app, {false, false});
        app.add_system(ecs::Schedule::Update, streamer, "streamer");
        app.insert_resource(ClearColour{});
        // The origin sits in the middle of the 32-bit range, far from both ends. Setting the
        // properties counts as a change, which is what makes the first frame request a rebuild.
        app.insert_resource(CameraProps::at(0x80000000, 0x80000000));
    }
    // Advances the pause state by at most one step a frame. In Running, or any state outside the
    // cycle, it does nothing, so a cycle starts only when something else asks for RebuildNeeded.
    static void streamer(ecs::Ctx& c) {
        switch (c.state<PauseState>()) {
            case PauseState::RebuildNeeded: c.set_state(PauseState::RebuildStarted); break;
            case PauseState::RebuildStarted: c.set_state(PauseState::Rebuilding); break;
            case PauseState::Rebuilding: c.set_state(PauseState::Running); break;
            default: break;
        }
    }
    // The time step is fixed, so results do not depend on how fast the test machine runs.
    void frame() { app.update(1.0 / 60.0); }
    PauseState pause() { return app.world().resource<ecs::State<PauseState>>().current; }
    // Returns a reference into the camera's own component: tests read the settings through it and
    // also write them to set up the next frame. Ask again after each frame instead of keeping it.
    PostProcessSettings& settings() {
        auto s = app.world().query<PostProcessSettings&, ecs::With<MainCamera>>().single();
        EXPECT_TRUE(s);
        return std::get<0>(*s);
    }
    ecs::Entity camera() {
        auto c = app.world().query<ecs::Entity, ecs::With<MainCamera>>().single();
        EXPECT_TRUE(c);
        return std::get<0>(*c);
    }
};

TEST(CameraLookInGame, CameraSpawnsWithItsLook) {
    Game g;
    g.frame();
    const ecs::Entity camera = g.camera();
    const ecs::World& w = g.app.world();
    // The pointer is dereferenced on the next line, so a missing component has to end the test
    // here.
    ASSERT_TRUE(w.get<render::ToneMapping>(camera));
    EXPECT_EQ(*w.get<render::ToneMapping>(camera), render::ToneMapping::ReinhardLuminance);
    const render::LightSettings* lights = w.get<render::LightSettings>(camera);
    ASSERT_TRUE(lights);
    EXPECT_FLOAT_EQ(lights->softness, 0.7f);
    EXPECT_FLOAT_EQ(lights->ambient_brightness, 0.5f);
    EXPECT_FLOAT_EQ(lights->ambient.r, 1.0f);
    EXPECT_TRUE(lights->sort_by_depth);
    const OrthographicProjection* projection = w.get<OrthographicProjection>(camera);
    ASSERT_TRUE(projection);
    EXPECT_EQ(projection->scaling.kind, render::ScalingMode::Kind::AutoMax);
    EXPECT_FLOAT_EQ(projection->scaling.max_width, 1600.0f);
    EXPECT_FLOAT_EQ(projection->scaling.max_height, 900.0f);
    // As spawned: without a window the settings' per-frame steps are skipped.
    const PostProcessSettings& s = g.settings();
    EXPECT_FLOAT_EQ(s.shader_constant_a, 0.002f);
    EXPECT_FLOAT_EQ(s.shader_constant_b, 0.1f);
    EXPECT_FLOAT_EQ(s.shader_constant_c, 0.6f);
    EXPECT_FLOAT_EQ(s.shader_constant_d, 3200.0f);
    EXPECT_FLOAT_EQ(s.shader_constant_e, 0.8f);
    EXPECT_FLOAT_EQ(s.shader_constant_f, 0.00025f);
    EXPECT_FLOAT_EQ(s.motion_factor, 0.8f);
    EXPECT_FLOAT_EQ(s.frame, 0.0f);
    EXPECT_FLOAT_EQ(s.fade, 0.5f);  // the first rebuild request
}

TEST(CameraLookInGame, FadeDropsAtTheRebuildRequestAndRecoversAfterTheCycle) {
    Game g;
    g.frame();  // the first frame requests the rebuild in its post-update
    EXPECT_FLOAT_EQ(g.settings().fade, 0.5f);
    // A request made in one frame's post-update shows as the current state in the next frame, so
    // the three rebuild states are seen in the second, third and fourth frames.
    for (PauseState expected : {PauseState::RebuildNeeded, PauseState::RebuildStarted, PauseState::Rebuilding}) {
        g.frame();
        EXPECT_EQ(g.pause(), expected);
        EXPECT_FLOAT_EQ(g.settings().fade, 0.5f) << "dimmed while rebuilding";
    }
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::Running);
    // The first Running frame already takes one fade step, from 0.5 to 0.501953125.
    EXPECT_FLOAT_EQ(g.settings().fade, camera::next_fade(0.5f));
    g.frame();
    EXPECT_FLOAT_EQ(g.settings().fade, camera::next_fade(camera::next_fade(0.5f)));
    // A new request dims it again at once.
    g.app.world().resource_mut<CameraProps>().origin_x += 1;
    g.frame();
    EXPECT_FLOAT_EQ(g.settings().fade, 0.5f);
}

TEST(CameraLookInGame, SettingsFollowTheFrameTheWindowAndTheCamera) {
    // The capture has to exist before the frames run, since the test later searches it for the
    // logged frame line.
    log::Capture capture;
    Game g;
    // The window is given in physical pixels with a scale factor of 2, so the logical resolution
    // is 2560 / 2 by 1440 / 2.
    g.app.insert_resource(platform::PrimaryWindow{{2560, 1440}, 2.0f});
    g.frame();
    EXPECT_FLOAT_EQ(g.settings().frame, 1.0f);
    EXPECT_EQ(g.settings().resolution, glm::vec2(1280.0f, 720.0f));  // logical pixels
    g.settings().decay = 1.0f;
    // Starting from 1022 puts the next two frames at 1023 and 1024, one on each side of the point
    // where the position is logged.
    g.settings().frame = 1022.0f;
    // Position and step are written between frames because the settings are updated in pre-update,
    // reading both before the camera follows its focus again in that frame.
    g.app.world().get_mut<ecs::Transform>(g.camera())->translation = {2.5f, -7.0f, 0.0f};
    g.app.world().get_mut<MainCamera>(g.camera())->step = {3.0f, 4.0f};
    g.frame();
    EXPECT_FLOAT_EQ(g.settings().frame, 1023.0f);
    EXPECT_FLOAT_EQ(g.settings().decay, 0.98f);
    EXPECT_EQ(g.settings().camera_position, glm::vec2(2.5f, -7.0f));
    EXPECT_FLOAT_EQ(g.settings().motion_factor, 0.5f / 11.0f);
    EXPECT_EQ(capture.text().find("Frame 1023"), std::string::npos);
    g.frame();
    EXPECT_FLOAT_EQ(g.settings().frame, 1024.0f);
    EXPECT_NE(capture.text().find("Frame 1024, camera is at "), std::string::npos) << capture.text();
}

TEST(CameraLookInGame, BackgroundAndTintDriftTowardTheRockUnderTheCamera) {
    Game g;
    g.frame();
    // Colour and tint are copied, not referenced, so they keep their starting values while the
    // frames below change the originals.
    const render::Srgba start = g.app.world().resource<ClearColour>().colour;
    const glm::vec3 tint = g.settings().tint;
    // Five steps of 1 % close at most about 4.9 % of the gap (1 - 0.99^5), enough to notice but
    // well within the limits below.
    for (int i = 0; i < 5; ++i) g.frame();
    const render::Srgba now = g.app.world().resource<ClearColour>().colour;
    // Moving, but by small steps only.
    EXPECT_FALSE(now.r == start.r && now.g == start.g && now.b == start.b);
    EXPECT_LT(std::fabs(now.r - start.r) + std::fabs(now.g - start.g) + std::fabs(now.b - start.b), 0.1f);
    EXPECT_NE(g.settings().tint, tint);
    EXPECT_LT(glm::length(g.settings().tint - tint), 0.1f);
}

TEST(CameraLookInGame, BloomOnTheCameraEasesAndFlaresAfterARebuild) {
    // In world 1 the gap from 1.2 to 0.2 is 1.0 and a tenth of it goes: 1.1. Elsewhere 0 rises a
    // tenth of the way to 1.0.
    EXPECT_FLOAT_EQ(camera::next_bloom(1.2f, 1), 1.1f);
    EXPECT_FLOAT_EQ(camera::next_bloom(0.0f, 2), 0.1f);
    Game g;
    g.frame();
    // The camera spawns without bloom, so the component is added by hand to give the two bloom
    // systems something to act on.
    g.app.world().insert(g.camera(), Bloom{0.0f});
    // The first rebuild cycle ends four frames on; leaving Rebuilding sets 50, then it eases.
    for (int i = 0; i < 4; ++i) g.frame();
    EXPECT_EQ(g.pause(), PauseState::Running);
    // The flare and one easing step fall in the same frame: 50 - 0.1 * (50 - 0.2) = 45.02.
    EXPECT_FLOAT_EQ(g.app.world().get<Bloom>(g.camera())->intensity, camera::next_bloom(50.0f, 1));
}

TEST(CameraLookInGame, CameraLeadsAFocusThatHasABody) {
    Game g;
    g.frame();
    g.frame();  // rebuilding from here on: the physics clock stands still
    // The only focus: the title figure goes.
    if (auto bot = g.app.world().query<ecs::Entity, ecs::With<TitleBot>>().single())
        g.app.world().despawn(std::get<0>(*bot));
    auto& physics = g.app.world().resource_mut<physics::Physics>();
    // At y = -5 the focus cancels the 5 units by which the target is raised, leaving only the lead
    // from the velocity.
    const ecs::Entity focus = g.app.world().spawn(CameraFocus{}, ecs::Transform::from_xyz(0.0f, -5.0f));
    physics::BodyDesc desc;
    desc.kind = physics::BodyKind::Kinematic;
    desc.position = {0.0f, -5.0f};
    desc.linear_velocity = {10.0f, 10.0f};
    // The attached body is inserted as a component so that the camera can find the focus entity's
    // velocity.
    g.app.world().insert(focus, physics.attach(focus, desc));
    // A known start makes the step exact, and the target is far less than 100 units away, so the
    // camera eases instead of jumping.
    g.app.world().get_mut<ecs::Transform>(g.camera())->translation = {0.0f, 0.0f, 0.0f};
    // Target (0 + 0.1 * 10, -5 + 0.2 * 10 + 5) = (1, 2); an eighth of the way there.
    g.frame();
    const glm::vec3 at = g.app.world().get<ecs::Transform>(g.camera())->translation;
    EXPECT_FLOAT_EQ(at.x, 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f / 8.0f);
}

}  // namespace
}  // namespace brennic::game
