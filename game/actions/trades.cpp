/*
 * Handles the events by which the player takes up, gives up and draws on a room's speciality.
 * Adopting a profession just opens the choice; adopting a speciality links the character's home to
 * the room as NpcMoved, and quitting removes that link. Both edits must pass edit_allowed before
 * anything is written, and both end with the player as observer and a world rebuild requested.
 * Supplying leaves the geography alone and changes the character and its pouch.
 */
#include "game/actions/trades.h"

#include "core/log.h"
#include "game/actions/common.h"
#include "game/actions/teleport.h"
#include "game/base/camera.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/character.h"

namespace brennic::game::speciality {

namespace {

std::string pair_debug(std::pair<int32_t, int32_t> p) { return "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ")"; }

}  // namespace

void on_adopt_profession(ecs::Ctx& c, const AdoptProfessionEvent& e) {
    auto player = c.query<const InRoom&, ecs::With<PlayerControlled>>().single();
    const auto* places = c.try_res<GeographyResource>();
    if (!player || !places || !std::get<0>(*player).room) return;
    // A room that already has a speciality gets no second choice, so the modal stays closed.
    if (places->get().get(std::get<0>(*player).room->address).speciality) return;
    c.set_state(ModalState::select_speciality(e.profession));
}

void on_adopt_speciality(ecs::Ctx& c, const AdoptSpecialityEvent&) {
    auto player = c.query<const InRoom&, const Character&, ecs::With<PlayerControlled>>().single();
    auto* places = c.try_res_mut<GeographyResource>();
    // The camera is checked here, long before its use, so that a missing one stops the handler
    // before the link is written. The res_mut call below relies on this check.
    if (!player || !places || !std::get<0>(*player).room || !c.try_res<CameraProps>()) return;
    const RoomInfo room = *std::get<0>(*player).room;
    const Address home = std::get<1>(*player).home;
    Geography& g = places->get();

    // The link joins two addresses, so the edit must be allowed for both of them.
    if (!actions::edit_allowed(c, g, {home, room.address})) return;
    // Refused when another inhabitant has already moved into the room.
    if (!g.replace_link(home, Link::NpcMoved, room.address).accepted) return;

    // The link is stored by now, so a refused move never shifts the view. Only the origin changes;
    // the birth cell and world number stay.
    const XY cell = teleport::destination_cell(room);
    CameraProps& p = c.res_mut<CameraProps>();
    p.origin_x = cell.first;
    p.origin_y = cell.second;
    c.set_state(ControlState::Observer);
    c.set_state(PauseState::RebuildNeeded);
}

void on_quit_speciality(ecs::Ctx& c, const QuitSpecialityEvent&) {
    auto player = c.query<const InRoom&, const Character&, ecs::With<PlayerControlled>>().single();
    auto* places = c.try_res_mut<GeographyResource>();
    if (!player || !places || !std::get<0>(*player).room) return;
    const RoomInfo room = *std::get<0>(*player).room;
    const Address home = std::get<1>(*player).home;
    Geography& g = places->get();

    // Without a link there is nothing to quit, and nothing is written.
    const std::optional<Address> abandoned = g.get_link(home, Link::NpcMoved);
    if (!abandoned) return;
    // The address checked with the home is the linked one, which may differ from the room the
    // player stands in. That room serves only the debug line.
    if (!actions::edit_allowed(c, g, {home, *abandoned})) return;
    g.remove_link(home, Link::NpcMoved);

    actions::debug_line(c, home.to_debug() + " in " + room.address.to_debug() + " quit speciality, abandoning " +
                               abandoned->to_debug());
    c.set_state(ControlState::Observer);
    c.set_state(PauseState::RebuildNeeded);
}

void on_supply_speciality(ecs::Ctx& c, const SupplySpecialityEvent&) {
    log::debug("supply");
    // Character is taken as mutable because consume_source adds to its used sources.
    auto player = c.query<const InRoom&, HasPouch&, Character&, ecs::With<PlayerControlled>>().single();
    const auto* places = c.try_res<GeographyResource>();
    if (!player || !places || !std::get<0>(*player).room) return;
    const RoomInfo& room = *std::get<0>(*player).room;
    log::debug("supply " + room.to_string());
    const std::optional<Speciality> speciality = places->get().get(room.address).speciality;
    if (!speciality) return;
    log::debug("supply " + speciality->to_string());

    // The source is marked as used before the good goes into the pouch, so the same cell yields
    // nothing on a later call.
    if (const std::optional<std::pair<int32_t, int32_t>> source = std::get<2>(*player).consume_source(room, *speciality)) {
        actions::debug_line(c, "Used source " + pair_debug(*source) + " to supply " + speciality->to_string());
        std::get<1>(*player).pouch.insert(*speciality);
    } else {
        actions::debug_line(c, "No available sources for " + speciality->to_string());
    }
}

void on_accept_speciality(ecs::Ctx&, const AcceptSpecialityEvent&) { log::debug("Accepting a speciality has no effect"); }

}  // namespace brennic::game::speciality
