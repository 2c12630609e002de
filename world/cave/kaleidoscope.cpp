/*
 * Builds layered pattern descriptions that depend only on the seed and arguments. Each recipe
 * starts a fresh generator, draws the fields of its layers in a fixed order, arranges the layers
 * and sets an overall scale. The character recipe also takes hues and lightness from a room
 * palette. Adding, dropping or moving a draw alters every value drawn after it.
 */
#include "world/cave/kaleidoscope.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "world/cave/palette.h"
#include "world/util/rng.h"

namespace brennic {

namespace {

// Every recipe draws from the seed in the low half and 2 in the high half. Each draw below is a
// separate statement: the order of draws is part of the recipe.
Rng recipe_rng(uint32_t seed) { return Rng(static_cast<uint64_t>(seed) | uint64_t{2} << 32); }

float popcount_f(uint32_t seed) { return static_cast<float>(std::popcount(seed)); }

}  // namespace

Kaleidoscope Kaleidoscope::fauna_like(uint32_t seed, size_t n, float x) {
    Rng rng = recipe_rng(seed);
    const uint32_t p = static_cast<uint32_t>(std::popcount(seed));
    const float hue_base = 360.0f * rng.next_f32();
    // More set bits allow a wider spread: seed 7 has three and reaches up to 180 degrees, while
    // seed 0 has none, so all its layers share one hue.
    const float hue_spread = popcount_f(seed) * 60.0f * rng.next_f32();
    float r = 1.0f;
    Kaleidoscope k;
    for (size_t i = 0; i < n; ++i) {
        KaleidoscopeLayer l;
        // The first layer's draw is multiplied by zero but still consumed, so its step is 1 and
        // its size 2. Later steps are at least 1, so sizes keep growing.
        const float step = static_cast<float>(i) * rng.next_f32() + 1.0f;
        r = r + step * step;
        l.size = r;
        l.inner = 0.5f * rng.next_f32();
        l.count = rng.below(static_cast<uint32_t>(i + 1 + p)) + 2;
        l.param_a = 5.0f * rng.next_f32();
        l.param_b = 4.0f * rng.next_f32() - 2.0f;
        l.hue = hue_base + hue_spread * rng.next_f32();
        l.lightness = 0.5f;
        if (i == 0) {
            k.layers.push_back(l);
        } else {
            // An index below i puts the new layer ahead of at least one older layer, so the first
            // and smallest stays last.
            const uint32_t at = rng.below(static_cast<uint32_t>(i));
            k.layers.insert(k.layers.begin() + std::min<size_t>(at, k.layers.size()), l);
        }
    }
    k.scale = x;
    return k;
}

Kaleidoscope Kaleidoscope::numen_like(uint32_t seed, float x) {
    Rng rng = recipe_rng(seed);
    Kaleidoscope k;
    for (int i = 0; i < 5; ++i) {
        KaleidoscopeLayer l;
        l.size = 12.0f * rng.next_f32() + 0.5f;
        l.inner = rng.next_f32();
        l.count = rng.below(5) + 6;
        l.param_a = 10.0f * rng.next_f32();
        l.hue = 360.0f * rng.next_f32();
        l.lightness = rng.below(2) == 0 ? 1.0f : 0.5f;
        l.param_b = 0.0f;
        k.layers.push_back(l);
    }
    // The sizes are independent draws, so this reverses the drawing order without sorting by size.
    std::reverse(k.layers.begin(), k.layers.end());
    k.scale = x;
    return k;
}

Kaleidoscope Kaleidoscope::relic_like(uint32_t seed, size_t n, float a, float b, float z) {
    Rng rng = recipe_rng(seed);
    // Drawn once, so all layers share the same count.
    const size_t c = rng.below(7) + 3;
    rng.next_u64();  // a draw the recipe skips
    float q = a;
    Kaleidoscope k;
    for (size_t i = 0; i < n; ++i) {
        KaleidoscopeLayer l;
        l.param_a = 10.0f * rng.next_f32();
        l.size = a * rng.next_f32();
        l.hue = 360.0f * rng.next_f32();
        l.lightness = rng.next_f32();
        // Grows before it is used: a = 1 and b = 0.5 give inner values 3, 4, 5 and so on.
        q = q + b;
        l.inner = 2.0f * q;
        l.param_b = 0.0f;
        l.count = c;
        k.layers.push_back(l);
    }
    k.scale = z * static_cast<float>(n);
    return k;
}

Kaleidoscope Kaleidoscope::forage_like(uint32_t seed, size_t n, float x) {
    Rng rng = recipe_rng(seed);
    const float rate = 7200.0f * rng.next_f32() - 3600.0f;
    float h = 360.0f * rng.next_f32();
    float r = 0.2f;
    Kaleidoscope k;
    for (size_t i = 0; i < n; ++i) {
        KaleidoscopeLayer l;
        r = r + rng.next_f32() / 6.0f;
        l.size = r;
        // The hue carries over from layer to layer, and fmod keeps its sign: h = 90, rate -720 and
        // a draw of 0.75 give -450, then -90.
        h = std::fmod(rng.next_f32() * rate + h, 360.0f);
        l.hue = h;
        l.count = rng.below(4) + 2;
        l.param_a = 3.0f * rng.next_f32();
        l.lightness = rng.below(20) == 0 ? 1.0f : 0.5f;
        l.param_b = 0.0f;
        l.inner = 0.1f;
        k.layers.push_back(l);
    }
    // Sizes never shrink while building, so this puts the largest layer first.
    std::reverse(k.layers.begin(), k.layers.end());
    k.scale = x * static_cast<float>(n);
    return k;
}

Kaleidoscope Kaleidoscope::character_like(uint32_t seed, const Address& address, const std::optional<Address>& second) {
    const RoomPalette palette = RoomPalette::for_character(address, second);
    Rng rng = recipe_rng(seed);
    // Captures the generator by reference and takes two draws per call, so the order of the three
    // calls below matters.
    auto small = [&](float size, const RoomPalette::Colour& colour) {
        KaleidoscopeLayer l;
        l.count = rng.below(6) + 2;
        l.param_a = 2.0f * rng.next_f32();
        l.param_b = 0.0f;
        l.inner = 0.1f;
        l.size = size;
        l.hue = colour.first;
        l.lightness = colour.second;
        return l;
    };
    const KaleidoscopeLayer a = small(0.0f, palette.colours[0]);
    const KaleidoscopeLayer b = small(0.01f, palette.colours[1]);
    const KaleidoscopeLayer c = small(0.02f, palette.colours[2]);
    KaleidoscopeLayer d;
    d.count = 5;
    d.param_a = 2.0f;
    d.param_b = 0.0f;
    d.inner = 0.05f * rng.next_f32();
    d.size = 0.3f * rng.next_f32() + 0.6f;
    // With a second address the large layer takes the palette's first colour; otherwise hue 0 at
    // lightness 1.
    if (second) {
        d.hue = palette.colours[0].first;
        d.lightness = palette.colours[0].second;
    } else {
        d.hue = 0.0f;
        d.lightness = 1.0f;
    }
    Kaleidoscope k;
    // The small layers go in from largest to smallest, with the large one last.
    k.layers = {c, b, a, d};
    k.scale = rng.next_f32() + 0.6f;
    return k;
}

}  // namespace brennic
