// The gallery of remembered addresses and the template choice in a real window on a private X
// server (rendered by lavapipe), built by the overlays' own spawn steps. Each screenshot is saved
// under the build folder (screenshots/) to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/ecs/ecs.h"
#include "engine/platform/window.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/image_loader.h"
#include "engine/ui/painter.h"
#include "engine/ui/plugin.h"
#include "game/base/camera.h"
#include "game/base/config.h"
#include "game/base/debug_info.h"
#include "game/base/font.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/chat/chat.h"
#include "game/overlays/overlays.h"
#include "game/overlays/remembered_addresses.h"
#include "game/tests/process_util.h"
#include "game/tests/screen_grab.h"
#include "world/generator/cave.h"
#include "world/util/asset.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::XServer;
using testing::grab_screen;
using Kind = ModalState::Kind;

fs::path save(const render::Image& image, const std::string& name) {
    const fs::path dir = fs::path(BRENNIC_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    const fs::path path = dir / (name + ".png");
    EXPECT_EQ(render::write_png(image, path), "");
    return path;
}

template <class Pick>
long count(const render::Image& image, Pick pick, uint32_t x0 = 0, uint32_t y0 = 0, uint32_t x1 = ~0u,
           uint32_t y1 = ~0u) {
    long n = 0;
    for (uint32_t y = y0; y < std::min(y1, image.height); ++y)
        for (uint32_t x = x0; x < std::min(x1, image.width); ++x) n += pick(image.at(x, y));
    return n;
}

bool is_white(const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }
bool is_orange(const uint8_t* p) { return p[0] > 220 && p[1] > 100 && p[1] < 160 && p[2] < 60; }
bool is_yellow(const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] < 60; }
bool is_light_grey(const uint8_t* p) {
    return p[0] > 180 && p[0] < 220 && std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8;
}
// The picture written for the first place: a red to blue sweep.
bool is_picture(const uint8_t* p) { return p[0] + p[2] > 200 && p[1] < 40; }

bool fonts_laid_out() { return fs::exists(get_asset_path("") / StandardFont::kRegularFile); }

class GalleryOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (testing::find_xvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: the windowed runs need it";
        if (!fonts_laid_out()) GTEST_SKIP() << "the fonts are not laid out (scripts/setup)";
        ASSERT_TRUE(server_.start()) << "could not start Xvfb";
        if (const char* v = std::getenv("XDG_DATA_HOME")) old_data_home_ = v;
        ::setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
        fs::create_directories(dir_ / "xdg" / "brennic-0");
    }
    void TearDown() override {
        if (old_data_home_) ::setenv("XDG_DATA_HOME", old_data_home_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }

    // Runs an app with the overlays in a window of its own, with the shipped fonts and catalogue,
    // opens `panel` and gives the screen once `ready` sees it drawn (or after 20 s).
    template <class Build, class Ready>
    render::Image draw(ModalState panel, Build&& build, Ready&& ready) {
        ::setenv("DISPLAY", server_.display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        const fs::path assets = get_asset_path("");
        platform::Window window({"gallery", platform::WindowMode::Windowed, platform::PresentMode::AutoNoVsync});
        auto renderer = render::Renderer::for_window(window.handle(), platform::PresentMode::AutoNoVsync);
        auto fonts = std::make_shared<ui::FontSystem>(assets);
        auto images = std::make_shared<ui::ImageLoader>();
        const UiFonts ui_fonts{fonts->load(std::string(StandardFont::kRegularFile)),
                               fonts->load(std::string(StandardFont::kItalicFile))};
        ui::Painter painter(*renderer, *fonts, *images);
        ecs::App app;
        app.order_states<ModalState, ControlState, PauseState>();
        app.init_state(ControlState::None);
        app.init_state(PauseState::Running);
        app.add_plugin(ui::UiPlugin(fonts, images));
        app.add_plugin(ChatPlugin{});
        app.insert_resource(ui_fonts);
        app.insert_resource(overlays::MessagesHandle{std::make_shared<const Messages>(Messages::load())});
        app.insert_resource(GeographyResource(Geography{}));
        app.insert_resource(CameraProps::at(0x80000000u, 0x80000000u));
        app.init_resource<DebugInfo>();
        build(app);
        app.add_plugin(OverlaysPlugin{});
        app.set_render_hook([&](const ecs::World& w) {
            if (!renderer->begin_frame(render::Camera2d{}, window.scale_factor())) return;
            ui::draw(w, painter);
            renderer->end_frame();
        });
        auto frame = [&] {
            const glm::uvec2 size = window.logical_size();
            app.world().resource_mut<ui::UiViewport>() = {{float(size.x), float(size.y)}, window.scale_factor()};
            app.update(1.0 / 60.0);
        };
        frame();  // the title, then the panel
        app.world().resource_mut<ecs::NextState<ModalState>>().set(panel);
        for (int i = 0; i < 8; ++i) {
            frame();
            images->wait_idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(app.world().resource<ecs::State<ModalState>>().current, panel);
        render::Image image;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (true) {
            renderer->wait_idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            image = grab_screen(server_.display());
            if ((image.width > 0 && ready(image)) || std::chrono::steady_clock::now() > deadline) break;
            frame();
        }
        renderer->wait_idle();
        return image;
    }

    XServer server_;
    TempDir dir_{"gallery-window"};
    std::optional<std::string> old_data_home_;
};

// Three remembered places: the first with a screenshot and a note (highlighted), the second with
// a note but its screenshot gone, the third named and without a note.
TEST_F(GalleryOnScreen, RememberedAddresses) {
    std::vector<RoomInfo> rooms;
    for (uint32_t k = 0; rooms.size() < 3 && k < 64; ++k) {
        const std::optional<RoomInfo> room = Cave::find_room(0x80000000u + k * 300, 0x80000000u);
        if (room && Cave::locate_address(room->address) && (rooms.empty() || rooms.back().address != room->address))
            rooms.push_back(*room);
    }
    ASSERT_EQ(rooms.size(), 3u);
    render::Image picture;
    picture.width = 640;
    picture.height = 360;
    picture.pixels.resize(size_t(640) * 360 * 4);
    for (uint32_t y = 0; y < 360; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            uint8_t* p = &picture.pixels[(size_t(y) * 640 + x) * 4];
            p[0] = uint8_t(255 - x * 255 / 639);
            p[1] = 0;
            p[2] = uint8_t(x * 255 / 639);
            p[3] = 255;
        }
    }
    ASSERT_EQ(render::write_png(picture, *Config::get_screenshot_path(rooms[0].address)), "");

    const render::Image image = draw(
        ModalState(Kind::JumpToAddress),
        [&](ecs::App& app) {
            Config config;
            config.addresses = {{rooms[0].address, false, "where the river bends"},
                                {rooms[1].address, false, "lost picture"},
                                {rooms[2].address, false, std::nullopt}};
            app.insert_resource(ConfigResource(dir_ / "config.ron", std::move(config)));
            app.world().resource_mut<GeographyResource>().get().set_name(rooms[2].address, "Emberfold");
        },
        [](const render::Image& i) { return count(i, is_picture) > 20000 && count(i, is_orange) > 100; });
    ASSERT_EQ(image.width, 1280u);
    save(image, "gallery_remembered_addresses");
    // The first tile's picture, 320 by 180 px less what rounding takes at its edges.
    EXPECT_GT(count(image, is_picture), 300 * 170);
    EXPECT_LT(count(image, is_picture), 322 * 182);
    // Names in orange, district words in yellow, notes in light grey, the highlight in white.
    EXPECT_GT(count(image, is_orange), 100);
    EXPECT_GT(count(image, is_yellow), 100);
    EXPECT_GT(count(image, is_light_grey), 100);
    // Exactly one tile is framed: a white border of 8 px around a 348 by ~330 px tile.
    EXPECT_GT(count(image, is_white), 4 * 8 * 300);
}

TEST_F(GalleryOnScreen, TemplateChoice) {
    const std::optional<RoomInfo> room = Cave::find_room(0x80000000u, 0x80000000u);
    ASSERT_TRUE(room);
    const render::Image image = draw(
        ModalState(Kind::ReplaceTemplate),
        [&](ecs::App& app) {
            app.insert_resource(ConfigResource(dir_ / "config.ron", Config{}));
            app.world().spawn(standard_input_map(), PlayerControlled{}, InRoom{room});
        },
        [](const render::Image& i) { return count(i, is_white) > 2000; });
    ASSERT_EQ(image.width, 1280u);
    save(image, "gallery_template_choice");
    // The panel's white frame lines and the title; the character's prompt.
    EXPECT_GT(count(image, is_white), 2000);
}

}  // namespace
}  // namespace brennic::game
