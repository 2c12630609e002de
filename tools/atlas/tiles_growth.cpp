// Growth and flora: grass along rock, clumps in corners, dense thickets, vines, roots, stems,
// seeds, trees, mushrooms and the small forage plants of the floors.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/atlas/kit.h"
#include "tools/atlas/tiles.h"

namespace brennic::atlas {
namespace {

// A dense mass of leaves that repeats every tile (leaves crossing an edge come back on the other
// side), over deep shade.
Canvas foliage(uint32_t seed, int count) {
    Canvas c(T, T);
    // Deep shade between the leaves, but not at the rim: a lone cell reads as a bush, not a
    // square, while the leaves of neighbouring cells close the gaps.
    c.fill_rect(3, 3, T - 6, T - 6, grey(0.40f));
    // Every random value of the tile comes from this one sequence, so an added, removed or
    // reordered draw changes the leaves that follow it.
    Dice d(seed);
    for (int i = 0; i < count; ++i) {
        const Point b{d.range(0.0f, 32.0f), d.range(0.0f, 32.0f)};
        const float ang = d.range(0.0f, 2.0f * kPi), len = d.range(6.0f, 10.0f), hw = d.range(2.2f, 3.4f);
        const Point t{b.x + len * dcos(ang), b.y + len * dsin(ang)};
        const float tone = d.range(0.72f, 0.96f);
        // Nine copies, one tile apart, are enough because a leaf's tip lies at most 10 pixels from
        // its base. On a 32-pixel tile a leaf running from x = 30 to x = 38 is drawn again from -2
        // to 6, which puts its tip on the left side.
        for (int ox = -T; ox <= T; ox += T)
            for (int oy = -T; oy <= T; oy += T)
                leaf(c, {b.x + static_cast<float>(ox), b.y + static_cast<float>(oy)},
                     {t.x + static_cast<float>(ox), t.y + static_cast<float>(oy)}, hw, tone);
    }
    return c;
}

// Grass rising from the bottom edge: a mossy strip with blades and a few fronds.
Canvas floor_grass(uint32_t seed) {
    Canvas c(T, T);
    Dice d(seed);
    // Blades first, so the moss strip covers their roots.
    for (int x = 0; x < T; ++x) {
        if (d.chance(0.35f)) continue;
        // At least 3, so the division by h below can't be by zero.
        const int h = 3 + d.below(8);
        const float lean = d.range(-0.6f, 0.6f);
        for (int k = 0; k <= h; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(h);
            // The shift grows with the square of t, so a blade leaves its root upright and bends
            // towards the tip. With lean 0.6 and h 10 the tip moves 3 pixels. Adding 0.5 before
            // floor rounds to the nearest column for negative positions too, where a bare cast
            // would pull them towards zero.
            const int px = static_cast<int>(std::floor(static_cast<float>(x) + lean * t * t * static_cast<float>(h) * 0.5f + 0.5f));
            c.set(px, T - 3 - k, grey(0.62f + 0.33f * t));
        }
    }
    for (int i = 0; i < 3; ++i) {
        const float x = d.range(3.0f, 28.0f);
        leaf(c, {x, 29.0f}, {x + d.range(-5.0f, 5.0f), 29.0f - d.range(9.0f, 14.0f)}, d.range(1.6f, 2.4f), 0.9f);
    }
    for (int y = T - 3; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const float n = value_noise(static_cast<float>(x), static_cast<float>(y), 4, T, seed + 9);
            // The top row picks from two light greys and the rows below from two darker ones,
            // which gives the strip a lit edge.
            c.set(x, y, grey(y == T - 3 ? (n < 0.5f ? 0.86f : 0.78f) : (n < 0.45f ? 0.62f : 0.72f)));
        }
    // A ragged top to the moss.
    for (int x = 0; x < T; ++x)
        if (rand01(seed + 11, static_cast<uint32_t>(x)) < 0.35f) c.set(x, T - 4, grey(0.8f));
    return c;
}

// A leafy clump centred at (cx, cy).
void bush(Canvas& c, Dice& d, float cx, float cy, float r, int leaves) {
    for (int i = 0; i < leaves; ++i) {
        const float ang = d.range(0.0f, 2.0f * kPi);
        // Base and leaf use the same angle, so leaves point outwards and no tip lies further than
        // 1.5 r from the centre. With r = 9 a base sits up to 4.5 out and a leaf is at most 9
        // long, so 13.5 is the limit to allow for when placing a clump.
        const float rr = d.range(0.0f, r * 0.5f);
        const Point b{cx + rr * dcos(ang), cy + rr * dsin(ang)};
        const float len = d.range(r * 0.6f, r);
        leaf(c, b, {b.x + len * dcos(ang), b.y + len * dsin(ang)}, d.range(1.8f, 2.8f), d.range(0.75f, 0.95f));
    }
}

void flower(Canvas& c, float cx, float cy, float r) {
    for (int k = 0; k < 5; ++k) {
        // Petals stand 72 degrees apart, the first one pointing up, since y grows downwards. With
        // r = 5 their centres lie 4 out with radius 3.1, so neighbours overlap and the flower
        // reaches 7.1 from its centre.
        const float a = static_cast<float>(k) * 2.0f * kPi / 5.0f - kPi / 2.0f;
        c.disc(cx + r * 0.8f * dcos(a), cy + r * 0.8f * dsin(a), r * 0.62f, grey(1.0f));
    }
    // Drawn after the petals to cover the spot where they nearly meet.
    c.disc(cx, cy, r * 0.42f, grey(0.45f));
}

// The seeds are fixed, so the plain and the flowering version share the same grass and bush and
// differ only in the blossom.
Canvas corner_clump(bool blossom) {
    Canvas c = floor_grass(810);
    c.draw(floor_grass(811).flipped(4), 0, 0);  // the grass of the right-hand wall
    Dice d(812);
    bush(c, d, 26.0f, 26.0f, 9.0f, 12);
    if (blossom) {
        stem(c, {25.0f, 24.0f}, {21.0f, 16.0f}, {17.0f, 11.0f}, 1.5f);
        leaf(c, {21.0f, 17.0f}, {15.0f, 18.0f}, 2.0f, 0.85f);
        flower(c, 17.0f, 10.0f, 5.0f);
    }
    // The ink comes last, once grass, bush and flower are all in place, so that it follows their
    // joint silhouette.
    c.outline(kInk);
    return c;
}

// A vine along a path with leaves on alternate sides.
void vine(Canvas& c, Dice& d, Point a, Point k, Point b, int leaves, float leaf_len) {
    // Laid down before the leaves, which then cover it where they join.
    stem(c, a, k, b, 2.0f, 0.78f);
    for (int i = 0; i < leaves; ++i) {
        // Leaves sit in the middle of equal steps of t, never on the ends. Six leaves give t =
        // 1/12, 3/12 and so on up to 11/12.
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(leaves), u = 1.0f - t;
        // A point on the quadratic Bezier curve from a to b. The curve is pulled towards k but
        // doesn't in general pass through it.
        const Point p{u * u * a.x + 2 * u * t * k.x + t * t * b.x, u * u * a.y + 2 * u * t * k.y + t * t * b.y};
        // Tangent, to set the leaf at an angle to the vine.
        const float tx = 2 * u * (k.x - a.x) + 2 * t * (b.x - k.x), ty = 2 * u * (k.y - a.y) + 2 * t * (b.y - k.y);
        // Used as a divisor below, so the three points must not make the tangent vanish, as they
        // would if they all coincided.
        const float tl = std::sqrt(tx * tx + ty * ty);
        const float side = i % 2 ? 1.0f : -1.0f;
        const float nx = -ty / tl * side, ny = tx / tl * side;
        const float l = leaf_len * d.range(0.8f, 1.1f);
        // The direction mixes 0.8 of the normal with 0.6 of the tangent. As 0.64 + 0.36 = 1, the
        // leaf is exactly l long and leans about 53 degrees off the vine, towards b.
        leaf(c, p, {p.x + (nx * 0.8f + tx / tl * 0.6f) * l, p.y + (ny * 0.8f + ty / tl * 0.6f) * l}, 2.2f, d.range(0.8f, 0.95f));
    }
}

Canvas tree(uint32_t seed, bool fruit) {
    Canvas c(T, T);
    Dice d(seed);
    // Trunk and boughs go first so the leaves hide their upper ends. The two side clumps below are
    // centred on or next to the bough tips at (9, 13) and (22, 12).
    stem(c, {15.5f, 31.0f}, {15.0f, 22.0f}, {16.0f, 15.0f}, 3.0f, 0.7f);
    stem(c, {15.5f, 22.0f}, {11.0f, 18.0f}, {9.0f, 13.0f}, 1.5f, 0.7f);
    stem(c, {16.0f, 20.0f}, {20.0f, 17.0f}, {22.0f, 12.0f}, 1.5f, 0.7f);
    bush(c, d, 15.5f, 10.0f, 10.0f, 16);
    bush(c, d, 9.0f, 12.0f, 6.0f, 6);
    bush(c, d, 22.0f, 12.0f, 6.0f, 6);
    // Fruit takes its draws after all the leaves, so switching it on leaves the crown of a given
    // seed as it was.
    if (fruit)
        for (int i = 0; i < 5; ++i) {
            const float x = d.range(7.0f, 25.0f), y = d.range(5.0f, 16.0f);
            c.disc(x, y, 1.8f, grey(0.35f));
            c.disc(x, y, 1.2f, grey(1.0f));
        }
    c.outline(kInk);
    return c;
}

Canvas conifer() {
    Canvas c(T, T);
    stem(c, {15.5f, 31.0f}, {15.5f, 25.0f}, {15.5f, 20.0f}, 2.5f, 0.65f);
    for (int k = 0; k < 4; ++k) {
        // Each tier is 9 high but starts only 5 below the last, so it paints over the lower 4 rows
        // of the tier above. The last one spans y = 17 to 26 with a half width of 11.5.
        const float top = 2.0f + static_cast<float>(k) * 5.0f, bottom = top + 9.0f;
        const float half = 4.0f + static_cast<float>(k) * 2.5f;
        c.polygon({{15.5f, top}, {15.5f + half, bottom}, {15.5f - half, bottom}}, grey(0.62f));
        c.polygon({{15.5f, top + 1.5f}, {15.5f + half - 2.0f, bottom - 1.0f}, {15.5f - half + 2.0f, bottom - 1.0f}}, grey(0.85f));
        c.line(15.5f, top + 3.0f, 15.5f, bottom - 2.0f, 1.0f, grey(0.95f));
    }
    for (int i = 0; i < 4; ++i) {
        // Cones alternate between left and right and move outwards as the tree widens: x = 12.5,
        // 20.1, 9.3, 23.3.
        const float x = 15.5f + (i % 2 ? 1.0f : -1.0f) * (3.0f + static_cast<float>(i) * 1.6f);
        c.disc(x, 10.0f + static_cast<float>(i) * 4.0f, 1.4f, grey(1.0f));
    }
    c.outline(kInk);
    return c;
}

Canvas mushroom_big() {
    Canvas c(T, T);
    c.polygon({{12.5f, 31.5f}, {19.5f, 31.5f}, {18.0f, 14.0f}, {14.0f, 14.0f}}, grey(0.86f));
    c.line(17.0f, 30.0f, 16.5f, 16.0f, 1.0f, grey(0.7f));
    c.ellipse(15.5f, 14.0f, 14.0f, 4.0f, grey(0.55f));  // gills under the cap
    // The cap's base at y = 14.5 covers the upper part of the gill ellipse, which spans 10 to 18,
    // and leaves only its lower lip showing.
    c.polygon({{1.5f, 14.5f}, {30.5f, 14.5f}, {26.0f, 6.0f}, {20.0f, 2.5f}, {11.0f, 2.5f}, {5.0f, 6.0f}}, grey(0.9f));
    for (const Point p : {Point{9, 8}, Point{16, 5}, Point{22, 9}, Point{14, 11}, Point{26, 12}})
        c.disc(p.x, p.y, 1.6f, grey(1.0f));
    c.line(2.0f, 14.0f, 29.0f, 14.0f, 1.0f, grey(0.7f));
    c.outline(kInk);
    return c;
}

Canvas gall() {
    Canvas c(T, T);
    Dice d(840);
    // Runs from the top edge to the bottom edge at the same x, so the stem continues between
    // stacked tiles.
    stem(c, {15.5f, 0.0f}, {14.0f, 16.0f}, {15.5f, 31.0f}, 2.5f, 0.72f);
    c.disc(15.0f, 17.0f, 9.0f, grey(0.66f));
    c.disc(15.0f, 17.0f, 8.0f, grey(0.84f));
    for (int i = 0; i < 9; ++i) {
        // A spot's centre is at most 7 out and its radius at most 1.8, so it stays inside the
        // 9-pixel body.
        const float a = d.range(0.0f, 2.0f * kPi), r = d.range(2.0f, 7.0f);
        c.disc(15.0f + r * dcos(a), 17.0f + r * dsin(a), d.range(1.0f, 1.8f), grey(d.chance(0.5f) ? 0.62f : 0.96f));
    }
    leaf(c, {14.0f, 7.0f}, {7.0f, 3.0f}, 2.0f);
    leaf(c, {16.0f, 27.0f}, {24.0f, 24.0f}, 2.0f);
    c.outline(kInk);
    return c;
}

Canvas seed_pod() {
    Canvas c(T, T);
    // Both ends lie at y = 9 on the side edges, so the strand meets itself in the next tile.
    c.curve({0.0f, 9.0f}, {16.0f, 15.0f}, {31.0f, 9.0f}, 1.5f, grey(0.7f));
    c.line(15.5f, 12.0f, 15.5f, 15.0f, 1.0f, grey(0.7f));
    c.polygon({{15.5f, 13.0f}, {21.0f, 20.0f}, {20.0f, 26.0f}, {15.5f, 29.0f}, {11.0f, 26.0f}, {10.0f, 20.0f}}, grey(0.86f));
    c.line(15.5f, 15.0f, 15.5f, 27.0f, 1.0f, grey(0.62f));
    c.set(13, 21, grey(1.0f));
    c.set(13, 22, grey(1.0f));
    c.outline(kInk);
    return c;
}

Canvas roots() {
    // A bundle of roots hanging from the growth above: thick where they leave the top edge,
    // splitting and thinning on the way down.
    Canvas c(T, T);
    Dice d(850);
    for (int i = 0; i < 5; ++i) {
        const float x = 4.0f + static_cast<float>(i) * 6.0f + d.range(-1, 1);
        const float len = d.range(16.0f, 28.0f);
        const Point end{x + d.range(-4, 4), len};
        stem(c, {x, 0.0f}, {x + d.range(-3, 3), len * 0.5f}, end, i % 2 ? 1.6f : 2.4f, 0.74f);
        // A side shoot leaves 6 above the root's tip and ends 3 below it. The longest root, 28,
        // therefore ends at 31, still within the tile.
        c.curve({end.x, end.y - 6.0f}, {end.x + 3.0f, end.y - 2.0f}, {end.x + d.range(1, 4), end.y + 3.0f}, 1.0f, grey(0.7f));
    }
    c.fill_rect(0, 0, T, 2, grey(0.7f));
    c.outline(kInk);
    return c;
}

Canvas nest() {
    Canvas c(T, T);
    c.ellipse(15.5f, 25.0f, 13.0f, 6.0f, grey(0.62f));
    c.ellipse(15.5f, 22.5f, 10.0f, 3.0f, grey(0.35f));
    c.disc(12.0f, 21.0f, 3.2f, grey(0.96f));
    c.disc(18.5f, 20.5f, 3.4f, grey(0.92f));
    // The front of the bowl is painted after the eggs and hides their lower parts, so they seem to
    // sit inside it.
    c.ellipse(15.5f, 24.5f, 11.0f, 2.5f, grey(0.62f));
    // Woven twigs across the bowl.
    Dice d(860);
    for (int i = 0; i < 14; ++i) {
        const float x = d.range(4.0f, 27.0f), y = d.range(22.0f, 29.0f);
        c.line(x - 3.0f, y + d.range(-1.0f, 1.0f), x + 3.0f, y + d.range(-1.0f, 1.0f), 1.0f, grey(d.chance(0.5f) ? 0.85f : 0.5f));
    }
    c.line(1.0f, 23.0f, 6.0f, 24.0f, 1.0f, grey(0.8f));
    c.line(25.0f, 24.0f, 30.0f, 22.0f, 1.0f, grey(0.8f));
    c.outline(kInk);
    return c;
}

// Floor forage: reeds and twigs.
Canvas sticks(int n) {
    Canvas c(T, T);
    Dice d(870u + static_cast<uint32_t>(n));
    // For n = 0 to 3 this gives 3, 4, 5 and 3 stems. Variants 0 and 3 still differ, as even n gets
    // cattail heads and odd n gets leaves.
    const int k = 3 + n % 3;
    for (int i = 0; i < k; ++i) {
        const float x = 5.0f + static_cast<float>(i) * 22.0f / static_cast<float>(k) + d.range(0.0f, 3.0f);
        const float h = d.range(12.0f, 26.0f);
        const float lean = d.range(-4.0f, 4.0f);
        stem(c, {x, 31.0f}, {x, 31.0f - h * 0.5f}, {x + lean, 31.0f - h}, 1.2f, 0.82f);
        if (n % 2 == 0) c.ellipse(x + lean, 31.0f - h + 2.5f, 1.6f, 3.5f, grey(0.6f));  // a cattail head
        else leaf(c, {x + lean * 0.5f, 31.0f - h * 0.5f}, {x + lean * 0.5f + 5.0f, 31.0f - h * 0.5f - 4.0f}, 1.6f);
    }
    c.outline(kInk);
    return c;
}

// Floor forage: puffball globes.
Canvas globes(int n) {
    Canvas c(T, T);
    Dice d(880u + static_cast<uint32_t>(n));
    const int k = 1 + n % 3;
    for (int i = 0; i < k; ++i) {
        // More globes means smaller ones: three have radii from 2.1 to 4.6. The radius has to stay
        // above 1 for the inner edge of the ring below.
        const float r = d.range(4.5f, 7.0f) - 0.8f * static_cast<float>(k);
        // Two globes stand at x = 8 and 24, three at 8, 16 and 24. The max keeps the divisor from
        // being zero for a single globe.
        const float x = 8.0f + static_cast<float>(i) * 16.0f / static_cast<float>(std::max(1, k - 1)) * (k > 1 ? 1.0f : 0.5f);
        const float y = 31.0f - r - d.range(2.0f, 10.0f);
        stem(c, {x, 31.0f}, {x, (31.0f + y) * 0.5f}, {x, y}, 1.0f, 0.75f);
        c.disc(x, y, r, grey(0.9f));
        c.disc(x - r * 0.3f, y - r * 0.3f, r * 0.35f, grey(1.0f));
        c.ring(x, y, r - 1.0f, r, grey(0.7f));
    }
    c.outline(kInk);
    return c;
}

// Floor forage: small mushrooms.
Canvas mushrooms(int n) {
    Canvas c(T, T);
    Dice d(890u + static_cast<uint32_t>(n));
    const int k = 1 + n % 4;
    for (int i = 0; i < k; ++i) {
        const float x = 6.0f + d.range(0.0f, 20.0f);
        const float h = d.range(5.0f, 12.0f), r = d.range(3.0f, 5.5f);
        c.fill_rect(static_cast<int>(x) - 1, static_cast<int>(31.0f - h), 2, static_cast<int>(h) + 1, grey(0.9f));
        c.ellipse(x, 31.0f - h, r, r * 0.6f, grey(0.8f));
        // The highlight is 1 pixel smaller on both axes. With r at least 3 its height radius is at
        // least 0.8, so a smaller r range could turn it negative.
        c.ellipse(x, 31.0f - h - 0.5f, r - 1.0f, r * 0.6f - 1.0f, grey(0.95f));
        c.line(x - r + 1.0f, 31.0f - h + 1.0f, x + r - 1.0f, 31.0f - h + 1.0f, 1.0f, grey(0.6f));
    }
    c.outline(kInk);
    return c;
}

}  // namespace

void draw_growth_tiles(Atlas& a) {
    // Dense growth, also the thicket a stray wall becomes.
    a.put(255, foliage(800, 40));
    // Growth fills a pocket with its opening at the upper left.
    {
        Canvas c = foliage(801, 40);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                // Distance is measured from the tile's upper left corner to the pixel's centre,
                // hence the added half.
                const float dx = static_cast<float>(x) + 0.5f, dy = static_cast<float>(y) + 0.5f;
                if (dx * dx + dy * dy < 15.0f * 15.0f) c.set(x, y, kClear);
            }
        Dice d(802);
        for (int i = 0; i < 6; ++i) {
            // Six leaves, 18 degrees apart, start near the rim of the cut and point back towards
            // the corner, which breaks up the clean arc.
            const float ang = static_cast<float>(i) * kPi / 10.0f + 0.2f;
            const Point b{15.5f * dcos(ang) + 2.0f, 15.5f * dsin(ang) + 2.0f};
            leaf(c, b, {b.x - 5.0f * dcos(ang), b.y - 5.0f * dsin(ang)}, 2.0f, d.range(0.8f, 0.95f));
        }
        // Must follow the cut, so that the opening gets an ink edge too.
        c.outline(kInk);
        a.put(239, c);
    }
    {
        Canvas g = floor_grass(805);
        a.put(238, g);
    }
    a.put(206, corner_clump(false));
    a.put(251, corner_clump(true));
    {
        Canvas c(T, T);
        Dice d(820);
        vine(c, d, {0.0f, 31.0f}, {12.0f, 14.0f}, {31.0f, 0.0f}, 6, 6.0f);
        c.outline(kInk);
        a.put(223, c);
    }
    {
        Canvas c(T, T);
        Dice d(821);
        vine(c, d, {15.5f, 0.0f}, {12.0f, 18.0f}, {31.0f, 31.0f}, 5, 6.0f);
        c.outline(kInk);
        a.put(237, c);
    }
    {
        Canvas c(T, T);
        Dice d(822);
        // Enters and leaves at x = 15.5, so copies stacked in a column form one unbroken vine.
        vine(c, d, {15.5f, 0.0f}, {19.0f, 16.0f}, {15.5f, 31.0f}, 6, 7.0f);
        c.outline(kInk);
        a.put(221, c);
    }
    a.put(252, roots());
    a.put(218, seed_pod());
    a.put(234, tree(830, false));
    a.put(236, conifer());
    a.put(250, gall());
    a.put(205, mushroom_big());
    a.put(177, nest());
    // Three runs of four consecutive tile numbers: 180 to 183, 184 to 187 and 188 to 191. Here n
    // sets both the seed and the number of plants.
    for (int n = 0; n < 4; ++n) {
        a.put(180 + static_cast<uint64_t>(n), sticks(n));
        a.put(184 + static_cast<uint64_t>(n), globes(n));
        a.put(188 + static_cast<uint64_t>(n), mushrooms(n));
    }
}

}  // namespace brennic::atlas
