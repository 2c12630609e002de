// The road of one request with the game's plugins and the real panels: Activate in a room, the
// room menu's reply that asks for an address, the teleport panel's typed address, and the world
// rebuilt around the new origin, one frame at a time. Only the chunk streamer is stood in for.
#include <gtest/gtest.h>

#include "engine/ecs/ecs.h"
#include "engine/platform/input.h"
#include "engine/ui/plugin.h"
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/config.h"
#include "game/base/conversations.h"
#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/clue/clue_book.h"
#include "game/indicator/indicator.h"
#include "game/overlays/overlays.h"
#include "game/shell/game_app.h"
#include "game/tests/fake_streamer.h"
#include "game/tests/process_util.h"
#include "world/generator/cave.h"

namespace brennic::game {
namespace {

using MK = ModalState::Kind;

bool menu_opens_in(const RoomStyle& style) {
    using S = RoomStyle::Kind;
    return style.kind != S::Outdoor && style.kind != S::Levels && style.kind != S::Shafts;
}

TEST(RoomMenuRoad, FromActivateThroughTheTypedAddressToTheRebuiltWorld) {
    testing::TempDir dir("room-menu-road");
    const auto rooms = Cave::list_rooms(Rectangle{0x80000000u, 0x80000000u, 0x2000, 0x1000}, Division::Room);
    std::optional<RoomInfo> start;
    for (const RoomInfo& r : rooms)
        if (menu_opens_in(r.style) && r.shape.rect.w > 2 && r.shape.rect.h > 2) {
            start = r;
            break;
        }
    ASSERT_TRUE(start);
    const RoomInfo destination = rooms.back();
    ASSERT_NE(destination.address, start->address);
    const XY start_cell{start->shape.rect.x + 1, start->shape.rect.y + 1};

    ecs::App app;
    add_game_plugins(app, {false, false});
    app.add_system(ecs::Schedule::Update, testing::fake_streamer, "streamer");
    app.insert_resource(CameraProps::at(start_cell.first, start_cell.second));
    app.insert_resource(ConfigResource(dir / "config.ron", Config{}));
    app.insert_resource(GeographyResource(Geography(dir / "world")));
    app.insert_resource(DebugInfo{});
    app.insert_resource(InitialIndicator{});

    // The start room's inhabitant offers to send the player elsewhere.
    ScriptResponse elsewhere;
    elsewhere.line = "Send me elsewhere";
    elsewhere.actions = {Action(Action::Kind::TeleportByInput)};
    ScriptState state;
    state.line = "Where would you go?";
    state.responses = {elsewhere};
    app.world().resource_mut<GeographyResource>().get().set(start->address, [&](Place& p) {
        p.interior = {Blueprint::Script{ScriptKey::named("travel"), state}};
    });

    // The clue book hears of every opening of the menu as an offer of a solution.
    struct Offers {
        std::vector<RoomInfo> interactions;
    };
    app.insert_resource(Offers{});
    app.add_observer<SolutionEvent>([](ecs::Ctx& c, const SolutionEvent& e) {
        if (e.solution.get_if<Solution::InteractWithRoom>() && e.room)
            c.res_mut<Offers>().interactions.push_back(*e.room);
    });

    auto modal = [&] { return app.world().resource<ecs::State<ModalState>>().current; };
    auto pause = [&] { return app.world().resource<ecs::State<PauseState>>().current; };
    auto control = [&] { return app.world().resource<ecs::State<ControlState>>().current; };
    auto frame = [&] { app.update(ecs::FixedTime::step_seconds()); };
    auto tap = [&](SDL_Scancode key) {
        app.world().resource_mut<platform::InputState>().press(key);
        frame();
        app.world().resource_mut<platform::InputState>().release(key);
    };
    auto debug = [&] { return app.world().resource<DebugInfo>().messages; };
    auto has_line = [&](const std::string& line) {
        for (const std::string& l : debug())
            if (l == line) return true;
        return false;
    };

    frame();
    auto& handle = app.world().resource_mut<overlays::MessagesHandle>();
    if (!handle.catalogue) {
        auto loaded = Messages::try_load(BRENNIC_SOURCE_DIR "/assets/en_GB.messages.ron");
        ASSERT_TRUE(loaded.has_value());
        handle.catalogue = std::make_shared<const Messages>(std::move(*loaded));
    }
    app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(MK::None));
    app.world().resource_mut<ecs::NextState<ControlState>>().set(ControlState::Observer);
    for (int i = 0; i < 8; ++i) frame();
    auto body = app.world().query<ecs::Entity, ecs::With<PlayerControlled>>().single();
    ASSERT_TRUE(body);
    const ecs::Entity observer = std::get<0>(*body);
    ASSERT_EQ(pause(), PauseState::Running);
    ASSERT_TRUE(app.world().get<InRoom>(observer) && app.world().get<InRoom>(observer)->room);
    ASSERT_EQ(app.world().get<InRoom>(observer)->room->address, start->address);
    // A conversation already under way with this inhabitant.
    Conversations talk;
    talk.states[start->address] = ScriptKey::named("travel");
    app.world().insert(observer, talk);

    // 1-2. Activate: the menu opens at the next transition, with the reply as option 1.
    tap(SDL_SCANCODE_RETURN);
    frame();
    ASSERT_EQ(modal(), ModalState(MK::Room));
    EXPECT_EQ(app.world().resource<Offers>().interactions, std::vector<RoomInfo>{*start});
    const auto& options = app.world().resource<ActionOptions>().options;
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].message, std::optional<std::string>("Send me elsewhere"));
    // 3-4. Key 1: the menu asks for None, the reply's action for Teleport, which wins.
    tap(SDL_SCANCODE_1);
    EXPECT_TRUE(has_line("Your action: " + Action::reply(0).to_string()));
    EXPECT_TRUE(has_line("Completed your action: " + Action::reply(0).to_string()));
    EXPECT_EQ(debug().back(), "Their action: TeleportByInput");
    EXPECT_EQ(app.world().resource<ecs::NextState<ModalState>>().pending, ModalState(MK::Teleport));
    // 5. The text input is on screen.
    frame();
    ASSERT_EQ(modal(), ModalState(MK::Teleport));
    bool input_shown = false;
    app.world().query<const ui::TextInput&>().each([&](const ui::TextInput&) { input_shown = true; });
    EXPECT_TRUE(input_shown);
    // 6-7. Enter on the typed address: the origin moves and post-update asks for the rebuild.
    app.world().resource_mut<ecs::Messages<ui::TextInputSubmit>>().write(
        ui::TextInputSubmit{observer, destination.address.to_latin()});
    frame();
    EXPECT_EQ(debug().back(), "Teleport to: " + destination.address.to_debug());
    const CameraProps moved = app.world().resource<CameraProps>();
    EXPECT_NE(moved.origin_x, start_cell.first);
    EXPECT_EQ(app.world().resource<InitialIndicator>().target,
              WarpTarget::position(destination.shape.rect.x + destination.shape.rect.w / 2,
                                   destination.shape.rect.y + 4));
    EXPECT_EQ(app.world().resource<ecs::NextState<PauseState>>().pending, PauseState::RebuildNeeded);
    // 8. The panel is gone and the rebuild begins in the same transition.
    frame();
    EXPECT_EQ(modal(), ModalState(MK::None));
    EXPECT_EQ(control(), ControlState::Observer);
    EXPECT_EQ(pause(), PauseState::RebuildNeeded);
    bool panel_left = false;
    app.world().query<const overlays::Modal&>().each([&](const overlays::Modal&) { panel_left = true; });
    EXPECT_FALSE(panel_left);
    // 9. The rebuild cycle ends in Running.
    frame();
    EXPECT_EQ(pause(), PauseState::RebuildStarted);
    frame();
    EXPECT_EQ(pause(), PauseState::Rebuilding);
    frame();
    EXPECT_EQ(pause(), PauseState::Running);
    // 10. The player stands where the origin went.
    frame();
    body = app.world().query<ecs::Entity, ecs::With<PlayerControlled>>().single();
    ASSERT_TRUE(body);
    const WorldLocation* where = app.world().get<WorldLocation>(std::get<0>(*body));
    ASSERT_TRUE(where && where->cell);
    EXPECT_EQ(where->cell->second, moved.origin_y);
}

}  // namespace
}  // namespace brennic::game
