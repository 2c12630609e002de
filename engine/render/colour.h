#pragma once
#include <cmath>

namespace brennic::render {

// A colour in linear light, as the shaders blend it.
struct LinearRgba {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

inline float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline float linear_to_srgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// A colour as written in the game's data and settings: sRGB-encoded components, linear alpha.
struct Srgba {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    LinearRgba to_linear() const { return {srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), a}; }
    static Srgba from_linear(const LinearRgba& c) {
        return {linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b), c.a};
    }
};

}  // namespace brennic::render
