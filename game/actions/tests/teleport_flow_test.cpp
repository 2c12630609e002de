// The road of one request with the game's plugins: from the room menu's choice of
// TeleportByInput, through the teleport overlay's typed address, to the rebuilt world around the
// new origin, one frame at a time. The menu and the overlay are stood in for by small systems
// doing what their listeners do; the chunk streamer by one that tiles at once.
#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "game/tests/fake_streamer.h"
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/config.h"
#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/indicator/indicator.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/shell/game_app.h"
#include "game/tests/process_util.h"
#include "world/generator/cave.h"

#include <gtest/gtest.h>

namespace brennic::game {
namespace {

using MK = ModalState::Kind;

struct MenuChoice {
    std::optional<Action> action;
};
struct TypedAddress {
    std::string text;
};

void room_menu(ecs::Ctx& c) {
    auto& choice = c.res_mut<MenuChoice>();
    if (!choice.action) return;
    c.set_state(ModalState(MK::None));
    c.res_mut<DebugInfo>().add_message("Your action: " + choice.action->to_string());
    c.commands().trigger(ActionEvent{*choice.action});
    c.res_mut<DebugInfo>().add_message("Completed your action: " + choice.action->to_string());
    choice.action.reset();
}

void teleport_overlay(ecs::Ctx& c) {
    auto& typed = c.res_mut<TypedAddress>();
    if (typed.text.empty()) return;
    const std::string text = std::move(typed.text);
    typed.text.clear();
    c.set_state(ModalState(MK::None));
    c.set_state(ControlState::Observer);
    const std::optional<Address> address = Address::from_latin(text);
    if (!address) return;
    const std::optional<RoomInfo> room = Cave::locate_address(*address);
    if (!room) return;
    const Rectangle& r = room->shape.rect;
    const XY target{r.x + r.w / 2, r.y + 4};
    c.res_mut<InitialIndicator>() = {IndicatorKey{}, WarpTarget::position(target.first, target.second)};
    const std::optional<RoomInfo> grove = Cave::find_grove_for(target.first, target.second);
    const Rectangle& g = grove ? grove->shape.rect : r;
    CameraProps& p = c.res_mut<CameraProps>();
    p.origin_x = g.x + g.w / 2;
    p.origin_y = g.y + g.h / 2;
    c.res_mut<DebugInfo>().add_message("Teleport to: " + address->to_debug());
}

using testing::fake_streamer;

TEST(TeleportByTypedAddress, FromTheRoomMenuToTheRebuiltWorldFrameByFrame) {
    testing::TempDir dir("actions-flow");
    const auto rooms = Cave::list_rooms(Rectangle{0x80000000u, 0x80000000u, 0x2000, 0x1000}, Division::Room);
    ASSERT_GE(rooms.size(), 6u);
    const RoomInfo start = rooms[0], destination = rooms[5];
    const XY start_cell{start.shape.rect.x + 1, start.shape.rect.y + 1};

    ecs::App app;
    add_game_plugins(app, {false, false});
    app.add_system(ecs::Schedule::Update, fake_streamer, "streamer");
    app.add_system(ecs::Schedule::Update, room_menu, "room menu").run_if(ecs::in_state(ModalState(MK::Room)));
    app.add_system(ecs::Schedule::Update, teleport_overlay, "teleport overlay")
        .run_if(ecs::in_state(ModalState(MK::Teleport)));
    app.insert_resource(CameraProps::at(start_cell.first, start_cell.second));
    app.insert_resource(ConfigResource(dir / "config.ron", Config{}));
    app.insert_resource(GeographyResource(Geography(dir / "world")));
    app.insert_resource(DebugInfo{});
    app.insert_resource(InitialIndicator{});
    app.insert_resource(MenuChoice{});
    app.insert_resource(TypedAddress{});

    auto modal = [&] { return app.world().resource<ecs::State<ModalState>>().current; };
    auto pause = [&] { return app.world().resource<ecs::State<PauseState>>().current; };
    auto control = [&] { return app.world().resource<ecs::State<ControlState>>().current; };
    auto next_modal = [&] { return app.world().resource<ecs::NextState<ModalState>>().pending; };
    auto frame = [&] { app.update(ecs::FixedTime::step_seconds()); };
    auto last_debug = [&] { return app.world().resource<DebugInfo>().messages.back(); };

    // The observer stands in the start room once the first rebuild is over.
    frame();
    app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(MK::None));
    app.world().resource_mut<ecs::NextState<ControlState>>().set(ControlState::Observer);
    for (int i = 0; i < 8; ++i) frame();
    // The player plugin spawned the observer's body on entering Observer.
    auto bodies = app.world().query<ecs::Entity, ecs::With<PlayerControlled>>().single();
    ASSERT_TRUE(bodies);
    ecs::Entity body = std::get<0>(*bodies);
    ASSERT_EQ(pause(), PauseState::Running);
    ASSERT_EQ(control(), ControlState::Observer);
    ASSERT_TRUE(app.world().get<InRoom>(body) && app.world().get<InRoom>(body)->room);
    ASSERT_EQ(app.world().get<InRoom>(body)->room, Cave::find_room(start_cell.first, start_cell.second));

    // 1. Activate in the room: the menu opens at the next transition.
    app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(MK::Room));
    frame();
    ASSERT_EQ(modal(), ModalState(MK::Room));
    // 3-4. The choice closes the menu, and the handler's Teleport, asked later, wins.
    app.world().resource_mut<MenuChoice>().action = Action(Action::Kind::TeleportByInput);
    frame();
    EXPECT_EQ(next_modal(), ModalState(MK::Teleport));
    EXPECT_EQ(last_debug(), "Completed your action: TeleportByInput");
    // 5. The text input is on screen.
    frame();
    ASSERT_EQ(modal(), ModalState(MK::Teleport));
    // 6-7. Enter: the overlay closes, the origin moves, post-update asks for the rebuild.
    app.world().resource_mut<TypedAddress>().text = destination.address.to_latin();
    frame();
    EXPECT_EQ(last_debug(), "Teleport to: " + destination.address.to_debug());
    const CameraProps moved = app.world().resource<CameraProps>();
    EXPECT_NE(moved.origin_x, start_cell.first);
    EXPECT_EQ(app.world().resource<InitialIndicator>().target,
              WarpTarget::position(destination.shape.rect.x + destination.shape.rect.w / 2,
                                   destination.shape.rect.y + 4));
    EXPECT_EQ(app.world().resource<ecs::NextState<PauseState>>().pending, PauseState::RebuildNeeded);
    // 8. The overlay is gone and the rebuild begins in the same transition.
    frame();
    EXPECT_EQ(modal(), ModalState(MK::None));
    EXPECT_EQ(control(), ControlState::Observer);
    EXPECT_EQ(pause(), PauseState::RebuildNeeded);
    // 9. The rebuild cycle, one step per frame, ends in Running.
    frame();
    EXPECT_EQ(pause(), PauseState::RebuildStarted);
    frame();
    EXPECT_EQ(pause(), PauseState::Rebuilding);
    frame();
    EXPECT_EQ(pause(), PauseState::Running);
    // 10. Room tracking finds the player where the origin went. Entering Observer again made a
    // fresh body.
    frame();
    bodies = app.world().query<ecs::Entity, ecs::With<PlayerControlled>>().single();
    ASSERT_TRUE(bodies);
    body = std::get<0>(*bodies);
    ASSERT_TRUE(app.world().get<WorldLocation>(body));
    const InRoom* in = app.world().get<InRoom>(body);
    ASSERT_TRUE(in && in->room);
    const XY cell = *app.world().get<WorldLocation>(body)->cell;
    EXPECT_EQ(in->room, Cave::find_room(cell.first, cell.second));
    EXPECT_LE(cell.first - moved.origin_x + 1, 1u) << "the observer stands half a cell left of the origin";
    EXPECT_EQ(cell.second, moved.origin_y);
}

}  // namespace
}  // namespace brennic::game
