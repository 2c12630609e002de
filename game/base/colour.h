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

// A colour in the Oklch space: perceived lightness, chroma and hue in degrees [0, 360), alpha.
struct Oklcha {
    float lightness = 0.0f;
    float chroma = 0.0f;
    float hue = 0.0f;
    float alpha = 1.0f;
};

// Colours outside the sRGB gamut (components below 0 or above 1) convert both ways without loss.
Oklcha srgba_to_oklch(const render::Srgba& c);
render::Srgba oklch_to_srgba(const Oklcha& c);

// A share of the way from `current` toward `target`: lightness, chroma and alpha mix linearly; the
// hue moves by the share of the signed shortest difference (so across 0/360 where that is nearer)
// and wraps into [0, 360).
Oklcha ease_toward(const Oklcha& current, const Oklcha& target, float share);

// The colour opposite in hue to the circular mean of a place's rock and growth colours, with
// the growth colour's saturation and lightness inverted (and the lightness quartered).
Hsla contrasting_background_colour(const Elements& elements);

}  // namespace brennic::game
