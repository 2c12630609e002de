#pragma once
// What the heads-up display, the indicator and the clue book take from the interface's shared
// pieces: the fonts of their text styles, the overlays' picture atlas, the text catalogue and
// voiced text as spans. Kept in one place so the three modules ask for them the same way.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/ecs/system.h"
#include "engine/render/renderer.h"
#include "engine/ui/plugin.h"
#include "game/messages/markup.h"
#include "game/messages/messages.h"

namespace brennic::game::hud {

// The text styles these modules use.
enum class Face : uint8_t {
    Body,      // 28 px upright
    Large,     // 40 px upright
    Headline,  // 56 px upright
};

// The interface font of a style.
ui::TextFont text_font(const ecs::World& world, Face face);

// The overlays' atlas: the texture and its grid (a plain white picture until it is loaded).
struct AtlasCell {
    render::TextureId texture = render::white_texture;
    render::AtlasLayout layout{};
};
AtlasCell overlays_atlas(const ecs::World& world);

// The text catalogue, or nothing while it is not loaded.
const Messages* catalogue(const ecs::World& world);

// Adds one TextSpan child to `text_node` per stretch of the markup, in its voice's face and
// colour. A mark that names no voice stops the program before anything is spawned.
void spawn_markup(ecs::Commands& commands, ecs::Entity text_node, const Markup& markup, const ecs::World& world);

}  // namespace brennic::game::hud
