#pragma once
// Rasterised glyphs, kept across frames. Each font, weight and pixel size has its own glyph cache,
// and all of them pack into shared coverage textures (pages): text in many sizes then draws from
// one texture, so a panel needs few draw calls. A page grows (doubling) when a glyph no longer
// fits, up to its largest size; then a new page starts.
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/renderer.h"
#include "engine/ui/font.h"

namespace brennic::ui {

class GlyphAtlas {
public:
    struct Entry {
        uint32_t page = 0;
        glm::uvec4 rect{0, 0, 0, 0};  // x, y, width, height on the page; empty for blank glyphs
        int32_t left = 0, top = 0;    // bitmap offset from the pen on the baseline (top upwards)
    };

    // The glyph's place, rasterising it on first use.
    const Entry& glyph(FontSystem& fonts, const TextFont& font, uint32_t pixel_size, uint32_t glyph);
    // Creates, grows or updates the page textures with what was added since the last flush.
    void flush(render::Renderer& renderer);
    render::TextureId texture(uint32_t page) const { return pages_[page].texture; }
    size_t page_count() const { return pages_.size(); }
    // Glyph caches: one per font, weight and pixel size seen.
    size_t cache_count() const { return caches_.size(); }
    void release(render::Renderer& renderer);

private:
    struct Shelf {
        uint32_t y, height, used;
    };
    struct Page {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        std::vector<Shelf> shelves;
        render::TextureId texture = render::white_texture;
        bool recreate = true;              // the texture must be made anew (first use, growth)
        glm::uvec4 dirty{0, 0, 0, 0};      // x0, y0, x1, y1 of texels added since the last flush
    };
    static bool place(Page& page, uint32_t w, uint32_t h, uint32_t& x, uint32_t& y);
    static bool grow(Page& page);
    Page& new_page(uint32_t side);

    std::vector<Page> pages_;
    std::map<std::tuple<FontId, uint16_t, uint32_t>, std::unordered_map<uint32_t, Entry>> caches_;
};

}  // namespace brennic::ui
