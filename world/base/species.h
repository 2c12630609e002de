#pragma once
// The set of species something belongs to: three groups of ten bits (r: 20-29, g: 10-19, b: 0-9).
#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "ron/codec.h"
#include "world/util/rng.h"

namespace brennic {

struct Species {
    uint32_t value = 0;

    constexpr Species() = default;
    constexpr explicit Species(uint32_t v) : value(v) {}

    // The lowest n bits of every group, for n from 2 to 9.
    static constexpr uint32_t mask(uint32_t n) {
        const uint32_t low = (1u << n) - 1;
        return low | low << 10 | low << 20;
    }

    // The species thinned to the lowest n bits of each group, n from the chain of odds draws.
    static Species commoner_species(Species species, Rng& rng, float odds);
    // A species from the three element levels of a cave cell (each scaled by 1024 into its
    // group), thinned the same way.
    static Species choose_from_elements(float e0, float e1, float e2, Rng& rng, float odds);
    // n for the masks: 2 for odds +inf, 9 for odds in [0, 1], else 2 plus one per successful
    // odds draw, up to 9.
    static uint32_t choose_mask_size(Rng& rng, float odds);

    // How many species the set holds.
    constexpr uint32_t count() const { return static_cast<uint32_t>(std::popcount(value)); }
    constexpr uint32_t r() const { return value >> 20 & 0x3ff; }
    constexpr uint32_t g() const { return value >> 10 & 0x3ff; }
    constexpr uint32_t b() const { return value & 0x3ff; }

    // "0x1ff7fdff (r:1ff g:1ff b:1ff)".
    std::string to_string() const;

    friend constexpr bool operator==(Species, Species) = default;
    friend constexpr auto operator<=>(Species, Species) = default;
};

namespace ron {
// The plain unsigned number.
template <>
struct Codec<Species> {
    static Species decode(const Value& v, const Ctx& ctx) { return Species(ron::decode<uint32_t>(v, ctx)); }
    static Value encode(const Species& s) { return ron::encode(s.value); }
};
}  // namespace ron

}  // namespace brennic

template <>
struct std::hash<brennic::Species> {
    size_t operator()(brennic::Species s) const noexcept { return std::hash<uint32_t>{}(s.value); }
};
