/*
 * Converts colours between sRGB and two hue-based forms, and derives tints from them. The HSL pair
 * works directly on the sRGB components, while the Oklch pair first undoes the transfer curve and
 * restores it at the end. Hues are degrees throughout, so results that may leave [0, 360) are
 * wrapped. Easing works on Oklch values, and the background colour is built from two HSL
 * conversions.
 */
#include "game/base/colour.h"

#include <algorithm>
#include <cmath>

namespace brennic::game {

// For (0.2, 0.4, 0.6) the chroma is 0.4 and the lightness 0.4; blue is highest, so the hue is 60 *
// (-0.5 + 4) = 210 and the saturation 0.4 / 0.8 = 0.5. Greys keep hue and saturation 0, which
// avoids dividing by a zero chroma.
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
    // The second fmod brings negative hues into range: -30 becomes 330, so h is 5.5 and the last
    // branch applies.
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

namespace {

// The sRGB transfer curve, mirrored for negative components so out-of-gamut colours survive.
float decode(float c) { return std::copysign(render::srgb_to_linear(std::fabs(c)), c); }
float encode(float c) { return std::copysign(render::linear_to_srgb(std::fabs(c)), c); }

constexpr float kDegrees = 57.29577951308232f;

float wrap_degrees(float h) {
    h = std::fmod(h, 360.0f);
    if (h < 0.0f) h += 360.0f;
    // Adding 360 to a tiny negative hue can round to exactly 360, which must become 0 to stay
    // inside the half-open range.
    return h >= 360.0f ? 0.0f : h;
}

}  // namespace

Oklcha srgba_to_oklch(const render::Srgba& c) {
    const float r = decode(c.r), g = decode(c.g), b = decode(c.b);
    // cbrt accepts negative sums, which out-of-gamut colours can produce; a fractional pow would
    // give NaN.
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    const float lightness = 0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s;
    const float a = 1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s;
    const float bb = 0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s;
    return {lightness, std::hypot(a, bb), wrap_degrees(std::atan2(bb, a) * kDegrees), c.a};
}

render::Srgba oklch_to_srgba(const Oklcha& c) {
    const float a = c.chroma * std::cos(c.hue / kDegrees);
    const float b = c.chroma * std::sin(c.hue / kDegrees);
    float l = c.lightness + 0.3963377774f * a + 0.2158037573f * b;
    float m = c.lightness - 0.1055613458f * a - 0.0638541728f * b;
    float s = c.lightness - 0.0894841775f * a - 1.2914855480f * b;
    // Cubing reverses the cube roots of srgba_to_oklch and keeps the sign.
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    return {encode(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s),
            encode(-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s),
            encode(-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s), c.alpha};
}

Oklcha ease_toward(const Oklcha& current, const Oklcha& target, float share) {
    const float keep = 1.0f - share;
    // The signed shortest way round, in [-180, 180).
    const float difference = wrap_degrees(target.hue - current.hue + 180.0f) - 180.0f;
    // From hue 350 toward 10 the difference is 20, so a share of 0.75 gives 365, wrapped to 5.
    return {keep * current.lightness + share * target.lightness, keep * current.chroma + share * target.chroma,
            wrap_degrees(current.hue + share * difference), keep * current.alpha + share * target.alpha};
}

Hsla contrasting_background_colour(const Elements& e) {
    const Hsla growth = to_hsla({e.e3, e.e4, e.e5, 1.0f});
    const Hsla rock = to_hsla({e.e0, e.e1, e.e2, 1.0f});
    const float sum = rock.hue + growth.hue;
    // The hue opposite the circular mean of the two.
    const float hue = std::fabs(growth.hue - rock.hue) > 180.0f ? sum / 2.0f : (sum + 360.0f) / 2.0f;
    // The second form can pass 360: hues 300 and 340 give 500, wrapped to 140.
    return {std::fmod(hue, 360.0f), 1.0f - growth.saturation, (1.0f - growth.lightness) * 0.25f, 1.0f};
}

}  // namespace brennic::game
