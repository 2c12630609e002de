/*
 * Rasterises shapes into a grid of float pixels and offers whole-image operations on it. The
 * shapes test pixel centres and end in blend(), which ignores positions outside the canvas, so
 * they need no clipping of their own. Polylines and curves first gather their pixels in a mask of
 * the same size, then blend each covered pixel once. Copying and outlining go through set(), which
 * replaces instead of mixing. Conversion to and from bytes happens only at the edges, in rgba8()
 * and from_rgba8().
 */
#include "tools/atlas/canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brennic::atlas {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// 0xFF8000 gives r = 1, g = 128 / 255 (about 0.502) and b = 0.
Rgba hex(uint32_t v, float a) {
    return {static_cast<float>((v >> 16) & 255u) / 255.0f, static_cast<float>((v >> 8) & 255u) / 255.0f,
            static_cast<float>(v & 255u) / 255.0f, a};
}

Rgba shade(Rgba c, float k) { return {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a}; }

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate past them.
Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The pixels start out clear through the defaults of Rgba. Both factors are widened before
// multiplying, so the pixel count is not computed in int.
Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

void Canvas::set(int x, int y, Rgba c) {
    if (inside(x, y)) px_[idx(x, y)] = c;
}

void Canvas::blend(int x, int y, Rgba c) {
    if (!inside(x, y) || c.a <= 0.0f) return;
    Rgba& d = px_[idx(x, y)];
    // An opaque source or a clear target needs no mixing. Taking c whole also keeps the
    // meaningless colour of a clear pixel out of the result.
    if (c.a >= 1.0f || d.a <= 0.0f) {
        d = c;
        return;
    }
    // Colours are not premultiplied, so each is weighted by its alpha and the sum divided by the
    // new alpha. White at 0.5 over black at 0.5 gives a = 0.75, kd = 0.25 and a grey of 0.5 /
    // 0.75, about 0.67. The division is by a positive number, since c.a is above 0 here.
    const float a = c.a + d.a * (1.0f - c.a);
    const float kd = d.a * (1.0f - c.a);
    d = {(c.r * c.a + d.r * kd) / a, (c.g * c.a + d.g * kd) / a, (c.b * c.a + d.b * kd) / a, a};
}

void Canvas::paint(int x, int y, Rgba c) {
    if (!inside(x, y)) return;
    Rgba& d = px_[idx(x, y)];
    if (d.a <= 0.0f) return;
    // The source alpha serves only as the mixing weight; the target keeps its own alpha, so the
    // silhouette of a shape does not change.
    d = {d.r + (c.r - d.r) * c.a, d.g + (c.g - d.g) * c.a, d.b + (c.b - d.b) * c.a, d.a};
}

void Canvas::clear(Rgba c) { std::fill(px_.begin(), px_.end(), c); }

void Canvas::fill_rect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) blend(i, j, c);
}

namespace {

// Squared distance from a point to a segment, which spares callers a square root. Clamping t to
// the segment gives lines their round ends, and a segment of zero length keeps t = 0 and measures
// to its single point.
float seg_dist2(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    float t = 0.0f;
    if (len2 > 0.0f) t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
    const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return ex * ex + ey * ey;
}

// Halves round upwards on both sides of zero (2.5 to 3, -2.5 to -2), so the rounding does not
// change direction at coordinate 0.
int iround(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

}  // namespace

void Canvas::line(float x0, float y0, float x1, float y1, float width, Rgba c) {
    if (width <= 1.01f) {
        // One pixel wide: Bresenham, so diagonals stay single steps.
        int ax = iround(x0), ay = iround(y0);
        const int bx = iround(x1), by = iround(y1);
        const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
        const int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            blend(ax, ay, c);
            if (ax == bx && ay == by) break;
            // Both tests use the same e2, so one pass can step in x and y together. From (0, 0) to
            // (2, 1) this visits (0, 0), (1, 1) and (2, 1).
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, ax += sx;
            if (e2 <= dx) err += dx, ay += sy;
        }
        return;
    }
    const float r = width * 0.5f;
    // Pixels exactly at the radius count. A line of width 2 along a pixel row has r2 = 1, which
    // takes in the rows at distance 1 and makes it three pixels thick. Each pixel of the bounding
    // box is tested once, so a translucent colour is not applied twice.
    const float r2 = r * r;
    const int xa = static_cast<int>(std::floor(std::min(x0, x1) - r)), xb = static_cast<int>(std::ceil(std::max(x0, x1) + r));
    const int ya = static_cast<int>(std::floor(std::min(y0, y1) - r)), yb = static_cast<int>(std::ceil(std::max(y0, y1) + r));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x)
            if (seg_dist2(static_cast<float>(x), static_cast<float>(y), x0, y0, x1, y1) <= r2) blend(x, y, c);
}

void Canvas::polyline(const std::vector<Point>& pts, float width, Rgba c) {
    // A single point becomes a dot of the brush; an empty list draws nothing.
    if (pts.size() == 1) {
        line(pts[0].x, pts[0].y, pts[0].x, pts[0].y, width, c);
        return;
    }
    // Pixels are collected first so that joints are not drawn twice (which would show with a
    // translucent colour).
    Canvas mask(w_, h_);
    for (size_t i = 1; i < pts.size(); ++i) mask.line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, width, grey(1.0f));
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (mask.alpha(x, y) > 0.0f) blend(x, y, c);
}

void Canvas::curve(Point a, Point k, Point b, float width, Rgba c) {
    const float len = std::sqrt((k.x - a.x) * (k.x - a.x) + (k.y - a.y) * (k.y - a.y)) +
                      std::sqrt((b.x - k.x) * (b.x - k.x) + (b.y - k.y) * (b.y - k.y));
    // The path through the control point is never shorter than the curve, so this gives at least
    // two steps per pixel of length on average. For (0, 0), (3, 4), (6, 0) the length is 10,
    // giving 20 steps and 21 points.
    const int steps = std::max(2, static_cast<int>(len * 2.0f));
    std::vector<Point> pts;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps), u = 1.0f - t;
        pts.push_back({u * u * a.x + 2.0f * u * t * k.x + t * t * b.x, u * u * a.y + 2.0f * u * t * k.y + t * t * b.y});
    }
    if (width <= 1.01f) {
        // Thin curves: one pixel per step, without the doubled corners of joined segments.
        Canvas mask(w_, h_);
        // The starting pixel is set by hand because the loop skips points that round to the last
        // pixel; without this a curve lying within one pixel would vanish.
        int lx = iround(pts[0].x), ly = iround(pts[0].y);
        mask.set(lx, ly, grey(1.0f));
        for (const Point& p : pts) {
            const int x = iround(p.x), y = iround(p.y);
            if (x == lx && y == ly) continue;
            mask.line(static_cast<float>(lx), static_cast<float>(ly), static_cast<float>(x), static_cast<float>(y), 1.0f, grey(1.0f));
            lx = x, ly = y;
        }
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (mask.alpha(x, y) > 0.0f) blend(x, y, c);
        return;
    }
    polyline(pts, width, c);
}

void Canvas::disc(float cx, float cy, float r, Rgba c) { ellipse(cx, cy, r, r, c); }

void Canvas::ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    // Guards the divisions below; it also means that a disc of radius 0 draws nothing.
    if (rx <= 0.0f || ry <= 0.0f) return;
    const int xa = static_cast<int>(std::floor(cx - rx)), xb = static_cast<int>(std::ceil(cx + rx));
    const int ya = static_cast<int>(std::floor(cy - ry)), yb = static_cast<int>(std::ceil(cy + ry));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const float dx = (static_cast<float>(x) - cx) / rx, dy = (static_cast<float>(y) - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) blend(x, y, c);
        }
}

void Canvas::ring(float cx, float cy, float r0, float r1, Rgba c) {
    const int xa = static_cast<int>(std::floor(cx - r1)), xb = static_cast<int>(std::ceil(cx + r1));
    const int ya = static_cast<int>(std::floor(cy - r1)), yb = static_cast<int>(std::ceil(cy + r1));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            const float d2 = dx * dx + dy * dy;
            // The outer edge is excluded, so rings that share a radius meet without overlap: a
            // pixel at distance 2 belongs to the ring from 2 to 4, not to the one from 0 to 2.
            if (d2 >= r0 * r0 && d2 < r1 * r1) blend(x, y, c);
        }
}

void Canvas::polygon(const std::vector<Point>& pts, Rgba c) {
    if (pts.size() < 3) return;
    float xa = pts[0].x, xb = pts[0].x, ya = pts[0].y, yb = pts[0].y;
    for (const Point& p : pts) xa = std::min(xa, p.x), xb = std::max(xb, p.x), ya = std::min(ya, p.y), yb = std::max(yb, p.y);
    for (int y = static_cast<int>(std::floor(ya)); y <= static_cast<int>(std::ceil(yb)); ++y)
        for (int x = static_cast<int>(std::floor(xa)); x <= static_cast<int>(std::ceil(xb)); ++x) {
            const float px = static_cast<float>(x), py = static_cast<float>(y);
            bool in = false;
            // j trails i by one and starts at the last point, which closes the polygon without
            // repeating its first point.
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Point& a = pts[i];
                const Point& b = pts[j];
                // Counts crossings to the right of the pixel; an odd number means inside. The
                // uneven comparison counts a shared vertex once and rules out horizontal edges, so
                // the division never meets zero. A square from (0, 0) to (4, 4) fills columns and
                // rows 0 to 3, so squares placed side by side do not overlap.
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
            }
            if (in) blend(x, y, c);
        }
}

void Canvas::draw(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) blend(x + i, y + j, src.px_[src.idx(i, j)]);
}

void Canvas::paste(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) set(x + i, y + j, src.px_[src.idx(i, j)]);
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    // get() returns clear outside the source, so a crop may reach past the edges and still has the
    // requested size.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.set(i, j, get(x + i, y + j));
    return out;
}

void Canvas::outline(Rgba c) {
    // Edges are collected before any is drawn; otherwise a new outline pixel would count as solid
    // for its neighbours and the outline would spread.
    std::vector<uint8_t> edge(px_.size(), 0);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            // Faint pixels, with alpha up to 0.5, count as background too, and are replaced where
            // they touch the shape.
            if (px_[idx(x, y)].a > 0.5f) continue;
            if (alpha(x - 1, y) > 0.5f || alpha(x + 1, y) > 0.5f || alpha(x, y - 1) > 0.5f || alpha(x, y + 1) > 0.5f)
                edge[idx(x, y)] = 1;
        }
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (edge[idx(x, y)]) set(x, y, c);
}

// The order of the steps is part of the meaning of bits. Value 5, the diagonal then the horizontal
// flip, is a quarter turn clockwise: the top left corner stays in place, then moves to the top
// right.
Canvas Canvas::flipped(uint32_t bits) const {
    Canvas out = *this;
    if (bits & 4u) {
        if (w_ != h_) throw std::invalid_argument("diagonal flip of a canvas that is not square");
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) out.px_[idx(x, y)] = px_[idx(y, x)];
    }
    if (bits & 1u) {
        // The mirror reads from a copy, since working in place would read pixels already
        // overwritten.
        const Canvas t = out;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) out.px_[idx(x, y)] = t.px_[idx(w_ - 1 - x, y)];
    }
    if (bits & 2u) {
        const Canvas t = out;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) out.px_[idx(x, y)] = t.px_[idx(x, h_ - 1 - y)];
    }
    return out;
}

// Each source pixel becomes a k by k block through integer division: with k = 3, columns 0 to 2
// all read column 0.
Canvas Canvas::scaled(int k) const {
    Canvas out(w_ * k, h_ * k);
    for (int y = 0; y < out.h_; ++y)
        for (int x = 0; x < out.w_; ++x) out.px_[out.idx(x, y)] = px_[idx(x / k, y / k)];
    return out;
}

std::vector<uint8_t> Canvas::rgba8() const {
    std::vector<uint8_t> out(px_.size() * 4);
    // Adding one half before the floor rounds to the nearest step, so 0.5 becomes 128. Bytes
    // loaded by from_rgba8 come back unchanged, apart from colour under a zero alpha.
    auto q = [](float v) { return static_cast<uint8_t>(std::floor(clamp01(v) * 255.0f + 0.5f)); };
    for (size_t i = 0; i < px_.size(); ++i) {
        const Rgba& p = px_[i];
        const uint8_t a = q(p.a);
        // A fully clear pixel is stored as clear black, so that stray colour never shows
        // through filtering or in a diff.
        out[4 * i + 0] = a ? q(p.r) : 0;
        out[4 * i + 1] = a ? q(p.g) : 0;
        out[4 * i + 2] = a ? q(p.b) : 0;
        out[4 * i + 3] = a;
    }
    return out;
}

// data must hold width * height * 4 bytes, with rows following each other without padding.
Canvas Canvas::from_rgba8(const uint8_t* data, int width, int height) {
    Canvas c(width, height);
    for (size_t i = 0; i < c.px_.size(); ++i)
        c.px_[i] = {static_cast<float>(data[4 * i]) / 255.0f, static_cast<float>(data[4 * i + 1]) / 255.0f,
                    static_cast<float>(data[4 * i + 2]) / 255.0f, static_cast<float>(data[4 * i + 3]) / 255.0f};
    return c;
}

// Any alpha above 0 counts as content, even one so small that rgba8() rounds it to 0. A canvas
// without pixels is empty.
bool Canvas::empty() const {
    for (const Rgba& p : px_)
        if (p.a > 0.0f) return false;
    return true;
}

}  // namespace brennic::atlas
