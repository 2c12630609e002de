// The screenshot state headless: what it hides and shows, its one request per visit, the way it
// leaves once the request is answered (saved, failed, or with no window at all), and the ways out
// when no picture can be asked for. A stand-in for the window's render side answers requests
// through the same exchange and writer the real one uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/log.h"
#include "engine/render/screenshot.h"
#include "game/base/location.h"
#include "game/chat/chat.h"
#include "game/clue/clue.h"
#include "game/hud/hud.h"
#include "game/indicator/indicator.h"
#include "game/overlays/screenshot.h"
#include "game/overlays/tests/overlays_fixture.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::Kind;
using ecs::Visibility;

constexpr std::string_view kRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";

RoomInfo room_at(std::string_view latin) {
    RoomInfo room;
    room.style = RoomStyle::Kind::Home;
    room.address = *Address::from_latin(latin);
    room.shape.rect = Rectangle{10, 20, 8, 6};
    return room;
}

// Sets (or, with none, removes) an environment variable for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~EnvGuard() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

render::Image picture(uint32_t w, uint32_t h) {
    render::Image image(w, h);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = 128;
    return image;
}

struct ShotSetup {
    std::optional<RoomInfo> room = room_at(kRoom);
    bool player = true;
    bool renderer = true;  // a window's render side answers (else the headless answer)
};

struct Shot {
    fs::path dir = fs::temp_directory_path() / ("brennic_shot_" + std::to_string(::getpid()));
    EnvGuard xdg{"XDG_DATA_HOME", (dir / "xdg").string()};
    testing::OverlayApp t;
    ecs::Entity player{}, chat{}, clue{}, hud{}, indicator{}, address{};

    explicit Shot(const ShotSetup& setup = {}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (setup.renderer) exchange().attach_renderer();
        t.frame();
        ecs::World& w = t.world();
        hud = w.spawn(Hud{}, Visibility::Visible);
        chat = w.spawn(ChatTracking{}, Visibility::Visible);
        clue = w.spawn(ClueRoot{}, Visibility::Visible);
        indicator = w.spawn(Indicator{}, Visibility::Visible);
        address = w.spawn(AddressTracking{}, Visibility::Hidden);
        if (setup.player) {
            player = t.spawn_input(true);
            w.insert(player, InRoom{setup.room}, Visibility::Visible);
        }
        t.request(ControlState::Observer);
        t.request(ModalState(Kind::None));
        t.frame();
    }
    ~Shot() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    render::ScreenshotExchange& exchange() { return *t.world().resource<render::Screenshots>().exchange; }
    void enter() {
        t.request(ModalState(Kind::TakeScreenshot));
        t.frame();
    }
    // Enters the state and lets the look settle: the request is made in the last of these updates.
    void enter_and_settle() {
        enter();
        t.frames(screenshot::kSettleUpdates - 1);
    }
    std::vector<std::pair<ecs::Entity, fs::path>> requests() {
        std::vector<std::pair<ecs::Entity, fs::path>> out;
        t.world().query<ecs::Entity, const render::Screenshot&>().each(
            [&](ecs::Entity e, const render::Screenshot& s) { out.emplace_back(e, s.path); });
        return out;
    }
    // What a window's render side does at the end of a drawn frame.
    void draw(const render::Image& image) {
        for (const auto& [e, path] : requests())
            if (!exchange().answered(e)) exchange().answer(e, path, render::save_image(image, path));
    }
    Visibility vis(ecs::Entity e) { return *t.world().get<Visibility>(e); }
    // Hidden: the five markers hidden and the address line shown; else the other way round.
    void expect_interface(bool hidden) {
        const Visibility other = hidden ? Visibility::Hidden : Visibility::Visible;
        for (ecs::Entity e : {hud, chat, clue, indicator}) EXPECT_EQ(vis(e), other);
        if (player != ecs::Entity{}) {
            EXPECT_EQ(vis(player), other);
        }
        EXPECT_EQ(vis(address), hidden ? Visibility::Visible : Visibility::Hidden);
    }
    std::vector<ChatMessage> literal_lines() {
        std::vector<ChatMessage> out;
        for (const ChatMessage& m : t.world().resource<Chat>().messages)
            if (m.is_literal) out.push_back(m);
        return out;
    }
    fs::path expected_path() { return (dir / "xdg" / "brennic-0" / kRoom).replace_extension(".png"); }
};

TEST(ScreenshotState, HidesTheInterfaceTakesOnePictureAndBringsItBack) {
    Shot s;
    s.enter();
    EXPECT_EQ(s.t.modal(), ModalState(Kind::TakeScreenshot));
    s.expect_interface(true);
    EXPECT_TRUE(s.t.physics_paused());
    // The hidden body's lingering image fades for a few frames before the picture is asked for.
    s.t.frames(screenshot::kSettleUpdates - 2);
    EXPECT_TRUE(s.requests().empty());
    s.t.frame();
    ASSERT_EQ(s.requests().size(), 1u);
    // Frames pass while the window has drawn nothing yet: still the one request of this visit.
    s.t.frames(3);
    ASSERT_EQ(s.requests().size(), 1u);
    EXPECT_EQ(s.requests()[0].second, s.expected_path());
    EXPECT_EQ(s.t.modal(), ModalState(Kind::TakeScreenshot));

    s.draw(picture(6, 4));
    ASSERT_TRUE(fs::exists(s.expected_path()));
    s.t.frame();  // the request goes; None is asked for
    EXPECT_TRUE(s.requests().empty());
    EXPECT_EQ(s.t.modal(), ModalState(Kind::TakeScreenshot));
    s.expect_interface(true);
    s.t.frame();
    EXPECT_EQ(s.t.modal(), ModalState(Kind::None));
    s.expect_interface(false);
    EXPECT_FALSE(s.t.physics_paused());
    EXPECT_TRUE(s.literal_lines().empty());
    EXPECT_EQ(render::load_image(s.expected_path()).width, 6u);

    // A second picture in the same room replaces the first, and nothing else lies in the folder.
    s.enter_and_settle();
    s.draw(picture(9, 5));
    s.t.frames(2);
    EXPECT_EQ(s.t.modal(), ModalState(Kind::None));
    EXPECT_EQ(render::load_image(s.expected_path()).width, 9u);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(s.expected_path().parent_path())) files.push_back(e.path());
    EXPECT_EQ(files, std::vector<fs::path>{s.expected_path()});
}

TEST(ScreenshotState, WithoutAPictureToAskForItLeavesAtOnceWithAChatLine) {
    struct Case {
        const char* what;
        ShotSetup setup;
        std::optional<std::string> xdg, home;  // none: unset
        std::string_view line;
    };
    const std::vector<Case> cases = {
        {"no player", ShotSetup{room_at(kRoom), false}, "/tmp/x", "/tmp", screenshot::kNoRoomLine},
        {"player in no room", ShotSetup{std::nullopt}, "/tmp/x", "/tmp", screenshot::kNoRoomLine},
        {"no local data folder", ShotSetup{}, std::nullopt, std::nullopt, screenshot::kNoFolderLine},
        {"relative data folders only", ShotSetup{}, "rel", "rel", screenshot::kNoFolderLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shot s(c.setup);
        EnvGuard xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        log::Capture log;
        s.enter();
        EXPECT_TRUE(s.requests().empty());
        s.t.frame();
        EXPECT_EQ(s.t.modal(), ModalState(Kind::None));
        s.expect_interface(false);
        EXPECT_FALSE(s.t.physics_paused());
        const auto lines = s.literal_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].key, c.line);
        EXPECT_NE(log.text().find("No screenshot taken: "), std::string::npos) << log.text();
    }
}

TEST(ScreenshotState, AFailedWriteIsSaidOnceAndTheStateStillLeaves) {
    Shot s;
    // The data folder is a plain file: the pictures folder can never be made under it.
    std::ofstream(s.dir / "file") << "x";
    EnvGuard xdg("XDG_DATA_HOME", (s.dir / "file").string());
    log::Capture log;
    s.enter_and_settle();
    s.draw(picture(4, 4));
    s.t.frames(2);
    EXPECT_EQ(s.t.modal(), ModalState(Kind::None));
    s.expect_interface(false);
    const auto lines = s.literal_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].key, screenshot::kFailedLine);
    ASSERT_EQ(lines[0].vars.size(), 1u);
    EXPECT_NE(lines[0].vars[0].find("brennic-0"), std::string::npos) << lines[0].vars[0];
    size_t logged = 0;
    for (const std::string& line : log.lines()) logged += line.find("Could not save screenshot") != std::string::npos;
    EXPECT_EQ(logged, 1u) << log.text();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(s.dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"file"}) << "no partial or temporary file";
}

TEST(ScreenshotState, WithoutAWindowTheRequestFailsAndTheStateLeaves) {
    Shot s(ShotSetup{.renderer = false});
    s.enter_and_settle();
    EXPECT_EQ(s.requests().size(), 1u);
    s.t.frames(2);
    EXPECT_EQ(s.t.modal(), ModalState(Kind::None));
    s.expect_interface(false);
    const auto lines = s.literal_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].vars, std::vector<std::string>{std::string(render::kNoRendererError)});
    EXPECT_FALSE(fs::exists(s.expected_path()));
}

TEST(ScreenshotState, LeavingBeforeAFrameIsDrawnWithdrawsTheRequest) {
    Shot s;
    s.enter_and_settle();
    ASSERT_EQ(s.requests().size(), 1u);
    s.t.request(ModalState(Kind::None));  // the player's escape, while the window draws nothing
    s.t.frame();
    EXPECT_EQ(s.t.modal(), ModalState(Kind::None));
    s.expect_interface(false);
    EXPECT_TRUE(s.requests().empty());
    s.draw(picture(4, 4));
    s.t.frame();
    EXPECT_FALSE(fs::exists(s.expected_path()));
}

TEST(ScreenshotState, RoomAddressesMakeSafeFileNames) {
    EXPECT_TRUE(screenshot::safe_file_stem(kRoom));
    EXPECT_TRUE(screenshot::safe_file_stem(room_at("fispmeb").address.to_latin()));
    for (std::string_view bad : {"", "..", ".", "a/b", "../x", "-rf", "a.b", "a b", "caf\xc3\xa9", "a\\b"})
        EXPECT_FALSE(screenshot::safe_file_stem(bad)) << bad;
}

}  // namespace
}  // namespace brennic::game
