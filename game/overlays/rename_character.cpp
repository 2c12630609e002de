/*
 * Offers a name for the player's character in a text panel and turns the submission into a birth
 * line in the chat and a Named component on the player. spawn fills the panel from the room the
 * player is in, and listener handles what comes back. The two share only ModalState: the room is
 * looked up again on submission, so home and lineage come from where the player is then.
 */
#include "game/overlays/rename_character.h"

#include "engine/ui/plugin.h"
#include "game/base/character.h"
#include "game/base/geography.h"
#include "game/chat/chat.h"
#include "game/overlays/entry_player.h"
#include "game/overlays/layout.h"
#include "game/overlays/text.h"

namespace brennic::game::rename_character {

std::string suggested_name(const RoomInfo& room, const Geography& geography) {
    if (std::optional<std::string> name = geography.get_name(room.address)) return *std::move(name);
    return room.address.character_name().to_english();
}

void spawn(ecs::Ctx& c) {
    const Messages& catalogue = overlays::catalogue_or_stop(c);
    const std::optional<RoomInfo> room = overlays::player_room(c);
    if (!room) {
        c.set_state(ModalState(ModalState::Kind::None));
        return;
    }
    Layout layout;
    layout.title = catalogue.get_fixed("title:Birth").to_string();
    layout.first_column = {catalogue.get_fixed("song:BeforeBirth").with_voice(Voice::of(Voice::Kind::Song))};
    layout.prompt_line = catalogue.get_fixed("character:ChooseName").with_voice(Voice::of(Voice::Kind::Character));
    layout.text_input = suggested_name(*room, c.res<GeographyResource>().get());
    layout.spawn(c.commands(), catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) {
    for (const auto& submit : c.read<ui::TextInputSubmit>()) {
        // Set before the checks below, so the panel closes even when there is no single player or
        // no room and nothing gets named.
        c.set_state(ModalState(ModalState::Kind::None));
        auto player = c.single<ecs::Entity, const InRoom&, ecs::With<PlayerControlled>>();
        if (!player) continue;
        const auto& [entity, in_room] = *player;
        if (!in_room.room) continue;
        const RoomInfo& room = *in_room.room;
        const Geography& geography = c.res<GeographyResource>().get();
        const std::optional<Lineage> lineage = geography.get_lineage(room.address);
        const std::string& name = submit.value;
        const Voice song = Voice::of(Voice::Kind::Song);
        if (!lineage) {
            c.res_mut<Chat>().add_message("song:Birth", {name}, song);
        } else {
            // The settlement is that of the lineage's own address, not of the room's.
            const std::string settlement = geography.get_name_or_division(lineage->address, Division::Settlement);
            c.res_mut<Chat>().add_message("song:BirthInLineage", {name, settlement}, song);
        }
        // The lineage goes in even when it is empty, so a character born in a room without one is
        // still named and given a home.
        c.commands().entity(entity).insert(Named{room.address, lineage, name});
    }
}

}  // namespace brennic::game::rename_character
