// The modal state machine headless: when requests take effect, which one wins, the old panel's
// removal, the physics clock, Bounce, the title screen's entries and its listener.
#include <gtest/gtest.h>

#include "game/base/location.h"
#include "game/overlays/tests/overlays_fixture.h"
#include "game/overlays/title.h"

namespace brennic::game {
namespace {

using testing::Kind;
using testing::OverlayApp;

// The room menu's panel is the real one, for a player standing in a grove; beside it a stand-in
// counts the menu's entries and exits, and on Activate closes (requests None) and triggers
// TestActionEvent, whose observer opens another overlay; on Escape it closes too.
struct TestActionEvent {};
struct RoomPanelCounts {
    int spawned = 0;
    int exited = 0;
};

void count_room_entry(ecs::Ctx& c) { ++c.res_mut<RoomPanelCounts>().spawned; }
void leave_room(ecs::Ctx& c) { ++c.res_mut<RoomPanelCounts>().exited; }
void room_listener(ecs::Ctx& c) {
    const overlays::PlayerInput* input = overlays::player_input(c);
    if (!input) return;
    if (overlays::pressed(*input, PlayerAction::Kind::Activate)) {
        c.set_state(ModalState(Kind::None));
        c.commands().trigger(TestActionEvent{});
    } else if (overlays::pressed(*input, PlayerAction::Kind::Escape)) {
        c.set_state(ModalState(Kind::None));
    }
}
// The action that opens another overlay from the menu's event.
void on_test_action(ecs::Ctx& c, const TestActionEvent&) { c.set_state(ModalState(Kind::Teleport)); }

void add_room_counts(ecs::App& app) {
    app.init_resource<RoomPanelCounts>();
    app.on_enter(ModalState(Kind::Room), count_room_entry, "count_room_entry");
    app.on_exit(ModalState(Kind::Room), leave_room, "leave_room");
    app.add_observer<TestActionEvent>(on_test_action, "on_test_action");
}
// Registered after the menu's own listener, so that its request comes last in the frame.
void add_room_listener(ecs::App& app) { overlays::add_listener(app, Kind::Room, room_listener, "room_listener"); }

// The player, with the keys, where the room menu opens.
ecs::Entity spawn_player_in_grove(OverlayApp& a) {
    RoomInfo grove;
    grove.style = RoomStyle::Kind::Grove;
    grove.address = *Address::from_latin("fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw");
    grove.shape.rect = Rectangle{10, 20, 8, 6};
    const ecs::Entity player = a.spawn_input(true);
    a.world().insert(player, InRoom{grove});
    return player;
}

struct RoomApp : OverlayApp {
    RoomApp() : OverlayApp(add_room_counts) {
        add_room_listener(app);
        spawn_player_in_grove(*this);
    }
    const RoomPanelCounts& counts() { return world().resource<RoomPanelCounts>(); }
};

TEST(ModalState, StartsOnTheTitleWithThePhysicsClockRunning) {
    OverlayApp a;
    a.frame();
    EXPECT_EQ(a.modal(), ModalState(Kind::Title));
    EXPECT_EQ(a.modal_roots().size(), 1u);
    EXPECT_FALSE(a.physics_paused()) << "None was never left on the way to the title";
    ASSERT_NE(a.world().try_resource<overlays::MessagesHandle>(), nullptr);
    EXPECT_NE(a.world().resource<overlays::MessagesHandle>().get(), nullptr);
    const auto& atlas = a.world().resource<overlays::OverlaysTextureAtlasHandle>();
    EXPECT_EQ(atlas.layout.cell_size, glm::uvec2(64, 64));
    EXPECT_EQ(atlas.layout.columns, 16u);
    EXPECT_EQ(atlas.layout.rows, 48u);
    EXPECT_EQ(atlas.layout.cell(17), glm::uvec4(64, 64, 64, 64));
}

TEST(ModalState, RequestTakesEffectAtTheNextFrameAndTheLastOneWins) {
    RoomApp a;
    a.frame();
    // Two requests in one frame (between frames counts as the frame before the next).
    a.request(ModalState(Kind::Room));
    a.request(ModalState(Kind::Teleport));
    a.frame();
    EXPECT_EQ(a.modal(), ModalState(Kind::Teleport));
    EXPECT_EQ(a.counts().spawned, 0);
    // The title panel went on entering Teleport, whose own panel took its place.
    EXPECT_EQ(a.modal_roots().size(), 1u);
}

TEST(ModalState, ReRequestingTheCurrentPanelRebuildsIt) {
    RoomApp a;
    a.frame();
    a.request(ModalState(Kind::Room));
    a.frame();
    ASSERT_EQ(a.modal(), ModalState(Kind::Room));
    EXPECT_EQ(a.counts().spawned, 1);
    const std::vector<ecs::Entity> first = a.modal_roots();
    ASSERT_EQ(first.size(), 1u);
    a.request(ModalState(Kind::Room));
    a.frame();
    EXPECT_EQ(a.counts().exited, 1);
    EXPECT_EQ(a.counts().spawned, 2);
    const std::vector<ecs::Entity> second = a.modal_roots();
    ASSERT_EQ(second.size(), 1u) << "the old panel is gone, the new one stays";
    EXPECT_NE(second[0], first[0]);
}

TEST(ModalState, AnObserversRequestOverridesItsListeners) {
    RoomApp a;
    a.request(ModalState(Kind::Room));
    a.frames(2);
    ASSERT_EQ(a.modal(), ModalState(Kind::Room));
    // The listener asks for None and triggers the event; its observer asks for Teleport after it.
    a.tap({SDL_SCANCODE_RETURN});
    EXPECT_EQ(a.modal(), ModalState(Kind::Room)) << "the request waits for the next frame";
    const std::vector<ecs::Entity> menu = a.modal_roots();
    ASSERT_EQ(menu.size(), 1u);
    a.frame();
    EXPECT_EQ(a.modal(), ModalState(Kind::Teleport));
    const std::vector<ecs::Entity> roots = a.modal_roots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NE(roots[0], menu[0]) << "the menu went, the teleport panel came";
}

TEST(ModalState, BounceLastsOneFrameAndReopensTheRoomMenu) {
    RoomApp a;
    a.request(ModalState(Kind::None));
    a.frames(2);
    ASSERT_EQ(a.modal(), ModalState(Kind::None));
    EXPECT_FALSE(a.physics_paused());
    a.request(ModalState(Kind::Room));
    a.frame();
    ASSERT_EQ(a.counts().spawned, 1);
    a.request(ModalState(Kind::Bounce));
    a.frame();
    EXPECT_EQ(a.modal(), ModalState(Kind::Bounce));
    EXPECT_EQ(a.counts().exited, 1);
    EXPECT_TRUE(a.modal_roots().empty()) << "no panel while bouncing";
    a.frame();
    EXPECT_EQ(a.modal(), ModalState(Kind::Room));
    EXPECT_EQ(a.counts().spawned, 2);
    EXPECT_EQ(a.modal_roots().size(), 1u);
    a.frame();
    EXPECT_EQ(a.modal(), ModalState(Kind::Room));
    EXPECT_TRUE(a.physics_paused());
}

TEST(ModalState, LeavingNonePausesThePhysicsClockAndEnteringItResumes) {
    RoomApp a;
    a.request(ModalState(Kind::None));
    a.frames(2);
    EXPECT_FALSE(a.physics_paused());
    // A trade without a panel: the clock stops all the same, the old panel goes at once and the
    // state closes again in the next frame.
    a.request(ModalState::select_speciality(Profession::Zoologist));
    a.frame();
    EXPECT_TRUE(a.physics_paused());
    a.request(ModalState(Kind::Room));
    a.frame();
    a.request(ModalState::select_speciality(Profession::Portal));
    a.frame();
    EXPECT_TRUE(a.modal_roots().empty()) << "no stale room panel under a trade without a panel";
    a.frame();
    EXPECT_EQ(a.modal(), ModalState(Kind::None));
    EXPECT_FALSE(a.physics_paused());
}

// Entering Title again (the player's escape on the title screen) replaces the title panel
// instead of stacking a second one, and so does entering it over another panel.
TEST(ModalState, EnteringTitleTwiceShowsOneTitlePanel) {
    RoomApp a;
    a.frame();
    a.request(ModalState(Kind::Title));
    a.frame();
    a.request(ModalState(Kind::Title));
    a.frame();
    EXPECT_EQ(a.modal_roots().size(), 1u);
    // The chat holds just the two start messages again.
    const Chat& chat = a.world().resource<Chat>();
    ASSERT_EQ(chat.messages.size(), 2u);
    EXPECT_EQ(chat.messages[0].key, "song:Start");
    EXPECT_EQ(chat.messages[0].voice, Voice::of(Voice::Kind::Song));
    EXPECT_EQ(chat.messages[1].key, "narrator:Start");
    EXPECT_EQ(chat.messages[1].voice, Voice::of(Voice::Kind::Narrator));

    a.request(ModalState(Kind::Room));
    a.frame();
    a.request(ModalState(Kind::Title));
    a.frame();
    const std::vector<ecs::Entity> roots = a.modal_roots();
    ASSERT_EQ(roots.size(), 1u) << "the room panel went when the title came";
    EXPECT_NE(a.world().get<ui::Node>(roots[0]), nullptr) << "what is left is the title panel";
}

// The player's escape, as the player module does it: from a character back to the observer,
// otherwise back to the title.
void emergency_exit(ecs::Ctx& c) {
    const overlays::PlayerInput* input = nullptr;
    for (const overlays::PlayerInput* i : overlays::every_input(c)) input = i;
    if (!input || !overlays::pressed(*input, PlayerAction::Kind::Escape)) return;
    if (c.state<ControlState>() == ControlState::Character) {
        c.set_state(ControlState::Observer);
        c.set_state(ModalState(Kind::None));
    } else {
        c.set_state(ControlState::None);
        c.set_state(ModalState(Kind::Title));
    }
}

// Escape in a panel the observer opened: the panel's listener asks for None, the escape for the
// title with ControlState None. Whichever runs last, the game ends on the title screen with
// nothing to control and one title panel.
TEST(ModalState, EscapeFromAnObserversPanelEndsOnTheTitle) {
    for (bool escape_first : {true, false}) {
        OverlayApp a([&](ecs::App& app) {
            // Registered before the listener, or after every listener.
            if (escape_first) app.add_system(ecs::Schedule::Update, emergency_exit, "emergency_exit");
            add_room_counts(app);
            add_room_listener(app);
            if (!escape_first)
                app.add_system(ecs::Schedule::Update, emergency_exit, "emergency_exit").after(overlays::listener_set);
        });
        spawn_player_in_grove(a);
        a.request(ControlState::Observer);
        a.request(ModalState(Kind::Room));
        a.frames(2);
        ASSERT_EQ(a.modal(), ModalState(Kind::Room));
        ASSERT_EQ(a.control(), ControlState::Observer);
        a.tap({SDL_SCANCODE_ESCAPE});
        a.frames(3);
        EXPECT_EQ(a.modal(), ModalState(Kind::Title)) << escape_first;
        EXPECT_EQ(a.control(), ControlState::None) << escape_first;
        EXPECT_EQ(a.modal_roots().size(), 1u) << escape_first;
    }
}

TEST(TitleListener, KeysOnTheTitleScreen) {
    struct Case {
        const char* name;
        std::vector<SDL_Scancode> keys;
        ModalState modal;
        ControlState control;
    };
    const Case cases[] = {
        {"Activate", {SDL_SCANCODE_RETURN}, Kind::None, ControlState::Observer},
        {"Continue", {SDL_SCANCODE_SPACE}, Kind::None, ControlState::Observer},
        {"MoveDown", {SDL_SCANCODE_S}, Kind::JumpToAddress, ControlState::None},
        {"Activate wins over MoveDown", {SDL_SCANCODE_S, SDL_SCANCODE_RETURN}, Kind::None, ControlState::Observer},
        {"other keys", {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_1}, Kind::Title, ControlState::None},
    };
    for (const Case& c : cases) {
        OverlayApp a;
        a.spawn_input(false);  // the title figure
        a.frame();
        auto& input = a.world().resource_mut<platform::InputState>();
        for (SDL_Scancode k : c.keys) input.press(k);
        a.frame();
        a.frame();
        EXPECT_EQ(a.modal(), c.modal) << c.name;
        EXPECT_EQ(a.control(), c.control) << c.name;
    }
}

TEST(TitleListener, HeldOrDisabledKeysDoNothing) {
    {
        // Space went down while no overlay was open and is still held on the title screen.
        OverlayApp a;
        a.spawn_input(false);
        a.request(ModalState(Kind::None));
        a.world().resource_mut<platform::InputState>().press(SDL_SCANCODE_SPACE);
        a.frame();
        ASSERT_EQ(a.modal(), ModalState(Kind::None));
        a.request(ModalState(Kind::Title));
        a.frames(3);
        EXPECT_EQ(a.modal(), ModalState(Kind::Title));
        EXPECT_EQ(a.control(), ControlState::None);
    }
    {
        // A whole action state disabled, and one disabled action.
        OverlayApp a;
        const ecs::Entity off = a.spawn_input(false);
        a.world().get_mut<overlays::PlayerInput>(off)->disable_all();
        const ecs::Entity half = a.spawn_input(false);
        a.world().get_mut<overlays::PlayerInput>(half)->disable(PlayerAction::Kind::Activate);
        a.frame();
        a.tap({SDL_SCANCODE_RETURN});
        a.frame();
        EXPECT_EQ(a.modal(), ModalState(Kind::Title));
        a.tap({SDL_SCANCODE_S});
        a.frame();
        EXPECT_EQ(a.modal(), ModalState(Kind::JumpToAddress)) << "the enabled action still counts";
        EXPECT_EQ(a.control(), ControlState::None);
    }
}

TEST(TitleScreen, LoadCountsLine) {
    EXPECT_EQ(title::load_counts(0, 0), "\n0 / 0 / ???");
    EXPECT_EQ(title::load_counts(3, 1204), "\n3 / 1204 / ???");
    const unsigned __int128 big = (unsigned __int128)1 << 100;
    EXPECT_EQ(title::load_counts(big, 10), "\n1267650600228229401496703205376 / 10 / ???");
}

}  // namespace
}  // namespace brennic::game
