/*
 * Keeps rasterised glyphs in memory-side pages and mirrors those pages into renderer textures.
 * glyph looks in the cache for its font, weight and size, and on a miss rasterises, packs with
 * place (calling grow or new_page when there is no room) and marks the changed area. Nothing
 * reaches the renderer until flush, so flush must run after the frame's glyph calls and before its
 * drawing. Glyphs are not evicted, and a placed glyph keeps its page and position.
 */
#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace brennic::ui {

namespace {

constexpr uint32_t padding = 1;  // empty texels between glyphs, so nothing bleeds in
constexpr uint32_t first_side = 512;
constexpr uint32_t max_side = 4096;

}  // namespace

GlyphAtlas::Page& GlyphAtlas::new_page(uint32_t side) {
    // The reference is good until the next page is added, since that may move the pages in memory.
    Page& page = pages_.emplace_back();
    page.width = page.height = side;
    page.pixels.assign(size_t(side) * side, 0);
    return page;
}

const GlyphAtlas::Entry& GlyphAtlas::glyph(FontSystem& fonts, const TextFont& font, uint32_t pixel_size,
                                          uint32_t glyph) {
    auto& cache = caches_[std::make_tuple(font.font, font.weight, pixel_size)];
    auto found = cache.find(glyph);
    if (found != cache.end()) return found->second;
    Entry entry;
    GlyphBitmap bitmap;
    // A blank, failed or oversized glyph falls through with an empty rect and is cached like the
    // rest, so it is not rasterised again.
    if (fonts.rasterise(font.font, font.weight, pixel_size, glyph, bitmap) && bitmap.width + padding <= max_side &&
        bitmap.height + padding <= max_side) {
        if (pages_.empty()) new_page(first_side);
        uint32_t x = 0, y = 0;
        // The newest page takes the glyph, growing if need be; when it is as large as it gets, a new page.
        while (!place(pages_.back(), bitmap.width, bitmap.height, x, y)) {
            // The loop ends because the glyph is known to fit a page of max_side, and a fresh page
            // can grow that far.
            if (!grow(pages_.back())) new_page(first_side);
        }
        Page& page = pages_.back();
        for (uint32_t row = 0; row < bitmap.height; ++row) {
            std::memcpy(&page.pixels[size_t(y + row) * page.width + x], &bitmap.pixels[size_t(row) * bitmap.width],
                        bitmap.width);
        }
        entry.page = uint32_t(pages_.size() - 1);
        entry.rect = {x, y, bitmap.width, bitmap.height};
        entry.left = bitmap.left;
        entry.top = bitmap.top;
        glm::uvec4 added{x, y, x + bitmap.width, y + bitmap.height};
        // A glyph's right edge is above zero, so z == 0 can mark a page with nothing to upload.
        // Otherwise the rectangle widens to cover old and new texels.
        page.dirty = page.dirty.z == 0 ? added
                                       : glm::uvec4{std::min(page.dirty.x, added.x), std::min(page.dirty.y, added.y),
                                                    std::max(page.dirty.z, added.z), std::max(page.dirty.w, added.w)};
    }
    // References to map elements survive later insertions, so the returned entry stays good while
    // the atlas lives.
    return cache.emplace(glyph, entry).first->second;
}

// Shelf packing: a glyph goes on the first shelf tall enough (and not far too tall) with room left.
bool GlyphAtlas::place(Page& page, uint32_t w, uint32_t h, uint32_t& x, uint32_t& y) {
    const uint32_t pw = w + padding, ph = h + padding;
    if (pw > page.width) return false;
    for (Shelf& s : page.shelves) {
        // The glyph must fill at least three quarters of the shelf: 15 with padding goes on a
        // shelf of 20 (60 against 60) but not on one of 21 (60 against 63).
        if (ph <= s.height && ph * 4 >= s.height * 3 && s.used + pw <= page.width) {
            x = s.used;
            y = s.y;
            s.used += pw;
            return true;
        }
    }
    // Shelves stack downwards without gaps, so the last one's bottom edge is where free space
    // begins.
    uint32_t top = page.shelves.empty() ? 0 : page.shelves.back().y + page.shelves.back().height;
    if (top + ph > page.height) return false;
    page.shelves.push_back({top, ph, pw});
    x = 0;
    y = top;
    return true;
}

// Doubles the shorter side; glyphs keep their places. False when the page is as large as it gets.
bool GlyphAtlas::grow(Page& page) {
    uint32_t w = page.width, h = page.height;
    // A square page gets taller first: 512 by 512, then 512 by 1024, then 1024 by 1024. Extra
    // width gives existing shelves more room; extra height makes space for new ones.
    if (h <= w) {
        h *= 2;
    } else {
        w *= 2;
    }
    if (w > max_side || h > max_side) return false;
    std::vector<uint8_t> bigger(size_t(w) * h, 0);
    // A wider page has a longer row stride, so rows are copied one at a time to keep glyphs at the
    // same x and y.
    for (uint32_t row = 0; row < page.height; ++row) {
        std::memcpy(&bigger[size_t(row) * w], &page.pixels[size_t(row) * page.width], page.width);
    }
    page.pixels = std::move(bigger);
    page.width = w;
    page.height = h;
    page.recreate = true;
    return true;
}

void GlyphAtlas::flush(render::Renderer& renderer) {
    for (Page& page : pages_) {
        // A new or grown page is uploaded whole, which covers its dirty area too.
        if (page.recreate) {
            if (page.texture != render::white_texture) renderer.destroy_texture(page.texture);
            page.texture =
                renderer.create_texture(page.width, page.height, render::TextureFormat::Coverage8, page.pixels.data());
            page.recreate = false;
            page.dirty = {0, 0, 0, 0};
        } else if (page.dirty.z > 0) {
            // dirty holds two corners, while the renderer takes a position and a size: 10, 20, 30,
            // 50 becomes 10, 20, 20, 30.
            glm::uvec4 region{page.dirty.x, page.dirty.y, page.dirty.z - page.dirty.x, page.dirty.w - page.dirty.y};
            std::vector<uint8_t> bytes(size_t(region.z) * region.w);
            for (uint32_t row = 0; row < region.w; ++row) {
                std::memcpy(&bytes[size_t(row) * region.z], &page.pixels[size_t(region.y + row) * page.width + region.x],
                            region.z);
            }
            renderer.update_texture(page.texture, region, bytes.data());
            page.dirty = {0, 0, 0, 0};
        }
    }
}

void GlyphAtlas::release(render::Renderer& renderer) {
    for (Page& page : pages_) {
        if (page.texture != render::white_texture) renderer.destroy_texture(page.texture);
        page.texture = render::white_texture;
        // The pixels and cached entries stay, so the next flush can rebuild the textures without
        // rasterising again.
        page.recreate = true;
    }
}

}  // namespace brennic::ui
