#pragma once
// Shared pieces of the tile drawings: the grey scale of rock and plants, the rock groundmass
// that every rock tile shares, and small motifs (pebbles, cracks, leaves).
//
// Tiles are drawn light and neutral; the game tints them by the cell's colour. Shading is never
// lit from one side, because every tile may be drawn mirrored or turned.
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/atlas/canvas.h"
#include "tools/atlas/noise.h"

namespace brennic::atlas {

inline constexpr int T = 32;  // tile size

// The grey scale of rock.
inline constexpr float kDeep = 0.40f;     // deepest cracks and pits
inline constexpr float kCrack = 0.52f;    // cracks, pebble rims
inline constexpr float kShadow = 0.60f;   // the line under a surface lip
inline constexpr float kBody0 = 0.70f;    // groundmass, darker grain
inline constexpr float kBody1 = 0.77f;    // groundmass
inline constexpr float kBody2 = 0.84f;    // groundmass, lighter grain
inline constexpr float kLight = 0.92f;    // surface lip
inline constexpr float kEdge = 1.00f;     // the very edge facing open space

// The rock groundmass at a pixel of a tile: a fine grain that repeats every tile, so rock tiles
// sit side by side in any flip without a visible seam (features are kept off the edges).
float groundmass(int x, int y);
// A rock tile's groundmass over the whole tile.
Canvas rock_body();

// Stones for rock tiles: a Voronoi pattern whose cells along the tile's edges grow from sites on
// the edges themselves, at the same places on all four edges and symmetric end to end. The
// cracks therefore cross every edge at the same points, and the cut stones have the same shade on
// both sides, whatever flips two neighbouring tiles have.
struct Stones {
    struct Site {
        Point p;
        float tone;
    };
    std::vector<Site> sites;
    int edge_sites = 0;  // the first sites are the edge sites
    // For a pixel: the nearest site, the second nearest, and how far the second is beyond the
    // first (0 on the boundary between their stones).
    int nearest(int x, int y, float* gap, int* second = nullptr) const;
};
// `interior` sites of the given tone spread inside the tile at least `margin` from its edges.
Stones make_stones(uint32_t seed, int interior, float margin, float tone_lo, float tone_hi);
// Draws the stones: dark cracks where the gap is below `crack` on the boundaries that open (a
// share `open` of those with an interior stone; the edge stones' own boundaries never open, so
// the edges show no lattice), faces shaded lighter towards their middles, over the groundmass.
void draw_stones(Canvas& c, const Stones& s, float crack, float pillow = 0.07f, float open = 1.0f,
                 float crack_tone = kCrack);

// A rounded pebble with a dark rim and a lighter core.
void pebble(Canvas& c, float cx, float cy, float rx, float ry, float tone);
// A hairline crack wandering from (x, y) in direction (dx, dy) for `len` steps, kept inside
// [lo, hi] on both axes.
void crack(Canvas& c, Dice& dice, float x, float y, float dx, float dy, int len, int lo = 2, int hi = T - 3,
           float tone = kCrack);

// The lip of an exposed rock surface at depth d (pixels from the open side); d >= lip width is
// plain body. Returns the grey to draw, or a negative value for "leave the body".
float lip_tone(int d, int along, uint32_t seed);
inline constexpr int kLip = 4;

// A plant leaf: a pointed ellipse from base to tip with the given half-width, light in the middle,
// dark along the rim.
void leaf(Canvas& c, Point base, Point tip, float half_width, float tone = 0.88f);
// A plant stem (dark rim, light core).
void stem(Canvas& c, Point a, Point control, Point b, float width, float tone = 0.80f);

// Dark outline around the picture's opaque pixels (for sprites standing on open space).
inline constexpr Rgba kInk = {0.16f, 0.16f, 0.18f, 1.0f};

// Sine and cosine by a fixed series, so that drawings do not depend on the C library's rounding.
inline constexpr float kPi = 3.14159265358979f;
float dsin(float a);
float dcos(float a);

// For each pixel of the tile, f(x, y) -> grey value or < 0 to skip; drawn opaque.
void each_pixel(Canvas& c, const std::function<float(int, int)>& f);

}  // namespace brennic::atlas
