// The chunk streamer inside the whole game: the rebuild cycle frame by frame, headless, and the
// cave drawn around the start cell in a window on a private X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "game/base/camera.h"
#include "game/base/pause.h"
#include "game/camera/look.h"
#include "game/chunk/chunk.h"
#include "game/chunk/view.h"
#include "game/shell/game_app.h"
#include "game/tests/process_util.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;

struct GameWorld {
    testing::TempDir dir{"chunks-game"};
    ecs::App app;
    GameWorld() {
        Geography places(dir / "world");
        std::ostringstream err;
        const StartPoint start = resolve_start(std::nullopt, false, places, err);
        add_game_plugins(app, {});
        insert_game_resources(app, start, ConfigResource(dir / "config.ron", Config{}),
                              GeographyResource(std::move(places)));
    }
    ecs::World& w() { return app.world(); }
    PauseState pause() { return w().resource<ecs::State<PauseState>>().current; }
    std::size_t with_data() { return w().query<ecs::With<ChunkData>>().count(); }
    std::size_t with_chunk() { return w().query<ecs::With<Chunk>>().count(); }
    std::size_t with_map() { return w().query<ecs::With<ChunkTileMap>>().count(); }
};

struct Step {
    PauseState state;
    std::size_t spawned, prepared, tiled;
    friend bool operator==(const Step&, const Step&) = default;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << to_string(s.state) << " " << s.spawned << "/" << s.prepared << "/" << s.tiled;
}

TEST(GameChunks, TheFirstRebuildFrameByFrame) {
    GameWorld g;
    std::vector<Step> got;
    for (int n = 0; n < 8; ++n) {
        g.app.update(1.0 / 60.0);
        got.push_back({g.pause(), g.with_data(), g.with_chunk(), g.with_map()});
    }
    const std::vector<Step> want = {
        // Start-up: chunks stream from the first frame; post-update asks for the rebuild.
        {PauseState::Running, 81, 0, 0},
        // RebuildNeeded lasts one frame; what is prepared now would belong to the old place.
        {PauseState::RebuildNeeded, 81, 0, 0},
        // Leaving it despawns every chunk; the whole view is spawned again at once...
        {PauseState::RebuildStarted, 81, 0, 0},
        // ...prepared at once...
        {PauseState::RebuildStarted, 81, 81, 0},
        // ...and tiled at once, which asks for Rebuilding;
        {PauseState::RebuildStarted, 81, 81, 81},
        // the first frame that tiles nothing asks for Running.
        {PauseState::Rebuilding, 81, 81, 81},
        {PauseState::Running, 81, 81, 81},
        {PauseState::Running, 81, 81, 81},
    };
    EXPECT_EQ(got, want);
    // Every body of the physics world belongs to a chunk or a ghost platform of this place.
    std::size_t owners = g.w().query<ecs::With<physics::RigidBody>>().count();
    EXPECT_EQ(g.w().resource<physics::Physics>().world.body_count(), owners);
    EXPECT_FALSE(g.w().resource<physics::Physics>().world.paused());
}

// The share of pixels that differ from the most common colour (the background, whatever tint
// and post-processing made of it), and how many distinct colours they hold.
std::pair<double, std::size_t> coverage(const render::Image& img) {
    std::map<uint32_t, std::size_t> counts;
    for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4)
        ++counts[uint32_t(img.pixels[i]) << 16 | uint32_t(img.pixels[i + 1]) << 8 | img.pixels[i + 2]];
    std::size_t background = 0;
    for (const auto& [colour, n] : counts) background = std::max(background, n);
    const std::size_t all = std::size_t(img.width) * img.height;
    return {double(all - background) / double(all), counts.size() - 1};
}

TEST(GameChunks, TheCaveIsDrawnAroundTheStartCellInAWindow) {
    if (testing::find_xvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: the window run needs it";
    testing::XServer server;
    ASSERT_TRUE(server.start()) << "could not start Xvfb";
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::unsetenv("WAYLAND_DISPLAY");

    platform::Window window({"chunks", platform::WindowMode::Windowed, platform::PresentMode::AutoNoVsync, 1280, 720});
    std::unique_ptr<render::Renderer> renderer =
        render::Renderer::for_window(window.handle(), platform::PresentMode::AutoNoVsync);
    render::Image shot, outlined;
    {
        GameWorld g;
        ChunkView view(*renderer);
        // Past the rebuild and the camera's zoom to the title screen.
        for (int n = 0; n < 60; ++n) g.app.update(1.0 / 60.0);
        ASSERT_EQ(g.pause(), PauseState::Running);
        // Drawn as the game draws a frame: the camera's look, then the chunks.
        CameraLook look(*renderer);
        for (int n = 0; n < 2; ++n) {
            ASSERT_TRUE(look.begin_frame(g.w(), window.scale_factor()));
            view.draw(g.w());
            renderer->end_frame(n == 1);
        }
        EXPECT_EQ(view.tile_maps(), 81u);
        shot = renderer->take_capture();
        // The same view with every collider outlined, as --debug-physics draws it.
        ASSERT_TRUE(look.begin_frame(g.w(), window.scale_factor()));
        view.draw(g.w());
        view.draw_colliders(g.w(), 2.0f * std::get<0>(*g.w().query<const OrthographicProjection&>().single()).scale);
        renderer->end_frame(true);
        outlined = renderer->take_capture();
        renderer->wait_idle();
    }
    const fs::path lines = fs::read_symlink("/proc/self/exe").parent_path() / "chunks-colliders.png";
    EXPECT_EQ(render::write_png(outlined, lines), "");
    // The outlines change the picture along the walls.
    ASSERT_EQ(outlined.pixels.size(), shot.pixels.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i + 3 < shot.pixels.size(); i += 4)
        changed += std::abs(outlined.pixels[i] - shot.pixels[i]) + std::abs(outlined.pixels[i + 1] - shot.pixels[i + 1]) +
                       std::abs(outlined.pixels[i + 2] - shot.pixels[i + 2]) >
                   30;
    EXPECT_GT(changed, 2000u) << "no collider drawn: " << lines;
    ASSERT_GT(shot.width, 0u);
    const fs::path out = fs::read_symlink("/proc/self/exe").parent_path() / "chunks-start.png";
    EXPECT_EQ(render::write_png(shot, out), "");
    const auto [drawn, colours] = coverage(shot);
    EXPECT_GT(drawn, 0.2) << "mostly blank: " << out;
    EXPECT_GT(colours, 50u) << "too few colours for tiles: " << out;
}

}  // namespace
}  // namespace brennic::game
