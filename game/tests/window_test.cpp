// The built program in a real window on a private X server (rendered by lavapipe): it starts,
// draws, and on SIGTERM or SIGINT exits through the normal path, writing its configuration.
#include <gtest/gtest.h>

#include <fstream>

#include "game/tests/process_util.h"
#include "world/geography/config.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::TempDir;
using testing::XServer;

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr const char* kFirstFrame = "First frame presented";

class WindowedGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (testing::find_xvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: the windowed runs need it";
        ASSERT_TRUE(server_.start()) << "could not start Xvfb";
    }

    std::unique_ptr<Child> start(const TempDir& dir, std::vector<std::string> args, const std::string& tag) {
        args.insert(args.begin(), testing::game_binary().string());
        return std::make_unique<Child>(args,
                                       testing::EnvChanges{{"DISPLAY", server_.display()},
                                                           {"WAYLAND_DISPLAY", std::nullopt},
                                                           {"SDL_VIDEODRIVER", "x11"},
                                                           {"XDG_DATA_HOME", (dir / "xdg").string()},
                                                           {"HOME", (dir / "home").string()}},
                                       dir / (tag + "-out.txt"), dir / (tag + "-err.txt"));
    }

    // Starts the game, lets it draw for a while, then ends it with `sig`; returns its status.
    int run_and_stop(const TempDir& dir, std::vector<std::string> args, const std::string& tag, int sig,
                     std::string* err = nullptr) {
        auto child = start(dir, std::move(args), tag);
        EXPECT_TRUE(child->started());
        const bool drew = child->wait_for_err(kFirstFrame, kStartLimit);
        EXPECT_TRUE(drew) << child->err();
        if (!drew) return -1;
        // Keep drawing for a while: the loop must go on until asked to stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(child->wait(std::chrono::milliseconds(0))) << "ended by itself: " << child->err();
        child->signal(sig);
        const std::optional<int> status = child->wait(std::chrono::seconds(30));
        if (err) *err = child->err();
        EXPECT_TRUE(status) << "still running after the signal";
        return status.value_or(-1);
    }

    XServer server_;
};

TEST_F(WindowedGame, FreshDataFolderGetsAConfigurationThatTheNextRunReads) {
    TempDir dir("window");
    const fs::path config = dir / "xdg" / "brennic-0" / "config.ron";
    std::string err;
    EXPECT_EQ(run_and_stop(dir, {"--windowed"}, "first", SIGTERM, &err), 0) << err;
    EXPECT_NE(err.find("Entering world at "), std::string::npos) << err;

    // Written whole, with no temporary file left beside it; it parses as the initial configuration.
    ASSERT_TRUE(fs::exists(config)) << err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(config.parent_path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"config.ron"});
    auto [first, from] = Config::load(config);
    EXPECT_EQ(from, config);
    EXPECT_EQ(first, Config::load(dir / "nothing-here.ron").first);

    // The next run reads the file (here, with an entry added in between) and writes it back.
    first.add_address(*Address::from_latin("fispmeb-blefrogo"), std::string("added between runs"));
    std::ofstream(config) << ron::to_string_pretty(first);
    EXPECT_EQ(run_and_stop(dir, {"--windowed", "--no-vsync"}, "second", SIGINT, &err), 0) << err;
    EXPECT_NE(err.find("Loading config from \"" + config.string() + "\""), std::string::npos) << err;
    EXPECT_EQ(Config::load(config).first, first);
}

TEST_F(WindowedGame, AFailedSaveAtExitMakesTheStatusOne) {
    TempDir dir("window-save");
    // A regular file where the configuration's folder should be.
    std::ofstream(dir / "blocker") << "x";
    std::string err;
    EXPECT_EQ(run_and_stop(dir, {"--windowed", "--config", (dir / "blocker" / "config.ron").string()}, "run",
                           SIGTERM, &err),
              1);
    EXPECT_NE(err.find("Couldn't save config to \"" + (dir / "blocker" / "config.ron").string() + "\""),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace brennic::game
