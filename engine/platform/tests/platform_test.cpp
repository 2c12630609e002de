/*
 * Raises real signals in the test process and checks that they become an exit request, first as a
 * plain flag and then through the loop of an ecs App; a last test covers the clipboards. The flag
 * and the handlers belong to the whole process, so the signal tests clear the flag before and
 * after and restore the default handlers.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "engine/ecs/ecs.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/exit_signal.h"

namespace brennic::platform {
namespace {

TEST(ExitSignalTest, InterruptAndTerminateBecomeAnExitRequest) {
    for (int sig : {SIGINT, SIGTERM}) {
        clear_exit_signal();
        install_exit_signal_handlers();
        EXPECT_FALSE(exit_signal_received());
        // raise returns only after the handler has run, so the flag can be checked on the next
        // line.
        std::raise(sig);
        EXPECT_TRUE(exit_signal_received()) << sig;
    }
    clear_exit_signal();
    // Leave the default handlers in place for the rest of the test program.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

TEST(ExitSignalTest, ASignalEndsTheAppsLoopThroughItsOneExitRequest) {
    for (int sig : {SIGINT, SIGTERM}) {
        clear_exit_signal();
        ecs::App app;
        app.set_clock([] { return std::int64_t(0); });
        add_exit_signals(app);
        add_exit_signals(app);  // once per app
        int frames = 0, last = 0;
        app.add_system(ecs::Schedule::Update, [&](ecs::Ctx&) {
            // Raised in the middle of frame 2, so the Last system must still run in that frame,
            // giving 2 for both counters.
            if (++frames == 2) std::raise(sig);
        });
        app.add_system(ecs::Schedule::Last, [&](ecs::Ctx&) { ++last; });
        EXPECT_EQ(app.run(), 0) << sig;
        EXPECT_EQ(frames, 2) << sig;  // the frame it arrived in ends as usual
        EXPECT_EQ(last, 2) << sig;
        EXPECT_TRUE(app.exit_requested());
    }
    clear_exit_signal();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

TEST(ClipboardTest, WithoutAWindowNothingFails) {
    SdlClipboard sdl;
    EXPECT_FALSE(sdl.set_text("text"));
    EXPECT_FALSE(sdl.text());
    MemoryClipboard fake;
    Clipboard& clipboard = fake;
    EXPECT_FALSE(clipboard.text());
    EXPECT_TRUE(clipboard.set_text("fispmeb"));
    EXPECT_EQ(clipboard.text(), "fispmeb");
}

}  // namespace
}  // namespace brennic::platform
