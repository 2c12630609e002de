// The player plugin's key systems on a hand-made player whose room is set by the test: opening
// the interaction and build overlays, the screenshot request, copying the address, room entry
// and its action, and the title figure.
#include <gtest/gtest.h>

#include <memory>

#include "core/log.h"
#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/platform/input.h"
#include "game/base/camera.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/util.h"
#include "game/player/player.h"
#include "game/shell/start.h"

namespace brennic::game {
namespace {

constexpr double kStep = 1.0 / 64.0;

// Filled by the two handlers set up in Systems: entered by the RoomEnteredEvent observer, actions
// by the RoomEntryAction.
struct Seen {
    std::vector<RoomInfo> entered;
    std::vector<Action> actions;
};

// Rooms made here share one address and rectangle and differ in style alone. kStartAddress has to
// be a valid Latin address, since the result of from_latin is dereferenced at once.
RoomInfo room_of(RoomStyle style) {
    RoomInfo room;
    room.style = style;
    room.address = *Address::from_latin(kStartAddress);
    room.shape.rect = Rectangle{10, 20, 8, 8};
    return room;
}

struct Systems {
    ecs::App app;
    ecs::Entity player{};
    // Shared with the app's ClipboardResource, so the test can read what the game wrote and keeps
    // its own pointer when the app's is reset.
    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();

    explicit Systems(ControlState control, Geography places = Geography()) {
        app.init_state(ModalState(ModalState::Kind::None));
        app.order_states<ModalState, ControlState>();
        platform::add_action_map<PlayerAction>(app);
        // The systems under test alone, as the player plugin wires them, so no body is spawned.
        app.init_state(control);
        app.on_enter(ControlState::None, player::spawn_title_bot);
        app.on_exit(ControlState::None, despawn<TitleBot>);
        app.add_system(ecs::Schedule::Update, player::activate);
        app.add_system(ecs::Schedule::Update, player::copy_address);
        app.add_system(ecs::Schedule::Update, player::take_screenshot);
        // Runs on the fixed step, so a change of room is noticed only in a frame that covers a
        // whole step; the updates of kStep used here do.
        app.add_system(ecs::Schedule::FixedUpdate, player::check_enter_room);
        app.insert_resource(CameraProps::at(100, 100));
        app.insert_resource(GeographyResource(std::move(places)));
        app.insert_resource(ClipboardResource{clipboard});
        app.init_resource<Seen>();
        // The handler gets Commands and not the world, so the record is queued and made when the
        // commands are applied.
        app.insert_resource(RoomEntryAction{[](ecs::Commands& commands, const Action& action) {
            commands.queue([action](ecs::World& w) { w.resource_mut<Seen>().actions.push_back(action); });
        }});
        app.add_observer<RoomEnteredEvent>(
            [](ecs::Ctx& c, const RoomEnteredEvent& e) { c.res_mut<Seen>().entered.push_back(e.room); });
        player = app.world().spawn(PlayerControlled{}, standard_input_map(), InRoom{}, ecs::Transform{});
        // The first frame enters the starting state, which is why the title figure exists without
        // another update.
        app.update(kStep);
    }
    // Changes the component and nothing else; check_enter_room finds the difference in the next
    // fixed step and sends the event.
    void enter(std::optional<RoomInfo> room) { app.world().get_mut<InRoom>(player)->room = std::move(room); }
    // All keys go down before the update, so a chord arrives whole in one frame.
    void tap(std::initializer_list<SDL_Scancode> keys) {
        for (SDL_Scancode k : keys) input().press(k);
        app.update(kStep);
        for (SDL_Scancode k : keys) input().release(k);
        app.update(kStep);
    }
    platform::InputState& input() { return app.world().resource_mut<platform::InputState>(); }
    // Reads the request alone, not the current state: empty means that no request for an overlay
    // is waiting.
    std::optional<ModalState> requested_modal() { return app.world().resource<ecs::NextState<ModalState>>().pending; }
    const Seen& seen() { return app.world().resource<Seen>(); }
};

TEST(PlayerSystems, ActivateAndBuildOpenTheirOverlaysOnlyWhereAllowed) {
    using S = RoomStyle::Kind;
    using M = ModalState::Kind;
    // An empty room leaves the player in none, and an empty opens means that no overlay may be
    // requested.
    struct Case {
        const char* what;
        ControlState control;
        std::optional<S> room;
        std::initializer_list<SDL_Scancode> keys;
        std::optional<M> opens;
    };
    // Activate wins over Build when both are pressed in one frame: in the cabin, which allows
    // either, the request is for Room.
    const Case cases[] = {
        {"activate at home", ControlState::Observer, S::Home, {SDL_SCANCODE_RETURN}, M::Room},
        {"activate on levels", ControlState::Observer, S::Levels, {SDL_SCANCODE_RETURN}, std::nullopt},
        {"activate outdoors", ControlState::Character, S::Outdoor, {SDL_SCANCODE_RETURN}, std::nullopt},
        {"activate in shafts", ControlState::Character, S::Shafts, {SDL_SCANCODE_RETURN}, std::nullopt},
        {"activate in no room", ControlState::Observer, std::nullopt, {SDL_SCANCODE_RETURN}, std::nullopt},
        {"build as the observer", ControlState::Observer, S::Cabin, {SDL_SCANCODE_Z}, std::nullopt},
        {"build as the character", ControlState::Character, S::Cabin, {SDL_SCANCODE_Z}, M::Build},
        {"activate and build", ControlState::Character, S::Cabin, {SDL_SCANCODE_RETURN, SDL_SCANCODE_Z}, M::Room},
        {"screenshot", ControlState::Observer, std::nullopt, {SDL_SCANCODE_F12}, M::TakeScreenshot},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Systems s(k.control);
        if (k.room) s.enter(room_of(*k.room));
        // Lets the new room be noticed before any key goes down.
        s.app.update(kStep);
        for (SDL_Scancode key : k.keys) s.input().press(key);
        // One update only, with the keys still held: another frame would turn the request into the
        // current state and leave nothing pending.
        s.app.update(kStep);
        const auto got = s.requested_modal();
        if (k.opens) {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, ModalState(*k.opens));
        } else {
            EXPECT_FALSE(got);
        }
    }
}

TEST(PlayerSystems, CopyAddressPutsTheRoomsLatinAddressOnTheClipboard) {
    Systems s(ControlState::Observer);
    s.tap({SDL_SCANCODE_LCTRL, SDL_SCANCODE_C});
    EXPECT_FALSE(s.clipboard->text()) << "in no room nothing is copied";
    s.enter(room_of(RoomStyle::Kind::Home));
    log::Capture capture;
    s.tap({SDL_SCANCODE_RCTRL, SDL_SCANCODE_C});
    // The address comes out in the same Latin form that room_of parsed.
    EXPECT_EQ(s.clipboard->text(), std::string(kStartAddress));
    EXPECT_NE(capture.text().find("Copied address to clipboard: " + std::string(kStartAddress)), std::string::npos);
    // Without a clipboard the key does nothing, silently.
    s.app.world().resource_mut<ClipboardResource>().clipboard.reset();
    // Nothing is checked after this: the case passes by not following the empty pointer.
    s.tap({SDL_SCANCODE_LCTRL, SDL_SCANCODE_C});
}

TEST(PlayerSystems, EnteringARoomSendsTheEventThenTheRoomsAction) {
    const RoomInfo home = room_of(RoomStyle::Kind::Home);
    Systems plain(ControlState::Observer);
    plain.enter(home);
    plain.app.update(kStep);
    ASSERT_EQ(plain.seen().entered.size(), 1u);
    EXPECT_EQ(plain.seen().entered[0], home);
    EXPECT_TRUE(plain.seen().actions.empty()) << "a place without an entry action";
    // Leaving for no room sends nothing; the same room again sends nothing new.
    plain.enter(std::nullopt);
    plain.app.update(kStep);
    plain.app.update(kStep);
    EXPECT_EQ(plain.seen().entered.size(), 1u);

    Geography places;
    // The place is found by the room's address, and it must be ready before the geography is moved
    // into the app.
    places.set(home.address, [](Place& p) { p.on_enter = Action(Action::Kind::Birth); });
    Systems acting(ControlState::Observer, std::move(places));
    acting.enter(home);
    acting.app.update(kStep);
    ASSERT_EQ(acting.seen().entered.size(), 1u);
    ASSERT_EQ(acting.seen().actions.size(), 1u);
    EXPECT_EQ(acting.seen().actions[0].kind, Action::Kind::Birth);
}

TEST(PlayerSystems, TheTitleFigureLivesOnlyOnTheTitle) {
    Systems s(ControlState::None);
    // The extra parentheses are needed: without them the macro would split its arguments at the
    // comma between the template arguments.
    EXPECT_EQ((s.app.world().query<ecs::With<TitleBot>, ecs::With<CameraFocus>>().count()), 1u);
    s.app.world().resource_mut<ecs::NextState<ControlState>>().set(ControlState::Observer);
    // A single update applies the new state and runs the despawn registered for leaving None.
    s.app.update(kStep);
    EXPECT_EQ(s.app.world().query<ecs::With<TitleBot>>().count(), 0u);
}

}  // namespace
}  // namespace brennic::game
