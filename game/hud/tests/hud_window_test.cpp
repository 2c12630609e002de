// The heads-up display and the indicators drawn in a real window on a private X server (rendered
// by lavapipe), with the shipped fonts and atlas. The frame is saved as "hud_screenshot.png" in
// the build folder to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ecs/app.h"
#include "engine/ecs/transform.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/painter.h"
#include "engine/ui/plugin.h"
#include "game/player/abilities.h"
#include "game/player/health.h"
#include "game/player/observer.h"
#include "game/player/pouch.h"
#include "game/base/camera.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/config.h"
#include "game/base/font.h"
#include "game/chat/chat.h"
#include "game/clue/clue.h"
#include "game/hud/hud.h"
#include "game/indicator/indicator_systems.h"
#include "game/messages/messages.h"
#include "game/overlays/overlays.h"
#include "game/tests/process_util.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;

fs::path asset_dir() {
    const char* root = std::getenv("BRENNIC_ASSET_ROOT");
    return fs::path(root ? root : BRENNIC_SOURCE_DIR) / "assets";
}

// The build folder: the test program lives in it.
fs::path build_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

constexpr uint32_t kOrigin = 0x80000000u;
const Address kRoom = *Address::from_latin("fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw");

// Pixels of the picture within a rectangle that differ from `colour` by more than a little.
long inked(const render::Image& image, std::array<int, 3> colour, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    long n = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const uint8_t* p = image.at(x, y);
            if (std::abs(p[0] - colour[0]) + std::abs(p[1] - colour[1]) + std::abs(p[2] - colour[2]) > 24) ++n;
        }
    return n;
}

TEST(HudWindowTest, TheDisplayAndTheIndicatorsOnScreen) {
    if (testing::find_xvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: the window test needs it";
    testing::XServer server;
    ASSERT_TRUE(server.start()) << "could not start Xvfb";
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);

    platform::Window window({"B R E N N I C", platform::WindowMode::Windowed, render::PresentMode::AutoNoVsync, 1280, 720});
    auto renderer = render::Renderer::for_window(window.handle(), window.settings().present_mode);
    renderer->set_clear_colour({0.15f, 0.2f, 0.3f, 1.0f});
    auto fonts = std::make_shared<ui::FontSystem>(asset_dir());
    ASSERT_EQ(fonts->load("fonts/EBGaramond-VariableFont_wght.ttf"), 0u);
    ASSERT_EQ(fonts->load("fonts/EBGaramond-Italic-VariableFont_wght.ttf"), 1u);
    auto images = std::make_shared<ui::ImageLoader>();
    ui::Painter painter(*renderer, *fonts, *images);
    const render::TextureId atlas = renderer->load_texture(asset_dir() / "overlays.png");

    testing::TempDir dir("hud-window");
    render::Image shot;
    {
        ecs::App app;
        app.order_states<ControlState, PauseState>();
        app.init_state(ControlState::Character);
        app.init_state(PauseState::Running);
        app.add_plugin(ui::UiPlugin(fonts, images));
        app.insert_resource(ui::UiViewport{glm::vec2(window.logical_size()), window.scale_factor()});
        app.insert_resource(overlays::OverlaysTextureAtlasHandle{atlas, overlays::kOverlaysAtlasLayout});
        app.insert_resource(UiFonts{0, 1});
        app.insert_resource(CameraProps::at(kOrigin, kOrigin));
        app.insert_resource(GeographyResource(Geography{}));
        app.insert_resource(InitialIndicator{});
        app.add_plugin(HudPlugin{}).add_plugin(IndicatorPlugin{});
        // Two current puzzles, the second on show, in the clue panel at the lower right.
        Config config;
        config.secrets.push(kRoom, Puzzle::A, kRoom, "|hA clue kept for later.");
        config.secrets.push(kRoom, Puzzle::B, kRoom, "|nWhere the water sings, |@jaunt |nthree times.");
        app.insert_resource(ConfigResource(dir / "config.ron", std::move(config)));
        app.insert_resource(overlays::MessagesHandle{
            std::make_shared<const brennic::Messages>(brennic::Messages::load(asset_dir() / "en_GB.messages.ron"))});
        app.add_plugin(CluePlugin{}).add_plugin(ChatPlugin{});
        app.world().resource_mut<ClueBook>().index = 1;

        ecs::World& w = app.world();
        w.spawn(MainCamera{}, ecs::Transform{}, OrthographicProjection{1.0f, render::ScalingMode::window_size()});
        health::Health health;
        health.value.levels = {0.2f, -0.85f, 0.9f, 1.0f, 4.0f};  // value 1 speaks in the chat
        HasPouch pouch;
        IndicatorLocations locations;
        const Address grove = *Address::from_latin("fispmeb-blefrogo-powadifesk-zmafnogo");
        const Address monument = *Address::from_latin("fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo");
        locations.set(IndicatorKey::initial_target(), WarpTarget::position(kOrigin + 200, kOrigin + 120));
        locations.set(IndicatorKey::district_grove(grove), WarpTarget::structure({kOrigin - 3000, kOrigin + 400}, grove));
        locations.set(IndicatorKey::claimed_monument(monument),
                      WarpTarget::structure({kOrigin + 9000, kOrigin + 6000}, monument));
        w.spawn(PlayerControlled{}, Named{std::nullopt, std::nullopt, "Brimble"}, health,
                pouch, Abilities{{{Ability::EffectDuration, 1.0f}, {Ability::B2, 2.5f}, {Ability::B4, 3.0f}}},
                InRoom{RoomInfo{RoomStyle::Kind::Grove, {}, kRoom, 0}}, InSettlement{}, std::move(locations));

        app.set_render_hook([&](const ecs::World& world) {
            if (!renderer->begin_frame(render::Camera2d{}, window.scale_factor())) return;
            ui::draw(world, painter);
            renderer->end_frame(true);
        });
        platform::InputState input;
        for (int frame = 0; frame < 8; ++frame) {
            window.poll_events(input);
            app.update(1.0 / 60.0);
        }
        shot = renderer->take_capture();
        renderer->wait_idle();
    }
    ASSERT_EQ(shot.width, 1280u);
    ASSERT_EQ(shot.height, 720u);
    const fs::path path = build_dir() / "hud_screenshot.png";
    EXPECT_EQ(render::write_png(shot, path), "");

    // The black top bar with light text on it, the black room bar at the bottom with its line,
    // something drawn over the clear colour at the left edge (the grove's icon and label), and the
    // clue panel darkening the lower right.
    const std::array<int, 3> black{0, 0, 0}, clear{38, 51, 77};
    EXPECT_EQ(inked(shot, black, 300, 0, 980, 4), 0);
    EXPECT_GT(inked(shot, black, 0, 0, 1280, 56), 500);
    EXPECT_EQ(inked(shot, black, 0, 716, 1280, 720), 0);
    EXPECT_GT(inked(shot, black, 0, 640, 1280, 720), 500);
    EXPECT_GT(inked(shot, clear, 40, 100, 300, 640), 200);
    EXPECT_GT(inked(shot, clear, 900, 400, 1280, 600), 5000);
}

}  // namespace
}  // namespace brennic::game
