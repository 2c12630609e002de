#pragma once
// Colour conversions the game's tints use.
#include "engine/render/colour.h"
#include "world/cave/geology.h"

namespace brennic::game {

// Hue in degrees [0, 360), saturation, lightness and alpha in [0, 1].
struct Hsla {
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
    float alpha = 1.0f;
};

Hsla to_hsla(const render::Srgba& c);
render::Srgba to_srgba(const Hsla& c);

// The colour opposite in hue to the circular mean of a place's rock and growth colours, with
// the growth colour's saturation and lightness inverted (and the lightness quartered).
Hsla contrasting_background_colour(const Elements& elements);

}  // namespace brennic::game
