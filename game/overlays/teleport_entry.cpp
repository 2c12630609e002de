/*
 * Implements the panel that takes a typed address and moves the view there. When the panel is
 * spawned, initial_text checks the clipboard and its result becomes the field's starting text.
 * Later the listener takes submitted texts, looks each address up in the Cave and lets
 * destination_of work out where indicator and camera go. Nothing is kept between the two steps:
 * the listener relies on the submitted text alone.
 */
#include "game/overlays/teleport_entry.h"

#include "core/fatal.h"
#include "engine/platform/clipboard.h"
#include "engine/ui/plugin.h"
#include "game/actions/common.h"
#include "game/base/camera.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/indicator/indicator.h"
#include "game/overlays/layout.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"
#include "game/player/player.h"
#include "world/base/address.h"
#include "world/generator/cave.h"

namespace brennic::game {

namespace overlays {

platform::Clipboard* system_clipboard(ecs::Ctx& c) {
    // The game's own clipboard goes first. A resource that is present but holds no clipboard
    // counts as absent, so the search moves on to the UI's. The returned pointer stays owned by
    // its resource.
    if (const auto* game = c.try_res<ClipboardResource>(); game && game->clipboard) return game->clipboard.get();
    if (const auto* ui = c.try_res<ui::UiClipboard>(); ui && ui->clipboard) return ui->clipboard.get();
    return nullptr;
}

}  // namespace overlays

namespace teleport {

namespace {

XY centre(const Rectangle& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

}  // namespace

std::string initial_text(platform::Clipboard* clipboard) {
    if (!clipboard) return "";
    const std::optional<std::string> text = clipboard->text();
    if (!text) return "";
    // Parsing is not enough: an address that reads well but that locate_address finds no room for
    // also gives an empty field.
    const std::optional<Address> address = Address::from_latin(*text);
    if (!address || !Cave::locate_address(*address)) return "";
    return address->to_latin();
}

Destination destination_of(const RoomInfo& room) {
    const Rectangle& r = room.shape.rect;
    // For a room at 10, 20 that is 8 wide and 6 high the target is 14, 24, while its centre, the
    // origin when no grove is found, is 14, 23. The grove is looked up from the target cell, not
    // from the room's centre.
    const XY target{r.x + r.w / 2, r.y + 4};
    const std::optional<RoomInfo> grove = Cave::find_grove_for(target.first, target.second);
    return {target, centre(grove ? grove->shape.rect : r)};
}

void spawn(ecs::Ctx& c) {
    const Messages* catalogue = c.res<overlays::MessagesHandle>().get();
    // The title, the first column and the prompt are all taken from the catalogue, so there is no
    // panel to show without it.
    if (!catalogue) throw Fatal("Messages not found");
    // The clipboard is read and let go before the panel exists.
    const std::string initial = initial_text(overlays::system_clipboard(c));
    Layout layout;
    layout.title = catalogue->get_fixed("title:TeleportToAddress").to_string();
    layout.first_column = {catalogue->get_fixed("gatherer:TeleportToAddress").with_voice(Voice::of(Voice::Kind::Gatherer))};
    layout.prompt_line = catalogue->get_fixed("prompt:TeleportToAddress").with_voice(Voice::of(Voice::Kind::Prompt));
    layout.text_input = initial;
    layout.spawn(c.commands(), *catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) {
    for (const auto& submit : c.read<ui::TextInputSubmit>()) {
        // Every submission closes the panel, whether the text leads anywhere or not.
        c.set_state(ModalState(ModalState::Kind::None));
        c.set_state(ControlState::Observer);
        const std::optional<Address> address = Address::from_latin(submit.value);
        if (!address) return;
        const std::optional<RoomInfo> room = Cave::locate_address(*address);
        if (!room) return;
        const Destination to = destination_of(*room);
        // The indicator is optional: without this resource the camera still moves.
        if (auto* indicator = c.try_res_mut<InitialIndicator>())
            *indicator = {IndicatorKey::initial_target(), WarpTarget::position(to.target.first, to.target.second)};
        // Just the origin is written, so the other camera properties keep their values.
        auto& props = c.res_mut<CameraProps>();
        props.origin_x = to.origin.first;
        props.origin_y = to.origin.second;
        actions::debug_line(c, "Teleport to: " + address->to_debug());
    }
}

}  // namespace teleport

}  // namespace brennic::game
