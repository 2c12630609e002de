/*
 * Builds the build menu for the room the player stands in. `spawn` turns the control state and the
 * room's style into a short option list, passes it through `menu::resolve`, keeps the result in
 * the shared `ActionOptions` resource and lays out the panel from there. `listener` hands each
 * update to `menu::choose`.
 */
#include "game/overlays/build_menu.h"

#include "core/log.h"
#include "game/actions/actions.h"
#include "game/base/character.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/overlays/interaction.h"
#include "game/overlays/layout.h"
#include "game/overlays/menu.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"

namespace brennic::game::build {

std::vector<ActionOption> fixed_options(ControlState control, RoomStyle style) {
    using S = RoomStyle::Kind;
    if (control != ControlState::Character) return {};
    // These styles return before the list is made, so a character there gets an empty list, just
    // as a player outside the Character state does.
    if (style.kind == S::Outdoor || style.kind == S::Levels || style.kind == S::Shafts) return {};
    std::vector<ActionOption> out;
    for (Action::Kind a : {Action::Kind::RenameRoom, Action::Kind::ReplaceTemplate, Action::Kind::Leave})
        out.push_back(ActionOption::make(Action(a), Voice::of(Voice::Kind::Prompt)));
    return out;
}

std::string interior_summary(const std::vector<Blueprint>& interior) {
    if (interior.empty()) return "Default interior";
    std::string out = "Interior:";
    // A Template named Hut followed by a Clone gives "Interior: Hut Clone". Each part brings its
    // own leading space; a list with only other kinds stays at "Interior:".
    for (const Blueprint& b : interior) {
        if (const auto* t = b.get_if<Blueprint::Template>()) out += " " + t->name;
        else if (b.get_if<Blueprint::Clone>()) out += " Clone";
        else if (b.get_if<Blueprint::Design>()) out += " Design";
    }
    return out;
}

void spawn(ecs::Ctx& c) {
    // Emptied ahead of the early returns, so a menu that closes at once leaves no options from an
    // earlier one behind.
    c.res_mut<ActionOptions>().options.clear();
    const Messages* catalogue = c.res<overlays::MessagesHandle>().get();
    if (!catalogue) {
        c.set_state(ModalState(ModalState::Kind::None));
        return;
    }
    // `Named` and `HasPouch` are asked for as pointers and may be null; a player without them
    // still gets a menu.
    auto player = c.single<const InRoom&, const Named*, const HasPouch*, ecs::With<PlayerControlled>>();
    if (!player || !std::get<0>(*player).room) {
        c.set_state(ModalState(ModalState::Kind::None));
        return;
    }
    const RoomInfo room = *std::get<0>(*player).room;
    const Named* named = std::get<1>(*player);
    const HasPouch* pouch = std::get<2>(*player);
    const ControlState control = c.state<ControlState>();

    c.res_mut<ActionOptions>() = menu::resolve(c, fixed_options(control, room.style), room,
                                               named ? named->lineage : std::nullopt, pouch ? &pouch->pouch : nullptr);

    const Geography& geography = menu::geography_of(c);
    const Place place = geography.get(room.address);
    const std::optional<Place> monument = geography.get_monument_for(room.address);
    log::debug("Build location:\n" + room.to_string() + "\nknown as " + place.to_string());

    Layout layout;
    layout.address_line = room.address;
    if (monument && monument->name) layout.subject = *monument->name;
    layout.title = place.name;
    // A summary of stored data: names in it are shown as they stand.
    layout.first_column = {Markup::plain(interior_summary(place.interior)).with_voice(Voice::of(Voice::Kind::Narrator))};
    layout.prompt_line = interaction::prompt_line(*catalogue, control);
    // Copied from the resource, not from `fixed_options`, so the panel shows the options as
    // resolved.
    layout.options = c.res<ActionOptions>().options;
    layout.spawn(c.commands(), *catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) { menu::choose(c, false); }

}  // namespace brennic::game::build
