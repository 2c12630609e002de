#pragma once
// A small software canvas for drawing pixel art: straight-alpha float RGBA pixels, hard-edged
// shapes sampled at pixel centres (no anti-aliasing, so every pixel is a deliberate one), and
// the image operations of tile flips.
//
// Only +, -, *, / and sqrt touch floating point here, so the pictures are the same bit for bit
// on every build (the project compiles without contraction or fast-math).
#include <cstdint>
#include <string>
#include <vector>

namespace brennic::atlas {

struct Rgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Rgba grey(float v, float a = 1.0f) { return {v, v, v, a}; }
inline constexpr Rgba rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
inline constexpr Rgba kClear{};

// Colour from 0xRRGGBB.
Rgba hex(uint32_t rgb, float a = 1.0f);
// Scales the colour channels (not alpha) by k.
Rgba shade(Rgba c, float k);
// Linear mix of two colours, alpha included.
Rgba mix(Rgba a, Rgba b, float t);

struct Point {
    float x = 0.0f, y = 0.0f;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height);

    int width() const { return w_; }
    int height() const { return h_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    Rgba get(int x, int y) const { return inside(x, y) ? px_[idx(x, y)] : kClear; }
    float alpha(int x, int y) const { return get(x, y).a; }
    // Replaces the pixel (outside pixels are ignored).
    void set(int x, int y, Rgba c);
    // Draws c over the pixel (straight-alpha "over").
    void blend(int x, int y, Rgba c);
    // Draws c over the pixel only where the pixel already has some alpha (paints on a shape).
    void paint(int x, int y, Rgba c);

    void clear(Rgba c = kClear);
    void fill_rect(int x, int y, int w, int h, Rgba c);
    // Thick straight line from centre to centre of two pixels, drawn with a round brush.
    void line(float x0, float y0, float x1, float y1, float width, Rgba c);
    // Polyline through points (same brush).
    void polyline(const std::vector<Point>& pts, float width, Rgba c);
    // Quadratic Bezier with a round brush.
    void curve(Point a, Point control, Point b, float width, Rgba c);
    // Every pixel whose centre lies within r of (cx, cy).
    void disc(float cx, float cy, float r, Rgba c);
    // Axis-aligned ellipse.
    void ellipse(float cx, float cy, float rx, float ry, Rgba c);
    // Pixels whose centre distance from (cx, cy) lies in [r0, r1).
    void ring(float cx, float cy, float r0, float r1, Rgba c);
    // Even-odd filled polygon sampled at pixel centres.
    void polygon(const std::vector<Point>& pts, Rgba c);

    // Draws every non-clear pixel of `src` over this canvas at (x, y).
    void draw(const Canvas& src, int x, int y);
    // Copies `src` into this canvas at (x, y), replacing what is there.
    void paste(const Canvas& src, int x, int y);
    Canvas crop(int x, int y, int w, int h) const;

    // A dark outline on the clear pixels that touch (4-neighbour) a pixel with alpha > 0.5.
    void outline(Rgba c);
    // Replaces every pixel's colour channels through f, keeping alpha.
    template <class F>
    void map(F f) {
        for (Rgba& p : px_) p = f(p);
    }

    // Tile flips as image operations: the diagonal (swap of x and y) first, then horizontal, then
    // vertical. `bits`: 1 horizontal, 2 vertical, 4 diagonal. Square canvases only for the
    // diagonal.
    Canvas flipped(uint32_t bits) const;
    Canvas scaled(int k) const;

    // 8-bit RGBA, rows from the top, each channel rounded to the nearest of 0..255.
    std::vector<uint8_t> rgba8() const;
    static Canvas from_rgba8(const uint8_t* data, int width, int height);

    bool empty() const;  // every pixel fully clear

private:
    size_t idx(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x); }
    int w_ = 0, h_ = 0;
    std::vector<Rgba> px_;
};

// Clamp to [0, 1].
float clamp01(float v);

}  // namespace brennic::atlas
