/*
 * Lets the player type a template name and writes it into the stored place of the room they are
 * in. spawn only builds the panel; listener finds the room afresh, edits the geography and then
 * asks for the rebuild through PauseState.
 */
#include "game/overlays/replace_template.h"

#include <optional>

#include "core/fatal.h"
#include "game/actions/common.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/overlays/entry_player.h"
#include "game/overlays/layout.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"
#include "world/geography/place.h"

namespace brennic::game::replace_template {

namespace {

using Kind = ModalState::Kind;

using overlays::player_room;

}  // namespace

void spawn(ecs::Ctx& c) {
    const Messages* catalogue = &overlays::catalogue_or_stop(c);
    const std::optional<RoomInfo> room = player_room(c);
    if (!room) {
        c.set_state(ModalState(Kind::None));
        return;
    }
    Layout layout;
    layout.address_line = room->address;
    layout.title = c.res<GeographyResource>().get().get_name_or_original(*room);
    layout.prompt_line = catalogue->get_fixed("character:ChooseTemplate").with_voice(Voice::of(Voice::Kind::Character));
    layout.text_input = "";
    layout.spawn(c.commands(), *catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) {
    for (const auto& submit : c.read<ui::TextInputSubmit>()) {
        c.set_state(ModalState(Kind::None));
        const std::optional<RoomInfo> room = player_room(c);
        // An empty submission changes nothing, which makes it a way out of the panel, already
        // closed above.
        if (!room || submit.value.empty()) continue;
        Geography& geography = c.res_mut<GeographyResource>().get();
        // Asked before the write, so a refusal leaves the place as it was.
        if (!actions::edit_allowed(c, geography, {room->address})) continue;
        geography.set(room->address, [&](Place& place) { place.replace_template(Blueprint::Template{submit.value}); });
        // Reached only after an edit, so an empty or refused submission costs no rebuild.
        c.set_state(PauseState::RebuildNeeded);
    }
}

}  // namespace brennic::game::replace_template
