/*
 * Turns voiced markup into styled spans under a UI text node: text_spans settles the font and
 * linear colour of each stretch, spawn_spans creates the entities, and spawn_markup runs the two
 * in that order.
 */
#include "game/overlays/text.h"

#include "core/log.h"
#include "world/util/asset.h"

namespace brennic::game::overlays {

// Returns a copy, so callers hold no reference into the resource.
UiFonts ui_fonts(ecs::Ctx& c) {
    const UiFonts* fonts = c.try_res<UiFonts>();
    return fonts ? *fonts : UiFonts{};
}

std::vector<ui::TextSpan> text_spans(const Markup& markup, const UiFonts& fonts) {
    std::vector<ui::TextSpan> out;
    for (const TextSpan& s : markup.spans())
        out.push_back({s.text, StandardFont::font(s.style, fonts), s.colour.to_linear()});
    return out;
}

void spawn_spans(ecs::Commands& commands, ecs::Entity text_node, std::vector<ui::TextSpan> spans) {
    for (ui::TextSpan& span : spans) {
        // Logged before the spawn, because the move below may leave the span's text empty.
        log::write(log::Level::Debug, "Spawning text span " + debug_quote(span.text), "brennic::overlays");
        commands.spawn(std::move(span)).set_parent(text_node);
    }
}

void spawn_markup(ecs::Commands& commands, ecs::Entity text_node, const Markup& markup, const UiFonts& fonts) {
    // Read whole first: broken markup stops the program before any span exists.
    spawn_spans(commands, text_node, text_spans(markup, fonts));
}

ui::Text empty_text(const UiFonts& fonts, ui::LineBreak line_break) {
    ui::Text text;
    text.font = StandardFont::font(StandardFont::Body, fonts);
    text.line_break = line_break;
    return text;
}

}  // namespace brennic::game::overlays
