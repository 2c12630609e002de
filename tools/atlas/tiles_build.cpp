// The build colours: the tiles that "materials.ron" names for room walls, floors, furniture and
// patterns. Each family is drawn to suit its variant algorithm:
// - Wang8 families: eight tiles whose joints cross each edge where the neighbour the algorithm
//   allows expects them, so a wall laid out by the algorithm is one continuous piece of work.
// - Wang1 families: one tile whose eight flips do the same.
// - Truchet families: two tiles whose lines meet at fixed points of every edge, in any flip.
// - AnyOf families: tiles that repeat seamlessly in every flip the row allows.
// Shapes with a partial collider (slopes, bumps, half blocks) fill exactly that part of the cell.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/atlas/kit.h"
#include "tools/atlas/tiles.h"

namespace brennic::atlas {
namespace {

// ---- edge-matched families -----------------------------------------------------------------

// Wang8 edge types (false: first kind, true: second) of tile i, as the variant choice pairs
// them: a tile's left edge meets its left neighbour's right edge, its bottom edge meets the top
// edge of the neighbour below.
struct Edges {
    bool left, right, bottom, top;
};
Edges wang8_edges(int i) {
    const bool left = !(i == 0 || i == 1 || i == 6 || i == 7);
    const bool right = !(i == 1 || i == 3 || i == 4 || i == 6);
    const bool bottom = !(i == 2 || i == 3 || i == 6 || i == 7);
    const bool top = i % 2 == 1;
    return {left, right, bottom, top};
}

// Where a joint crosses an edge of each kind: pixel rows (or columns) 8-9 or 22-23.
constexpr int kCrossA = 8, kCrossB = 22;
int cross_at(bool second) { return second ? kCrossB : kCrossA; }

// A mask of joint lines, two pixels wide: a course line from the left edge to the right edge
// (stepping in the middle when the two heights differ) and joints from the top and bottom edges
// down or up to it.
Canvas joint_network(const Edges& e) {
    Canvas m(T, T);
    const Rgba on = grey(1.0f);
    const int hl = cross_at(e.left), hr = cross_at(e.right);
    const int ut = cross_at(e.top), ub = cross_at(e.bottom);
    const int step = 15;
    m.fill_rect(0, hl, step + 2, 2, on);
    m.fill_rect(step, hr, T - step, 2, on);
    m.fill_rect(step, std::min(hl, hr), 2, std::abs(hr - hl) + 2, on);
    auto course = [&](int x) { return x < step ? hl : hr; };
    m.fill_rect(ut, 0, 2, course(ut) + 2, on);
    m.fill_rect(ub, course(ub), 2, T - course(ub), on);
    return m;
}

// The Wang1 base tile: its eight flips pair up as the algorithm expects when joints cross the
// top and bottom edges at column 7-8, the left edge at row 7-8 and the right edge at row 23-24.
Canvas wang1_network() {
    Canvas m(T, T);
    const Rgba on = grey(1.0f);
    m.fill_rect(7, 0, 2, T, on);
    m.fill_rect(0, 7, 9, 2, on);
    m.fill_rect(7, 23, T - 7, 2, on);
    return m;
}

bool on(const Canvas& mask, int x, int y) { return mask.alpha(x, y) > 0.0f; }
bool near_mask(const Canvas& mask, int x, int y) {
    return on(mask, x - 1, y) || on(mask, x + 1, y) || on(mask, x, y - 1) || on(mask, x, y + 1);
}

// Masonry over a joint mask: dark joints, a light bevel beside them, chiselled faces.
Canvas masonry(const Canvas& joints, uint32_t seed, float face, float joint_tone) {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float v;
            if (on(joints, x, y)) v = joint_tone;
            else if (near_mask(joints, x, y)) v = face + 0.08f;
            else {
                const float r = rand01(seed, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                v = face + (r < 0.10f ? -0.07f : (r > 0.93f ? 0.05f : 0.0f));
            }
            c.set(x, y, grey(clamp01(v)));
        }
    return c;
}

// Running-bond bricks, 14 by 7 with two-pixel head joints placed so the bond is the same when
// mirrored; `tone` gives each brick its shade. The bed joints lie on rows 3, 11, 19 and 27, so
// the tile's top and bottom edges cut through one course and stacked tiles continue it.
Canvas bricks(uint32_t seed, const std::function<float(int, int)>& tone) {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const int course = ((y + 4) / 8) % 4, row = (y + 4) % 8;
            const int shift = course % 2 ? 8 : 0;
            const int bx = (x + 32 - 7 - shift) % 16;  // head joints at columns 7-8 and 23-24 (or 15-16 and 31-0)
            float v;
            if (row == 7 || bx == 0 || bx == 1) v = 0.48f;
            else {
                const int brick = (x + 32 - 7 - shift) / 16;
                v = tone(course, brick + (course % 2 ? 10 : 0));
                if (row == 0 || bx == 2) v += 0.06f;
                if (rand01(seed, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) < 0.07f) v -= 0.06f;
            }
            c.set(x, y, grey(clamp01(v)));
        }
    return c;
}

// A band pattern on edge-matched tiles: where an edge is of the second kind a band 12 pixels
// wide crosses its middle; the bands of one tile meet in its centre.
Canvas band_mask(const Edges& e, uint32_t seed) {
    Canvas m(T, T);
    const Rgba full = grey(1.0f);
    Dice d(seed);
    const Point c{15.5f + d.range(-2, 2), 15.5f + d.range(-2, 2)};
    auto arm = [&](Point edge) {
        m.line(edge.x, edge.y, c.x, c.y, 11.0f, full);
        m.disc(c.x, c.y, 6.5f, full);
    };
    if (e.left) arm({0.0f, 15.5f}), m.fill_rect(0, 10, 3, 12, full);
    if (e.right) arm({31.0f, 15.5f}), m.fill_rect(29, 10, 3, 12, full);
    if (e.top) arm({15.5f, 0.0f}), m.fill_rect(10, 0, 12, 3, full);
    if (e.bottom) arm({15.5f, 31.0f}), m.fill_rect(10, 29, 12, 3, full);
    // Ragged inner borders (the edges themselves stay exact).
    for (int y = 3; y < T - 3; ++y)
        for (int x = 3; x < T - 3; ++x)
            if (on(m, x, y) && near_mask(m, x, y) && !(on(m, x - 1, y) && on(m, x + 1, y) && on(m, x, y - 1) && on(m, x, y + 1)) &&
                d.chance(0.4f))
                m.set(x, y, kClear);
    return m;
}

// ---- truchet families ----------------------------------------------------------------------

// Distance from a pixel to the arcs of radius r around two opposite corners (top left, bottom
// right): the classic tile whose lines meet the middle of every edge.
float arc_dist(int x, int y, float r) {
    auto d = [&](float cx, float cy) {
        const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
        return std::fabs(std::sqrt(dx * dx + dy * dy) - r);
    };
    return std::min(d(-0.5f, -0.5f), d(31.5f, 31.5f));
}

// ---- shapes with partial colliders ---------------------------------------------------------

// Inside the left slope (the lower left triangle).
bool in_left_slope(int x, int y) { return y >= x; }

void wood_grain(Canvas& c, int x0, int y0, int w, int h, uint32_t seed, float tone, bool vertical = false) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const int along = vertical ? y : x, across = vertical ? x : y;
            const float n = value_noise(static_cast<float>(along) * 0.25f, static_cast<float>(across) * 2.0f, 2, 64, seed);
            float v = tone + (n - 0.5f) * 0.14f;
            if (rand01(seed + 1, static_cast<uint32_t>(along / 3), static_cast<uint32_t>(across)) < 0.06f) v -= 0.1f;
            c.set(x, y, grey(clamp01(v)));
        }
}

void plank_rim(Canvas& c, int x0, int y0, int w, int h) {
    for (int x = x0; x < x0 + w; ++x) c.set(x, y0, grey(0.96f)), c.set(x, y0 + h - 1, grey(0.45f));
}

// ---- the families --------------------------------------------------------------------------

void stone_blocks(Atlas& a) {
    for (int i = 0; i < 8; ++i) {
        Canvas c = masonry(joint_network(wang8_edges(i)), 900 + static_cast<uint32_t>(i), 0.80f, 0.46f);
        // Chisel marks: short diagonal strokes on the faces.
        Dice d(910 + static_cast<uint32_t>(i));
        const Canvas j = joint_network(wang8_edges(i));
        for (int k = 0; k < 10; ++k) {
            const int x = 2 + d.below(28), y = 2 + d.below(28);
            if (!on(j, x, y) && !on(j, x + 1, y + 1) && !near_mask(j, x, y) && !near_mask(j, x + 1, y + 1)) {
                c.set(x, y, grey(0.68f));
                c.set(x + 1, y + 1, grey(0.68f));
            }
        }
        a.put(16 + static_cast<uint64_t>(i), c);
    }
}

void brick_fill(Atlas& a) {
    for (int i = 0; i < 4; ++i) {
        const uint32_t seed = 920 + static_cast<uint32_t>(i);
        Canvas c = bricks(seed, [&](int course, int brick) {
            // Bricks cut by the tile's edges keep one shade, so tiles meet without a seam.
            const bool cut = course == 0 || (course % 2 == 0 && brick == 1) || (course % 2 == 1 && (brick == 10 || brick == 12));
            return cut ? 0.80f : 0.72f + 0.16f * rand01(seed, static_cast<uint32_t>(course), static_cast<uint32_t>(brick));
        });
        Dice d(seed + 100);
        for (int k = 0; k < i; ++k) {  // wear: chipped bricks
            const int x = 3 + d.below(26), y = 1 + 8 * d.below(4);
            c.fill_rect(x, y, 2, 2, grey(0.55f));
        }
        a.put(24 + static_cast<uint64_t>(i), c);
    }
}

void brick_wall(Atlas& a) {
    // Bricks with patches of old plaster that run on from tile to tile.
    for (int i = 0; i < 8; ++i) {
        Canvas c = bricks(930, [](int course, int brick) { return 0.70f + 0.12f * rand01(931, static_cast<uint32_t>(course), static_cast<uint32_t>(brick)); });
        const Canvas m = band_mask(wang8_edges(i), 940 + static_cast<uint32_t>(i));
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                if (!on(m, x, y)) continue;
                float v = 0.93f;
                if (near_mask(m, x, y) && !(on(m, x - 1, y) && on(m, x + 1, y) && on(m, x, y - 1) && on(m, x, y + 1))) v = 0.62f;
                else if (rand01(941, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) < 0.08f) v = 0.84f;
                c.set(x, y, grey(v));
            }
        a.put(96 + static_cast<uint64_t>(i), c);
    }
}

void brick_steps(Atlas& a) {
    Canvas c(T, T);
    const Canvas b = bricks(950, [](int course, int brick) { return 0.72f + 0.12f * rand01(951, static_cast<uint32_t>(course), static_cast<uint32_t>(brick)); });
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Steps of 8 pixels straddle the slope's line, so a run of these tiles climbs evenly.
            const int tread = 8 * (x / 8) + 4;
            if (y < tread) continue;
            float v = b.get(x, y).r;
            if (y == tread) v = 0.98f;
            else if (y == tread + 1) v = 0.88f;
            else if (x % 8 == 7 && y < tread + 8) v = 0.55f;  // the riser's shadow
            c.set(x, y, grey(v));
        }
    a.put(104, c);
}

void glazed_tiles(Atlas& a) {
    // Two glazed tiles: arcs, and a diagonal two-tone split, each with grout round its edge.
    Canvas arcs(T, T), split(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const bool grout = x == 0 || y == 0 || x == T - 1 || y == T - 1;
            const float d = arc_dist(x, y, 16.0f);
            float v = d < 2.5f ? 0.98f : (d < 4.0f ? 0.62f : 0.80f);
            float s = x + y < 31 ? 0.94f : 0.70f;
            if (x + y == 31) s = 0.55f;
            if (grout) v = s = 0.5f;
            arcs.set(x, y, grey(v));
            split.set(x, y, grey(s));
        }
    // Gloss: a small highlight on each tile.
    for (Canvas* c : {&arcs, &split}) {
        c->set(4, 3, grey(1.0f)), c->set(5, 3, grey(1.0f)), c->set(3, 4, grey(1.0f));
    }
    a.put(106, arcs);
    a.put(107, split);
}

void roof_tiles(Atlas& a) {
    // Scalloped shingles in courses of 8; lichen patches run on from tile to tile.
    for (int i = 0; i < 8; ++i) {
        Canvas c(T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                // Courses straddle the tile's top and bottom edges, like the bricks.
                const int course = ((y + 4) / 8) % 4;
                const float cx = static_cast<float>(((x + (course % 2 ? 4 : 0)) % 8)) - 3.5f;
                const float yy = static_cast<float>((y + 4) % 8);
                // Each shingle is a rounded tongue; its lower rim is dark.
                const float edge = 6.0f + std::sqrt(std::max(0.0f, 16.0f - cx * cx)) * 0.5f;
                float v = 0.78f + 0.04f * (3.5f - std::fabs(cx)) / 3.5f;
                if (yy > edge) v = 0.50f;
                else if (yy > edge - 1.0f) v = 0.62f;
                else if (std::fabs(cx) > 3.2f) v = 0.66f;
                c.set(x, y, grey(v));
            }
        const Canvas m = band_mask(wang8_edges(i), 960 + static_cast<uint32_t>(i));
        // Lichen: pale crusts speckled darker, thinning towards the patch's rim.
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                if (!on(m, x, y)) continue;
                const float r = rand01(961, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                const bool rim = near_mask(m, x, y) && !(on(m, x - 1, y) && on(m, x + 1, y) && on(m, x, y - 1) && on(m, x, y + 1));
                // On the tile's own edge the crust is plain, so patches meet their neighbours'.
                const bool edge = x == 0 || y == 0 || x == T - 1 || y == T - 1;
                if (edge) c.set(x, y, grey(0.92f));
                else if (rim ? r < 0.35f : r < 0.8f) c.set(x, y, grey(r < 0.12f ? 0.6f : 0.92f));
            }
        a.put(64 + static_cast<uint64_t>(i), c);
    }
}

void pillar(Atlas& a) {
    for (int k = 0; k < 2; ++k) {
        Canvas c(T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 2; x < T - 2; ++x) {
                const int f = (x - 2) % 5;  // flutes
                float v = f == 0 ? 0.62f : (f == 2 ? 0.95f : 0.84f);
                if (x == 2 || x == T - 3) v = 0.5f;
                c.set(x, y, grey(v));
            }
        if (k == 1) {  // a banded drum, symmetric so it turns upside down unseen
            c.fill_rect(1, 12, 30, 8, grey(0.88f));
            c.fill_rect(1, 12, 30, 1, grey(0.55f));
            c.fill_rect(1, 19, 30, 1, grey(0.55f));
            c.fill_rect(1, 15, 30, 2, grey(0.72f));
        }
        a.put(36 + static_cast<uint64_t>(k), c);
    }
}

void crossbeam(Atlas& a) {
    // A braced timber panel; the table turns it with the diagonal flip, which leaves it as it is.
    Canvas c(T, T);
    wood_grain(c, 0, 0, T, T, 970, 0.62f);
    c.line(2, 2, 29, 29, 5.0f, grey(0.85f));
    c.line(29, 2, 2, 29, 5.0f, grey(0.85f));
    c.line(2, 2, 29, 29, 1.0f, grey(0.7f));
    for (int i = 0; i < T; ++i) {
        for (int k = 0; k < 3; ++k) {
            c.set(i, k, grey(0.9f - 0.1f * static_cast<float>(k))), c.set(i, T - 1 - k, grey(0.9f - 0.1f * static_cast<float>(k)));
            c.set(k, i, grey(0.9f - 0.1f * static_cast<float>(k))), c.set(T - 1 - k, i, grey(0.9f - 0.1f * static_cast<float>(k)));
        }
    }
    for (const Point p : {Point{4, 4}, Point{27, 4}, Point{4, 27}, Point{27, 27}, Point{15.5f, 15.5f}}) c.disc(p.x, p.y, 1.2f, grey(0.4f));
    a.put(123, c);
}

void arch(Atlas& a) {
    // Voussoir masonry: the Wang joints, and in the large block a curved course of small stones.
    const Canvas j = wang1_network();
    Canvas c = masonry(j, 980, 0.82f, 0.46f);
    for (int y = 10; y < 23; ++y)
        for (int x = 10; x < T - 2; ++x) {
            const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 23.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (std::fabs(r - 11.0f) < 0.6f || std::fabs(r - 19.0f) < 0.6f) c.set(x, y, grey(0.46f));
        }
    for (const float ang : {0.35f, 0.8f, 1.25f}) {
        const float x0 = 31.5f - 11.0f * dcos(ang), y0 = 23.5f - 11.0f * dsin(ang);
        const float x1 = 31.5f - 19.0f * dcos(ang), y1 = 23.5f - 19.0f * dsin(ang);
        c.line(x0, y0, x1, y1, 1.0f, grey(0.46f));
    }
    a.put(140, c);
}

void ramp(Atlas& a) {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            if (!in_left_slope(x, y)) continue;
            const int d = y - x;  // depth below the ramp's surface
            float v = 0.76f + 0.08f * (value_noise(static_cast<float>(x + y) * 0.3f, static_cast<float>(d), 2, 64, 990) - 0.5f);
            if (d == 0) v = 0.98f;
            else if (d == 1) v = 0.88f;
            else if (d % 6 == 5) v = 0.5f;  // plank seams along the slope
            c.set(x, y, grey(v));
        }
    a.put(34, c);
}

void moss_wall(Atlas& a) {
    const Canvas j = wang1_network();
    for (int k = 0; k < 3; ++k) {
        Canvas c = masonry(j, 1000, 0.78f, 0.44f);
        Dice d(1010 + static_cast<uint32_t>(k));
        const int tufts = 3 + 3 * k;
        for (int i = 0; i < tufts; ++i) {
            const float x = d.range(4.0f, 27.0f), y = d.range(4.0f, 27.0f);
            for (int p = 0; p < 7; ++p) {
                const int px = static_cast<int>(x + d.range(-2.5f, 2.5f)), py = static_cast<int>(y + d.range(-2.0f, 2.0f));
                if (px < 1 || py < 1 || px >= T - 1 || py >= T - 1) continue;
                c.set(px, py, grey(d.chance(0.5f) ? 0.96f : 0.6f));
            }
        }
        a.put(72 + static_cast<uint64_t>(k), c);
    }
}

void glass(Atlas& a) {
    // Leaded glass: the lead cames follow the Wang joints; the panes are translucent.
    for (int i = 0; i < 8; ++i) {
        const Canvas j = joint_network(wang8_edges(i));
        Canvas c(T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                if (on(j, x, y)) c.set(x, y, grey(0.28f));
                else if (near_mask(j, x, y)) c.set(x, y, grey(0.7f, 0.75f));
                else {
                    const bool glint = (x - y + 64) % 16 == 0 && (x + y) % 16 < 5 && x > 1 && y > 1 && x < T - 2 && y < T - 2;
                    c.set(x, y, glint ? grey(1.0f, 0.85f) : grey(0.92f, 0.45f));
                }
            }
        a.put(112 + static_cast<uint64_t>(i), c);
    }
}

void window(Atlas& a) {
    Canvas c(T, T);
    c.fill_rect(4, 3, 24, 24, grey(0.86f, 0.40f));
    for (int k = 0; k < 24; ++k) c.set(6 + k / 2, 24 - k, grey(1.0f, 0.7f));
    wood_grain(c, 3, 2, 26, 2, 1020, 0.74f);
    wood_grain(c, 3, 2, 2, 26, 1021, 0.74f, true);
    wood_grain(c, 27, 2, 2, 26, 1022, 0.74f, true);
    c.fill_rect(15, 3, 2, 24, grey(0.7f));
    c.fill_rect(4, 14, 24, 2, grey(0.7f));
    wood_grain(c, 1, 27, 30, 3, 1023, 0.86f);  // the sill
    c.fill_rect(1, 29, 30, 1, grey(0.5f));
    a.put(48, c);
}

void door_frame(Atlas& a) {
    Canvas c(T, T);
    wood_grain(c, 0, 0, 5, T, 1030, 0.72f, true);
    wood_grain(c, T - 5, 0, 5, T, 1031, 0.72f, true);
    wood_grain(c, 0, 0, T, 4, 1032, 0.82f);
    c.fill_rect(5, 4, 1, T - 4, grey(0.45f));
    c.fill_rect(T - 6, 4, 1, T - 4, grey(0.45f));
    c.fill_rect(0, 4, T, 1, grey(0.45f));
    for (const int y : {10, 22}) c.fill_rect(4, y, 2, 3, grey(0.4f));  // hinges
    a.put(49, c);
}

void iron_grate(Atlas& a) {
    for (int k = 0; k < 2; ++k) {
        Canvas c(T, T);
        // Bars and rails sit on half-pixel centres, four pixels wide with a two-pixel shine, so
        // the grate is the same in every mirror.
        for (const float x : {3.5f, 11.5f, 19.5f, 27.5f}) {
            c.line(x, 0, x, 31, 3.0f, grey(0.55f));
            c.line(x, 0, x, 31, 2.0f, grey(0.9f));
        }
        for (const float y : {7.5f, 23.5f}) {
            c.line(0, y, 31, y, 3.0f, grey(0.5f));
            c.line(0, y, 31, y, 2.0f, grey(0.82f));
        }
        if (k == 1)  // a worn grate: rust spots, symmetric in both mirrors
            for (const Point p : {Point{11.5f, 15.5f}, Point{19.5f, 15.5f}, Point{3.5f, 3.0f}, Point{27.5f, 28.0f}, Point{27.5f, 3.0f}, Point{3.5f, 28.0f}})
                c.disc(p.x, p.y, 1.3f, grey(0.4f));
        for (const float x : {3.5f, 11.5f, 19.5f, 27.5f})
            for (const float y : {7.5f, 23.5f}) c.disc(x, y, 1.0f, grey(1.0f));
        a.put(120 + static_cast<uint64_t>(k), c);
    }
}

void planks(Atlas& a) {
    const Canvas j = wang1_network();
    for (int k = 0; k < 2; ++k) {
        Canvas c(T, T);
        // Boards run along the longer side of each block: across below the course line, up and
        // down beside the stile.
        wood_grain(c, 0, 0, T, T, 1040 + static_cast<uint32_t>(k), 0.78f);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                if (on(j, x, y)) c.set(x, y, grey(0.42f));
                else if (on(j, x, y - 1) || on(j, x - 1, y)) c.set(x, y, grey(0.9f));
            }
        if (k == 1) {
            c.ellipse(20, 15, 2.5f, 1.5f, grey(0.55f));
            c.ellipse(20, 15, 1.2f, 0.6f, grey(0.8f));
        }
        for (const Point p : {Point{3, 3}, Point{3, 27}, Point{27, 3}, Point{27, 27}}) c.set(static_cast<int>(p.x), static_cast<int>(p.y), grey(0.35f));
        a.put(32 + static_cast<uint64_t>(k), c);
    }
}

void platform(Atlas& a) {
    Canvas c(T, T);
    wood_grain(c, 0, 16, T, 6, 1050, 0.8f);
    plank_rim(c, 0, 16, T, 6);
    // A bracket under the plank.
    c.line(15.5f, 22, 15.5f, 31, 3.0f, grey(0.62f));
    c.line(8, 22, 15.5f, 29, 2.0f, grey(0.62f));
    c.line(23, 22, 15.5f, 29, 2.0f, grey(0.62f));
    c.outline(kInk);
    a.put(38, c);
}

void fence(Atlas& a) {
    Canvas c(T, T);
    for (const int x : {3, 11, 19, 27}) {  // pickets with pointed tops from the half-cell line
        c.fill_rect(x - 2, 18, 4, 14, grey(0.82f));
        c.polygon({{static_cast<float>(x) - 2.5f, 18.0f}, {static_cast<float>(x) + 1.5f, 18.0f}, {static_cast<float>(x) - 0.5f, 15.5f}}, grey(0.82f));
        c.fill_rect(x - 2, 18, 1, 14, grey(0.95f));
    }
    c.fill_rect(0, 20, T, 3, grey(0.7f));
    c.fill_rect(0, 27, T, 3, grey(0.7f));
    c.fill_rect(0, 20, T, 1, grey(0.9f));
    c.fill_rect(0, 27, T, 1, grey(0.9f));
    c.outline(kInk);
    a.put(141, c);
}

void rubble(Atlas& a) {
    for (int k = 0; k < 3; ++k) {
        Canvas c(T, T);
        Dice d(1060 + static_cast<uint32_t>(k));
        // A mound of stones over the bump: big ones at the foot, smaller ones towards the top,
        // drawn from the back so the front ones overlap them.
        std::vector<std::pair<Point, float>> stones;
        for (int i = 0; i < 40 && stones.size() < 14; ++i) {
            const float y = d.range(18.0f, 29.0f);
            const float half = 15.0f * std::sqrt((y - 16.0f) / 16.0f) + 1.0f;
            const float x = 16.0f + d.range(-half, half);
            const float r = 1.6f + (y - 16.0f) * 0.22f * d.range(0.7f, 1.0f);
            bool clash = false;
            for (const auto& [q, qr] : stones)
                if (std::fabs(q.x - x) < (r + qr) * 0.7f && std::fabs(q.y - y) < (r + qr) * 0.5f) clash = true;
            if (!clash) stones.push_back({{x, y}, r});
        }
        std::sort(stones.begin(), stones.end(), [](const auto& p, const auto& q) { return p.first.y < q.first.y; });
        for (const auto& [p, r] : stones) pebble(c, p.x, p.y, r, r * 0.75f, d.range(0.72f, 0.95f));
        c.fill_rect(2, 30, T - 4, 2, grey(0.6f));
        c.outline(kInk);
        a.put(42 + static_cast<uint64_t>(k), c);
    }
}

void dust(Atlas& a) {
    Canvas c(T, T);
    Dice d(1070);
    for (int i = 0; i < 26; ++i) {
        const int x = d.below(T), y = d.below(T);
        c.set(x, y, grey(0.95f, d.range(0.25f, 0.6f)));
        if (d.chance(0.3f)) c.set(x + 1, y, grey(0.9f, 0.3f));
    }
    a.put(88, c);
}

void ripples(Atlas& a) {
    // Ripple lines, two pixels wide, cross every edge at columns (or rows) 7-8, 15-16 and 23-24,
    // which mirror onto each other, so any flips join up.
    Canvas arcs(T, T), weave(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            for (const float r : {8.0f, 16.0f, 24.0f})
                if (arc_dist(x, y, r) < 1.0f) arcs.set(x, y, grey(r == 16.0f ? 1.0f : 0.8f, 0.85f));
            auto on_line = [](int v) { return v == 7 || v == 8 || v == 15 || v == 16 || v == 23 || v == 24; };
            const bool h = on_line(y), v = on_line(x);
            if (h || v) weave.set(x, y, grey((h && v) ? 1.0f : 0.85f, 0.85f));
        }
    a.put(40, arcs);
    a.put(41, weave);
}

void mosaic(Atlas& a) {
    // Tesserae of 4 pixels; one tile split on the diagonal, one with quarter discs.
    Canvas diag(T, T), discs(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const bool grout = x % 4 == 3 || y % 4 == 3;
            const int tx = x / 4, ty = y / 4;
            const float jitter = 0.05f * rand01(1080, static_cast<uint32_t>(tx), static_cast<uint32_t>(ty));
            const float light = 0.92f + jitter, dark = 0.66f + jitter;
            diag.set(x, y, grey(grout ? 0.45f : (tx + ty < 7 ? light : (tx + ty == 7 ? 0.8f : dark))));
            const float cx = static_cast<float>(tx) * 4.0f + 1.5f, cy = static_cast<float>(ty) * 4.0f + 1.5f;
            const bool in_disc = cx * cx + cy * cy < 16.0f * 16.0f || (31.0f - cx) * (31.0f - cx) + (31.0f - cy) * (31.0f - cy) < 16.0f * 16.0f;
            discs.set(x, y, grey(grout ? 0.45f : (in_disc ? light : dark)));
        }
    a.put(80, diag);
    a.put(81, discs);
}

void lattice(Atlas& a) {
    Canvas arcs(T, T), cross(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const float d = arc_dist(x, y, 16.0f);
            if (d < 1.6f) arcs.set(x, y, grey(d < 0.7f ? 0.95f : 0.6f));
            const bool h = y == 15 || y == 16, v = x == 15 || x == 16;
            if (h || v) cross.set(x, y, grey(0.95f));
            else if (y == 14 || y == 17 || x == 14 || x == 17) cross.set(x, y, grey(0.6f));
        }
    cross.disc(15.5f, 15.5f, 2.5f, grey(0.8f));
    a.put(82, arcs);
    a.put(83, cross);
}

void frieze(Atlas& a) {
    // A key pattern: square hooks from the middles of two edges; and a crossing of two bands.
    Canvas key(T, T), cross(T, T);
    const Rgba l = grey(0.95f);
    key.polyline({{15.5f, 0}, {15.5f, 8}, {8, 8}, {8, 15.5f}, {0, 15.5f}}, 3.0f, l);
    key.polyline({{15.5f, 31}, {15.5f, 23}, {23, 23}, {23, 15.5f}, {31, 15.5f}}, 3.0f, l);
    key.polyline({{4, 4}, {11, 4}}, 2.0f, grey(0.7f));
    key.polyline({{20, 27}, {27, 27}}, 2.0f, grey(0.7f));
    cross.polyline({{0, 15.5f}, {31, 15.5f}}, 3.0f, l);
    cross.polyline({{15.5f, 0}, {15.5f, 11}}, 3.0f, l);
    cross.polyline({{15.5f, 20}, {15.5f, 31}}, 3.0f, l);
    cross.ring(15.5f, 15.5f, 5.0f, 6.5f, grey(0.7f));
    key.outline(grey(0.3f));
    cross.outline(grey(0.3f));
    a.put(137, key);
    a.put(138, cross);
}

void glitter(Atlas& a) {
    for (int k = 0; k < 4; ++k) {
        Canvas c(T, T);
        Dice d(1090 + static_cast<uint32_t>(k));
        for (int i = 0; i < 3 + k; ++i) {
            const int x = 3 + d.below(26), y = 3 + d.below(26);
            const int arm = 1 + d.below(3);
            for (int s = -arm; s <= arm; ++s) {
                c.set(x + s, y, grey(1.0f, 1.0f - 0.2f * static_cast<float>(std::abs(s))));
                c.set(x, y + s, grey(1.0f, 1.0f - 0.2f * static_cast<float>(std::abs(s))));
            }
        }
        for (int i = 0; i < 6; ++i) c.set(d.below(T), d.below(T), grey(0.9f, 0.6f));
        a.put(84 + static_cast<uint64_t>(k), c);
    }
}

void crate(Atlas& a) {
    Canvas c(T, T);
    for (int k = 0; k < 4; ++k) {
        wood_grain(c, 0, k * 8, T, 8, 1100 + static_cast<uint32_t>(k), 0.76f);
        c.fill_rect(0, k * 8 + 7, T, 1, grey(0.5f));
    }
    wood_grain(c, 0, 0, 4, T, 1105, 0.88f, true);
    wood_grain(c, T - 4, 0, 4, T, 1106, 0.88f, true);
    c.line(4, 28, 27, 3, 4.0f, grey(0.88f));
    c.line(4, 28, 27, 3, 1.0f, grey(0.75f));
    for (const Point p : {Point{2, 2}, Point{29, 2}, Point{2, 29}, Point{29, 29}}) c.disc(p.x, p.y, 0.8f, grey(0.4f));
    c.fill_rect(0, 0, T, 1, grey(0.45f));
    c.fill_rect(0, T - 1, T, 1, grey(0.45f));
    a.put(35, c);
}

void table(Atlas& a) {
    Canvas c(T, T);
    wood_grain(c, 0, 16, T, 4, 1110, 0.84f);
    plank_rim(c, 0, 16, T, 4);
    for (const int x : {3, 26}) {
        wood_grain(c, x, 20, 3, 12, 1111, 0.72f, true);
    }
    c.fill_rect(6, 20, 20, 2, grey(0.66f));
    c.outline(kInk);
    a.put(50, c);
}

void chair(Atlas& a) {
    Canvas c(T, T);
    wood_grain(c, 6, 4, 3, 28, 1120, 0.78f, true);   // back leg and back
    wood_grain(c, 6, 18, 20, 3, 1121, 0.84f);        // seat
    wood_grain(c, 23, 21, 3, 11, 1122, 0.76f, true); // front leg
    c.fill_rect(9, 7, 1, 10, grey(0.5f));
    c.fill_rect(6, 8, 3, 1, grey(0.6f)), c.fill_rect(6, 12, 3, 1, grey(0.6f));
    c.fill_rect(9, 25, 14, 2, grey(0.7f));
    c.outline(kInk);
    a.put(51, c);
}

void bed(Atlas& a) {
    for (int k = 0; k < 2; ++k) {
        Canvas c(T, T);
        // Mattress and blanket from the half-cell line down; a board at one end.
        c.fill_rect(0, 16, T, 9, grey(0.9f));
        for (int x = 0; x < T; ++x) c.set(x, 16, grey(1.0f));
        for (int y = 17; y < 25; ++y)
            for (int x = (k == 0 ? 14 : 0); x < T; ++x) c.set(x, y, grey(((x / 4 + y / 4) % 2) ? 0.78f : 0.7f));  // the blanket's check
        wood_grain(c, 0, 25, T, 3, 1130, 0.72f);
        c.fill_rect(k == 0 ? 1 : 28, 28, 3, 4, grey(0.65f));
        if (k == 0) {
            wood_grain(c, 0, 6, 4, 22, 1131, 0.78f, true);  // headboard
            c.ellipse(8.5f, 15.0f, 5.5f, 3.0f, grey(0.98f));  // pillow
        } else {
            wood_grain(c, T - 4, 12, 4, 16, 1132, 0.78f, true);  // footboard
        }
        c.outline(kInk);
        a.put(52 + static_cast<uint64_t>(k), c);
    }
}

void shelf(Atlas& a) {
    // A low shelf: its top board is the collider's top, books stand inside it, a jar on top.
    Canvas c(T, T);
    wood_grain(c, 0, 16, T, 3, 1140, 0.84f);
    plank_rim(c, 0, 16, T, 3);
    wood_grain(c, 0, 29, T, 3, 1141, 0.78f);
    wood_grain(c, 0, 19, 2, 10, 1142, 0.74f, true);
    wood_grain(c, T - 2, 19, 2, 10, 1143, 0.74f, true);
    Dice d(1144);
    for (int x = 3; x < T - 3;) {
        const int w = 2 + d.below(3), h = 6 + d.below(4);
        c.fill_rect(x, 29 - h, w, h, grey(d.range(0.6f, 0.95f)));
        c.fill_rect(x, 29 - h + 2, w, 1, grey(0.5f));
        x += w + (d.chance(0.2f) ? 1 : 0);
    }
    c.ellipse(24, 13, 3.0f, 3.0f, grey(0.9f));
    c.fill_rect(23, 9, 3, 2, grey(0.7f));
    c.outline(kInk);
    a.put(54, c);
}

void lamp(Atlas& a) {
    Canvas c(T, T);
    for (int y = 0; y < 10; y += 2) c.set(15, y, grey(0.6f)), c.set(16, y + 1, grey(0.6f));
    c.disc(15.5f, 18.0f, 9.5f, grey(1.0f, 0.18f));  // glow
    c.disc(15.5f, 18.0f, 6.5f, grey(1.0f, 0.25f));
    c.polygon({{11, 11}, {20, 11}, {22, 15}, {9, 15}}, grey(0.7f));
    c.fill_rect(11, 15, 9, 7, grey(0.98f));
    c.fill_rect(10, 22, 11, 2, grey(0.7f));
    c.fill_rect(13, 16, 5, 5, grey(1.0f));
    a.put(55, c);
}

void rug(Atlas& a) {
    for (int k = 0; k < 2; ++k) {
        Canvas c(T, T);
        for (int y = 24; y < 31; ++y)
            for (int x = 0; x < T; ++x) {
                float v = 0.8f;
                if (y == 24 || y == 30) v = 0.6f;
                else if (y == 25 || y == 29) v = 0.9f;
                else if (k == 0 ? ((x + 2 * y) % 8 < 2 || (x - 2 * y + 64) % 8 < 2) : (x % 8 == 3 || x % 8 == 4)) v = 0.96f;
                c.set(x, y, grey(v));
            }
        for (int x = 0; x < T; x += 2) c.set(x, 31, grey(0.9f));
        a.put(56 + static_cast<uint64_t>(k), c);
    }
}

void plant_pot(Atlas& a) {
    Canvas c(T, T);
    Dice d(1150);
    for (int i = 0; i < 9; ++i) {
        const float ang = -kPi / 2.0f + d.range(-1.3f, 1.3f);
        const float len = d.range(8.0f, 12.0f);
        leaf(c, {15.5f, 21.0f}, {15.5f + len * dcos(ang), 21.0f + len * dsin(ang)}, 2.6f, d.range(0.78f, 0.95f));
    }
    // The pot fills the lower part of the bump.
    c.polygon({{7.5f, 20.5f}, {24.5f, 20.5f}, {22.0f, 31.5f}, {10.0f, 31.5f}}, grey(0.8f));
    c.fill_rect(7, 20, 18, 3, grey(0.9f));
    c.fill_rect(7, 22, 18, 1, grey(0.6f));
    c.fill_rect(10, 26, 12, 1, grey(0.7f));
    c.outline(kInk);
    a.put(58, c);
}

void keg(Atlas& a) {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const float bulge = 13.0f + 2.5f * (1.0f - std::fabs(static_cast<float>(y) - 15.5f) / 15.5f);
            if (std::fabs(static_cast<float>(x) - 15.5f) > bulge) continue;
            float v = (x % 6 == 0) ? 0.6f : 0.8f;  // staves
            if (y == 4 || y == 5 || y == 26 || y == 27 || y == 15 || y == 16) v = 0.5f;  // hoops
            c.set(x, y, grey(v));
        }
    c.fill_rect(0, 0, T, 1, grey(0.55f));
    c.fill_rect(0, T - 1, T, 1, grey(0.55f));
    a.put(122, c);
}

void hearth(Atlas& a) {
    Canvas c(T, T);
    // A stone mouth with the fire inside.
    for (int y = 4; y < T; ++y)
        for (int x = 1; x < T - 1; ++x) c.set(x, y, grey(((x / 6 + y / 5) % 2) ? 0.8f : 0.72f));
    for (int y = 10; y < T; ++y)
        for (int x = 7; x < T - 7; ++x) {
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 16.0f;
            if (y < 16 && dx * dx + dy * dy > 8.5f * 8.5f) continue;
            c.set(x, y, grey(0.2f));
        }
    c.polygon({{9, 31}, {12, 20}, {15.5f, 25}, {18, 15}, {21, 24}, {23, 31}}, grey(0.95f));
    c.polygon({{12, 31}, {14, 25}, {16, 28}, {18, 22}, {20, 31}}, grey(1.0f));
    c.fill_rect(8, 29, 16, 2, grey(0.5f));
    c.fill_rect(0, 2, T, 3, grey(0.9f));
    a.put(124, c);
}

void hay(Atlas& a) {
    // Straw packed full height (the Wang flips turn the tile every way), bound by twine along the
    // Wang joints.
    const Canvas j = wang1_network();
    for (int k = 0; k < 2; ++k) {
        Canvas c(T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                const float r = rand01(1160 + static_cast<uint32_t>(k), static_cast<uint32_t>(x / 1), static_cast<uint32_t>(y / 3));
                c.set(x, y, grey(r < 0.3f ? 0.72f : (r < 0.85f ? 0.88f : 1.0f)));
            }
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x)
                if (on(j, x, y)) c.set(x, y, grey(0.55f));
        Dice d(1170 + static_cast<uint32_t>(k));
        for (int i = 0; i < 8; ++i) {  // loose straws
            const float x = d.range(2, 29), y = d.range(2, 29);
            c.line(x, y, x + d.range(-4, 4), y + d.range(-2, 2), 1.0f, grey(1.0f));
        }
        a.put(128 + static_cast<uint64_t>(k), c);
    }
}

void net(Atlas& a) {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const int u = (x + y) % 8, v = (x - y + 64) % 8;
            if (u == 0 || v == 0) c.set(x, y, grey(u == 0 && v == 0 ? 0.6f : 0.92f));
        }
    a.put(130, c);
}

void quilt(Atlas& a) {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const int px = x / 8, py = y / 8, lx = x % 8, ly = y % 8;
            const int kind = static_cast<int>(hash(1180, static_cast<uint32_t>(px), static_cast<uint32_t>(py)) % 4);
            float v = 0.8f;
            switch (kind) {
                case 0: v = (lx + ly) % 4 < 2 ? 0.92f : 0.78f; break;
                case 1: v = lx < 4 ? 0.9f : 0.7f; break;
                case 2: v = ((lx - 3.5f) * (lx - 3.5f) + (ly - 3.5f) * (ly - 3.5f) < 6.0f) ? 0.95f : 0.74f; break;
                default: v = 0.86f; break;
            }
            if ((lx == 0 || ly == 0) && (x + y) % 2 == 0) v = 0.55f;  // stitches
            c.set(x, y, grey(v));
        }
    a.put(131, c);
}

void urn(Atlas& a) {
    Canvas c(T, T);
    // An amphora standing in the bump.
    c.ellipse(15.5f, 24.0f, 8.5f, 7.0f, grey(0.82f));
    c.fill_rect(12, 14, 8, 5, grey(0.82f));
    c.fill_rect(11, 13, 10, 2, grey(0.92f));
    c.curve({11.0f, 15.0f}, {6.0f, 16.0f}, {9.0f, 21.0f}, 1.5f, grey(0.7f));
    c.curve({20.0f, 15.0f}, {25.0f, 16.0f}, {22.0f, 21.0f}, 1.5f, grey(0.7f));
    c.fill_rect(8, 23, 16, 2, grey(0.6f));
    c.fill_rect(12, 30, 8, 2, grey(0.7f));
    c.outline(kInk);
    a.put(132, c);
}

void vines(Atlas& a) {
    // Strands cross the top and bottom edges at columns 5, 15-16 and 26, which mirror onto
    // each other, so hanging vines run on through cells of any flip.
    const std::vector<std::vector<float>> strands = {{5.0f, 15.5f, 26.0f}, {5.0f, 26.0f}, {15.5f}};
    for (int k = 0; k < 3; ++k) {
        Canvas c(T, T);
        Dice d(1190 + static_cast<uint32_t>(k));
        for (const float x : strands[static_cast<size_t>(k)]) {
            const float sway = d.range(-3.0f, 3.0f);
            stem(c, {x, 0.0f}, {x + sway * 2.0f, 16.0f}, {x, 31.0f}, 1.4f, 0.78f);
            for (int i = 0; i < 3; ++i) {
                const float y = 5.0f + static_cast<float>(i) * 9.0f + d.range(-1, 1);
                const float side = (i + k) % 2 ? 1.0f : -1.0f;
                const float sx = x + sway * 2.0f * (y / 16.0f) * (1.0f - y / 32.0f) * 2.0f;
                leaf(c, {sx, y}, {sx + side * 6.0f, y + 3.0f}, 2.0f, d.range(0.8f, 0.95f));
            }
        }
        c.outline(kInk);
        a.put(133 + static_cast<uint64_t>(k), c);
    }
}

void yarn(Atlas& a) {
    Canvas c(T, T);
    c.disc(14.0f, 22.0f, 8.0f, grey(0.85f));
    for (int k = -3; k <= 3; ++k) c.curve({7.0f, 22.0f + 2.0f * static_cast<float>(k)}, {14.0f, 15.0f + 2.0f * static_cast<float>(k)}, {21.0f, 22.0f + 2.0f * static_cast<float>(k)}, 1.0f, grey(0.65f));
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const float dx = static_cast<float>(x) - 14.0f, dy = static_cast<float>(y) - 22.0f;
            if (dx * dx + dy * dy > 64.0f) c.set(x, y, kClear);
        }
    c.curve({21.0f, 25.0f}, {28.0f, 30.0f}, {31.0f, 26.0f}, 1.0f, grey(0.85f));
    c.outline(kInk);
    a.put(136, c);
}

void jar(Atlas& a) {
    Canvas c(T, T);
    c.polygon({{10.5f, 19.5f}, {21.5f, 19.5f}, {24.5f, 25.0f}, {22.0f, 31.5f}, {10.0f, 31.5f}, {7.5f, 25.0f}}, grey(0.86f));
    c.fill_rect(12, 17, 8, 3, grey(0.75f));
    c.fill_rect(11, 16, 10, 1, grey(0.92f));
    c.fill_rect(9, 24, 14, 1, grey(0.65f));
    c.fill_rect(12, 21, 2, 6, grey(0.98f));
    c.outline(kInk);
    a.put(142, c);
}

}  // namespace

void draw_build_tiles(Atlas& a) {
    stone_blocks(a);
    brick_fill(a);
    planks(a);
    ramp(a);
    crate(a);
    pillar(a);
    platform(a);
    ripples(a);
    rubble(a);
    window(a);
    door_frame(a);
    table(a);
    chair(a);
    bed(a);
    shelf(a);
    lamp(a);
    rug(a);
    plant_pot(a);
    roof_tiles(a);
    moss_wall(a);
    mosaic(a);
    lattice(a);
    glitter(a);
    dust(a);
    brick_wall(a);
    brick_steps(a);
    glazed_tiles(a);
    glass(a);
    iron_grate(a);
    keg(a);
    crossbeam(a);
    hearth(a);
    hay(a);
    net(a);
    quilt(a);
    urn(a);
    vines(a);
    yarn(a);
    frieze(a);
    arch(a);
    fence(a);
    jar(a);
}

}  // namespace brennic::atlas
