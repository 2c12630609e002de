/*
 * Builds the answer panel and turns each submitted line into an event tied to the player's room.
 * `spawn` takes the title and the prompt from one catalogue text; `listener` judges nothing and
 * passes the text on unchanged.
 */
#include "game/overlays/attempt_puzzle.h"

#include "engine/ui/plugin.h"
#include "game/base/debug_info.h"
#include "game/overlays/entry_player.h"
#include "game/overlays/layout.h"
#include "game/overlays/text.h"
#include "world/util/enum_text.h"

namespace brennic::game::attempt_puzzle {

void spawn(ecs::Ctx& c) {
    const Messages& catalogue = overlays::catalogue_or_stop(c);
    const Markup title = catalogue.get_fixed("title:AttemptPuzzle");
    Layout layout;
    layout.title = title.to_string();
    layout.prompt_line = title;
    layout.text_input = "fish";
    layout.spawn(c.commands(), catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) {
    for (const auto& submit : c.read<ui::TextInputSubmit>()) {
        // Set before the room is looked up, so the panel closes even without a room; then no event
        // is sent.
        c.set_state(ModalState(ModalState::Kind::None));
        const std::optional<RoomInfo> room = overlays::player_room(c);
        if (!room) return;
        c.commands().trigger(PuzzleAttemptedEvent{*room, submit.value});
        const std::string line = "Entered solution: " + records::quoted(submit.value);
        if (DebugInfo* debug = c.try_res_mut<DebugInfo>()) debug->add_message(line);
    }
}

}  // namespace brennic::game::attempt_puzzle
