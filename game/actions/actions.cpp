/*
 * Carries a world action from a menu or a room to its effect. Menu options first have their
 * obstacles resolved against the current world, and those that cannot be offered here are removed.
 * A chosen action arrives as an ActionEvent, which the dispatcher turns into a queued event of a
 * more specific type. The observers wired up by the plugin then open an overlay, switch the
 * control state or run a handler, so an action takes effect only when it has both a case in the
 * switch and an observer.
 */
#include "game/actions/actions.h"

#include "core/log.h"
#include "game/actions/birth.h"
#include "game/actions/interactions.h"
#include "game/actions/scan.h"
#include "game/actions/secrets.h"
#include "game/actions/trades.h"
#include "game/actions/teleport.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/player/player.h"
#include "world/geography/obstacles.h"

namespace brennic::game {

// Consumes the menu it is called on: options that stay are moved into a new list. If the second of
// three options ends up with NoNPCAvailable, the result holds the first and third in that order,
// so positions in the old list do not fit the new one.
ActionOptions ActionOptions::resolved(const ObstacleContext& context) && {
    ActionOptions out;
    for (ActionOption& option : options) {
        resolve_obstacles(option, context.player_lineage, context.room, context.geography, context.pouch,
                          context.config, context.room_has_inhabitant);
        // The filter has to follow resolve_obstacles, because it judges the obstacles that hold
        // now. An obstacle of another kind does not hide the option, which stays in the list with
        // that obstacle attached.
        bool offered = true;
        for (const ActionObstacle& o : option.obstacles)
            if (o.kind == ActionObstacle::Kind::UnclaimedSettlement || o.kind == ActionObstacle::Kind::NoNPCAvailable)
                offered = false;
        if (offered) out.options.push_back(std::move(option));
    }
    return out;
}

// Only queues triggers, so the effect has not happened yet when this returns. Values such as the
// reply index, profession or puzzle are put into the new event because its observer runs later.
void on_action(ecs::Ctx& c, const ActionEvent& e) {
    using K = Action::Kind;
    ecs::Commands& q = c.commands();
    const Action& a = e.action;
    switch (a.kind) {
        case K::LocateSettlement: q.trigger(LocateSettlementEvent{}); break;
        // Both birth kinds share one event type and differ only in its flag, which on_birth does
        // not read.
        case K::Birth: q.trigger(BirthEvent{false}); break;
        case K::Return: q.trigger(ReturnEvent{}); break;
        case K::BirthAnywhere: q.trigger(BirthEvent{true}); break;
        case K::ClaimSettlement: q.trigger(ClaimSettlementEvent{}); break;
        case K::Reply: q.trigger(ReplyEvent{static_cast<std::size_t>(a.number)}); break;
        case K::RememberAddress: q.trigger(RememberAddressEvent{}); break;
        case K::JumpToAddress: q.trigger(JumpToAddressEvent{}); break;
        case K::RenameRoom: q.trigger(RenameRoomEvent{}); break;
        case K::ReplaceTemplate: q.trigger(ReplaceTemplateEvent{}); break;
        case K::ExaminePouch: q.trigger(ExaminePouchEvent{}); break;
        case K::AdoptProfession: q.trigger(AdoptProfessionEvent{a.profession}); break;
        case K::AdoptSpeciality: q.trigger(AdoptSpecialityEvent{}); break;
        case K::QuitSpeciality: q.trigger(QuitSpecialityEvent{}); break;
        case K::SupplySpeciality: q.trigger(SupplySpecialityEvent{}); break;
        case K::AcceptSpeciality: q.trigger(AcceptSpecialityEvent{}); break;
        case K::SetQuest: q.trigger(SetQuestEvent{}); break;
        case K::UnlockPuzzle: q.trigger(UnlockPuzzleEvent{a.puzzle}); break;
        case K::UnlockPuzzleByInput: q.trigger(UnlockPuzzleByInputEvent{}); break;
        case K::Teleport: q.trigger(TeleportEvent{}); break;
        case K::TeleportRandom: q.trigger(TeleportRandomEvent{}); break;
        case K::TeleportByInput: q.trigger(TeleportByInputEvent{}); break;
        case K::Leave: q.trigger(LeaveEvent{}); break;
        // These kinds are listed instead of using a default label, so a compiler that warns about
        // unhandled enumerators can point out a kind newly added to Action. Without a case here,
        // such a kind would pass through without even the log line.
        case K::LocateRelic:
        case K::ForgetAddress:
        case K::ReturnToAddress:
        case K::DescribeRoom:
        case K::ReplaceScriptLine:
        case K::ChangeRoomInterior:
        case K::RenameSpeciality:
            // These have no effect of their own yet; say so rather than fail.
            log::debug("No handler for action " + a.to_string());
            break;
    }
}

// Every event type that on_action can queue has its observer registered here. A new action with an
// effect needs the event struct, the case and a registration; without the last, the event is
// triggered but nothing reacts.
void ActionPlugin::build(ecs::App& app) {
    using MK = ModalState::Kind;
    app.add_observer<ActionEvent>(on_action, "on_action");
    app.add_observer<BirthEvent>(birth::on_birth, "birth::on_birth");
    app.add_observer<LeaveEvent>(interactions::on_leave, "interactions::on_leave");
    app.add_observer<LocateSettlementEvent>(scan::on_locate_settlement, "scan::on_locate_settlement");
    app.add_observer<SetQuestEvent>(secrets::on_set_quest, "secrets::on_set_quest");
    app.add_observer<UnlockPuzzleEvent>(secrets::on_unlock_puzzle, "secrets::on_unlock_puzzle");
    // Solving by input only opens an overlay at this point, whereas UnlockPuzzleEvent already
    // carries its puzzle and goes straight to a handler.
    set_state_on<UnlockPuzzleByInputEvent>(app, ModalState(MK::AttemptPuzzle), "set_state_on AttemptPuzzle");
    app.add_observer<TeleportEvent>(teleport::on_teleport, "teleport::on_teleport");
    app.add_observer<TeleportRandomEvent>(teleport::on_teleport_random, "teleport::on_teleport_random");
    set_state_on<TeleportByInputEvent>(app, ModalState(MK::Teleport), "set_state_on Teleport");
    app.add_observer<AdoptSpecialityEvent>(speciality::on_adopt_speciality, "speciality::on_adopt_speciality");
    app.add_observer<QuitSpecialityEvent>(speciality::on_quit_speciality, "speciality::on_quit_speciality");
    app.add_observer<SupplySpecialityEvent>(speciality::on_supply_speciality, "speciality::on_supply_speciality");
    app.add_observer<AcceptSpecialityEvent>(speciality::on_accept_speciality, "speciality::on_accept_speciality");
    app.add_observer<AdoptProfessionEvent>(speciality::on_adopt_profession, "speciality::on_adopt_profession");
    app.add_observer<ReplyEvent>(interactions::on_reply, "interactions::on_reply");
    set_state_on<RenameRoomEvent>(app, ModalState(MK::RenameRoom), "set_state_on RenameRoom");
    set_state_on<ClaimSettlementEvent>(app, ModalState(MK::ClaimSettlement), "set_state_on ClaimSettlement");
    set_state_on<ExaminePouchEvent>(app, ModalState(MK::Pouch), "set_state_on Pouch");
    set_state_on<ReplaceTemplateEvent>(app, ModalState(MK::ReplaceTemplate), "set_state_on ReplaceTemplate");
    set_state_on<RememberAddressEvent>(app, ModalState(MK::RememberAddress), "set_state_on RememberAddress");
    set_state_on<JumpToAddressEvent>(app, ModalState(MK::JumpToAddress), "set_state_on JumpToAddress");
    // Requests the observer state, the counterpart of on_birth, which requests
    // ControlState::Character.
    set_state_on<ReturnEvent>(app, ControlState::Observer, "set_state_on Observer");
    // on_birth looks this up when it runs; without it, a birth would find nobody and only ask for
    // a rebuild.
    app.init_resource<InhabitantLocator>();
    // Entering a room whose place holds an action sends it here.
    app.insert_resource(RoomEntryAction{[](ecs::Commands& q, const Action& a) { q.trigger(ActionEvent{a}); }});
}

}  // namespace brennic::game
