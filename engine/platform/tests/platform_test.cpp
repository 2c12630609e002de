#include <gtest/gtest.h>

#include <csignal>

#include "engine/platform/clipboard.h"
#include "engine/platform/exit_signal.h"

namespace brennic::platform {
namespace {

TEST(ExitSignalTest, InterruptAndTerminateBecomeAnExitRequest) {
    for (int sig : {SIGINT, SIGTERM}) {
        clear_exit_signal();
        install_exit_signal_handlers();
        EXPECT_FALSE(exit_signal_received());
        std::raise(sig);
        EXPECT_TRUE(exit_signal_received()) << sig;
    }
    clear_exit_signal();
    // Leave the default handlers in place for the rest of the test program.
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
