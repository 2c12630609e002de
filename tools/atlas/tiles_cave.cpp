// The cave's own tiles: rock fills, rock surfaces, truchet rock, veins, built walls, the
// out-of-bounds fill, the background, decals and the exotic finds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/atlas/atlas.h"
#include "tools/atlas/kit.h"
#include "tools/atlas/tiles.h"

namespace brennic::atlas {
namespace {

// Places up to n features of radius r inside [lo, hi] that do not overlap (deterministic
// rejection sampling).
std::vector<Point> scatter(Dice& d, int n, float r, float lo, float hi) {
    std::vector<Point> pts;
    for (int tries = 0; tries < 400 && static_cast<int>(pts.size()) < n; ++tries) {
        const Point p{d.range(lo + r, hi - r), d.range(lo + r, hi - r)};
        bool ok = true;
        for (const Point& q : pts)
            if ((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) < (2.0f * r + 2.0f) * (2.0f * r + 2.0f)) ok = false;
        if (ok) pts.push_back(p);
    }
    return pts;
}

void spiral(Canvas& c, float cx, float cy, float r, float turns, float tone) {
    std::vector<Point> pts;
    const int steps = static_cast<int>(turns * 40.0f);
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float a = t * turns * 2.0f * kPi;
        const float rr = r * (0.15f + 0.85f * t);
        pts.push_back({cx + rr * dcos(a), cy + rr * dsin(a)});
    }
    c.curve(pts.front(), pts.front(), pts.front(), 1.0f, grey(tone));
    for (size_t i = 1; i < pts.size(); ++i) c.line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, 1.0f, grey(tone));
}

}  // namespace

Canvas rock_fill(int variant) {
    Canvas c = rock_body();
    Dice d(1000u + static_cast<uint32_t>(variant));
    const uint32_t seed = 1100u + static_cast<uint32_t>(variant);
    switch (variant) {
        case 0:  // the common rock: calm, middling stones
            draw_stones(c, make_stones(seed, 4, 8.0f, 0.75f, 0.8f), 1.0f, 0.03f, 0.4f, 0.67f);
            break;
        case 1: {  // bedded sediment; the beds are symmetric, so the tile turns upside down unseen
            for (int y = 0; y < T; ++y)
                for (int x = 0; x < T; ++x) {
                    const int m = std::min(y, T - 1 - y);  // distance from the nearer horizontal edge
                    const float g = groundmass(x, y);
                    float v = g;
                    if (m == 6) v = kCrack + 0.06f;
                    else if (m >= 7 && m <= 11) v = g - 0.06f;
                    else if (m == 13) v = std::max(g, kBody2);
                    c.set(x, y, grey(v));
                }
            for (int i = 0; i < 5; ++i) c.set(4 + d.below(24), (i < 2 ? 6 : 25), grey(kBody1));
            break;
        }
        case 2:  // cobbles
            draw_stones(c, make_stones(seed, 3, 8.0f, 0.72f, 0.88f), 1.3f, 0.1f, 1.0f);
            break;
        case 3: {  // cracked slab: few stones, and hairlines across them
            draw_stones(c, make_stones(seed, 1, 10.0f, 0.76f, 0.8f), 1.0f, 0.04f, 0.3f);
            const float cx = d.range(13, 18), cy = d.range(13, 18);
            crack(c, d, cx, cy, 1.0f, 0.3f, 9, 6, T - 7);
            crack(c, d, cx, cy, -0.9f, 0.4f, 8, 6, T - 7);
            crack(c, d, cx, cy, 0.2f, -1.0f, 8, 6, T - 7);
            break;
        }
        case 4:  // porous
            draw_stones(c, make_stones(seed, 3, 8.0f, 0.74f, 0.82f), 1.0f, 0.05f, 0.5f);
            for (const Point& p : scatter(d, 6, 1.6f, 4.0f, 27.0f)) {
                const float r = d.range(0.8f, 1.6f);
                c.ellipse(p.x, p.y, r + 0.9f, r + 0.7f, grey(kBody2));
                c.ellipse(p.x, p.y, r, r * 0.8f, grey(0.62f));
            }
            break;
        case 5:  // crystalline: small bright facets
            draw_stones(c, make_stones(seed, 6, 7.0f, 0.76f, 0.96f), 0.8f, 0.12f, 0.9f);
            for (int i = 0; i < 5; ++i) c.set(4 + d.below(24), 4 + d.below(24), grey(kEdge));
            break;
        case 6:  // conglomerate: pebbles set in the groundmass
            for (const Point& p : scatter(d, 12, 1.6f, 2.0f, 29.0f))
                pebble(c, p.x, p.y, d.range(1.0f, 2.2f), d.range(0.9f, 1.8f), d.range(0.66f, 0.92f));
            break;
        case 7:  // marbled: light veins over large stones
            draw_stones(c, make_stones(seed, 2, 9.0f, 0.78f, 0.82f), 0.9f, 0.03f, 0.3f);
            for (int k = 0; k < 2; ++k) crack(c, d, 4.0f, d.range(8, 23), 1.0f, d.range(-0.4f, 0.4f), 24, 3, T - 4, kEdge);
            break;
        case 8:  // concretions
            draw_stones(c, make_stones(seed, 2, 9.0f, 0.74f, 0.8f), 1.0f, 0.05f, 0.5f);
            for (const Point& p : scatter(d, 2, 4.5f, 3.0f, 28.0f)) {
                const float r = d.range(3.0f, 4.5f);
                c.disc(p.x, p.y, r + 0.6f, grey(kCrack + 0.06f));
                c.disc(p.x, p.y, r - 0.4f, grey(kBody2));
                c.ring(p.x, p.y, r * 0.45f, r * 0.45f + 1.0f, grey(kBody0));
            }
            break;
        case 9: {  // fossils
            draw_stones(c, make_stones(seed, 2, 9.0f, 0.74f, 0.8f), 1.0f, 0.05f, 0.5f);
            const float cx = d.range(12, 19), cy = d.range(12, 19);
            c.disc(cx, cy, 6.6f, grey(kCrack + 0.05f));
            c.disc(cx, cy, 5.8f, grey(kBody2));
            spiral(c, cx, cy, 5.2f, 2.2f, kCrack + 0.05f);
            break;
        }
        default: break;
    }
    return c;
}

namespace {

// A rock tile with an exposed surface: `depth` gives each pixel's distance from the open side
// (negative: open space, drawn clear).
Canvas rock_surface(const std::function<int(int, int)>& depth, uint32_t seed) {
    Canvas c = rock_fill(0);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const int dd = depth(x, y);
            if (dd < 0) {
                c.set(x, y, kClear);
                continue;
            }
            const float v = lip_tone(dd, x + y, seed);
            if (v >= 0.0f) c.set(x, y, grey(v));
        }
    return c;
}

// A band of truchet rock: pixels whose distance to the band's centre line is below w.
void truchet_band(Canvas& c, const Canvas& body, const std::function<float(int, int)>& dist, float w) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const float s = dist(x, y);
            if (s >= w) continue;
            const int dd = static_cast<int>(w - s);
            const float v = lip_tone(dd, x * 3 + y, 77);
            c.set(x, y, grey(v >= 0.0f ? v : body.get(x, y).r));
        }
}

float corner_dist(int x, int y, float cx, float cy, float r) {
    const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
    return std::fabs(std::sqrt(dx * dx + dy * dy) - r);
}

// Built walls: dressed blocks of 14 pixels with mortar on the tile's edges and middle lines, so
// that neighbouring tiles meet on a joint whatever their flips.
Canvas wall_blocks() {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const int bx = x % 16, by = y % 16;
            const bool joint = bx == 0 || bx == 15 || by == 0 || by == 15;
            const uint32_t block = static_cast<uint32_t>((x / 16) + 2 * (y / 16));
            const float tone = 0.80f + 0.08f * rand01(31, block);
            float v = tone;
            if (joint) v = 0.50f;
            else if (bx == 1 || bx == 14 || by == 1 || by == 14) v = tone + 0.07f;
            else if (rand01(32, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) < 0.08f) v = tone - 0.08f;
            c.set(x, y, grey(clamp01(v)));
        }
    return c;
}

float cap_tone(int d) {
    switch (d) {
        case 0: return kEdge;
        case 1: return 0.95f;
        case 2: return 0.90f;
        case 3: return 0.86f;
        case 4: return 0.48f;
        default: return -1.0f;
    }
}

Canvas wall_surface(const std::function<int(int, int)>& depth) {
    Canvas c = wall_blocks();
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const int dd = depth(x, y);
            if (dd < 0) {
                c.set(x, y, kClear);
                continue;
            }
            const float v = cap_tone(dd);
            if (v >= 0.0f) c.set(x, y, grey(v));
        }
    return c;
}

Canvas oob() {
    Canvas c(T, T);
    each_pixel(c, [](int x, int y) {
        if ((x + y) % 8 == 0) return 0.36f;
        if (((x - y) % 8 + 8) % 8 == 4) return 0.30f;
        return 0.20f;
    });
    return c;
}

Canvas background() {
    // Open space behind growth: only a few faint spores, so that no cell shows as a square.
    Canvas c(T, T);
    Dice d(401);
    for (int i = 0; i < 7; ++i) c.set(1 + d.below(30), 1 + d.below(30), grey(0.92f, d.range(0.16f, 0.3f)));
    for (int i = 0; i < 2; ++i) {
        const int x = 2 + d.below(27), y = 2 + d.below(27);
        c.set(x, y, grey(0.9f, 0.22f));
        c.set(x + 1, y, grey(0.9f, 0.14f));
    }
    return c;
}

Canvas decal(int which) {
    Canvas m(T, T);
    const Rgba p = grey(1.0f);
    switch (which) {
        case 0:  // X
            m.line(7, 7, 24, 24, 4.2f, p);
            m.line(24, 7, 7, 24, 4.2f, p);
            break;
        case 1:  // O
            m.ring(15.5f, 15.5f, 6.5f, 10.5f, p);
            break;
        case 2:  // slashed O
            m.ring(15.5f, 15.5f, 6.5f, 10.5f, p);
            m.line(23, 6, 8, 25, 3.6f, p);
            break;
        default:  // arrow pointing left (turned by the table for the other three)
            m.line(26, 15.5f, 8, 15.5f, 4.0f, p);
            m.line(7, 15.5f, 15, 7.5f, 4.0f, p);
            m.line(7, 15.5f, 15, 23.5f, 4.0f, p);
            break;
    }
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            if (m.alpha(x, y) <= 0.0f) continue;
            // Brush texture: streaks along the stroke, darker where the paint thins at the edge.
            const bool edge = m.alpha(x - 1, y) <= 0.0f || m.alpha(x + 1, y) <= 0.0f || m.alpha(x, y - 1) <= 0.0f ||
                              m.alpha(x, y + 1) <= 0.0f;
            const float r = rand01(500 + static_cast<uint32_t>(which), static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            c.set(x, y, grey(edge ? 0.78f : (r < 0.12f ? 0.86f : 1.0f)));
        }
    c.outline(grey(0.10f, 0.55f));
    return c;
}

// Exotic finds: crystals, geodes, shells and idols, each one of a kind. They are drawn upright
// and stored turned, because the table draws them with the diagonal flip.
Canvas exotic(int n) {
    Canvas c(T, T);
    Dice d(600u + static_cast<uint32_t>(n));
    const int family = n % 6;
    switch (family) {
        case 0: {  // crystal cluster on a base
            const int k = 3 + d.below(3);
            for (int i = 0; i < k; ++i) {
                const float a = -kPi / 2.0f + d.range(-0.9f, 0.9f);
                const float len = d.range(10.0f, 20.0f), w = d.range(2.0f, 3.5f);
                const Point b{16.0f + d.range(-4, 4), 27.0f};
                const Point t{b.x + len * dcos(a), b.y + len * dsin(a)};
                const float nx = -(t.y - b.y) / len * w, ny = (t.x - b.x) / len * w;
                const Point s1{b.x + (t.x - b.x) * 0.8f, b.y + (t.y - b.y) * 0.8f};
                c.polygon({{b.x + nx, b.y + ny}, {s1.x + nx, s1.y + ny}, t, {s1.x - nx, s1.y - ny}, {b.x - nx, b.y - ny}},
                          grey(0.7f + 0.25f * d.unit()));
                c.line(b.x, b.y, t.x, t.y, 1.0f, grey(1.0f));
            }
            c.fill_rect(8, 27, 16, 3, grey(0.55f));
            break;
        }
        case 1: {  // geode: a broken stone with a crystal lining
            const float r = d.range(9.0f, 12.0f);
            c.disc(16, 17, r, grey(0.62f));
            c.disc(16, 17, r - 2.5f, grey(0.95f));
            c.disc(16, 17, r - 5.0f, grey(0.35f));
            for (int i = 0; i < 10; ++i) {
                const float a = d.range(0.0f, 2.0f * kPi);
                const float rr = r - 3.5f;
                c.line(16 + rr * dcos(a), 17 + rr * dsin(a), 16 + (rr - 2.5f) * dcos(a), 17 + (rr - 2.5f) * dsin(a), 1.0f, grey(0.8f));
            }
            break;
        }
        case 2: {  // shell
            const float r = d.range(8.0f, 11.0f);
            c.disc(16, 17, r, grey(0.88f));
            spiral(c, 16, 17, r - 1.0f, 2.0f + d.range(0.0f, 1.0f), 0.45f);
            break;
        }
        case 3: {  // star stone
            const int pts = 4 + d.below(4);
            const float ro = d.range(10.0f, 13.0f), ri = ro * d.range(0.35f, 0.55f);
            std::vector<Point> poly;
            const float a0 = d.range(0.0f, kPi);
            for (int i = 0; i < 2 * pts; ++i) {
                const float a = a0 + static_cast<float>(i) * kPi / static_cast<float>(pts);
                const float rr = i % 2 ? ri : ro;
                poly.push_back({15.5f + rr * dcos(a), 16.0f + rr * dsin(a)});
            }
            c.polygon(poly, grey(0.9f));
            c.disc(15.5f, 16.0f, ri * 0.6f, grey(0.6f));
            break;
        }
        case 4: {  // rune stone: a standing slab with a carved sign
            c.fill_rect(9, 5, 14, 24, grey(0.78f));
            c.fill_rect(10, 4, 12, 1, grey(0.78f));
            const int strokes = 2 + d.below(3);
            for (int i = 0; i < strokes; ++i)
                c.line(d.range(11, 20), d.range(7, 25), d.range(11, 20), d.range(7, 25), 1.0f, grey(0.35f));
            c.fill_rect(7, 28, 18, 2, grey(0.5f));
            break;
        }
        default: {  // seed pod / egg with bands
            const float rx = d.range(6.0f, 8.5f), ry = d.range(9.0f, 12.0f);
            c.ellipse(16, 17, rx, ry, grey(0.9f));
            const int bands = 2 + d.below(3);
            for (int i = 0; i < bands; ++i) {
                const float y = 17.0f - ry + (2.0f * ry) * static_cast<float>(i + 1) / static_cast<float>(bands + 1);
                for (int x = 0; x < T; ++x)
                    if (c.alpha(x, static_cast<int>(y)) > 0.0f) c.set(x, static_cast<int>(y), grey(0.55f));
            }
            break;
        }
    }
    c.outline(kInk);
    return c.flipped(4);
}

}  // namespace

void draw_cave_tiles(Atlas& a) {
    // Rock fills (RkFull's ten kinds; the first is also the solid rock of the cave's skin).
    for (int i = 0; i < 10; ++i) a.put(240 + static_cast<uint64_t>(i), rock_fill(i));

    // Rock surfaces: the floor (turned for roofs and walls), the outer slope and the inner corner.
    a.put(225, rock_surface([](int, int y) { return y; }, 71));
    a.put(226, rock_surface([](int x, int y) { return y >= x ? y - x : -1; }, 72));
    a.put(224, rock_surface([](int x, int y) { return std::max(T - 1 - x, y); }, 73));

    // Truchet rock: two arcs around opposite corners, and two crossing bands.
    {
        const Canvas body = rock_fill(0);
        Canvas arcs(T, T);
        truchet_band(arcs, body, [](int x, int y) {
            return std::min(corner_dist(x, y, -0.5f, -0.5f, 16.0f), corner_dist(x, y, 31.5f, 31.5f, 16.0f));
        }, 6.0f);
        a.put(227, arcs);
        Canvas cross(T, T);
        truchet_band(cross, body, [](int x, int) { return std::fabs(static_cast<float>(x) - 15.5f); }, 6.0f);
        truchet_band(cross, body, [](int, int y) { return std::fabs(static_cast<float>(y) - 15.5f); }, 6.0f);
        a.put(228, cross);
    }

    // Veins.
    {
        Canvas tolt = rock_fill(0);
        Dice d(701);
        for (int i = 0; i < 5; ++i) {
            const float ang = d.range(0.0f, 2.0f * kPi);
            const float len = d.range(6.0f, 10.0f);
            const Point b{16.0f, 16.0f};
            const Point t{b.x + len * dcos(ang), b.y + len * dsin(ang)};
            tolt.line(b.x, b.y, t.x, t.y, 3.2f, grey(kCrack));
            tolt.line(b.x, b.y, t.x, t.y, 1.6f, grey(kEdge));
        }
        tolt.disc(16, 16, 2.0f, grey(kEdge));
        a.put(197, tolt);
    }
    for (int n = 0; n < 5; ++n) {
        Canvas fima = rock_fill(0);
        Dice d(710u + static_cast<uint32_t>(n));
        for (const Point& p : scatter(d, 2 + n % 3, 3.2f, 2.0f, 29.0f)) {
            const float r = d.range(2.2f, 3.6f);
            fima.disc(p.x, p.y, r + 1.2f, grey(kEdge));
            fima.disc(p.x, p.y, r, grey(kDeep));
            fima.set(static_cast<int>(p.x), static_cast<int>(p.y), grey(kLight));
        }
        a.put(213 + static_cast<uint64_t>(n), fima);
    }
    for (int n = 0; n < 5; ++n) {
        Canvas muot = rock_fill(0);
        Dice d(720u + static_cast<uint32_t>(n));
        const float y0 = d.range(8, 23), amp = d.range(2.0f, 5.0f), ph = d.range(0.0f, 2.0f * kPi);
        std::vector<Point> pts;
        for (int x = 3; x <= 28; ++x) pts.push_back({static_cast<float>(x), y0 + amp * dsin(ph + static_cast<float>(x) * 0.35f)});
        muot.polyline(pts, 4.0f, grey(kCrack));
        muot.polyline(pts, 2.2f, grey(kLight));
        a.put(229 + static_cast<uint64_t>(n), muot);
    }

    // Built walls: the face with its coping (turned for roofs and walls), the outer and the
    // inner corner.
    a.put(209, wall_surface([](int, int y) { return y; }));
    a.put(212, wall_surface([](int x, int y) {
        const int dx = x - (T - 6), dy = (5) - y;
        if (dx > 0 && dy > 0 && dx * dx + dy * dy > 30) return -1;  // the rounded corner
        return std::min(y, T - 1 - x);
    }));
    a.put(208, wall_surface([](int x, int y) { return std::max(T - 1 - x, y); }));

    a.put(176, oob());
    a.put(202, background());

    for (int i = 0; i < 4; ++i) a.put(256 + static_cast<uint64_t>(i), decal(i));
    for (int n = 0; n < 26; ++n) a.put(273 + static_cast<uint64_t>(n), exotic(n));
}

}  // namespace brennic::atlas
