/*
 * Builds the field by recursion from a flat grid at the top level: each finer level fetches a
 * coarser grid around its own cells, blends three neighbouring coarse values into each fine cell
 * and perturbs the blend. The entry function checks level and start before any of that, because
 * the recursion subtracts from unsigned coordinates and tests nothing itself. Each level hands
 * back its real bounds with the values, and the level below must index by those, not by what it
 * asked for.
 */
#include "world/cave/noise.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/fatal.h"

namespace brennic::noise {
namespace {

// One level of the field, row-major from the bottom, over the odd-aligned widening of the
// requested rectangle (exactly the rectangle at the top level); its bounds come back in out_*.
template <Perturb T>
std::vector<T> compute(uint32_t seed, size_t level, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                       uint32_t& out_x, uint32_t& out_y, uint32_t& out_w, uint32_t& out_h) {
    if (level >= kTopLevel) {
        out_x = x, out_y = y, out_w = w, out_h = h;
        return std::vector<T>(static_cast<size_t>(w) * h, T{});
    }
    // x0 is the largest odd number not above x, and x1 the smallest odd one not below the end, so
    // the width is even and the 2x2 blocks written below fill it exactly. With x = 6 and w = 3 the
    // columns are 5 to 8, fed by coarse columns 2 to 4.
    const uint32_t x0 = (x - 1u) | 1u, y0 = (y - 1u) | 1u;
    const Rectangle req = Rectangle::make(x, y, w, h);
    const uint32_t x1 = (req.x + req.w) | 1u, y1 = (req.y + req.h) | 1u;
    const Rectangle fine = Rectangle::make(x0, y0, x1 - x0, y1 - y0);

    uint32_t cx, cy, cw, ch;
    const std::vector<T> coarse = compute<T>(seed, level + 1, x0 >> 1, y0 >> 1, ((x1 - x0) >> 1) + 1,
                                             ((y1 - y0) >> 1) + 1, cx, cy, cw, ch);

    std::vector<T> f(static_cast<size_t>(fine.w) * fine.h);
    const size_t fw = fine.w;
    for (uint32_t i = y0 >> 1; i < (y1 >> 1); ++i) {
        const T* row0 = &coarse[static_cast<size_t>(i - cy) * cw];
        const T* row1 = row0 + cw;
        T* out0 = &f[static_cast<size_t>(2 * i + 1 - y0) * fw];
        T* out1 = out0 + fw;
        for (uint32_t e = x0 >> 1; e < (x1 >> 1); ++e) {
            const size_t c = e - cx;
            const T& a = row0[c];
            const T& b = row0[c + 1];
            const T& cu = row1[c];
            const T& d = row1[c + 1];
            // Seeded from the coarse cell's world position, not its place in the buffer; otherwise
            // overlapping requests would disagree.
            Rng hr((uint64_t{i} << 32) + e + seed);
            const size_t fx = 2 * e + 1 - x0;
            // The weights add up to 1.05, and the diagonally opposite coarse cell takes no part.
            out0[fx] = (a * 0.5f + b * 0.35f + cu * 0.2f).perturb(hr, level, e, i);
            out0[fx + 1] = (b * 0.5f + a * 0.35f + d * 0.2f).perturb(hr, level, e, i);
            out1[fx] = (cu * 0.5f + d * 0.35f + a * 0.2f).perturb(hr, level, e, i);
            out1[fx + 1] = (d * 0.5f + cu * 0.35f + b * 0.2f).perturb(hr, level, e, i);
        }
    }
    out_x = fine.x, out_y = fine.y, out_w = fine.w, out_h = fine.h;
    return f;
}

}  // namespace

Grid<Geology> make(uint32_t seed, size_t level, const Rectangle& rect) {
    if (level > kTopLevel)
        throw Fatal("assertion failed: noise level " + std::to_string(level) + " above " +
                    std::to_string(kTopLevel));
    const uint32_t lo = min_start(level);
    if (rect.x < lo || rect.y < lo)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%x", lo);
        throw Fatal("assertion failed: noise rectangle " + rect.to_string() + " starts below " +
                    buf + " at level " + std::to_string(level));
    }
    uint32_t x, y, w, h;
    std::vector<Geology> v = compute<Geology>(seed, level, rect.x, rect.y, rect.w, rect.h, x, y, w, h);
    return Grid<Geology>::from_vec(Rectangle::make(x, y, w, h), std::move(v));
}

}  // namespace brennic::noise
