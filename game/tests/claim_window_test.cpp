// Claiming a settlement in the real game, in a window on a private X server, driven by the play
// script game/tests/scripts/claim.play: a player whose address book holds the round house of the
// shipped settlement is born there, the keeper's second reply carries the character (still
// embodied) along the room's link to the settlement's monument, forage from the cave below drifts
// up into the pouch, the character eats it, and the monument's menu claims the settlement under a
// typed name, which returns the player to the observer. After Ctrl+Escape the data folder holds the
// configuration with the monument remembered and the settlement's world file with the name, the
// lineage and the links of the claim; a second run on that folder jumps back to the monument and
// finds all of it. Shots: claim_* in the build folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ecs/transform.h"
#include "engine/render/image.h"
#include "engine/ui/plugin.h"
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/chat/chat.h"
#include "game/tests/play/harness.h"
#include "world/generator/cave.h"
#include "world/geography/config.h"
#include "world/geography/geography.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::PlayEnvironment;
using testing::PlayHarness;
using testing::in_modal;
using testing::player_room;
using testing::option_kinds;
using testing::colours_in;
using testing::files_under;
using A = Action::Kind;
using MK = ModalState::Kind;

constexpr const char* kRoundHouse = "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-zawugnapew-gowolphitaw";
constexpr const char* kMonument = "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-jrirkhitaw-vuyfijodaw";

size_t pouch_size(ecs::Ctx& c) {
    auto pouch = c.query<const HasPouch&, ecs::With<PlayerControlled>>().single();
    return pouch ? std::get<0>(*pouch).pouch.contents().size() : 0;
}

// The chat messages whose key starts with `prefix`.
std::vector<ChatMessage> chat_lines(ecs::Ctx& c, std::string_view prefix) {
    std::vector<ChatMessage> out;
    for (const ChatMessage& m : c.res<Chat>().messages)
        if (m.key.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
}

std::vector<std::string> game_args() {
    return {"--windowed", "--no-vsync", "--dist-data", testing::dist_places().string()};
}

TEST(ClaimWindow, TheKeeperLeadsACharacterToTheStonesWhereItEatsForageAndClaimsTheSettlement) {
    PlayEnvironment env("claim-window");
    if (!env.problem().empty()) GTEST_SKIP() << env.problem();
    const testing::ScriptParse parsed =
        testing::load_play_script(fs::path(BRENNIC_SOURCE_DIR) / "game/tests/scripts/claim.play");
    ASSERT_EQ(parsed.error, "");

    const RoomInfo round_house = *Cave::locate_address(*Address::from_latin(kRoundHouse));
    const RoomInfo monument = *Cave::locate_address(*Address::from_latin(kMonument));
    ASSERT_EQ(monument.style.kind, RoomStyle::Kind::Monument);

    Config start_config;
    start_config.add_address(round_house.address, std::string("The round house"));
    ASSERT_EQ(start_config.save(env.game_data() / "config.ron"), std::nullopt);

    PlayHarness play(parsed.script);
    play.condition("claiming", [](ecs::Ctx& c) { return in_modal(c, MK::ClaimSettlement); });
    play.condition("pouch-filled", [](ecs::Ctx& c) { return pouch_size(c) > 0; });
    play.condition("ate", [](ecs::Ctx& c) { return !chat_lines(c, "character:Consumed").empty(); });

    std::vector<std::string> reached;
    size_t stashed = 0;
    play.mark("born", [&](ecs::Ctx& c) {
        EXPECT_EQ(c.state<ControlState>(), ControlState::Character);
        auto named = c.query<const Named&, ecs::With<PlayerControlled>>().single();
        ASSERT_TRUE(named);
        EXPECT_EQ(std::get<0>(*named).name, "Wren");
        EXPECT_EQ(std::get<0>(*named).address, std::optional<Address>(round_house.address));
        EXPECT_EQ(pouch_size(c), 0u) << "the round house has nothing to pick up";
        reached.push_back("born");
    });
    play.mark("conversation", [&](ecs::Ctx& c) {
        const auto& options = c.res<ActionOptions>().options;
        ASSERT_EQ(options.size(), 3u);
        EXPECT_EQ(options[1].action, Action::reply(1));
        EXPECT_EQ(options[1].message, std::optional<std::string>("Show me the way to the Javow Stones."));
        EXPECT_TRUE(options[1].obstacles.empty());
        reached.push_back("conversation");
    });
    play.mark("at_the_stones", [&](ecs::Ctx& c) {
        // Carried along the link, embodied still, a few cells above the monument's floor.
        EXPECT_EQ(c.state<ControlState>(), ControlState::Character);
        const Rectangle& r = monument.shape.rect;
        EXPECT_EQ(c.res<CameraProps>().origin_x, r.x + r.w / 2);
        EXPECT_EQ(c.res<CameraProps>().origin_y, r.y + 4);
        const auto here = player_room(c);
        ASSERT_TRUE(here);
        EXPECT_EQ(here->address, monument.address);
        reached.push_back("at the stones");
    });
    play.mark("stashed", [&](ecs::Ctx& c) {
        stashed = pouch_size(c);
        EXPECT_GT(stashed, 0u);
        EXPECT_FALSE(chat_lines(c, "character:Stash").empty()) << "the find is told in the chat";
        reached.push_back("stashed");
    });
    play.mark("eaten", [&](ecs::Ctx& c) {
        // What it ate is told, and at least one effect with it.
        EXPECT_FALSE(chat_lines(c, "character:Consumed").empty());
        EXPECT_GE(chat_lines(c, "character:").size(), 3u);
        reached.push_back("eaten");
    });
    play.mark("claim_menu", [&](ecs::Ctx& c) {
        EXPECT_TRUE(in_modal(c, MK::Room));
        EXPECT_EQ(option_kinds(c), (std::vector<A>{A::ClaimSettlement, A::Leave}));
        EXPECT_TRUE(c.res<ActionOptions>().options[0].obstacles.empty()) << "nobody has claimed it yet";
        reached.push_back("claim menu");
    });
    play.mark("claim_panel", [&](ecs::Ctx& c) {
        // The panel starts with the monument's stored name.
        std::vector<std::string> values;
        c.query<const ui::TextInput&>().each([&](const ui::TextInput& t) { values.push_back(t.value); });
        EXPECT_EQ(values, std::vector<std::string>{"The Javow Stones"});
        reached.push_back("claim panel");
    });
    play.mark("claimed", [&](ecs::Ctx& c) {
        EXPECT_EQ(c.state<ControlState>(), ControlState::Observer);
        const Geography& world = c.res<GeographyResource>().get();
        EXPECT_EQ(world.get_name(monument.address), std::optional<std::string>("Stones of Wren"));
        EXPECT_EQ(world.get_lineage(monument.address), std::optional<Lineage>(Lineage{round_house.address}));
        const auto told = chat_lines(c, "character:ClaimSettlement");
        ASSERT_EQ(told.size(), 1u);
        ASSERT_FALSE(told[0].vars.empty());
        EXPECT_EQ(told[0].vars[0], "Stones of Wren");
        const auto& book = c.res<ConfigResource>().config.addresses;
        ASSERT_EQ(book.size(), 2u);
        EXPECT_EQ(book.back().address, monument.address);
        EXPECT_EQ(book.back().note, std::nullopt);
        reached.push_back("claimed");
    });
    play.mark("observer_menu", [&](ecs::Ctx& c) {
        EXPECT_EQ(option_kinds(c), (std::vector<A>{A::RememberAddress, A::Leave}));
        reached.push_back("observer menu");
    });

    const testing::PlayReport report = play.run(game_args());
    ASSERT_EQ(report.failures, std::vector<std::string>{}) << report.err << report.log;
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(report.script_finished);
    EXPECT_EQ(reached, (std::vector<std::string>{"born", "conversation", "at the stones", "stashed", "eaten",
                                                 "claim menu", "claim panel", "claimed", "observer menu"}));
    for (const auto& [name, path] : report.shots) EXPECT_GT(colours_in(render::load_image(path)), 40) << name;

    // On disk: the configuration with the monument remembered, and the world file of the
    // settlement, which holds the claim: the name, the lineage and the two links.
    const fs::path data = env.game_data();
    const std::string world_file =
        (fs::path("world") / Geography::relative_file_path(Geography::file_key(monument.address))).string();
    EXPECT_EQ(Geography::file_key(monument.address), Geography::file_key(round_house.address)) << "one settlement";
    std::vector<std::string> expected_files = {"config.ron", world_file};
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(files_under(data), expected_files);

    Config expected_config = start_config;
    expected_config.add_address(monument.address, std::nullopt);
    EXPECT_EQ(Config::load(data / "config.ron").first, expected_config);

    Geography stored(data / "world");
    ASSERT_EQ(stored.add_from_pathbuf(data / "world"), std::nullopt);
    const Place* stones = stored.find(monument.address);
    ASSERT_NE(stones, nullptr);
    EXPECT_EQ(stones->name, std::optional<std::string>("Stones of Wren"));
    EXPECT_EQ(stones->lineage, std::optional<Lineage>(Lineage{round_house.address}));
    EXPECT_EQ(stored.get_link(monument.address, Link::NpcMoved), std::optional<Address>(round_house.address));
    EXPECT_EQ(stored.get_link(round_house.address, Link::NpcMoved), std::optional<Address>(monument.address));

    // The second run, on the same folder: the gallery's second entry leads back to the stones,
    // which keep their name and their line.
    const testing::ScriptParse again = testing::parse_play_script(
        "wait until running within 120\n"
        "wait 10\n"
        "tap KeyS\n"
        "wait until address-book within 30\n"
        "wait 5\n"
        "tap KeyD\n"
        "wait 5\n"
        "tap Enter\n"
        "wait until observer within 30\n"
        "wait until running within 120\n"
        "wait 10\n"
        "tap Enter\n"
        "wait until room-menu within 30\n"
        "wait 5\n"
        "mark back_at_the_stones\n"
        "shot claim_second_run\n"
        "tap Escape\n"
        "wait until no-overlay within 10\n"
        "tap ControlLeft+Escape\n");
    ASSERT_EQ(again.error, "");
    PlayHarness second(again.script);
    bool back = false;
    second.mark("back_at_the_stones", [&](ecs::Ctx& c) {
        back = true;
        const auto here = player_room(c);
        ASSERT_TRUE(here);
        EXPECT_EQ(here->address, monument.address);
        const Geography& world = c.res<GeographyResource>().get();
        EXPECT_EQ(world.get_name(monument.address), std::optional<std::string>("Stones of Wren"));
        EXPECT_EQ(world.get_lineage(monument.address), std::optional<Lineage>(Lineage{round_house.address}));
        EXPECT_EQ(option_kinds(c), (std::vector<A>{A::RememberAddress, A::Leave}));
    });
    const testing::PlayReport report2 = second.run(game_args());
    ASSERT_EQ(report2.failures, std::vector<std::string>{}) << report2.err << report2.log;
    EXPECT_EQ(report2.status, 0) << report2.err;
    EXPECT_TRUE(back);
    // Looking changes nothing.
    EXPECT_EQ(Config::load(data / "config.ron").first, expected_config);
}

}  // namespace
}  // namespace brennic::game
