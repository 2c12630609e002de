/*
 * Blends the hashed values of the four lattice points around a position into smooth, repeating
 * noise.
 */
#include "tools/atlas/noise.h"

#include <cmath>

namespace brennic::atlas {

float value_noise(float x, float y, int cell, int period, uint32_t seed) {
    const int n = period / cell;
    const float fx = x / static_cast<float>(cell), fy = y / static_cast<float>(cell);
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    auto at = [&](int i, int j) {
        // The second modulo handles negative indices: with n = 8, -1 becomes 7 and 8 becomes 0, so
        // the lattice joins up across the period.
        const int wi = ((i % n) + n) % n, wj = ((j % n) + n) % n;
        return rand01(seed, static_cast<uint32_t>(wi), static_cast<uint32_t>(wj));
    };
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

}  // namespace brennic::atlas
