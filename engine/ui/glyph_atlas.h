#pragma once
// The glyphs of one font, weight and pixel size packed into one coverage texture, rasterised on
// first use and kept across frames. The texture grows (doubling) when a glyph no longer fits.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/renderer.h"
#include "engine/ui/font.h"

namespace brennic::ui {

class GlyphAtlas {
public:
    struct Entry {
        glm::uvec4 rect{0, 0, 0, 0};  // x, y, width, height in the atlas; empty for blank glyphs
        int32_t left = 0, top = 0;    // bitmap offset from the pen on the baseline (top upwards)
    };

    GlyphAtlas(FontId font, uint16_t weight, uint32_t pixel_size);

    // The glyph's place, rasterising it on first use.
    const Entry& glyph(FontSystem& fonts, uint32_t glyph);
    // Creates, grows or updates the texture with what was added; returns the texture to draw with.
    render::TextureId flush(render::Renderer& renderer);
    render::TextureId texture() const { return texture_; }
    glm::uvec2 size() const { return {width_, height_}; }
    void release(render::Renderer& renderer);

private:
    struct Shelf {
        uint32_t y, height, used;
    };
    bool place(uint32_t w, uint32_t h, uint32_t& x, uint32_t& y);
    void grow();

    FontId font_;
    uint16_t weight_;
    uint32_t pixel_size_;
    uint32_t width_, height_;
    std::vector<uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    std::unordered_map<uint32_t, Entry> glyphs_;
    render::TextureId texture_ = render::white_texture;
    bool recreate_ = true;                // the texture must be made anew (first use, growth)
    glm::uvec4 dirty_{0, 0, 0, 0};        // x0, y0, x1, y1 of texels added since the last flush
};

}  // namespace brennic::ui
