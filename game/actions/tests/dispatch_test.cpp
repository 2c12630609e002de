// Every world action reaches its one specific event, overlay state or control state; the
// dispatcher's queued trigger lets a handler's state request override its caller's.
#include "game/actions/tests/actions_fixture.h"
#include "game/player/player.h"

namespace brennic::game {
namespace {

using testing::ActionsApp;
using MK = ModalState::Kind;

// The specific events seen, each as its name with its payload.
struct Seen {
    std::vector<std::string> events;
};

// E is named by the caller, so a lambda without captures converts to the payload pointer. Without
// a payload the bare name is recorded.
template <class E>
void record(ecs::App& app, std::string name, std::string (*payload)(const E&) = nullptr) {
    // The name and the pointer are captured by value because the observer outlives this call.
    app.add_observer<E>([name, payload](ecs::Ctx& c, const E& e) {
        c.res_mut<Seen>().events.push_back(payload ? name + "(" + payload(e) + ")" : name);
    });
}

class Dispatch : public ActionsApp {
protected:
    // Seen has to exist before an observer runs, as each one writes to it. The observers are
    // registered before build() adds the plugin and runs the first frame.
    void SetUp() override {
        // No player: the handlers find nobody and change nothing, so only dispatch shows.
        app.insert_resource(Seen{});
        record<LocateSettlementEvent>(app, "LocateSettlement");
        record<BirthEvent>(app, "Birth", [](const BirthEvent& e) { return std::string(e.anywhere ? "true" : "false"); });
        record<ReturnEvent>(app, "Return");
        record<ClaimSettlementEvent>(app, "ClaimSettlement");
        record<ReplyEvent>(app, "Reply", [](const ReplyEvent& e) { return std::to_string(e.index); });
        record<RememberAddressEvent>(app, "RememberAddress");
        record<JumpToAddressEvent>(app, "JumpToAddress");
        record<RenameRoomEvent>(app, "RenameRoom");
        record<ReplaceTemplateEvent>(app, "ReplaceTemplate");
        record<ExaminePouchEvent>(app, "ExaminePouch");
        record<AdoptProfessionEvent>(app, "AdoptProfession",
                                     [](const AdoptProfessionEvent& e) { return std::string(to_string(e.profession)); });
        record<AdoptSpecialityEvent>(app, "AdoptSpeciality");
        record<QuitSpecialityEvent>(app, "QuitSpeciality");
        record<SupplySpecialityEvent>(app, "SupplySpeciality");
        record<AcceptSpecialityEvent>(app, "AcceptSpeciality");
        record<SetQuestEvent>(app, "SetQuest");
        record<UnlockPuzzleEvent>(app, "UnlockPuzzle",
                                  [](const UnlockPuzzleEvent& e) { return std::string(to_string(e.puzzle)); });
        record<UnlockPuzzleByInputEvent>(app, "UnlockPuzzleByInput");
        record<TeleportEvent>(app, "Teleport");
        record<TeleportRandomEvent>(app, "TeleportRandom");
        record<TeleportByInputEvent>(app, "TeleportByInput");
        record<LeaveEvent>(app, "Leave");
        build();
    }
    const std::vector<std::string>& seen() { return app.world().resource<Seen>().events; }
};

TEST_F(Dispatch, EveryActionReachesItsEventAndItsStateRequest) {
    struct Row {
        Action action;
        const char* event;  // "" when the action has none
        // Empty means that no state was requested, which differs from a request for the None
        // overlay.
        std::optional<ModalState> modal;
        std::optional<ControlState> control;
    };
    const Row rows[] = {
        {Action::Kind::LocateSettlement, "LocateSettlement", {}, {}},
        {Action::Kind::LocateRelic, "", {}, {}},
        {Action::Kind::Birth, "Birth(false)", {}, {}},
        {Action::Kind::Return, "Return", {}, ControlState::Observer},
        {Action::Kind::BirthAnywhere, "Birth(true)", {}, {}},
        {Action::Kind::ClaimSettlement, "ClaimSettlement", MK::ClaimSettlement, {}},
        {Action::reply(3), "Reply(3)", {}, {}},
        {Action::Kind::RememberAddress, "RememberAddress", MK::RememberAddress, {}},
        {Action::Kind::ForgetAddress, "", {}, {}},
        {Action::Kind::JumpToAddress, "JumpToAddress", MK::JumpToAddress, {}},
        {Action::return_to_address(2), "", {}, {}},
        {Action::Kind::RenameRoom, "RenameRoom", MK::RenameRoom, {}},
        {Action::Kind::DescribeRoom, "", {}, {}},
        {Action::Kind::ReplaceTemplate, "ReplaceTemplate", MK::ReplaceTemplate, {}},
        {Action::Kind::ReplaceScriptLine, "", {}, {}},
        {Action::Kind::ChangeRoomInterior, "", {}, {}},
        {Action::Kind::ExaminePouch, "ExaminePouch", MK::Pouch, {}},
        {Action::Kind::RenameSpeciality, "", {}, {}},
        {Action::adopt_profession(Profession::Zoologist), "AdoptProfession(Zoologist)", {}, {}},
        {Action::Kind::AdoptSpeciality, "AdoptSpeciality", {}, {}},
        {Action::Kind::QuitSpeciality, "QuitSpeciality", {}, {}},
        {Action::Kind::SupplySpeciality, "SupplySpeciality", {}, {}},
        {Action::Kind::AcceptSpeciality, "AcceptSpeciality", {}, {}},
        {Action::Kind::SetQuest, "SetQuest", {}, {}},
        {Action::unlock_puzzle(Puzzle::C), "UnlockPuzzle(C)", {}, {}},
        {Action::Kind::UnlockPuzzleByInput, "UnlockPuzzleByInput", MK::AttemptPuzzle, {}},
        {Action::Kind::Teleport, "Teleport", {}, {}},
        {Action::Kind::TeleportRandom, "TeleportRandom", {}, {}},
        {Action::Kind::TeleportByInput, "TeleportByInput", MK::Teleport, {}},
        {Action::Kind::Leave, "Leave", {}, {}},
    };
    // Adding an action without a row stops the build. Together with the index check in the loop,
    // this means each action is tested exactly once.
    static_assert(std::size(rows) == Action::kCount);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.action.to_string());
        ASSERT_EQ(static_cast<size_t>(row.action.kind), i) << "rows follow the action order";
        // No frame runs between rows, so events and pending requests would carry over: the overlay
        // asked for by ClaimSettlement would still be pending when Reply is checked. Each row
        // therefore starts from a cleared record.
        app.world().resource_mut<Seen>().events.clear();
        app.world().resource_mut<ecs::NextState<ModalState>>().pending.reset();
        app.world().resource_mut<ecs::NextState<ControlState>>().pending.reset();
        app.world().resource_mut<ecs::NextState<PauseState>>().pending.reset();
        act(row.action);
        // The whole list is compared, so a second event or a wrong payload fails as well as a
        // missing one.
        if (*row.event) EXPECT_EQ(seen(), std::vector<std::string>{row.event});
        else EXPECT_TRUE(seen().empty());
        EXPECT_EQ(requested<ModalState>(), row.modal);
        EXPECT_EQ(requested<ControlState>(), row.control);
        // None of the actions may ask for a pause, so this needs no column in the table.
        EXPECT_EQ(requested<PauseState>(), std::nullopt);
    }
}

// The room menu's listener closes the menu and sends the chosen action in the same system; the
// handler's request comes later in the frame and wins.
void menu_chooses_teleport_by_input(ecs::Ctx& c) {
    // Acts only while the room menu is the current state, so it stays quiet once the new state has
    // been applied.
    if (c.state<ModalState>() != ModalState(MK::Room)) return;
    // The closing request is made at once, while the trigger is only queued. If the action were
    // handled on the spot, its request would come first and None would overwrite it.
    c.set_state(ModalState(MK::None));
    c.commands().trigger(ActionEvent{Action::Kind::TeleportByInput});
}

class MenuFrame : public ActionsApp {
protected:
    // Left empty so that a test can add its systems first and then call build(), which runs the
    // first frame.
    void SetUp() override {}
};

TEST_F(MenuFrame, HandlersStateRequestOverridesTheMenusInTheSameFrame) {
    app.add_system(ecs::Schedule::Update, menu_chooses_teleport_by_input, "menu");
    build();
    // This update first makes Room the current state and then runs the menu system. The menu's own
    // requests stay pending until the next update, which is why both can be checked in between.
    app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(MK::Room));
    app.update(0.0);
    ASSERT_EQ(state<ModalState>(), ModalState(MK::Room));
    // This frame's update ran the menu: None was requested, then Teleport.
    EXPECT_EQ(requested<ModalState>(), ModalState(MK::Teleport));
    // Applies the pending request. The menu system sees Teleport instead of Room and leaves it
    // alone.
    app.update(0.0);
    EXPECT_EQ(state<ModalState>(), ModalState(MK::Teleport));
}

TEST_F(MenuFrame, EnteringARoomSendsItsPlacesEntryActionToTheDispatcher) {
    app.add_system(ecs::Schedule::FixedUpdate, player::check_enter_room, "check_enter_room");
    build();
    const RoomInfo r = room(0);
    // The entry action is stored before the player appears, so it is in place when the system
    // first finds the player in the room.
    places().set(r.address, [](Place& p) { p.on_enter = Action(Action::Kind::ExaminePouch); });
    spawn_player(r);
    // The system is in FixedUpdate, so the frame has to last a full step; the zero-length updates
    // used above would not be enough.
    app.update(ecs::FixedTime::step_seconds());
    EXPECT_EQ(requested<ModalState>(), ModalState(MK::Pouch));
}

// Needs no app: the options are resolved directly against a hand-made context with an empty
// geography and configuration.
TEST(ActionOptionsResolved, DropsOptionsWithoutAnInhabitantAndKeepsTheRestInOrder) {
    Geography places;
    Config config;
    const RoomInfo room = Cave::list_rooms(Rectangle{0x80000000u, 0x80000000u, 0x400, 0x400}, Division::Room).at(0);
    int asked = 0;
    // The callback always answers false and counts its calls, so the test can tell how often the
    // inhabitant was asked about.
    ObstacleContext context{1, std::nullopt, room, places, nullptr, config, [&] {
                                ++asked;
                                return false;
                            }};
    ActionOptions options;
    options.options = {
        ActionOption{{}, "first", Action::Kind::LocateSettlement, Voice{}},
        ActionOption{{ActionObstacle::Kind::NoNPCAvailable}, std::nullopt, Action::Kind::Leave, Voice{}},
        ActionOption{{ActionObstacle::Kind::EmptyPouch, ActionObstacle::Kind::HasSpeciality}, std::nullopt,
                     Action::Kind::ExaminePouch, Voice{}},
        ActionOption{{}, std::nullopt, Action::Kind::Teleport, Voice{}},
    };
    // The options are given up to the call, so only `out` is looked at afterwards.
    const ActionOptions out = std::move(options).resolved(context);
    // Four go in and three come out: the Leave option depends on an inhabitant and is dropped
    // entirely, not shown as blocked.
    ASSERT_EQ(out.options.size(), 3u);
    EXPECT_EQ(out.options[0].action, Action(Action::Kind::LocateSettlement));
    EXPECT_EQ(out.options[0].message, std::optional<std::string>("first"));
    // Shown but not choosable: the pouch is empty; the room has no speciality, so that goes.
    EXPECT_EQ(out.options[1].action, Action(Action::Kind::ExaminePouch));
    // Of its two obstacles only the one that still holds is kept.
    EXPECT_EQ(out.options[1].obstacles, std::vector<ActionObstacle>{ActionObstacle::Kind::EmptyPouch});
    EXPECT_EQ(out.options[2].action, Action(Action::Kind::Teleport));
    // Only the Leave option names the inhabitant obstacle, so the other three must not call the
    // callback.
    EXPECT_EQ(asked, 1);

    EXPECT_TRUE(ActionOptions{}.resolved(context).options.empty());
}

}  // namespace
}  // namespace brennic::game
