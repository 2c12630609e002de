// A teleport by a typed address in the real game, in a window on a private X server, driven by
// the play script game/tests/scripts/teleport.play: a player whose address book holds the round
// house of the shipped settlement jumps there from the title, is born there as a character
// through the room menu, the keeper's conversation opens the teleport panel, the typed address
// moves the view and the world is rebuilt around it; the observer then remembers the place it
// came out in, which saves a picture named after its address. After Ctrl+Escape the
// configuration holds exactly that one edit and no place file was written. Shots: teleport_* in
// the build folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ecs/transform.h"
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/overlays/teleport_entry.h"
#include "game/player/observer.h"
#include "game/tests/play/harness.h"
#include "world/generator/cave.h"
#include "world/geography/config.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::PlayEnvironment;
using testing::PlayHarness;
using testing::player_room;
using testing::option_kinds;
using A = Action::Kind;

constexpr const char* kRoundHouse = "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-zawugnapew-gowolphitaw";
constexpr const char* kMonument = "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-jrirkhitaw-vuyfijodaw";

TEST(TeleportWindow, BornInTheRoundHouseTheCharacterTeleportsByATypedAddressAndRemembersIt) {
    PlayEnvironment env("teleport-window");
    if (!env.problem().empty()) GTEST_SKIP() << env.problem();
    const testing::ScriptParse parsed =
        testing::load_play_script(fs::path(BRENNIC_SOURCE_DIR) / "game/tests/scripts/teleport.play");
    ASSERT_EQ(parsed.error, "");

    const RoomInfo round_house = *Cave::locate_address(*Address::from_latin(kRoundHouse));
    const RoomInfo monument = *Cave::locate_address(*Address::from_latin(kMonument));
    const teleport::Destination destination = teleport::destination_of(monument);

    // The player remembered the round house in an earlier game.
    Config start_config;
    start_config.add_address(round_house.address, std::string("The round house"));
    ASSERT_EQ(start_config.save(env.game_data() / "config.ron"), std::nullopt);

    PlayHarness play(parsed.script);
    std::optional<CameraProps> before;
    std::optional<RoomInfo> arrived_in;
    std::vector<std::string> reached;
    auto reach = [&](const char* step) { reached.push_back(step); };

    play.mark("observer_in_round_house", [&](ecs::Ctx& c) {
        // The jump from the address book put the origin inside the room, a few cells above its floor.
        const Rectangle& r = round_house.shape.rect;
        EXPECT_EQ(c.res<CameraProps>().origin_x, r.x + r.w / 2);
        EXPECT_EQ(c.res<CameraProps>().origin_y, r.y + 4);
        EXPECT_EQ(c.state<ControlState>(), ControlState::Observer);
        const auto room = player_room(c);
        ASSERT_TRUE(room);
        EXPECT_EQ(room->address, round_house.address);
        reach("observer");
    });
    play.mark("birth_menu", [&](ecs::Ctx& c) {
        // The observer sees the fixed list, not the keeper's replies.
        EXPECT_EQ(c.state<ModalState>().kind, ModalState::Kind::Room);
        EXPECT_EQ(option_kinds(c), (std::vector<A>{A::Birth, A::Leave}));
        reach("birth menu");
    });
    play.mark("conversation_menu", [&](ecs::Ctx& c) {
        // A character at home hears the keeper's monologue: three replies, the first one asks
        // for an address.
        EXPECT_EQ(c.state<ModalState>().kind, ModalState::Kind::Room);
        EXPECT_EQ(c.state<ControlState>(), ControlState::Character);
        const auto& options = c.res<ActionOptions>().options;
        ASSERT_EQ(options.size(), 3u);
        EXPECT_EQ(options[0].action, Action::reply(0));
        EXPECT_EQ(options[0].message, std::optional<std::string>("Go to an address I know by heart."));
        EXPECT_TRUE(options[0].obstacles.empty());
        EXPECT_EQ(options[1].action, Action::reply(1));
        EXPECT_EQ(options[2].action, Action::reply(2));
        reach("conversation");
    });
    play.mark("teleport_panel", [&](ecs::Ctx& c) {
        EXPECT_EQ(c.state<ModalState>().kind, ModalState::Kind::Teleport);
        before = c.res<CameraProps>();
        reach("teleport panel");
    });
    play.mark("teleported", [&](ecs::Ctx& c) {
        // The origin moved to the centre of the destination's grove (or room); same world.
        ASSERT_TRUE(before);
        const CameraProps& now = c.res<CameraProps>();
        const teleport::Destination in_game = teleport::destination_of(monument);
        EXPECT_EQ(in_game.origin, destination.origin) << "computed before the run and in it";
        EXPECT_EQ(now.origin_x, destination.origin.first);
        EXPECT_EQ(now.origin_y, destination.origin.second);
        // Leaving the character moved the birth cell onto the new origin.
        EXPECT_EQ(now.birth_x, now.origin_x);
        EXPECT_EQ(now.birth_y, now.origin_y);
        EXPECT_EQ(now.world, before->world);
        EXPECT_NE(now, *before);
        reach("teleported");
    });
    play.mark("arrived", [&](ecs::Ctx& c) {
        // After the rebuild: the observer floats at the new origin, in a room of that district, and
        // the character is gone.
        EXPECT_EQ(c.state<ControlState>(), ControlState::Observer);
        auto observer = c.query<const ecs::Transform&, ecs::With<Observer>, ecs::With<PlayerControlled>>().single();
        ASSERT_TRUE(observer);
        EXPECT_LT(glm::length(glm::vec2(std::get<0>(*observer).translation)), 2.0f);
        EXPECT_FALSE((c.query<const Character&>().single()));
        arrived_in = player_room(c);
        ASSERT_TRUE(arrived_in);
        // Option 1 of the observer's menu there must be RememberAddress: a grove or the monument.
        EXPECT_TRUE(arrived_in->style.kind == RoomStyle::Kind::Grove || arrived_in->style.kind == RoomStyle::Kind::Monument)
            << arrived_in->to_string();
        reach("arrived");
    });
    play.mark("remember_menu", [&](ecs::Ctx& c) {
        ASSERT_FALSE(option_kinds(c).empty());
        EXPECT_EQ(option_kinds(c).front(), A::RememberAddress);
        reach("remember menu");
    });
    play.mark("remembered", [&](ecs::Ctx& c) {
        // The entry is in the book now, and the picture was written before the state closed.
        EXPECT_EQ(c.state<ModalState>().kind, ModalState::Kind::None);
        ASSERT_TRUE(arrived_in);
        const auto& book = c.res<ConfigResource>().config.addresses;
        ASSERT_FALSE(book.empty());
        EXPECT_EQ(book.back().address, arrived_in->address);
        EXPECT_EQ(book.back().note, std::optional<std::string>("By heart"));
        EXPECT_TRUE(fs::exists(env.game_data() / (arrived_in->address.to_latin() + ".png")));
        reach("remembered");
    });

    const testing::PlayReport report =
        play.run({"--windowed", "--no-vsync", "--dist-data", testing::dist_places().string(), "--start-at", kMonument});
    EXPECT_EQ(report.failures, std::vector<std::string>{}) << report.err << report.log;
    EXPECT_EQ(report.status, 0) << report.err << report.log;
    EXPECT_TRUE(report.script_finished);
    EXPECT_EQ(reached, (std::vector<std::string>{"observer", "birth menu", "conversation", "teleport panel", "teleported",
                                                 "arrived", "remember menu", "remembered"}));
    EXPECT_NE(report.log.find("Teleport to: "), std::string::npos) << report.log;
    ASSERT_TRUE(arrived_in);

    // On disk: the configuration and the remembered place's picture, nothing else (no place file).
    const std::string picture = arrived_in->address.to_latin() + ".png";
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(env.game_data()))
        if (e.is_regular_file()) written.push_back(fs::relative(e.path(), env.game_data()).string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected = {"config.ron", picture};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    EXPECT_GT(fs::file_size(env.game_data() / picture), 1000u);
    // Kept beside the shots, to be looked at.
    std::error_code ec;
    fs::copy_file(env.game_data() / picture, fs::read_symlink("/proc/self/exe").parent_path() / "teleport_saved_picture.png",
                  fs::copy_options::overwrite_existing, ec);

    // The configuration is the starting one with the remembered address added: that one edit
    // and nothing else.
    Config expected_config = start_config;
    expected_config.add_address(arrived_in->address, std::string("By heart"));
    const Config saved = Config::load(env.game_data() / "config.ron").first;
    EXPECT_EQ(saved, expected_config);
    EXPECT_EQ(saved.addresses.size(), 2u);
}

}  // namespace
}  // namespace brennic::game
