/*
 * Turns a list of draw items into overlay quads in physical pixels and sends them to the renderer
 * in item order, so later items paint over earlier ones. Each draw call rebuilds a pending list:
 * fills, carets, images and glyphs are snapped to pixels, cropped to their clip and queued. Only
 * then are unused image textures destroyed, hidden quads culled and new glyphs flushed to the
 * atlas, before the remaining quads are submitted. Image textures loaded from paths are cached
 * between frames.
 */
#include "engine/ui/painter.h"

#include <algorithm>
#include <cmath>

namespace brennic::ui {

namespace {

// Logical to nearest physical pixel: 10.4 at scale 1.5 is 15.6, giving 16. Rectangles that share a
// logical edge snap it to the same pixel, so no gap or overlap opens between them.
float snap(float logical, float scale) { return std::round(logical * scale); }

}  // namespace

Painter::Painter(render::Renderer& renderer, FontSystem& fonts, ImageLoader& images)
    : renderer_(renderer), fonts_(fonts), images_(images) {}

// Uses the renderer to free textures, so the renderer must outlive the painter.
Painter::~Painter() {
    atlas_.release(renderer_);
    for (auto& [path, file] : image_textures_) renderer_.destroy_texture(file.texture);
}

// Crops a quad to the clip rectangle (in logical pixels), texture coordinates alike.
void Painter::push(const render::OverlayQuad& quad, const Rect& clip, float scale, int32_t page) {
    render::OverlayQuad q = quad;
    float cx0 = clip.x * scale, cy0 = clip.y * scale;
    float cx1 = (clip.x + clip.width) * scale, cy1 = (clip.y + clip.height) * scale;
    float x0 = std::max(q.rect.x, cx0), y0 = std::max(q.rect.y, cy0);
    float x1 = std::min(q.rect.z, cx1), y1 = std::min(q.rect.w, cy1);
    // Also drops quads of zero width or height, which keeps the divisions below from dividing by
    // zero.
    if (x1 <= x0 || y1 <= y0) return;
    float w = q.rect.z - q.rect.x, h = q.rect.w - q.rect.y;
    float sw = q.source.z - q.source.x, sh = q.source.w - q.source.y;
    // The source shrinks in the same proportion as the quad. With x from 10 to 30, source from 0
    // to 40 and a clip starting at 15, the new source starts at 5 / 20 * 40 = 10.
    q.source = {q.source.x + (x0 - q.rect.x) / w * sw, q.source.y + (y0 - q.rect.y) / h * sh,
                q.source.x + (x1 - q.rect.x) / w * sw, q.source.y + (y1 - q.rect.y) / h * sh};
    q.rect = {x0, y0, x1, y1};
    pending_.push_back({q, page});
}

void Painter::text(const DrawItem& item, float scale) {
    const Paragraph& p = *item.paragraph;
    glyphs_.clear();
    p.placed_glyphs(glyphs_);
    const auto& spans = p.spans();
    // Scrolling moves the glyphs left, while the clip stays where it is.
    const float origin_x = item.rect.x - item.scroll;
    for (const Paragraph::PlacedGlyph& g : glyphs_) {
        const Span& span = spans[g.span];
        if (span.colour.a <= 0.0f) continue;
        // Glyphs are rasterised at their physical size, so size 13 at scale 1.5 asks for 20
        // pixels, and never for less than 1.
        uint32_t pixel_size = uint32_t(std::max(1.0f, std::round(span.font.size * scale)));
        const GlyphAtlas::Entry& e = atlas_.glyph(fonts_, span.font, pixel_size, g.glyph);
        // Nothing to draw for an entry of zero width. Here z and w are width and height, unlike
        // the quad's rect, where they are the right and bottom edges.
        if (e.rect.z == 0) continue;
        // The pen position is snapped before the bitmap offset is added, and the quad takes the
        // entry's own size, so glyph texels land one to one on screen pixels.
        float x = snap(origin_x + g.x, scale) + float(e.left);
        float y = snap(item.rect.y + g.y, scale) - float(e.top);
        render::OverlayQuad q;
        q.rect = {x, y, x + float(e.rect.z), y + float(e.rect.w)};
        q.source = {float(e.rect.x), float(e.rect.y), float(e.rect.x + e.rect.z), float(e.rect.y + e.rect.w)};
        q.colour = span.colour;
        push(q, item.clip, scale, int32_t(e.page));
    }
}

void Painter::image(const DrawItem& item, float scale) {
    const ImageContent& img = *item.image;
    render::OverlayQuad q;
    q.colour = item.colour;
    q.rect = {snap(item.rect.x, scale), snap(item.rect.y, scale), snap(item.rect.right(), scale),
              snap(item.rect.bottom(), scale)};
    // A texture given directly by the item stays outside the cache, so the painter never destroys
    // it.
    if (img.path.empty()) {
        q.texture = img.texture;
        q.source = img.source;
    } else {
        auto found = image_textures_.find(img.path);
        if (found == image_textures_.end()) {
            // A failed lookup caches nothing, so the next frame that draws this image asks again.
            const render::Image* decoded = images_.get(img.path);
            if (!decoded) return;  // still decoding, or unreadable (logged by the loader)
            found = image_textures_.emplace(img.path, FileTexture{renderer_.create_texture(*decoded), false}).first;
        }
        // Marked before clipping, so an image scrolled wholly out of its clip keeps its texture as
        // long as its item is still in the list.
        found->second.used = true;
        q.texture = found->second.texture;
        glm::uvec2 size = renderer_.texture_size(q.texture);
        q.source = {0.0f, 0.0f, float(size.x), float(size.y)};
    }
    push(q, item.clip, scale);
}

namespace {

// Glyph quads get their texture only at submission, so callers must test the page as well.
bool plain(const render::OverlayQuad& q) { return q.texture == render::white_texture; }

}  // namespace

// What lies under a later large opaque plain rectangle (a panel box, a bar) is never seen: quads
// wholly under it are dropped, and plain rectangles it crosses from side to side are cut to the
// bands that show (a window-wide veil under a panel box then costs only its visible strips).
// Software rendering pays for every blended pixel; small boxes are not worth the search.
void Painter::cull_hidden() {
    // Area in physical pixels, so a 1024 by 64 bar qualifies too.
    constexpr float large = 256.0f * 256.0f;
    auto area = [](const glm::vec4& r) { return (r.z - r.x) * (r.w - r.y); };
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Pending& p = pending_[i];
        const glm::vec4 r = p.quad.rect;
        if (p.page != no_page || !plain(p.quad) || p.quad.colour.a < 1.0f || area(r) < large) continue;
        bool changed = false;
        culled_.clear();
        // Only earlier quads lie beneath the cover; later ones paint over it and are left alone.
        for (size_t j = 0; j < i; ++j) {
            const Pending& e = pending_[j];
            const glm::vec4& q = e.quad.rect;
            const bool overlap = q.x < r.z && r.x < q.z && q.y < r.w && r.y < q.w;
            const bool inside = q.x >= r.x && q.z <= r.z && q.y >= r.y && q.w <= r.w;
            const bool across = r.x <= q.x && r.z >= q.z;  // spans the quad's width
            if (!overlap) {
                culled_.push_back(e);
            } else if (inside) {
                changed = true;  // wholly hidden
            } else if (across && e.page == no_page && plain(e.quad)) {
                changed = true;
                // A veil from y 0 to 720 under a cover from 100 to 500 leaves bands 0 to 100 and
                // 500 to 720. The source is not recomputed, which is why glyphs and images are
                // never cut this way.
                for (glm::vec2 band : {glm::vec2(q.y, r.y), glm::vec2(r.w, q.w)}) {
                    // The cover reaches past this edge, so no strip shows there.
                    if (band.y <= band.x) continue;
                    Pending cut = e;
                    cut.quad.rect = {q.x, band.x, q.z, band.y};
                    culled_.push_back(cut);
                }
            } else {
                culled_.push_back(e);
            }
        }
        if (!changed) continue;
        // Bands can make this larger or smaller than i. If two of five earlier quads are hidden,
        // the cover moves from index 5 to 3 and the loop goes on at 4, neither skipping a quad nor
        // repeating the cover.
        const size_t kept = culled_.size();
        culled_.insert(culled_.end(), pending_.begin() + std::ptrdiff_t(i), pending_.end());
        pending_.swap(culled_);
        i = kept;  // the cover's new place
    }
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
                // A height of 0.3 at y 10.1 and scale 1 snaps both edges to 10, so the bottom is
                // raised to 11. A height of zero stays empty and is dropped by push.
                if (item.rect.height > 0.0f) q.rect.w = std::max(q.rect.w, q.rect.y + 1.0f);
                push(q, item.clip, scale);
                break;
            }
            case DrawItem::Kind::Image: image(item, scale); break;
            case DrawItem::Kind::Text: text(item, scale); break;
        }
    }
    // Images no item asked for this frame lose their texture, and the others have their mark reset
    // for the next frame. This must follow the item loop, which sets the marks; queued quads refer
    // only to marked cache entries.
    for (auto it = image_textures_.begin(); it != image_textures_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            renderer_.destroy_texture(it->second.texture);
            it = image_textures_.erase(it);
        }
    }
    cull_hidden();
    // Glyphs added this frame reach the atlas's textures before the quads are drawn.
    atlas_.flush(renderer_);
    for (Pending& p : pending_) {
        // The page is turned into a texture only after the flush; until then the quad carries just
        // the page number.
        if (p.page != no_page) p.quad.texture = atlas_.texture(uint32_t(p.page));
        renderer_.draw_overlay(p.quad);
    }
}

}  // namespace brennic::ui
