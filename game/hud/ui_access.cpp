#include "game/hud/ui_access.h"

#include "game/base/font.h"

namespace brennic::game::hud {

namespace {

// Index of a style in the standard font table (what voiced text stores).
uint8_t style_index(Face face) {
    switch (face) {
        case Face::Body: return 0;
        case Face::Large: return 4;
        case Face::Headline: return 5;
    }
    return 0;
}

ui::TextFont font_of(const ecs::World&, uint8_t style) {
    constexpr float kSizes[StandardFont::kCount] = {28, 12, 36, 28, 40, 56, 160};
    const uint8_t s = style < StandardFont::kCount ? style : 0;
    const bool italic = s == 1 || s == 3;
    return ui::TextFont{italic ? ui::FontId(1) : ui::FontId(0), kSizes[s], 700};
}

}  // namespace

ui::TextFont text_font(const ecs::World& world, Face face) { return font_of(world, style_index(face)); }

AtlasCell overlays_atlas(const ecs::World& world) {
    if (const auto* atlas = world.try_resource<AtlasCell>()) return *atlas;
    return {render::white_texture, render::AtlasLayout{{64, 64}, 16, 48}};
}

const Messages* catalogue(const ecs::World& world) {
    const auto* handle = world.try_resource<std::shared_ptr<const Messages>>();
    return handle ? handle->get() : nullptr;
}

void spawn_markup(ecs::Commands& commands, ecs::Entity text_node, const Markup& markup, const ecs::World& world) {
    // Read whole first: broken markup stops the program before any span exists.
    std::vector<TextSpan> spans = markup.spans();
    for (TextSpan& s : spans)
        commands.spawn(ui::TextSpan{std::move(s.text), font_of(world, s.style), s.colour.to_linear()})
            .set_parent(text_node);
}

}  // namespace brennic::game::hud
