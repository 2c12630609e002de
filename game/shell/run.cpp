#include "game/shell/run.h"

#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>

#include "core/allocator.h"
#include "core/fatal.h"
#include "core/log.h"
#include "engine/ecs/app.h"
#include "engine/platform/audio_player.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/ui/font.h"
#include "engine/ui/image_loader.h"
#include "engine/ui/painter.h"
#include "engine/ui/plugin.h"
#include "game/base/config.h"
#include "game/base/font.h"
#include "game/base/geography.h"
#include "game/base/camera.h"
#include "game/camera/look.h"
#include "game/cast/draw.h"
#include "game/chunk/view.h"
#include "game/overlays/overlays.h"
#include "game/shell/cli.h"
#include "game/shell/game_app.h"
#include "game/shell/start.h"
#include "world/util/asset.h"

namespace brennic::game {

namespace fs = std::filesystem;

namespace {

fs::path user_tree(const Cli& cli) {
    if (cli.user_data) return *cli.user_data;
    std::optional<fs::path> dir = Geography::local_data_dir();
    if (!dir) throw Fatal("Couldn't get dir for user world data");
    return *dir;
}

fs::path dist_tree(const Cli& cli) {
    if (cli.dist_data) return *cli.dist_data;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) throw Fatal("Couldn't get current dir for dist world data: " + ec.message());
    return cwd / "places";
}

void load_tree(Geography& places, const fs::path& dir, const char* which, std::ostream& err) {
    err << "Loading " << which << " world data from " << debug_quote(dir.string()) << '\n';
    if (std::optional<ron::Error> e = places.add_from_pathbuf(dir))
        throw Fatal(std::string("Error loading ") + which + " world data: " + e->what());
}

// The interface's font files; one that is missing or unreadable stops the program.
UiFonts load_ui_fonts(ui::FontSystem& fonts) {
    auto load = [&](std::string_view file) {
        const fs::path path = get_asset_path(file);
        if (!fs::exists(path)) throw Fatal("Could not find " + debug_quote(path.string()));
        const ui::FontId id = fonts.load(std::string(file));
        if (!fonts.valid(id)) throw Fatal("Could not read " + debug_quote(path.string()));
        return id;
    };
    return {load(StandardFont::kRegularFile), load(StandardFont::kItalicFile)};
}

// Keeps the interface's viewport at the window's logical size and scale.
void add_ui_viewport(ecs::App& app, platform::Window& window) {
    app.add_system(ecs::Schedule::First, [&window](ecs::Ctx& c) {
        const glm::uvec2 size = window.logical_size();
        const ui::UiViewport now{{float(size.x), float(size.y)}, window.scale_factor()};
        const ui::UiViewport& was = c.res<ui::UiViewport>();
        if (was.size != now.size || was.scale != now.scale) c.res_mut<ui::UiViewport>() = now;
    }, "ui viewport");
}

// Draws each finished frame as the main camera sees it, with its look: the chunks and, with
// --debug-physics, the colliders; then the interface. A frame that screenshot requests wait for
// is captured and saved as it ends.
void add_renderer(ecs::App& app, platform::Window& window, render::Renderer& renderer, ui::Painter& painter,
                  bool debug_physics) {
    auto look = std::make_shared<CameraLook>(renderer);
    auto chunks = std::make_shared<ChunkView>(renderer);
    auto cast = std::make_shared<CastDraw>();
    auto screenshots = std::make_shared<render::ScreenshotCapture>(app);
    app.set_render_hook([&window, &renderer, &painter, look, chunks, cast, screenshots, debug_physics,
                         first = true](const ecs::World& w) mutable {
        if (window.take_resized()) {
            const glm::uvec2 size = window.physical_size();
            renderer.resize(size.x, size.y);
        }
        if (!look->begin_frame(w, window.scale_factor())) return;  // minimised
        // The world's other drawings go in here, before the frame ends.
        chunks->draw(w);
        cast->draw(w, renderer);
        if (debug_physics) {
            auto projection = w.query<const OrthographicProjection&, ecs::With<MainCamera>>().single();
            chunks->draw_colliders(w, 2.0f * (projection ? std::get<0>(*projection).scale : 1.0f));  // ~2 pixels
        }
        ui::draw(w, painter);
        screenshots->end_frame(w, renderer);
        if (first) {
            first = false;
            log::info("First frame presented");
        }
    });
}

// Everything after the command line. Returns normally after the loop, or throws; either way the
// application is destroyed (and the resources saved) before control leaves.
void run_world(const Cli& cli, const std::shared_ptr<SaveStatus>& status, std::ostream& err,
               const BeforeLoop& before_loop) {
    const fs::path user = user_tree(cli);
    const fs::path dist = dist_tree(cli);
    Geography places(user);
    load_tree(places, user, "user", err);
    load_tree(places, dist, "dist", err);

    std::optional<ConfigResource> config;
    try {
        auto [loaded, path] = Config::load(cli.config);
        config.emplace(std::move(path), std::move(loaded), status);
    } catch (const std::exception& e) {
        throw Fatal(std::string("Error reading config file: ") + e.what());
    }

    // A start that cannot be found ends the run here, before any window opens; the configuration
    // is still written back as it was read.
    const StartPoint start = resolve_start(cli.warp, cli.debug_messages, places, err);

    platform::Window window({"B R E N N I C",
                             cli.windowed ? platform::WindowMode::Windowed : platform::WindowMode::BorderlessFullscreen,
                             cli.no_vsync ? platform::PresentMode::AutoNoVsync : platform::PresentMode::AutoVsync});
    std::unique_ptr<render::Renderer> renderer =
        render::Renderer::for_window(window.handle(), window.settings().present_mode);

    auto fonts = std::make_shared<ui::FontSystem>(get_asset_path(""));
    auto images = std::make_shared<ui::ImageLoader>();
    const UiFonts ui_fonts = load_ui_fonts(*fonts);
    ui::Painter painter(*renderer, *fonts, *images);

    std::optional<std::string> fatal;
    {
        ecs::App app;
        platform::add_window_events(app, window);
        add_game_plugins(app, {cli.debug_messages, cli.debug_physics, fonts, images, ui_fonts});
        // The sound device, or SDL's silent one where there is none; every sound at a tenth.
        platform::open_audio_output(app).set_volume(0.1f);
        insert_game_resources(app, start, std::move(*config), GeographyResource(std::move(places), status));
        config.reset();
        app.insert_resource(overlays::TextureLoader{[&renderer](const fs::path& path) { return renderer->load_texture(path); }});
        add_ui_viewport(app, window);
        add_renderer(app, window, *renderer, painter, cli.debug_physics);
        if (before_loop) before_loop(app, window);
        app.run();
        renderer->wait_idle();
        fatal = app.fatal_message();
    }
    if (fatal) throw Fatal(*fatal);
}

}  // namespace

int run_game(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
             const BeforeLoop& before_loop) {
    tune_allocator();
    const CliParse parsed = parse_cli(argc, argv, out, err);
    if (!parsed.cli) return parsed.status;
    log::init(parsed.cli->debug_messages ? log::Level::Debug : log::Level::Info);

    auto status = std::make_shared<SaveStatus>();
    std::optional<std::string> failure;
    try {
        run_world(*parsed.cli, status, err, before_loop);
    } catch (const std::bad_alloc&) {
        failure = "Out of memory";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        err << *failure << std::endl;
        return 1;
    }
    return status->failed ? 1 : 0;
}

}  // namespace brennic::game
