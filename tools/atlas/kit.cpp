/*
 * Paints the rock texture and small motifs that tile drawings are built from. The groundmass
 * depends only on the pixel, and both the plain rock tile and the stone tiles use it. Stones are
 * first made as a list of sites, edge sites before interior ones, then drawn by finding the two
 * nearest sites of each pixel. The other motifs paint over what the canvas already holds, so the
 * order of calls decides what ends up on top. Randomness comes from hashes or a seeded Dice, which
 * keeps the pictures repeatable.
 */
#include "tools/atlas/kit.h"

#include <algorithm>
#include <cmath>

namespace brennic::atlas {

float groundmass(int x, int y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Both layers repeat after T pixels, so opposite tile edges meet. The weights add up to 1,
    // which keeps n in [0, 1) for the two cuts below.
    const float n = value_noise(fx, fy, 4, T, 101) * 0.65f + value_noise(fx, fy, 8, T, 102) * 0.35f;
    float v = n < 0.40f ? kBody0 : (n < 0.60f ? kBody1 : kBody2);
    const float r = rand01(103, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    // Sparse specks widen the range of results to 0.61 (0.70 - 0.09) up to 0.92 (0.84 + 0.08).
    if (r < 0.045f) v -= 0.09f;
    else if (r > 0.965f) v += 0.08f;
    return v;
}

Canvas rock_body() {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) c.set(x, y, grey(groundmass(x, y)));
    return c;
}

int Stones::nearest(int x, int y, float* gap, int* second) const {
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    float d1 = 1e9f, d2 = 1e9f;
    int best = 0, next = 0;
    for (size_t i = 0; i < sites.size(); ++i) {
        const float dx = px - sites[i].p.x, dy = py - sites[i].p.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // The old nearest site moves to second place before d1 is overwritten. Distances 5, 3, 4
        // end as d1 = 3 and d2 = 4, a gap of 1. On a tie the earlier site wins.
        if (d < d1) d2 = d1, next = best, d1 = d, best = static_cast<int>(i);
        else if (d < d2) d2 = d, next = static_cast<int>(i);
    }
    if (gap) *gap = d2 - d1;
    if (second) *second = next;
    return best;
}

Stones make_stones(uint32_t seed, int interior, float margin, float tone_lo, float tone_hi) {
    Stones s;
    // The edge sites: the four corners and two points on each edge, at 10 and 22 of 32.
    const float kc = kBody1, ke = kBody1;
    for (const float u : {0.0f, 32.0f})
        for (const float v : {0.0f, 32.0f}) s.sites.push_back({{u, v}, kc});
    for (const float t : {10.0f, 22.0f}) {
        s.sites.push_back({{t, 0.0f}, ke});
        s.sites.push_back({{t, 32.0f}, ke});
        s.sites.push_back({{0.0f, t}, ke});
        s.sites.push_back({{32.0f, t}, ke});
    }
    // Taken before interior sites are added: 4 corners and 8 edge points make 12, so draw_stones
    // can tell an interior stone by an index of 12 or more.
    s.edge_sites = static_cast<int>(s.sites.size());
    Dice d(seed);
    // A point closer than 7 pixels to any earlier site is dropped. The limit on tries ends the
    // loop on a crowded tile, which then has fewer stones than asked for.
    for (int tries = 0; tries < 500 && interior > 0; ++tries) {
        const Point p{d.range(margin, 32.0f - margin), d.range(margin, 32.0f - margin)};
        bool ok = true;
        for (const Stones::Site& q : s.sites)
            if ((p.x - q.p.x) * (p.x - q.p.x) + (p.y - q.p.y) * (p.y - q.p.y) < 7.0f * 7.0f) ok = false;
        if (!ok) continue;
        s.sites.push_back({p, d.range(tone_lo, tone_hi)});
        --interior;
    }
    return s;
}

void draw_stones(Canvas& c, const Stones& s, float crack, float pillow, float open, float crack_tone) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float gap = 0.0f;
            int j = 0;
            const int i = s.nearest(x, y, &gap, &j);
            // Sorting the pair makes pixels on both sides of a boundary hash the same numbers, so
            // they agree on whether it opens.
            const int lo = std::min(i, j), hi = std::max(i, j);
            const bool opens = hi >= s.edge_sites && rand01(977, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)) < open;
            float v;
            // With crack 1 and pillow 0.07, a gap of 0.5 is crack, 1.5 is a darker rim, and 3.5
            // adds 0.07 * 2.5 / 5 = 0.035. From a gap of 6 the full pillow applies.
            if (!opens) v = s.sites[static_cast<size_t>(i)].tone;
            else if (gap < crack) v = crack_tone;
            else if (gap < crack + 1.0f) v = s.sites[static_cast<size_t>(i)].tone - 0.05f;
            else v = s.sites[static_cast<size_t>(i)].tone + pillow * std::min(1.0f, (gap - crack) / 5.0f);
            // The fine grain of the groundmass shows through.
            const float g = groundmass(x, y) - kBody1;
            c.set(x, y, grey(clamp01(v + g * 0.6f)));
        }
}

void pebble(Canvas& c, float cx, float cy, float rx, float ry, float tone) {
    c.ellipse(cx, cy, rx + 0.6f, ry + 0.6f, grey(tone - 0.16f));
    c.ellipse(cx, cy, rx - 0.4f, ry - 0.4f, grey(tone));
    if (rx > 2.0f && ry > 2.0f) c.ellipse(cx, cy, rx * 0.45f, ry * 0.45f, grey(clamp01(tone + 0.07f)));
}

void crack(Canvas& c, Dice& dice, float x, float y, float dx, float dy, int len, int lo, int hi, float tone) {
    float px = x, py = y;
    for (int i = 0; i < len; ++i) {
        const int ix = static_cast<int>(std::floor(px + 0.5f)), iy = static_cast<int>(std::floor(py + 0.5f));
        if (ix < lo || iy < lo || ix > hi || iy > hi) break;
        c.set(ix, iy, grey(tone));
        // Wander: mostly along the direction, now and then a step aside.
        const float j = dice.range(-0.7f, 0.7f);
        px += dx - dy * j;
        py += dy + dx * j;
    }
}

float lip_tone(int d, int along, uint32_t seed) {
    const float r = rand01(seed, static_cast<uint32_t>(along), static_cast<uint32_t>(d));
    switch (d) {
        case 0: return kEdge;
        case 1: return r < 0.15f ? kEdge : kLight;
        case 2: return r < 0.3f ? kLight : kBody2;
        case 3: return r < 0.75f ? kShadow : kBody0;
        // Negative, so each_pixel leaves the pixel as it was.
        default: return -1.0f;
    }
}

void leaf(Canvas& c, Point base, Point tip, float hw, float tone) {
    const float dx = tip.x - base.x, dy = tip.y - base.y;
    const float len2 = dx * dx + dy * dy;
    if (len2 <= 0.0f) return;
    const float len = std::sqrt(len2);
    const int xa = static_cast<int>(std::floor(std::min(base.x, tip.x) - hw - 1.0f));
    const int xb = static_cast<int>(std::ceil(std::max(base.x, tip.x) + hw + 1.0f));
    const int ya = static_cast<int>(std::floor(std::min(base.y, tip.y) - hw - 1.0f));
    const int yb = static_cast<int>(std::ceil(std::max(base.y, tip.y) + hw + 1.0f));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const float px = static_cast<float>(x) - base.x, py = static_cast<float>(y) - base.y;
            // t is the position along the leaf, 0 at the base and 1 at the tip; s below is the
            // distance from its axis.
            const float t = (px * dx + py * dy) / len2;
            if (t < 0.0f || t > 1.0f) continue;
            const float s = std::fabs(px * dy - py * dx) / len;
            // The parabola peaks at t = 0.5 with hw + 0.35. The constant keeps the pointed ends
            // from thinning to nothing.
            const float w = hw * 4.0f * t * (1.0f - t) + 0.35f;
            if (s > w) continue;
            float v = tone;
            if (s > w - 1.0f) v = tone - 0.30f;
            else if (s < 0.55f && t > 0.15f && t < 0.8f) v = std::min(1.0f, tone + 0.10f);
            c.set(x, y, grey(v));
        }
}

void stem(Canvas& c, Point a, Point k, Point b, float width, float tone) {
    c.curve(a, k, b, width + 1.5f, grey(tone - 0.32f));
    c.curve(a, k, b, std::max(1.0f, width - 0.5f), grey(tone));
}

float dsin(float a) {
    const float turn = 2.0f * kPi;
    // Brings the angle into [-pi, pi), where the series is accurate: 1.5 pi loses one turn and
    // becomes -0.5 pi.
    a -= turn * std::floor((a + kPi) / turn);
    const float a2 = a * a;
    // Taylor series to the 13th power: well below a pixel's worth of error on [-pi, pi].
    float term = a, sum = a;
    for (int k = 1; k <= 6; ++k) {
        // Each term comes from the one before: k = 1 divides by 2 * 3, giving -a^3/3!, and k = 6
        // reaches a^13/13!.
        term = -term * a2 / static_cast<float>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

float dcos(float a) { return dsin(a + 0.5f * kPi); }

void each_pixel(Canvas& c, const std::function<float(int, int)>& f) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const float v = f(x, y);
            if (v >= 0.0f) c.set(x, y, grey(v));
        }
}

}  // namespace brennic::atlas
