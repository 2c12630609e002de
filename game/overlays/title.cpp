/*
 * Builds the title screen and handles the input that leaves it. On entry, spawn resets the chat,
 * formats the load counts and passes them to spawn_panel, which lays out word, counts and
 * invitation as a column under one root. While the screen is up, listener answers key presses by
 * requesting new states and does not remove the panel itself.
 */
#include "game/overlays/title.h"

#include <string_view>

#include "engine/ui/plugin.h"
#include "game/base/geography.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/chat/chat.h"
#include "game/overlays/input.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"

namespace brennic::game::title {

namespace {

constexpr std::string_view kWord = "BRENNIC";

// The standard to_string has no 128-bit overload. Digits come off the low end, so each goes in at
// the front: 507 yields 7, then 07, then 507. Zero needs its own return, since the loop would
// leave the text empty.
std::string decimal(unsigned __int128 n) {
    if (n == 0) return "0";
    std::string out;
    for (; n > 0; n /= 10) out.insert(out.begin(), char('0' + int(n % 10)));
    return out;
}

}  // namespace

std::string load_counts(unsigned __int128 lineages, unsigned __int128 places) {
    return "\n" + decimal(lineages) + " / " + decimal(places) + " / ???";
}

ecs::Entity spawn_panel(ecs::Commands& commands, const std::string& counts, const UiFonts& fonts) {
    using namespace ui;
    Style root;
    root.position = Position::Absolute;
    root.inset.left = px(0);
    root.inset.top = px(0);
    root.width = percent(100);
    root.height = percent(80);
    root.direction = FlexDirection::Column;
    root.align_items = Align::Center;
    root.justify = Justify::SpaceEvenly;
    const ecs::Entity panel = commands.spawn(Node{root}, overlays::Modal{}).id();

    Style row;
    row.width = percent(100);
    row.direction = FlexDirection::Row;
    row.justify = Justify::SpaceEvenly;
    // Each letter is a separate node in a full-width row, so the even spacing falls between
    // letters; a single text would stay in one piece.
    const ecs::Entity word = commands.spawn(Node{row}).set_parent(panel).id();
    const LinearRgba letter_colour = render::Srgba{0.2f, 0.2f, 1.0f, 0.5f}.to_linear();
    for (char letter : kWord) {
        Text text;
        text.text = std::string(1, letter);
        text.font = StandardFont::font(StandardFont::Banner, fonts);
        text.colour = letter_colour;
        commands.spawn(Node{}, std::move(text)).set_parent(word);
    }

    // Plain texts, not markup.
    Text count_text;
    count_text.text = counts;
    count_text.font = StandardFont::font(StandardFont::Body, fonts);
    count_text.colour = render::Srgba{0.0f, 1.0f, 0.0f, 1.0f}.to_linear();
    commands.spawn(Node{}, std::move(count_text)).set_parent(panel);

    Text invitation;
    invitation.text = "SPACE to begin";
    invitation.font = StandardFont::font(StandardFont::Body, fonts);
    invitation.colour = LinearRgba{1.0f, 1.0f, 1.0f, 1.0f};
    commands.spawn(Node{}, std::move(invitation)).set_parent(panel);
    return panel;
}

void spawn(ecs::Ctx& c) {
    if (Chat* chat = c.try_res_mut<Chat>()) {
        chat->messages.clear();
        chat->add_message("song:Start", {}, Voice::of(Voice::Kind::Song));
        chat->add_message("narrator:Start", {}, Voice::of(Voice::Kind::Narrator));
    }
    // This stands when there is no geography resource, and the panel then shows zeros instead of
    // failing.
    std::string counts = load_counts(0, 0);
    if (const auto* places = c.try_res<GeographyResource>())
        counts = load_counts(places->get().loaded_lineage_count(), places->get().loaded_place_count());
    spawn_panel(c.commands(), counts, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) {
    for (const overlays::PlayerInput* input : overlays::every_input(c)) {
        // Tested before MoveDown, so an input with both pressed begins the game. The return also
        // keeps later inputs from asking for another state after that.
        if (overlays::pressed(*input, PlayerAction::Kind::Activate) ||
            overlays::pressed(*input, PlayerAction::Kind::Continue)) {
            c.set_state(ControlState::Observer);
            c.set_state(ModalState(ModalState::Kind::None));
            return;
        }
        if (overlays::pressed(*input, PlayerAction::Kind::MoveDown))
            c.set_state(ModalState(ModalState::Kind::JumpToAddress));
    }
}

}  // namespace brennic::game::title
