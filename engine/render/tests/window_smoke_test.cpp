// Opens a real window on a private Xvfb display, presents frames through the swapchain and checks a
// screenshot of one of them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/platform/clipboard.h"
#include "engine/platform/input.h"
#include "engine/platform/tests/x_server.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

extern char** environ;

namespace brennic {
namespace {

using testing::find_xvfb;
using Xvfb = testing::XServer;

// A stuck presentation must fail the test, not hang the test run: after the limit the X server is
// killed (which makes the window calls fail), and if even that does not end the test, the process.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, const Xvfb& server)
        : thread_([this, limit, &server] {
              std::unique_lock lock(mutex_);
              if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
              std::fprintf(stderr, "Window smoke test still running after %lld s: stopping Xvfb\n",
                           static_cast<long long>(limit.count()));
              server.kill_now();
              if (cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return;
              std::fprintf(stderr, "Window smoke test hung\n");
              std::_Exit(1);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Both ways a frame reaches the window: the swapchain, and on a device that renders on the CPU the
// window's shared-memory surface, which is what Auto picks there.
class WindowSmokeTest : public ::testing::TestWithParam<render::Presentation> {};

INSTANTIATE_TEST_SUITE_P(Presentations, WindowSmokeTest,
                         ::testing::Values(render::Presentation::Auto, render::Presentation::Swapchain));

TEST_P(WindowSmokeTest, PresentsFramesAndTakesAScreenshotUnderXvfb) {
    std::string binary = find_xvfb();
    if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed: the window smoke test needs it";
    Xvfb server;
    ASSERT_TRUE(server.start()) << "could not start Xvfb";
    Watchdog watchdog(std::chrono::seconds(60), server);
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);

    {
        platform::Window window({"B R E N N I C", platform::WindowMode::Windowed,
                                 render::PresentMode::AutoNoVsync, 320, 240});
        EXPECT_FALSE(window.close_requested());
        EXPECT_EQ(window.logical_size(), glm::uvec2(320, 240));
        EXPECT_FLOAT_EQ(window.scale_factor(), 1.0f);
        auto renderer = render::Renderer::for_window(window.handle(), window.settings().present_mode, GetParam());
        if (GetParam() == render::Presentation::Swapchain) {
            EXPECT_FALSE(renderer->presents_through_surface());
        } else {
            EXPECT_EQ(renderer->presents_through_surface(), renderer->context().software());
        }
        renderer->set_clear_colour({0.2f, 0.2f, 0.2f, 1.0f});
        platform::InputState input;

        render::Camera2d camera;
        render::Image shot;
        for (int frame = 0; frame < 6; ++frame) {
            window.poll_events(input);
            if (window.take_resized()) renderer->resize(window.physical_size().x, window.physical_size().y);
            ASSERT_TRUE(renderer->begin_frame(camera, window.scale_factor()));
            render::Quad quad;
            quad.centre = {0.0f, 0.0f};
            render::quad_axes(quad, {100.0f, 50.0f});
            quad.tint = render::Srgba{1.0f, 0.0f, 0.0f, 1.0f}.to_linear();
            renderer->draw_quad(quad);
            renderer->end_frame(frame == 4);
        }
        shot = renderer->take_capture();
        ASSERT_EQ(shot.width, 320u);
        ASSERT_EQ(shot.height, 240u);
        auto px = [&](uint32_t x, uint32_t y) {
            const uint8_t* p = shot.at(x, y);
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        EXPECT_EQ(px(5, 5), (std::array<int, 3>{51, 51, 51}));
        EXPECT_EQ(px(160, 120), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(px(111, 120), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(px(109, 120), (std::array<int, 3>{51, 51, 51}));
        auto path = std::filesystem::temp_directory_path() / ("brennic-smoke-" + std::to_string(::getpid()) + ".png");
        EXPECT_EQ(render::write_png(shot, path), "");
        EXPECT_GT(std::filesystem::file_size(path), 0u);
        std::filesystem::remove(path);

        // A new window size reaches the swapchain.
        window.set_size(400, 200);
        bool resized = false;
        for (int frame = 0; frame < 50 && !resized; ++frame) {
            window.poll_events(input);
            resized = window.take_resized();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(resized);
        renderer->resize(window.physical_size().x, window.physical_size().y);
        ASSERT_TRUE(renderer->begin_frame(camera, window.scale_factor()));
        renderer->end_frame(true);
        render::Image after = renderer->take_capture();
        EXPECT_EQ(after.width, 400u);
        EXPECT_EQ(after.height, 200u);

        // The clipboard works with a window (X11 serves it from this process).
        platform::SdlClipboard clipboard;
        EXPECT_TRUE(clipboard.set_text("fispmeb-blefrogo"));
        EXPECT_EQ(clipboard.text().value_or(""), "fispmeb-blefrogo");

        // Closing the window is an exit request.
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = SDL_GetWindowID(window.handle());
        SDL_PushEvent(&close);
        window.poll_events(input);
        EXPECT_TRUE(window.close_requested());
        renderer->wait_idle();
    }
    ::unsetenv("DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    SDL_Quit();
}

}  // namespace
}  // namespace brennic
