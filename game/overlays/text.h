#pragma once
// Voiced text on screen: each stretch of a markup becomes one text span under a UI text node, in
// the type face and colour of its voice.
#include <vector>

#include "engine/ecs/commands.h"
#include "engine/ecs/system.h"
#include "engine/ui/plugin.h"
#include "game/base/font.h"
#include "game/messages/markup.h"

namespace brennic::game::overlays {

// The interface's fonts as the app knows them (stand-in ids in headless runs without them).
UiFonts ui_fonts(ecs::Ctx& c);

// The spans of a markup, as the interface draws them.
std::vector<ui::TextSpan> text_spans(const Markup& markup, const UiFonts& fonts);

// Adds the spans as TextSpan children of `text_node`, after its other children, logging
// "Spawning text span " with each one's text.
void spawn_spans(ecs::Commands& commands, ecs::Entity text_node, std::vector<ui::TextSpan> spans);

// Adds one TextSpan child to `text_node` per stretch of the markup. A mark that names no voice
// stops the program before anything is spawned.
void spawn_markup(ecs::Commands& commands, ecs::Entity text_node, const Markup& markup, const UiFonts& fonts);

// A text node with an empty text of its own, its spans to come as children.
ui::Text empty_text(const UiFonts& fonts, ui::LineBreak line_break = ui::LineBreak::WordOrCharacter);

}  // namespace brennic::game::overlays
