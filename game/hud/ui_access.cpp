/*
 * Looks up shared interface resources in the world at each call and gives a stand-by when one is
 * absent: default fonts, a white texture or a null catalogue. Nothing is cached here, so a
 * resource inserted later is found by the next call. Markup goes on to the overlays' own function
 * with the same fonts.
 */
#include "game/hud/ui_access.h"

#include "game/base/font.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"

namespace brennic::game::hud {

namespace {

UiFonts fonts_of(const ecs::World& world) {
    const auto* fonts = world.try_resource<UiFonts>();
    return fonts ? *fonts : UiFonts{};
}

}  // namespace

ui::TextFont text_font(const ecs::World& world, Face face) {
    switch (face) {
        case Face::Body: return StandardFont::font(StandardFont::Body, fonts_of(world));
        case Face::Large: return StandardFont::font(StandardFont::Large, fonts_of(world));
        case Face::Headline: return StandardFont::font(StandardFont::Headline, fonts_of(world));
    }
    // Reached only by a value outside the enumerators.
    return StandardFont::font(StandardFont::Body, fonts_of(world));
}

AtlasCell overlays_atlas(const ecs::World& world) {
    if (const auto* atlas = world.try_resource<overlays::OverlaysTextureAtlasHandle>())
        return {atlas->image, atlas->layout};
    // The overlays' grid is kept here, so callers can pick cells by number before the picture
    // exists.
    return {render::white_texture, overlays::kOverlaysAtlasLayout};
}

const Messages* catalogue(const ecs::World& world) {
    const auto* handle = world.try_resource<overlays::MessagesHandle>();
    return handle ? handle->get() : nullptr;
}

void spawn_markup(ecs::Commands& commands, ecs::Entity text_node, const Markup& markup, const ecs::World& world) {
    overlays::spawn_markup(commands, text_node, markup, fonts_of(world));
}

}  // namespace brennic::game::hud
