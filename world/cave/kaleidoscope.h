#pragma once
// Recipes for the stacked kaleidoscope layers that draw creatures and objects, each repeatable
// from a 32-bit seed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "world/base/address.h"

namespace brennic {

struct KaleidoscopeLayer {
    size_t count = 0;
    float param_a = 0;
    float param_b = 0;
    float inner = 0;
    float size = 0;
    float hue = 0;  // degrees
    float lightness = 0;

    friend bool operator==(const KaleidoscopeLayer&, const KaleidoscopeLayer&) = default;
};

struct Kaleidoscope {
    std::vector<KaleidoscopeLayer> layers;  // drawn in list order
    float scale = 1;

    static Kaleidoscope fauna_like(uint32_t seed, size_t n, float x);
    static Kaleidoscope numen_like(uint32_t seed, float x);
    static Kaleidoscope relic_like(uint32_t seed, size_t n, float a, float b, float z);
    static Kaleidoscope forage_like(uint32_t seed, size_t n, float x);
    // Four layers coloured by the palette of the address and the optional second address.
    static Kaleidoscope character_like(uint32_t seed, const Address& address, const std::optional<Address>& second);

    friend bool operator==(const Kaleidoscope&, const Kaleidoscope&) = default;
};

}  // namespace brennic
