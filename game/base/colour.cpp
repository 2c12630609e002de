#include "game/base/colour.h"

#include <algorithm>
#include <cmath>

namespace brennic::game {

Hsla to_hsla(const render::Srgba& c) {
    const float hi = std::max({c.r, c.g, c.b});
    const float lo = std::min({c.r, c.g, c.b});
    const float chroma = hi - lo;
    const float lightness = (hi + lo) / 2.0f;
    float hue = 0.0f;
    float saturation = 0.0f;
    if (chroma > 0.0f) {
        if (hi == c.r) {
            hue = 60.0f * std::fmod((c.g - c.b) / chroma + 6.0f, 6.0f);
        } else if (hi == c.g) {
            hue = 60.0f * ((c.b - c.r) / chroma + 2.0f);
        } else {
            hue = 60.0f * ((c.r - c.g) / chroma + 4.0f);
        }
        saturation = chroma / (1.0f - std::fabs(2.0f * lightness - 1.0f));
    }
    return {hue, saturation, lightness, c.a};
}

render::Srgba to_srgba(const Hsla& c) {
    const float chroma = (1.0f - std::fabs(2.0f * c.lightness - 1.0f)) * c.saturation;
    const float h = std::fmod(std::fmod(c.hue, 360.0f) + 360.0f, 360.0f) / 60.0f;
    const float x = chroma * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    if (h < 1) r = chroma, g = x;
    else if (h < 2) r = x, g = chroma;
    else if (h < 3) g = chroma, b = x;
    else if (h < 4) g = x, b = chroma;
    else if (h < 5) r = x, b = chroma;
    else r = chroma, b = x;
    const float m = c.lightness - chroma / 2.0f;
    return {r + m, g + m, b + m, c.alpha};
}

Hsla contrasting_background_colour(const Elements& e) {
    const Hsla growth = to_hsla({e.e3, e.e4, e.e5, 1.0f});
    const Hsla rock = to_hsla({e.e0, e.e1, e.e2, 1.0f});
    const float sum = rock.hue + growth.hue;
    // The hue opposite the circular mean of the two.
    const float hue = std::fabs(growth.hue - rock.hue) > 180.0f ? sum / 2.0f : (sum + 360.0f) / 2.0f;
    return {std::fmod(hue, 360.0f), 1.0f - growth.saturation, (1.0f - growth.lightness) * 0.25f, 1.0f};
}

}  // namespace brennic::game
