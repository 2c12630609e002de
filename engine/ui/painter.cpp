#include "engine/ui/painter.h"

#include <algorithm>
#include <cmath>

namespace brennic::ui {

namespace {

float snap(float logical, float scale) { return std::round(logical * scale); }

}  // namespace

Painter::Painter(render::Renderer& renderer, FontSystem& fonts, ImageLoader& images)
    : renderer_(renderer), fonts_(fonts), images_(images) {}

Painter::~Painter() {
    for (auto& [key, a] : atlases_) a->release(renderer_);
    for (auto& [path, texture] : image_textures_) renderer_.destroy_texture(texture);
}

GlyphAtlas& Painter::atlas(const TextFont& font, uint32_t pixel_size) {
    auto key = std::make_tuple(font.font, font.weight, pixel_size);
    auto& slot = atlases_[key];
    if (!slot) slot = std::make_unique<GlyphAtlas>(font.font, font.weight, pixel_size);
    return *slot;
}

// Crops a quad to the clip rectangle (in logical pixels), texture coordinates alike.
void Painter::push(const render::OverlayQuad& quad, const Rect& clip, float scale, GlyphAtlas* atlas) {
    render::OverlayQuad q = quad;
    float cx0 = clip.x * scale, cy0 = clip.y * scale;
    float cx1 = (clip.x + clip.width) * scale, cy1 = (clip.y + clip.height) * scale;
    float x0 = std::max(q.rect.x, cx0), y0 = std::max(q.rect.y, cy0);
    float x1 = std::min(q.rect.z, cx1), y1 = std::min(q.rect.w, cy1);
    if (x1 <= x0 || y1 <= y0) return;
    float w = q.rect.z - q.rect.x, h = q.rect.w - q.rect.y;
    float sw = q.source.z - q.source.x, sh = q.source.w - q.source.y;
    q.source = {q.source.x + (x0 - q.rect.x) / w * sw, q.source.y + (y0 - q.rect.y) / h * sh,
                q.source.x + (x1 - q.rect.x) / w * sw, q.source.y + (y1 - q.rect.y) / h * sh};
    q.rect = {x0, y0, x1, y1};
    pending_.push_back({q, atlas});
}

void Painter::text(const DrawItem& item, float scale) {
    const Paragraph& p = *item.paragraph;
    glyphs_.clear();
    p.placed_glyphs(glyphs_);
    const auto& spans = p.spans();
    const float origin_x = item.rect.x - item.scroll;
    for (const Paragraph::PlacedGlyph& g : glyphs_) {
        const Span& span = spans[g.span];
        if (span.colour.a <= 0.0f) continue;
        uint32_t pixel_size = uint32_t(std::max(1.0f, std::round(span.font.size * scale)));
        GlyphAtlas& a = atlas(span.font, pixel_size);
        const GlyphAtlas::Entry& e = a.glyph(fonts_, g.glyph);
        if (e.rect.z == 0) continue;
        float x = snap(origin_x + g.x, scale) + float(e.left);
        float y = snap(item.rect.y + g.y, scale) - float(e.top);
        render::OverlayQuad q;
        q.rect = {x, y, x + float(e.rect.z), y + float(e.rect.w)};
        q.source = {float(e.rect.x), float(e.rect.y), float(e.rect.x + e.rect.z), float(e.rect.y + e.rect.w)};
        q.colour = span.colour;
        push(q, item.clip, scale, &a);
    }
}

void Painter::image(const DrawItem& item, float scale) {
    const ImageContent& img = *item.image;
    render::OverlayQuad q;
    q.colour = item.colour;
    q.rect = {snap(item.rect.x, scale), snap(item.rect.y, scale), snap(item.rect.right(), scale),
              snap(item.rect.bottom(), scale)};
    if (img.path.empty()) {
        q.texture = img.texture;
        q.source = img.source;
    } else {
        auto found = image_textures_.find(img.path);
        if (found == image_textures_.end()) {
            const render::Image* decoded = images_.get(img.path);
            if (!decoded) return;  // still decoding, or unreadable (logged by the loader)
            found = image_textures_.emplace(img.path, renderer_.create_texture(*decoded)).first;
        }
        q.texture = found->second;
        glm::uvec2 size = renderer_.texture_size(q.texture);
        q.source = {0.0f, 0.0f, float(size.x), float(size.y)};
    }
    push(q, item.clip, scale, nullptr);
}

void Painter::draw(const std::vector<DrawItem>& items, float scale) {
    if (scale <= 0.0f) scale = 1.0f;
    pending_.clear();
    for (const DrawItem& item : items) {
        switch (item.kind) {
            case DrawItem::Kind::Fill:
            case DrawItem::Kind::Caret: {
                render::OverlayQuad q;
                q.colour = item.colour;
                q.rect = {snap(item.rect.x, scale), snap(item.rect.y, scale), snap(item.rect.right(), scale),
                          snap(item.rect.bottom(), scale)};
                // A thin line never vanishes: at least one physical pixel.
                if (item.rect.width > 0.0f) q.rect.z = std::max(q.rect.z, q.rect.x + 1.0f);
                if (item.rect.height > 0.0f) q.rect.w = std::max(q.rect.w, q.rect.y + 1.0f);
                push(q, item.clip, scale, nullptr);
                break;
            }
            case DrawItem::Kind::Image: image(item, scale); break;
            case DrawItem::Kind::Text: text(item, scale); break;
        }
    }
    // Glyphs added this frame reach their atlases' textures before the quads are drawn.
    for (auto& [key, a] : atlases_) a->flush(renderer_);
    for (Pending& p : pending_) {
        if (p.atlas) p.quad.texture = p.atlas->texture();
        renderer_.draw_overlay(p.quad);
    }
}

}  // namespace brennic::ui
