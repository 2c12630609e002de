#pragma once
// Tile variants: how a build colour's drawing is chosen from a family of tiles, and the member
// chosen for one cell.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ron/codec.h"
#include "world/material/flip.h"
#include "world/material/truchet.h"

namespace brennic {

struct Variant;

// Upper bound of AnyOf tile counts and Wang1 tile counts read from data: an atlas has a few
// hundred tiles, and every tile multiplies the entries of the material table.
inline constexpr uint64_t kMaxVariantTiles = 256;

struct VariantAlgorithm {
    enum class Kind : uint8_t { Fixed, AnyOf, Wang8, Wang1, Truchet };

    Kind kind = Kind::Fixed;
    uint64_t count = 0;      // AnyOf: tiles; Wang1: n
    Flip flips;              // AnyOf
    TruchetPattern pattern;  // Truchet

    static VariantAlgorithm Fixed() { return {}; }
    static VariantAlgorithm AnyOf(uint64_t tiles, Flip flips) {
        VariantAlgorithm a;
        a.kind = Kind::AnyOf;
        a.count = tiles;
        a.flips = flips;
        return a;
    }
    static VariantAlgorithm Wang8() {
        VariantAlgorithm a;
        a.kind = Kind::Wang8;
        return a;
    }
    static VariantAlgorithm Wang1(uint64_t n) {
        VariantAlgorithm a;
        a.kind = Kind::Wang1;
        a.count = n;
        return a;
    }
    static VariantAlgorithm Truchet(TruchetPattern p) {
        VariantAlgorithm a;
        a.kind = Kind::Truchet;
        a.pattern = p;
        return a;
    }

    // Every variant of the family, in a fixed order.
    std::vector<Variant> all_variants() const;
    // The variant for the cell (x, y) from one fresh draw and the variants already chosen for
    // the cells at (x - 1, y) and (x, y - 1) when those hold the same build colour.
    Variant choose(uint32_t draw, uint32_t x, uint32_t y, const std::optional<Variant>& prev_x,
                   const std::optional<Variant>& prev_y) const;
    // The variant number i of choose, without building the Variant.
    uint64_t choose_index(uint32_t draw, uint32_t x, uint32_t y, const uint64_t* prev_x,
                          const uint64_t* prev_y) const;

    std::string to_string() const;
    friend bool operator==(const VariantAlgorithm&, const VariantAlgorithm&) = default;
};

struct Variant {
    VariantAlgorithm algorithm;
    uint64_t i = 0;

    // What the number i draws: a tile offset added to the material's tile and a flip combined
    // with the material's flip.
    uint64_t tile_offset() const;
    Flip flip() const;

    std::string to_string() const;  // "Variant { algorithm: Wang8, i: 3 }"
    friend bool operator==(const Variant&, const Variant&) = default;
};

namespace ron {
// Fixed, Wang8, AnyOf(tiles: 3, flips: Flip("H")), Wang1(4), Truchet((0, 2)).
// Tile counts of 0 (Wang1) or above kMaxVariantTiles are reader errors.
template <>
struct Codec<VariantAlgorithm> {
    static VariantAlgorithm decode(const Value& v, const Ctx& ctx);
    static Value encode(const VariantAlgorithm& a);
};
}  // namespace ron

}  // namespace brennic
