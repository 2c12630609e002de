// The built program in a real window on a private X server (rendered by lavapipe): in the start
// room the player presses the screenshot key; the picture is saved under the data folder, named
// after the room's address, shows the cave with the address line, and the interface comes back.
// The picture is copied to the build folder (screenshots/) to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/render/image.h"
#include "game/tests/key_press.h"
#include "game/tests/process_util.h"
#include "game/tests/screen_grab.h"
#include "world/base/address.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::TempDir;

constexpr const char* kTitle = "B R E N N I C";

template <class Pick>
long count(const render::Image& image, Pick pick, uint32_t from_row = 0) {
    long n = 0;
    for (uint32_t y = from_row; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) n += pick(image.at(x, y));
    return n;
}

// The address line's yellow.
bool is_yellow(const uint8_t* p) { return p[0] > 180 && p[1] > 180 && p[2] < 90; }
bool is_title_blue(const uint8_t* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 60; }

std::vector<fs::path> pictures_in(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".png") out.push_back(e.path());
    return out;
}

TEST(ScreenshotInWindow, TheStartRoomIsSavedWithItsAddressAndTheInterfaceComesBack) {
    if (testing::find_xvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: the windowed runs need it";
    testing::XServer server;
    ASSERT_TRUE(server.start()) << "could not start Xvfb";
    TempDir dir("screenshot-window");
    Child child({testing::game_binary().string(), "--windowed"},
                testing::EnvChanges{{"DISPLAY", server.display()},
                                    {"WAYLAND_DISPLAY", std::nullopt},
                                    {"SDL_VIDEODRIVER", "x11"},
                                    {"XDG_DATA_HOME", (dir / "xdg").string()},
                                    {"HOME", (dir / "home").string()}},
                dir / "out.txt", dir / "err.txt");
    ASSERT_TRUE(child.wait_for_err("First frame presented", std::chrono::seconds(60))) << child.err();

    // Leave the title for the observer's body in the start room: the title's blue letters go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    render::Image screen;
    do {
        ASSERT_TRUE(testing::press_key(server.display(), kTitle, "Return"));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        screen = testing::grab_screen(server.display());
    } while (count(screen, is_title_blue) > 20000 && std::chrono::steady_clock::now() < deadline);
    ASSERT_LT(count(screen, is_title_blue), 20000) << "still on the title: " << child.err();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the first rebuild, the room tracked

    const fs::path folder = dir / "xdg" / "brennic-0";
    std::vector<fs::path> saved;
    while (saved.empty() && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(30)) {
        ASSERT_TRUE(testing::press_key(server.display(), kTitle, "F12"));
        for (int i = 0; i < 40 && saved.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            saved = pictures_in(folder);
        }
    }
    ASSERT_EQ(saved.size(), 1u) << child.err();
    const fs::path picture = saved[0];
    // Named after the Latin address of a room; nothing else (no temporary file) beside it.
    const std::optional<Address> address = Address::from_latin(picture.stem().string());
    ASSERT_TRUE(address) << picture;
    EXPECT_EQ(address->division, Division::Room);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{picture.filename().string()});

    const render::Image image = render::load_image(picture);
    const fs::path copy = fs::path(BRENNIC_BINARY_DIR) / "screenshots" / "screenshot_state.png";
    fs::create_directories(copy.parent_path());
    fs::copy_file(picture, copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    // Not blank: many distinct colours, and the yellow address line in the bar at the bottom.
    std::vector<bool> seen(1 << 15);
    long colours = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const size_t key = (image.pixels[i] >> 3) << 10 | (image.pixels[i + 1] >> 3) << 5 | image.pixels[i + 2] >> 3;
        if (!seen[key]) seen[key] = true, ++colours;
    }
    EXPECT_GT(colours, 50);
    const long yellow_in_picture = count(image, is_yellow, 720 * 3 / 4);
    EXPECT_GT(yellow_in_picture, 100);

    // The state has left: on screen the address line is hidden again.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const render::Image after = testing::grab_screen(server.display());
    fs::create_directories(copy.parent_path());
    EXPECT_EQ(render::write_png(after, copy.parent_path() / "screenshot_state_after.png"), "");
    EXPECT_LT(count(after, is_yellow, 720 * 3 / 4), yellow_in_picture / 4);

    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(std::chrono::seconds(30)), 0) << child.err();
    EXPECT_EQ(pictures_in(folder).size(), 1u) << "only the room's picture, and no temporary file";
}

}  // namespace
}  // namespace brennic::game
