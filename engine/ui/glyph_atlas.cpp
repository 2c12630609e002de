#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace brennic::ui {

namespace {

constexpr uint32_t padding = 1;  // empty texels between glyphs, so nothing bleeds in
constexpr uint32_t max_side = 8192;

uint32_t initial_side(uint32_t pixel_size) {
    uint32_t side = 128;
    while (side < pixel_size * 6 && side < 2048) side *= 2;
    return side;
}

}  // namespace

GlyphAtlas::GlyphAtlas(FontId font, uint16_t weight, uint32_t pixel_size)
    : font_(font), weight_(weight), pixel_size_(pixel_size) {
    width_ = height_ = initial_side(pixel_size);
    pixels_.assign(size_t(width_) * height_, 0);
}

const GlyphAtlas::Entry& GlyphAtlas::glyph(FontSystem& fonts, uint32_t glyph) {
    auto found = glyphs_.find(glyph);
    if (found != glyphs_.end()) return found->second;
    Entry entry;
    GlyphBitmap bitmap;
    if (fonts.rasterise(font_, weight_, pixel_size_, glyph, bitmap)) {
        uint32_t x = 0, y = 0;
        while (!place(bitmap.width, bitmap.height, x, y)) {
            if (width_ >= max_side && height_ >= max_side) return glyphs_.emplace(glyph, Entry{}).first->second;
            grow();
        }
        for (uint32_t row = 0; row < bitmap.height; ++row) {
            std::memcpy(&pixels_[size_t(y + row) * width_ + x], &bitmap.pixels[size_t(row) * bitmap.width],
                        bitmap.width);
        }
        entry.rect = {x, y, bitmap.width, bitmap.height};
        entry.left = bitmap.left;
        entry.top = bitmap.top;
        if (dirty_.z == 0) {
            dirty_ = {x, y, x + bitmap.width, y + bitmap.height};
        } else {
            dirty_ = {std::min(dirty_.x, x), std::min(dirty_.y, y), std::max(dirty_.z, x + bitmap.width),
                      std::max(dirty_.w, y + bitmap.height)};
        }
    }
    return glyphs_.emplace(glyph, entry).first->second;
}

// Shelf packing: a glyph goes on the first shelf tall enough (and not far too tall) with room left.
bool GlyphAtlas::place(uint32_t w, uint32_t h, uint32_t& x, uint32_t& y) {
    const uint32_t pw = w + padding, ph = h + padding;
    if (pw > width_) return false;
    for (Shelf& s : shelves_) {
        if (ph <= s.height && ph * 4 >= s.height * 3 && s.used + pw <= width_) {
            x = s.used;
            y = s.y;
            s.used += pw;
            return true;
        }
    }
    uint32_t top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (top + ph > height_) return false;
    shelves_.push_back({top, ph, pw});
    x = 0;
    y = top;
    return true;
}

// Doubles the shorter side; glyphs keep their places.
void GlyphAtlas::grow() {
    uint32_t w = width_, h = height_;
    if (h <= w) {
        h *= 2;
    } else {
        w *= 2;
    }
    std::vector<uint8_t> bigger(size_t(w) * h, 0);
    for (uint32_t row = 0; row < height_; ++row) {
        std::memcpy(&bigger[size_t(row) * w], &pixels_[size_t(row) * width_], width_);
    }
    pixels_ = std::move(bigger);
    width_ = w;
    height_ = h;
    recreate_ = true;
}

render::TextureId GlyphAtlas::flush(render::Renderer& renderer) {
    if (recreate_) {
        if (texture_ != render::white_texture) renderer.destroy_texture(texture_);
        texture_ = renderer.create_texture(width_, height_, render::TextureFormat::Coverage8, pixels_.data());
        recreate_ = false;
        dirty_ = {0, 0, 0, 0};
    } else if (dirty_.z > 0) {
        glm::uvec4 region{dirty_.x, dirty_.y, dirty_.z - dirty_.x, dirty_.w - dirty_.y};
        std::vector<uint8_t> bytes(size_t(region.z) * region.w);
        for (uint32_t row = 0; row < region.w; ++row) {
            std::memcpy(&bytes[size_t(row) * region.z], &pixels_[size_t(region.y + row) * width_ + region.x], region.z);
        }
        renderer.update_texture(texture_, region, bytes.data());
        dirty_ = {0, 0, 0, 0};
    }
    return texture_;
}

void GlyphAtlas::release(render::Renderer& renderer) {
    if (texture_ != render::white_texture) renderer.destroy_texture(texture_);
    texture_ = render::white_texture;
    recreate_ = true;
}

}  // namespace brennic::ui
