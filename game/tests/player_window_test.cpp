// The player in the real game, in a window on a private X server (rendered by lavapipe), driven
// by the play script game/tests/scripts/player.play: from the title screen to the observer at
// the start cell, across into the next room that has an inhabitant, born as a character there
// through the room menu's Birth and named in the name panel, jumping and walking with keys
// pressed through SDL's event queue, standing on the floor; Ctrl+Escape ends the program and the
// configuration is written. The shots go into the build folder: player_title, player_observer,
// player_room_menu, player_naming, player_standing, player_landed, player_walked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/ecs/transform.h"
#include "engine/platform/input.h"
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/player/observer.h"
#include "game/tests/play/harness.h"
#include "world/generator/interior.h"
#include "world/geography/config.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::PlayEnvironment;
using testing::PlayHarness;

// The one character's local position, if there is one.
std::optional<glm::vec2> character_at(ecs::Ctx& c) {
    auto one = c.query<const ecs::Transform&, ecs::With<Character>>().single();
    if (!one) return std::nullopt;
    return glm::vec2(std::get<0>(*one).translation);
}

TEST(PlayerWindow, BornBesideTheStartTheCharacterJumpsWalksAndStandsOnTheFloor) {
    PlayEnvironment env("player-window");
    if (!env.problem().empty()) GTEST_SKIP() << env.problem();
    const testing::ScriptParse parsed =
        testing::load_play_script(fs::path(BRENNIC_SOURCE_DIR) / "game/tests/scripts/player.play");
    ASSERT_EQ(parsed.error, "");

    PlayHarness play(parsed.script);
    std::optional<CameraProps> start;
    std::optional<RoomInfo> start_room, birth_room;
    std::optional<glm::vec2> standing, right, left, before_jump, landed;
    float top = -std::numeric_limits<float>::infinity();

    play.every_frame([&](ecs::Ctx& c) {
        if (!start) start = c.res<CameraProps>();
        if (auto at = character_at(c); at && before_jump && !landed) top = std::max(top, at->y);
    });
    play.mark("observer_at_start", [&](ecs::Ctx& c) {
        // Nothing has moved the origin: the observer floats at the start cell, in the start room.
        EXPECT_EQ(c.res<CameraProps>(), *start);
        auto observer = c.query<const ecs::Transform&, const InRoom&, ecs::With<Observer>, ecs::With<PlayerControlled>>().single();
        ASSERT_TRUE(observer);
        const auto& [t, in] = *observer;
        EXPECT_LT(glm::length(glm::vec2(t.translation)), 2.0f);
        ASSERT_TRUE(in.room);
        start_room = in.room;
    });
    // The player's room has an inhabitant whose place a birth takes.
    play.condition("inhabited-room", [](ecs::Ctx& c) {
        auto player = c.query<const InRoom&, ecs::With<PlayerControlled>>().single();
        if (!player || !std::get<0>(*player).room) return false;
        return Interior::locate_npc(c.res<CameraProps>().world, *std::get<0>(*player).room,
                                    c.res<GeographyResource>().get(), c.res<ConfigResource>().config.secrets)
            .has_value();
    });
    play.mark("in_inhabited_room", [&](ecs::Ctx& c) {
        auto player = c.query<const InRoom&, ecs::With<PlayerControlled>>().single();
        ASSERT_TRUE(player && std::get<0>(*player).room);
        birth_room = std::get<0>(*player).room;
        EXPECT_NE(birth_room->address, start_room->address);
    });
    bool menu_offered_birth = false, name_asked = false;
    play.mark("room_menu", [&](ecs::Ctx& c) {
        // The observer's menu in an inhabited room: Birth first, then Leave.
        EXPECT_EQ(c.state<ModalState>().kind, ModalState::Kind::Room);
        const auto& options = c.res<ActionOptions>().options;
        ASSERT_EQ(options.size(), 2u);
        EXPECT_EQ(options[0].action, Action(Action::Kind::Birth));
        EXPECT_TRUE(options[0].obstacles.empty());
        EXPECT_EQ(options[1].action, Action(Action::Kind::Leave));
        menu_offered_birth = true;
    });
    play.mark("naming", [&](ecs::Ctx& c) {
        // The name panel is up for a character that has no name yet.
        EXPECT_EQ(c.state<ModalState>().kind, ModalState::Kind::RenameCharacter);
        EXPECT_EQ(c.state<ControlState>(), ControlState::Character);
        EXPECT_FALSE((c.query<const Named&, ecs::With<Character>>().single()));
        name_asked = true;
    });
    play.mark("standing", [&](ecs::Ctx& c) {
        // Born in that room, in its inhabitant's place: the origin and the birth cell moved there.
        ASSERT_TRUE(birth_room);
        const CameraProps& props = c.res<CameraProps>();
        const std::optional<XY> inhabitant = Interior::locate_npc(
            props.world, *birth_room, c.res<GeographyResource>().get(), c.res<ConfigResource>().config.secrets);
        ASSERT_TRUE(inhabitant);
        EXPECT_EQ(props, (CameraProps{inhabitant->first, inhabitant->second, inhabitant->first, inhabitant->second, 1}));
        auto one = c.query<const Character&, const InRoom&, const Named&>().single();
        ASSERT_TRUE(one);
        EXPECT_EQ(std::get<0>(*one).home, birth_room->address);
        ASSERT_TRUE(std::get<1>(*one).room);
        EXPECT_EQ(std::get<1>(*one).room->address, birth_room->address);
        EXPECT_EQ(std::get<2>(*one).name, "Wren");
        standing = character_at(c);
    });
    play.mark("walked_right", [&](ecs::Ctx& c) { right = character_at(c); });
    play.mark("walked_left", [&](ecs::Ctx& c) { left = character_at(c); });
    play.mark("before_jump", [&](ecs::Ctx& c) {
        before_jump = character_at(c);
        top = -std::numeric_limits<float>::infinity();
    });
    play.mark("landed", [&](ecs::Ctx& c) { landed = character_at(c); });

    const testing::PlayReport report = play.run({"--windowed", "--no-vsync", "--dist-data", testing::dist_places().string()});
    EXPECT_EQ(report.failures, std::vector<std::string>{}) << report.err << report.log;
    EXPECT_EQ(report.status, 0) << report.err << report.log;
    EXPECT_TRUE(report.script_finished);

    EXPECT_TRUE(menu_offered_birth);
    EXPECT_TRUE(name_asked);
    ASSERT_TRUE(standing && right && left && before_jump && landed) << report.err;
    std::ostringstream path;
    for (const auto& [name, at] : {std::pair{"standing", *standing}, {"left", *left}, {"right", *right},
                                   {"before the jump", *before_jump}, {"landed", *landed}})
        path << name << " " << at.x << "," << at.y << "; ";
    path << "top of the jump " << top;
    SCOPED_TRACE(path.str());
    EXPECT_LT(left->x, standing->x - 1.0f) << "walking left";
    EXPECT_GT(right->x, left->x + 1.0f) << "walking right";
    EXPECT_GT(top, before_jump->y + 1.0f) << "the jump";
    EXPECT_NEAR(landed->y, before_jump->y, 0.5f) << "back on the floor";

    // Ctrl+Escape ended the program through its normal exit, which wrote the configuration.
    EXPECT_NE(report.log.find("quit pressed in Character None"), std::string::npos) << report.log;
    const fs::path config = env.game_data() / "config.ron";
    // Nothing the player did here edits a place: the configuration is the only file written.
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(env.game_data()))
        if (e.is_regular_file()) written.push_back(fs::relative(e.path(), env.game_data()).string());
    EXPECT_EQ(written, std::vector<std::string>{"config.ron"});
    ASSERT_TRUE(fs::exists(config)) << report.err;
    EXPECT_EQ(Config::load(config).first, Config::load(env.folder() / "nothing-here.ron").first);
    EXPECT_NE(report.log.find("Entering world at"), std::string::npos) << report.log;
}

// The script's text and mouse events reach the platform's input state the way SDL's own do, and
// "close" ends the program as the window's close button does, saving as it goes.
TEST(PlayerWindow, TypedTextMouseAndCloseTravelSdlsQueue) {
    PlayEnvironment env("play-input");
    if (!env.problem().empty()) GTEST_SKIP() << env.problem();
    const testing::ScriptParse parsed = testing::parse_play_script(
        "wait until running within 120\n"
        "text \"Wren \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\"\n"
        "wait 2\n"
        "mouse move 320 200\n"
        "mouse down right\n"
        "wait 2\n"
        "mouse up right\n"
        "wait 2\n"
        "close\n");
    ASSERT_EQ(parsed.error, "");
    PlayHarness play(parsed.script);
    std::string typed;
    std::optional<glm::vec2> cursor;
    bool right_down = false;
    play.every_frame([&](ecs::Ctx& c) {
        const platform::InputState& input = c.res<platform::InputState>();
        typed += input.text();
        if (input.cursor_position()) cursor = input.cursor_position();
        right_down = right_down || input.went_down(platform::InputKey::mouse(platform::MouseButton::Right));
    });
    const testing::PlayReport report = play.run({"--windowed", "--no-vsync", "--dist-data", testing::dist_places().string()});
    EXPECT_EQ(report.failures, std::vector<std::string>{}) << report.err << report.log;
    EXPECT_EQ(report.status, 0) << report.err;
    // Longer than one SDL text event holds, split between whole characters.
    EXPECT_EQ(typed, "Wren \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
    EXPECT_EQ(cursor, glm::vec2(320.0f, 200.0f));
    EXPECT_TRUE(right_down);
    EXPECT_TRUE(fs::exists(env.game_data() / "config.ron"));
}

}  // namespace
}  // namespace brennic::game
