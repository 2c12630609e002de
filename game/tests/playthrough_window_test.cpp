// The whole game played by keys in a real window (a private X server, rendered by lavapipe),
// from the script game/tests/scripts/playthrough.play: the title, the observer's start grove and
// its room menu, a remembered address, a warp, birth through the menu and the name panel, a jump
// and a walk, the pouch, the clue book, marks on the wall, the build menu, a picture, the
// knowledge panel, a jaunt, Ctrl+Escape. Each step checks the states and the world store and
// saves a shot into the build folder (playthrough_*.png). Afterwards the files in the data folder
// must hold exactly the edits made, and a second run on that folder must see them: the address
// in the gallery, whose jump leads back to the remembered grove, and the mark left on the wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/ecs/app.h"
#include "engine/ecs/transform.h"
#include "engine/render/image.h"
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/clue/clue_book.h"
#include "game/player/observer.h"
#include "game/player/player.h"
#include "game/tests/play/harness.h"
#include "world/generator/interior.h"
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
using MK = ModalState::Kind;
using AK = Action::Kind;

// The conditions the script waits on beyond the harness's own.
void add_conditions(PlayHarness& play) {
    const std::pair<const char*, MK> states[] = {
        {"room-menu", MK::Room},       {"remembering", MK::RememberAddress}, {"taking-picture", MK::TakeScreenshot},
        {"pouch", MK::Pouch},          {"knowledge", MK::Knowledge},         {"build-menu", MK::Build},
        {"gallery", MK::JumpToAddress},
    };
    for (const auto& [name, kind] : states) play.condition(name, [kind](ecs::Ctx& c) { return in_modal(c, kind); });
    // The player's room has an inhabitant whose place a birth takes.
    play.condition("inhabited-room", [](ecs::Ctx& c) {
        auto player = c.query<const InRoom&, ecs::With<PlayerControlled>>().single();
        if (!player || !std::get<0>(*player).room) return false;
        return Interior::locate_npc(c.res<CameraProps>().world, *std::get<0>(*player).room,
                                    c.res<GeographyResource>().get(), c.res<ConfigResource>().config.secrets)
            .has_value();
    });
}

std::optional<glm::vec2> character_at(ecs::Ctx& c) {
    auto one = c.query<const ecs::Transform&, ecs::With<Character>>().single();
    if (!one) return std::nullopt;
    return glm::vec2(std::get<0>(*one).translation);
}

const std::vector<std::string> kGameArgs = {"--windowed", "--no-vsync", "--dist-data"};

std::vector<std::string> game_args() {
    std::vector<std::string> args = kGameArgs;
    args.push_back(testing::dist_places().string());
    return args;
}

TEST(PlaythroughWindow, TheWholeGameByKeysThenASecondRunWhereTheFirstEnded) {
    PlayEnvironment env("playthrough");
    if (!env.problem().empty()) GTEST_SKIP() << env.problem();
    const fs::path scripts = fs::path(BRENNIC_SOURCE_DIR) / "game/tests/scripts";
    const testing::ScriptParse parsed = testing::load_play_script(scripts / "playthrough.play");
    ASSERT_EQ(parsed.error, "");

    PlayHarness play(parsed.script);
    add_conditions(play);
    std::optional<CameraProps> start_props;
    std::vector<AddressBookItem> initial_book;  // the book a new player starts with
    std::optional<RoomInfo> grove, birth_room;
    std::optional<glm::vec2> before_jump, landed, walked;
    std::optional<size_t> clue_index;
    std::optional<DecalCell> decal_cell;
    std::optional<Decal> decal_kept;
    float top = -std::numeric_limits<float>::infinity();

    play.every_frame([&](ecs::Ctx& c) {
        if (auto at = character_at(c); at && before_jump && !landed) top = std::max(top, at->y);
    });
    play.mark("title", [](ecs::Ctx& c) {
        EXPECT_TRUE(in_modal(c, MK::Title));
        EXPECT_EQ(c.state<ControlState>(), ControlState::None);
    });
    play.mark("observer_at_start", [&](ecs::Ctx& c) {
        EXPECT_TRUE(in_modal(c, MK::None));
        EXPECT_EQ(c.state<ControlState>(), ControlState::Observer);
        start_props = c.res<CameraProps>();
        initial_book = c.res<ConfigResource>().config.addresses;
        grove = player_room(c);
        ASSERT_TRUE(grove);
        EXPECT_EQ(grove->style.kind, RoomStyle::Kind::Grove) << grove->to_string();
    });
    play.mark("grove_menu", [&](ecs::Ctx& c) {
        EXPECT_TRUE(in_modal(c, MK::Room));
        EXPECT_EQ(option_kinds(c), (std::vector<AK>{AK::RememberAddress, AK::JumpToAddress, AK::LocateSettlement, AK::Leave}));
    });
    play.mark("remembered", [&](ecs::Ctx& c) {
        ASSERT_TRUE(grove);
        const Config& config = c.res<ConfigResource>().config;
        std::vector<AddressBookItem> expected = initial_book;
        expected.push_back({grove->address, false, "Start grove"});
        EXPECT_EQ(config.addresses, expected);
        EXPECT_TRUE(fs::exists(env.game_data() / (grove->address.to_latin() + ".png")));
    });
    play.mark("warped", [&](ecs::Ctx& c) {
        ASSERT_TRUE(start_props);
        EXPECT_EQ(c.res<CameraProps>().origin_x, start_props->origin_x + 65536u);
        EXPECT_EQ(c.res<CameraProps>().origin_y, start_props->origin_y);
    });
    play.mark("warped_back", [&](ecs::Ctx& c) {
        EXPECT_EQ(c.res<CameraProps>().origin_x, start_props->origin_x);
        EXPECT_EQ(c.res<CameraProps>().origin_y, start_props->origin_y);
    });
    play.mark("in_inhabited_room", [&](ecs::Ctx& c) {
        birth_room = player_room(c);
        ASSERT_TRUE(birth_room && grove);
        EXPECT_NE(birth_room->address, grove->address);
    });
    play.mark("birth_menu", [&](ecs::Ctx& c) {
        EXPECT_TRUE(in_modal(c, MK::Room));
        EXPECT_EQ(option_kinds(c), (std::vector<AK>{AK::Birth, AK::Leave}));
    });
    play.mark("born", [&](ecs::Ctx& c) {
        ASSERT_TRUE(birth_room);
        EXPECT_EQ(c.state<ControlState>(), ControlState::Character);
        auto one = c.query<const Character&, const InRoom&, const Named&>().single();
        ASSERT_TRUE(one);
        EXPECT_EQ(std::get<0>(*one).home, birth_room->address);
        EXPECT_EQ(std::get<2>(*one).name, "Wren");
        ASSERT_TRUE(std::get<1>(*one).room);
        EXPECT_EQ(std::get<1>(*one).room->address, birth_room->address);
    });
    play.mark("before_jump", [&](ecs::Ctx& c) {
        before_jump = character_at(c);
        top = -std::numeric_limits<float>::infinity();
    });
    play.mark("landed", [&](ecs::Ctx& c) { landed = character_at(c); });
    play.condition("walked-right", [&](ecs::Ctx& c) {
        const std::optional<glm::vec2> at = character_at(c);
        return at && landed && at->x > landed->x + 0.75f;
    });
    play.mark("walked", [&](ecs::Ctx& c) {
        walked = character_at(c);
        const std::optional<RoomInfo> room = player_room(c);
        ASSERT_TRUE(room && birth_room);
        EXPECT_EQ(room->address, birth_room->address) << "the walk stays in the birth room";
    });
    play.mark("pouch", [](ecs::Ctx& c) { EXPECT_TRUE(in_modal(c, MK::Pouch)); });
    play.mark("clue_before", [&](ecs::Ctx& c) { clue_index = c.res<ClueBook>().index; });
    play.mark("clue_on", [&](ecs::Ctx& c) {
        const ClueBook& book = c.res<ClueBook>();
        ASSERT_TRUE(clue_index);
        EXPECT_EQ(book.index, player::page(*clue_index, book.clues.size(), false, true)) << book.clues.size() << " clues";
    });
    play.mark("clue_back", [&](ecs::Ctx& c) { EXPECT_EQ(c.res<ClueBook>().index, clue_index); });
    auto decals_here = [&](ecs::Ctx& c) {
        return c.res<GeographyResource>().get().get(birth_room->address).decals;
    };
    play.mark("decal_placed", [&](ecs::Ctx& c) {
        ASSERT_TRUE(birth_room);
        const Decals d = decals_here(c);
        ASSERT_EQ(d.size(), 1u);
        decal_cell = d.begin()->first;
    });
    play.mark("decal_removed", [&](ecs::Ctx& c) { EXPECT_EQ(decals_here(c).size(), 0u); });
    play.mark("decal_kept", [&](ecs::Ctx& c) {
        const Decals d = decals_here(c);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d.begin()->first, decal_cell) << "the same cell under the same cursor";
        decal_kept = d.begin()->second;
    });
    play.mark("build_menu", [](ecs::Ctx& c) {
        EXPECT_TRUE(in_modal(c, MK::Build));
        // Renaming and replacing the template need a claimed settlement; this one has no claim.
        EXPECT_EQ(option_kinds(c), (std::vector<AK>{AK::Leave}));
    });
    play.mark("room_picture", [&](ecs::Ctx&) {
        ASSERT_TRUE(birth_room);
        EXPECT_TRUE(fs::exists(env.game_data() / (birth_room->address.to_latin() + ".png")));
    });
    play.mark("knowledge", [](ecs::Ctx& c) {
        EXPECT_TRUE(in_modal(c, MK::Knowledge));
        EXPECT_EQ(c.state<ControlState>(), ControlState::Observer);
    });
    std::optional<CameraProps> before_jaunt;
    play.mark("before_jaunt", [&](ecs::Ctx& c) { before_jaunt = c.res<CameraProps>(); });
    play.mark("jaunted", [&](ecs::Ctx& c) {
        ASSERT_TRUE(before_jaunt);
        // The view leapt about 3000 cells right (the observer's own drift adds a little).
        const double dx = double(c.res<CameraProps>().origin_x) - double(before_jaunt->origin_x);
        EXPECT_GT(dx, 2900.0);
        EXPECT_LT(dx, 3200.0);
    });

    const testing::PlayReport report = play.run(game_args());
    ASSERT_EQ(report.failures, std::vector<std::string>{}) << report.err << report.log;
    EXPECT_EQ(report.status, 0) << report.err;
    ASSERT_TRUE(report.script_finished);
    ASSERT_TRUE(before_jump && landed && walked && grove && birth_room && decal_kept);
    EXPECT_GT(top, before_jump->y + 1.0f) << "the jump";
    EXPECT_NEAR(landed->y, before_jump->y, 0.5f) << "back on the floor";
    EXPECT_GT(walked->x, landed->x + 0.5f) << "the walk right";
    EXPECT_NE(report.log.find("quit pressed in"), std::string::npos);
    // The memory figures the benchmark prints: a running game holds tens of megabytes.
    EXPECT_GT(report.final_rss_kb, 50'000);
    EXPECT_GE(report.peak_rss_kb, report.final_rss_kb);
    ASSERT_FALSE(report.rss_samples.empty());
    EXPECT_LT(report.rss_samples.front().first, 2.0) << "a reading every second";

    // Every shot that shows the world shows something: many colours, not a blank screen.
    for (const auto& [name, path] : report.shots) {
        const render::Image image = render::load_image(path);
        EXPECT_GT(colours_in(image), 40) << name << " looks blank";
    }

    // The data folder holds the configuration, the two pictures and the one settlement file the
    // birth room's edits went into; the configuration only the two remembered places.
    const fs::path data = env.game_data();
    const std::string world_file = (fs::path("world") / Geography::relative_file_path(Geography::file_key(birth_room->address))).string();
    std::vector<std::string> expected_files = {"config.ron", grove->address.to_latin() + ".png",
                                               birth_room->address.to_latin() + ".png"};
    std::sort(expected_files.begin(), expected_files.end());
    std::vector<std::string> files = files_under(data);
    const auto world_files = std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind("world/", 0) == 0; });
    EXPECT_EQ(world_files, 1) << ::testing::PrintToString(files);
    files.erase(std::remove_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind("world/", 0) == 0; }),
                files.end());
    EXPECT_EQ(files, expected_files);

    // The pictures the game took itself (the remembered grove's, and F12's of the birth room).
    for (const RoomInfo* r : {&*grove, &*birth_room}) {
        const render::Image picture = render::load_image(data / (r->address.to_latin() + ".png"));
        EXPECT_EQ(picture.width, 1280u);
        EXPECT_GT(colours_in(picture), 40) << r->to_string();
    }

    const Config config = Config::load(data / "config.ron").first;
    std::vector<AddressBookItem> book = initial_book;
    book.push_back({grove->address, false, "Start grove"});
    EXPECT_EQ(config.addresses, book);

    Geography stored(data / "world");
    ASSERT_EQ(stored.add_from_pathbuf(data / "world"), std::nullopt);
    const Place* room = stored.find(birth_room->address);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name, std::nullopt);
    EXPECT_EQ(room->decals, (Decals{{*decal_cell, *decal_kept}}));
    EXPECT_EQ(stored.find(grove->address), nullptr) << "remembering a place does not edit it";

    // The second run, on the same folder: the gallery from the title lists the remembered places
    // and its jump leads back to the grove; the store holds the mark left on the wall.
    // The highlight starts on the first entry; D steps it on to the grove's, after the book's own.
    std::string steps;
    for (size_t i = 0; i < initial_book.size(); ++i) steps += "tap KeyD\nwait 3\n";
    const testing::ScriptParse again = testing::parse_play_script(
        "wait until running within 120\n"
        "wait 10\n"
        "tap KeyS\n"
        "wait until gallery within 30\n"
        "wait 10\n" +
        steps +
        "wait 5\n"
        "mark gallery\n"
        "shot playthrough_gallery\n"
        "tap Enter\n"
        "wait until observer within 30\n"
        "wait until running within 120\n"
        "wait 10\n"
        "mark back_in_grove\n"
        "shot playthrough_back_in_grove\n"
        "tap ControlLeft+Escape\n");
    ASSERT_EQ(again.error, "");
    PlayHarness second(again.script);
    add_conditions(second);
    bool gallery_seen = false, back_seen = false;
    second.mark("gallery", [&](ecs::Ctx& c) {
        gallery_seen = true;
        EXPECT_TRUE(in_modal(c, MK::JumpToAddress));
        EXPECT_EQ(c.res<ConfigResource>().config.addresses, config.addresses);
        EXPECT_EQ(c.res<ConfigResource>().selected_address, initial_book.size());
    });
    second.mark("back_in_grove", [&](ecs::Ctx& c) {
        back_seen = true;
        const std::optional<RoomInfo> here = player_room(c);
        ASSERT_TRUE(here);
        EXPECT_EQ(here->address, grove->address);
        EXPECT_EQ(c.res<GeographyResource>().get().get(birth_room->address).decals, (Decals{{*decal_cell, *decal_kept}}));
    });
    const testing::PlayReport report2 = second.run(game_args());
    ASSERT_EQ(report2.failures, std::vector<std::string>{}) << report2.err << report2.log;
    EXPECT_EQ(report2.status, 0) << report2.err;
    EXPECT_TRUE(gallery_seen && back_seen);
    for (const auto& [name, path] : report2.shots) EXPECT_GT(colours_in(render::load_image(path)), 40) << name;
    // Looking changes nothing: the configuration is as the first run left it.
    EXPECT_EQ(Config::load(data / "config.ron").first.addresses, config.addresses);
}

}  // namespace
}  // namespace brennic::game
