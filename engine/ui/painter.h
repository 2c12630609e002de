#pragma once
// Draws a Tree's draw list with the renderer's overlay quads, at the window's scale factor: lengths
// are logical pixels times the scale, rounded to whole physical pixels, and glyphs are rasterised
// at the scaled size, so text stays sharp at any scale.
#include <cstdint>
#include <memory>
#include <string>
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

    const GlyphAtlas& atlas() const { return atlas_; }
    size_t file_texture_count() const { return image_textures_.size(); }

private:
    static constexpr int32_t no_page = -1;
    struct Pending {
        render::OverlayQuad quad;
        int32_t page;  // a glyph: its texture is the atlas page's once the atlas is flushed
    };
    void push(const render::OverlayQuad& quad, const Rect& clip, float scale, int32_t page = no_page);
    void text(const DrawItem& item, float scale);
    void image(const DrawItem& item, float scale);
    void cull_hidden();

    render::Renderer& renderer_;
    FontSystem& fonts_;
    ImageLoader& images_;
    GlyphAtlas atlas_;
    struct FileTexture {
        render::TextureId texture;
        bool used;  // drawn in this frame
    };
    // Textures of image files, kept while they are drawn (a closed gallery frees its thumbnails).
    std::unordered_map<std::string, FileTexture> image_textures_;
    std::vector<Pending> pending_, culled_;
    std::vector<Paragraph::PlacedGlyph> glyphs_;
};

}  // namespace brennic::ui
