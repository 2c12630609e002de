#pragma once
// Draws a Tree's draw list with the renderer's overlay quads, at the window's scale factor: lengths
// are logical pixels times the scale, rounded to whole physical pixels, and glyphs are rasterised
// at the scaled size, so text stays sharp at any scale.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/image_loader.h"
#include "engine/ui/tree.h"

namespace brennic::ui {

class Painter {
public:
    Painter(render::Renderer& renderer, FontSystem& fonts, ImageLoader& images);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Submits the items as overlay quads of the frame being built (between the renderer's
    // begin_frame and end_frame). scale: physical pixels per logical pixel.
    void draw(const std::vector<DrawItem>& items, float scale);

    size_t atlas_count() const { return atlases_.size(); }

private:
    struct Pending {
        render::OverlayQuad quad;
        GlyphAtlas* atlas;  // the texture is the atlas's once it is flushed
    };
    GlyphAtlas& atlas(const TextFont& font, uint32_t pixel_size);
    void push(const render::OverlayQuad& quad, const Rect& clip, float scale, GlyphAtlas* atlas);
    void text(const DrawItem& item, float scale);
    void image(const DrawItem& item, float scale);

    render::Renderer& renderer_;
    FontSystem& fonts_;
    ImageLoader& images_;
    std::map<std::tuple<FontId, uint16_t, uint32_t>, std::unique_ptr<GlyphAtlas>> atlases_;
    std::unordered_map<std::string, render::TextureId> image_textures_;
    std::vector<Pending> pending_;
    std::vector<Paragraph::PlacedGlyph> glyphs_;
};

}  // namespace brennic::ui
