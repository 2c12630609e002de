// Overlays in a real window on a private X server (rendered by lavapipe): the game's title screen,
// its debug panel, and a panel of voiced text. Each screenshot is saved under the build folder
// (screenshots/) to be looked at.
#include <gtest/gtest.h>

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
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/font.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/overlays/build_menu.h"
#include "game/overlays/interaction.h"
#include "game/overlays/teleport_entry.h"
#include "game/player/player.h"
#include "engine/platform/clipboard.h"
#include "game/chat/chat.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"
#include "game/overlays/attempt_puzzle.h"
#include "game/overlays/layout.h"
#include "game/overlays/trade_name_entry.h"
#include "game/overlays/rename_character.h"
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

fs::path save(const render::Image& image, const std::string& name) {
    const fs::path dir = fs::path(BRENNIC_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    const fs::path path = dir / (name + ".png");
    EXPECT_EQ(render::write_png(image, path), "");
    return path;
}

// Pixels of the image that `pick` accepts.
template <class Pick>
long count(const render::Image& image, Pick pick) {
    long n = 0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) n += pick(image.at(x, y));
    return n;
}

class OverlaysOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (testing::find_xvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: the windowed runs need it";
        ASSERT_TRUE(server_.start()) << "could not start Xvfb";
    }

    // Runs the game until a screenshot shows what `ready` looks for (or 30 s have passed: a loaded
    // machine draws the first frames slowly), then ends it and gives the last screenshot.
    template <class Ready>
    render::Image screenshot_of_game(const TempDir& dir, std::vector<std::string> args, const std::string& tag,
                                     Ready&& ready) {
        args.insert(args.begin(), testing::game_binary().string());
        testing::Child child(args,
                             testing::EnvChanges{{"DISPLAY", server_.display()},
                                                 {"WAYLAND_DISPLAY", std::nullopt},
                                                 {"SDL_VIDEODRIVER", "x11"},
                                                 {"XDG_DATA_HOME", (dir / "xdg").string()},
                                                 {"HOME", (dir / "home").string()}},
                             dir / (tag + "-out.txt"), dir / (tag + "-err.txt"));
        EXPECT_TRUE(child.wait_for_err("First frame presented", std::chrono::seconds(60))) << child.err();
        render::Image image;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            image = grab_screen(server_.display());
        } while (!(image.width > 0 && ready(image)) && std::chrono::steady_clock::now() < deadline);
        child.signal(SIGTERM);
        EXPECT_EQ(child.wait(std::chrono::seconds(30)), 0) << child.err();
        return image;
    }

    XServer server_;
};

bool is_blue(const uint8_t* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 60; }
bool is_green(const uint8_t* p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }
bool is_white(const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }
bool is_yellow(const uint8_t* p) { return p[0] > 180 && p[1] > 180 && p[2] < 90; }

TEST_F(OverlaysOnScreen, TitleScreen) {
    TempDir dir("title-screen");
    // The blue title letters over the grey of the cave, the green counts and the white invitation.
    const auto drawn = [](const render::Image& image) {
        return count(image, is_blue) > 20000 && count(image, is_green) > 200 && count(image, is_white) > 200;
    };
    const render::Image image = screenshot_of_game(dir, {"--windowed"}, "title", drawn);
    ASSERT_EQ(image.width, 1280u);
    save(image, "title_screen");
    EXPECT_GT(count(image, is_blue), 20000);
    EXPECT_GT(count(image, is_green), 200);
    EXPECT_GT(count(image, is_white), 200);
}

TEST_F(OverlaysOnScreen, DebugPanelWithDebugMessages) {
    TempDir dir("debug-panel");
    const render::Image image = screenshot_of_game(dir, {"--windowed", "--debug-messages"}, "debug",
                                                   [](const render::Image& i) { return count(i, is_yellow) > 200; });
    ASSERT_EQ(image.width, 1280u);
    save(image, "debug_panel");
    // Yellow text from 5 % of the width and 10 % of the height on.
    long yellow = 0;
    int left = 1280, top = 720;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            if (is_yellow(image.at(x, y))) {
                ++yellow;
                left = std::min(left, int(x));
                top = std::min(top, int(y));
            }
        }
    }
    EXPECT_GT(yellow, 200);
    EXPECT_GE(left, 64);
    EXPECT_GE(top, 72);
}

// Draws what `build` spawns into a window of its own with the shipped fonts and catalogue, for
// a few frames, and gives the screen.
template <class Build>
render::Image draw_in_window(const XServer& server, Build&& build) {
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    const fs::path assets = get_asset_path("");
    platform::Window window({"overlays", platform::WindowMode::Windowed, platform::PresentMode::AutoNoVsync});
    auto renderer = render::Renderer::for_window(window.handle(), platform::PresentMode::AutoNoVsync);
    auto fonts = std::make_shared<ui::FontSystem>(assets);
    auto images = std::make_shared<ui::ImageLoader>();
    const UiFonts ui_fonts{fonts->load(std::string(StandardFont::kRegularFile)),
                           fonts->load(std::string(StandardFont::kItalicFile))};
    ui::Painter painter(*renderer, *fonts, *images);
    {
        ecs::App app;
        app.add_plugin(ui::UiPlugin(fonts, images));
        layout::add_fitting(app);
        app.insert_resource(ui_fonts);
        app.set_render_hook([&](const ecs::World& w) {
            if (!renderer->begin_frame(render::Camera2d{}, window.scale_factor())) return;
            ui::draw(w, painter);
            renderer->end_frame();
        });
        build(app, ui_fonts);
        for (int i = 0; i < 8; ++i) {
            const glm::uvec2 size = window.logical_size();
            app.world().resource_mut<ui::UiViewport>() = {{float(size.x), float(size.y)}, window.scale_factor()};
            app.update(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A loaded machine may show the presented frames late: keep drawing until white text is
        // on the screen, for at most 20 s.
        render::Image image;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (true) {
            renderer->wait_idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            image = grab_screen(server.display());
            if ((image.width > 0 && count(image, is_white) > 100) || std::chrono::steady_clock::now() > deadline)
                break;
            app.update(1.0 / 60.0);
        }
        return image;
    }
}

bool fonts_laid_out() { return fs::exists(get_asset_path("") / StandardFont::kRegularFile); }

// A standard panel with an address, a subject, a title, lines in several voices, a prompt and
// options.
TEST_F(OverlaysOnScreen, PanelOfVoicedText) {
    if (!fonts_laid_out()) GTEST_SKIP() << "the fonts are not laid out (scripts/setup)";
    const Messages catalogue = Messages::load();
    const render::Image image = draw_in_window(server_, [&](ecs::App& app, const UiFonts& fonts) {
        Layout layout;
        // A district of a known room; an address that does not parse would draw garbage words.
        const std::optional<Address> district = Address::from_latin("fispmeb-blefrogo-powadifesk-zmafnogo");
        ASSERT_TRUE(district.has_value());
        layout.address_line = *district;
        layout.subject = "Emberfold";
        layout.title = "The Lantern|Hall";  // a stored name: its "|" shows as typed
        layout.first_column = {Markup("|nThe keeper looks up from the ledger."),
                               Markup("|'Dust settles on the lamps."), Markup("|sA tune hums in the walls.")};
        layout.second_column = {Markup("|hSpeak with the keeper."), Markup("|+Something glints.")};
        layout.prompt_line = catalogue.get_fixed("character:ChooseAction");
        const Voice character = Voice::of(Voice::Kind::Character);
        layout.options = std::vector<ActionOption>{
            ActionOption{{}, std::nullopt, Action(Action::Kind::ExaminePouch), character},
            ActionOption{{}, std::string("|nAsk about the lamps"), Action(Action::Kind::Reply), character},
            ActionOption{{ActionObstacle::Kind::NoRememberedAddresses}, std::nullopt,
                         Action(Action::Kind::JumpToAddress), character},
            ActionOption{{}, std::nullopt, Action(Action::Kind::Leave), Voice::of(Voice::Kind::Observer)},
        };
        ecs::CommandQueue queue;
        ecs::Commands commands(app.world(), queue);
        layout.spawn(commands, catalogue, fonts);
        queue.apply(app.world());
    });
    ASSERT_EQ(image.width, 1280u);
    save(image, "panel_voiced_text");
    // The voices' colours: the inhabitant's pink, the song's yellow, the hint's grey, white.
    EXPECT_GT(count(image, [](const uint8_t* p) { return p[0] > 200 && p[1] > 60 && p[1] < 140 && p[2] > 200; }), 100);
    EXPECT_GT(count(image, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; }), 100);
    EXPECT_GT(count(image, [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }), 100);
}

// The answer, birth-name and trade-name panels as their own steps build them for a player in a
// room, each with its typed line's field.
TEST_F(OverlaysOnScreen, AnswerBirthAndTradePanels) {
    if (!fonts_laid_out()) GTEST_SKIP() << "the fonts are not laid out (scripts/setup)";
    struct Panel {
        const char* name;
        void (*spawn)(ecs::Ctx&);
    };
    const Panel panels[] = {{"panel_attempt_puzzle", attempt_puzzle::spawn},
                            {"panel_birth_name", rename_character::spawn},
                            {"panel_trade_name", name_new_speciality::spawn}};
    for (const Panel& panel : panels) {
        SCOPED_TRACE(panel.name);
        const render::Image image = draw_in_window(server_, [&](ecs::App& app, const UiFonts&) {
            app.init_state(ModalState(ModalState::Kind::None));
            app.insert_resource(overlays::MessagesHandle{std::make_shared<const Messages>(Messages::load())});
            app.insert_resource(GeographyResource(Geography{}));
            RoomInfo room;
            room.style = RoomStyle::Kind::Home;
            room.address = *Address::from_latin("fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw");
            room.shape.rect = Rectangle{10, 20, 8, 6};
            app.world().spawn(InRoom{room}, PlayerControlled{});
            app.add_system(ecs::Schedule::Startup, panel.spawn, panel.name);
        });
        ASSERT_EQ(image.width, 1280u);
        save(image, panel.name);
        // The white rules of the box, its title and the field's text.
        EXPECT_GT(count(image, is_white), 1000);
    }
}

// The chat in a node like the heads-up display's: the title's two start lines, a birth with a
// typed name that holds marks, and a hint, each on its own line in its voice.
TEST_F(OverlaysOnScreen, ChatLines) {
    if (!fonts_laid_out()) GTEST_SKIP() << "the fonts are not laid out (scripts/setup)";
    const render::Image image = draw_in_window(server_, [&](ecs::App& app, const UiFonts& fonts) {
        app.add_plugin(ChatPlugin{});
        app.insert_resource(overlays::MessagesHandle{std::make_shared<const Messages>(Messages::load())});
        ui::Style style;
        style.width = ui::percent(100);
        style.height = ui::percent(100);
        style.margin.bottom = ui::percent(10);
        style.padding = ui::Edges::all(ui::px(20));
        ui::Text text = overlays::empty_text(fonts, ui::LineBreak::WordBoundary);
        text.text = "\n";
        text.justify = ui::TextJustify::Center;
        app.world().spawn(ui::Node{style}, std::move(text), ChatTracking{},
                          ui::BackgroundColour{render::Srgba{0.0f, 0.0f, 0.0f, 0.7f}.to_linear()});
        app.update(1.0 / 60.0);  // changes made before the first frame are not news to the chat
        Chat& chat = app.world().resource_mut<Chat>();
        chat.add_message("song:Start", {}, Voice::of(Voice::Kind::Song));
        chat.add_message("narrator:Start", {}, Voice::of(Voice::Kind::Narrator));
        chat.add_message("song:Birth", {"Wren|n~1"}, Voice::of(Voice::Kind::Song));
        chat.add_message("hint:ObserverStart", {}, Voice::of(Voice::Kind::Hint));
    });
    ASSERT_EQ(image.width, 1280u);
    save(image, "chat_lines");
    // The song's yellow, the narrator's white and the hint's grey.
    EXPECT_GT(count(image, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; }), 100);
    EXPECT_GT(count(image, [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }), 100);
    EXPECT_GT(count(image, [](const uint8_t* p) {
        return p[0] > 170 && p[0] < 220 && std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8;
    }), 100);
}

// The menus as the player meets them in the distribution's own settlement: a panel spawned by
// the menu's own opening step, with the shipped places, catalogue and fonts.
void open_menu_in_shipped_place(ecs::App& app, std::string_view latin, ControlState control,
                                void (*spawn)(ecs::Ctx&), bool claimed) {
    app.order_states<ModalState, ControlState>();
    app.init_state(ModalState(ModalState::Kind::None));
    app.init_state(control);
    Geography places;
    EXPECT_FALSE(places.add_from_pathbuf(fs::path(BRENNIC_SOURCE_DIR) / "places").has_value());
    const Address address = *Address::from_latin(latin);
    const Lineage lineage{address};
    if (claimed) places.set(address, [&](Place& p) { p.lineage = lineage; });
    app.insert_resource(GeographyResource(std::move(places)));
    // The test's own folder for the configuration the app saves at its end; it lasts the whole run.
    static const TempDir config_dir("unused-config");
    app.insert_resource(ConfigResource(config_dir / "config.ron", Config{}));
    app.insert_resource(CameraProps::at(0x80000000u, 0x80000000u));
    app.insert_resource(overlays::MessagesHandle{std::make_shared<const Messages>(Messages::load())});
    app.init_resource<ActionOptions>();
    const std::optional<RoomInfo> room = Cave::locate_address(address);
    EXPECT_TRUE(room.has_value());
    const ecs::Entity player = app.world().spawn(PlayerControlled{}, InRoom{room});
    if (claimed) {
        Named named;
        named.lineage = lineage;
        named.name = "Wren";
        app.world().insert(player, named);
    }
    app.add_system(ecs::Schedule::Startup, spawn, "open the menu");
}

TEST_F(OverlaysOnScreen, TeleportPanelWithAnAddressFromTheClipboard) {
    if (!fonts_laid_out()) GTEST_SKIP() << "the fonts are not laid out (scripts/setup)";
    const render::Image image = draw_in_window(server_, [&](ecs::App& app, const UiFonts&) {
        app.insert_resource(overlays::MessagesHandle{std::make_shared<const Messages>(Messages::load())});
        auto clipboard = std::make_shared<platform::MemoryClipboard>();
        clipboard->set_text("fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-jrirkhitaw-vuyfijodaw");
        app.insert_resource(ClipboardResource{clipboard});
        app.add_system(ecs::Schedule::Startup, teleport::spawn, "open the panel");
    });
    ASSERT_EQ(image.width, 1280u);
    save(image, "teleport_panel");
    EXPECT_GT(count(image, is_white), 100);
}

constexpr std::string_view kShippedMonument =
    "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-jrirkhitaw-vuyfijodaw";
constexpr std::string_view kShippedRoundHouse =
    "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-zawugnapew-gowolphitaw";

TEST_F(OverlaysOnScreen, RoomMenuOfTheShippedMonument) {
    if (!fonts_laid_out()) GTEST_SKIP() << "the fonts are not laid out (scripts/setup)";
    const render::Image image = draw_in_window(server_, [&](ecs::App& app, const UiFonts&) {
        open_menu_in_shipped_place(app, kShippedMonument, ControlState::Observer, interaction::spawn, false);
    });
    ASSERT_EQ(image.width, 1280u);
    save(image, "room_menu");
    // White title and frame; the observer's prompt and options in the observer's cyan.
    EXPECT_GT(count(image, is_white), 100);
    EXPECT_GT(count(image, [](const uint8_t* p) { return p[0] < 80 && p[1] > 200 && p[2] > 200; }), 200);
}

TEST_F(OverlaysOnScreen, BuildMenuOfAShippedRoom) {
    if (!fonts_laid_out()) GTEST_SKIP() << "the fonts are not laid out (scripts/setup)";
    const render::Image image = draw_in_window(server_, [&](ecs::App& app, const UiFonts&) {
        open_menu_in_shipped_place(app, kShippedRoundHouse, ControlState::Character, build::spawn, true);
    });
    ASSERT_EQ(image.width, 1280u);
    save(image, "build_menu");
    // The interior line in white, the options in the prompt's yellow.
    EXPECT_GT(count(image, is_white), 100);
    EXPECT_GT(count(image, is_yellow), 200);
}

}  // namespace
}  // namespace brennic::game
