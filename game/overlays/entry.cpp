/*
 * Runs the two panels that take one typed line. Each `spawn` lays out a panel for the player's
 * room, or resets the modal state when there is none; each `listener` then handles the submitted
 * lines. The room is looked up afresh at submission, so the line applies to where the player is
 * then. Remembering an address writes to the config and moves on to the screenshot state, while
 * naming a room also writes to the geography and, in a monument, may claim the settlement.
 */
#include "game/overlays/entry.h"

#include "core/fatal.h"
#include "core/log.h"
#include "engine/ui/plugin.h"
#include "game/actions/common.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "game/chat/chat.h"
#include "game/overlays/entry_player.h"
#include "game/overlays/layout.h"
#include "game/overlays/overlays.h"
#include "game/overlays/teleport_entry.h"
#include "engine/platform/clipboard.h"
#include "game/overlays/text.h"

namespace brennic::game {

namespace {

using Kind = ModalState::Kind;

using overlays::catalogue_or_stop;
using overlays::centre_view_on;
using overlays::player_room;

}  // namespace

namespace remember_address {

void spawn(ecs::Ctx& c) {
    const Messages& catalogue = catalogue_or_stop(c);
    if (!player_room(c)) {
        c.set_state(ModalState(Kind::None));
        return;
    }
    Layout layout;
    layout.title = catalogue.get_fixed("title:RememberAddress").to_string();
    layout.first_column = {catalogue.get_fixed("song:BeforeRememberAddress").with_voice(Voice::of(Voice::Kind::Song))};
    layout.prompt_line = catalogue.get_fixed("prompt:RememberAddress").with_voice(Voice::of(Voice::Kind::Prompt));
    layout.text_input = "";
    layout.spawn(c.commands(), catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) {
    for (const auto& submit : c.read<ui::TextInputSubmit>()) {
        const std::optional<RoomInfo> room = player_room(c);
        if (!room) continue;  // the panel stays open
        const std::string latin = room->address.to_latin();
        std::optional<std::string> note;
        if (!submit.value.empty()) note = submit.value;
        c.res_mut<ConfigResource>().config.add_address(room->address, note);
        c.res_mut<Chat>().add_message("hint:AddressRemembered", {}, Voice::of(Voice::Kind::Hint));
        if (platform::Clipboard* clipboard = overlays::system_clipboard(c))
            clipboard->set_text(latin);  // an unreachable clipboard is no loss
        // Leads straight into the next modal state, which replaces this panel without passing
        // through None.
        c.set_state(ModalState(Kind::TakeScreenshot));
    }
}

}  // namespace remember_address

namespace rename_room {

std::string initial_text(const RoomInfo& room, const Geography& geography) {
    return geography.get_name_or_original(room);
}

std::string_view title_key(const ModalState& state) {
    return state.kind == Kind::ClaimSettlement ? "title:ClaimSettlement" : "title:RenameRoom";
}

void spawn(ecs::Ctx& c) {
    const Messages& catalogue = catalogue_or_stop(c);
    const std::optional<RoomInfo> room = player_room(c);
    if (!room) {
        c.set_state(ModalState(Kind::None));
        return;
    }
    Layout layout;
    layout.address_line = room->address;
    // The title depends on the current modal state, so ClaimSettlement must already be set when
    // this runs for the claiming title to appear.
    layout.title = catalogue.get_fixed(title_key(c.state<ModalState>())).to_string();
    layout.prompt_line = catalogue.get_fixed("character:ChooseRoomName").with_voice(Voice::of(Voice::Kind::Character));
    layout.text_input = initial_text(*room, c.res<GeographyResource>().get());
    layout.spawn(c.commands(), catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) {
    for (const auto& submit : c.read<ui::TextInputSubmit>()) {
        // Set before any check, so each `continue` below still leaves the panel closed.
        c.set_state(ModalState(Kind::None));
        // `Named` is fetched as a mutable pointer because a claim can write a lineage into it. A
        // player without that component names nothing.
        auto player = c.single<const InRoom&, Named*, ecs::With<PlayerControlled>>();
        if (!player) continue;
        const std::optional<RoomInfo>& in_room = std::get<0>(*player).room;
        Named* named = std::get<1>(*player);
        if (!in_room || !named) continue;
        const RoomInfo room = *in_room;
        const std::string& name = submit.value;

        Geography& geography = c.res_mut<GeographyResource>().get();
        // A locked place keeps its name and claim; the chat says why.
        if (!actions::edit_allowed(c, geography, {room.address})) continue;
        // `created` is read only at the end of the loop body. The monument branch continues before
        // that point, so naming a monument sends no `RoomNamedEvent`, even when the claim stops
        // for want of a home address.
        const bool created = geography.set_name(room.address, name);
        centre_view_on(c, room);
        c.res_mut<ConfigResource>().config.add_address(room.address, std::nullopt);

        if (room.style.kind == RoomStyle::Kind::Monument) {
            // The name stays and the address is remembered either way; only the claim needs a
            // home to link the settlement with.
            if (!named->address) {
                log::warn("character must have a home address to claim a settlement");
                continue;
            }
            Lineage lineage;
            if (named->lineage) {
                lineage = *named->lineage;
            } else {
                named->lineage = Lineage{room.address};
                lineage = Lineage{*named->address};
            }
            // A settlement already claimed (the player's own among them) keeps its lineage; the
            // store logs that and the naming still stands.
            geography.claim(room.address, *named->address, lineage);
            // Both branches above leave `named->lineage` set, so it can be dereferenced here. For
            // a player who already had a lineage, the settlement is looked up from the lineage's
            // address, which can differ from the room just named.
            const std::string settlement =
                geography.get_name_or_division(named->lineage->address, Division::Settlement);
            c.res_mut<Chat>().add_message("character:ClaimSettlement", {name, settlement},
                                          Voice::of(Voice::Kind::Character));
            // Reached whether or not the store took the claim, so control passes to the observer
            // in both cases.
            c.set_state(ControlState::Observer);
            continue;
        }
        c.res_mut<Chat>().add_message("character:NameRoom", {name}, Voice::of(Voice::Kind::Character));
        if (created) c.commands().trigger(RoomNamedEvent{});
    }
}

}  // namespace rename_room

}  // namespace brennic::game
