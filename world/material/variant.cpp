/*
 * Picks which member of a tile family a cell shows, turns it into a tile offset and a flip, and
 * stores families as RON values. A choice is packed into one number i whose layout depends on the
 * kind: AnyOf uses tile * 256 + flip bits, Wang1 uses tile * 8 + shape, and the other kinds use a
 * plain index. choose_index packs the number, all_variants lists its values, and tile_offset and
 * flip unpack it, so a layout change touches all four. The Wang kinds also read the numbers of two
 * neighbours, which must be chosen first.
 */
#include "world/material/variant.h"

#include <array>

namespace brennic {

namespace {

// Odd, so multiplying by it modulo 2^32 keeps distinct draws distinct. Rng::below uses the same
// multiplier before its remainder.
constexpr uint32_t kK = 3091100347u;

// Flips of the eight Wang1 shapes and the eight truchet values.
constexpr std::array<uint8_t, 8> kWang1Flips = {0, 1 | 4, 4, 3, 2, 2 | 4, 1 | 2 | 4, 1};
// Entries 0 to 3 go with the first tile and 4 to 7 with the second, matching the i / 4 in
// tile_offset.
constexpr std::array<uint8_t, 8> kTruchetFlips = {0, 1, 2, 3, 3, 2, 1, 0};

// Minus a modulo 4: 5 gives 3 and 4 gives 0. The outer remainder turns the 4 that a multiple of 4
// would yield into 0, which keeps the four-entry tables in range.
constexpr uint32_t neg_mod4(uint32_t a) { return (4 - a % 4) % 4; }

bool in_set(uint64_t t, std::initializer_list<uint64_t> set) {
    for (uint64_t s : set)
        if (s == t) return true;
    return false;
}

}  // namespace

std::vector<Variant> VariantAlgorithm::all_variants() const {
    std::vector<Variant> out;
    switch (kind) {
        case Kind::Fixed: out.push_back(Variant{*this, 0}); break;
        case Kind::AnyOf:
            // Keeps each f made only of allowed flip bits. Bits of 5 let 0, 1, 4 and 5 through, so
            // tile 2 adds 512, 513, 516 and 517.
            for (uint64_t t = 0; t < count; ++t)
                for (uint8_t f = 0; f < 8; ++f)
                    if ((f & ~flips.bits) == 0) out.push_back(Variant{*this, f + 256 * t});
            break;
        case Kind::Wang8:
        case Kind::Truchet:
            for (uint64_t i = 0; i < 8; ++i) out.push_back(Variant{*this, i});
            break;
        case Kind::Wang1:
            for (uint64_t i = 0; i < 8 * count; ++i) out.push_back(Variant{*this, i});
            break;
    }
    return out;
}

// A null pointer means there is no neighbour to match on that side. Neighbour numbers are read in
// this algorithm's layout, so they must come from the same family.
uint64_t VariantAlgorithm::choose_index(uint32_t a, uint32_t x, uint32_t y, const uint64_t* prev_x,
                                        const uint64_t* prev_y) const {
    switch (kind) {
        case Kind::Fixed: return 0;
        case Kind::AnyOf: {
            const uint32_t tiles = static_cast<uint32_t>(count);
            // The products wrap modulo 2^32, and fewer than 2 tiles skip the remainder, so a count
            // of 0 never divides. With 3 tiles, flip bits 7 and a = 1, the tile is 1 and the low
            // byte of -69 is 187, which masks to 3, giving 259.
            const uint64_t tile = tiles >= 2 ? (a * kK) % tiles : 0;
            const uint64_t flip = flips.bits & static_cast<uint8_t>(a * (0u - 69u));
            return tile * 256 + flip;
        }
        case Kind::Wang8: {
            // 3 shares no factor with 8, so the low three bits of a reach all eight members: a =
            // 1, 2, 3 gives 3, 6, 1.
            if (!prev_x && !prev_y) return (3 * a) % 8;
            const uint64_t t = prev_x ? *prev_x % 8 : 0;
            const uint64_t u = prev_y ? *prev_y % 8 : 0;
            // The x neighbour's group selects one half of the eight members, and the parity of the
            // y neighbour selects a half cut another way.
            const bool ts = in_set(t, {1, 3, 4, 6});
            if (prev_x && !prev_y) {
                static constexpr uint64_t a_[4] = {0, 1, 6, 7}, b_[4] = {2, 3, 4, 5};
                return (ts ? a_ : b_)[neg_mod4(a)];
            }
            if (!prev_x) {
                static constexpr uint64_t a_[4] = {2, 3, 6, 7}, b_[4] = {0, 1, 4, 5};
                return (u % 2 == 0 ? a_ : b_)[neg_mod4(a)];
            }
            // With both neighbours, only the two members found in both one-neighbour tables
            // remain. t = 3 and u = 2 leave 6 and 7, so an odd a gives 7.
            uint64_t base;
            if (u % 2 == 0) base = ts ? 6 : 2;
            else base = ts ? 0 : 4;
            return base + a % 2;
        }
        case Kind::Wang1: {
            uint64_t s;
            // The remainder drops the tile part, so a neighbour constrains the shape here but not
            // the tile.
            const uint64_t t = prev_x ? *prev_x % 8 : 0;
            const uint64_t u = prev_y ? *prev_y % 8 : 0;
            const bool ts = in_set(t, {0, 3, 5, 6});
            if (!prev_x && !prev_y) {
                s = (3 * a) % 8;
            } else if (prev_x && !prev_y) {
                s = (ts ? 4 : 0) + neg_mod4(a);
            } else if (!prev_x) {
                static constexpr uint64_t a_[4] = {0, 1, 4, 5}, b_[4] = {2, 3, 6, 7};
                s = (u % 2 == 0 ? a_ : b_)[neg_mod4(a)];
            } else {
                // Again the pair that both one-neighbour cases allow: ts with an even u leaves 4
                // and 5.
                uint64_t base;
                if (ts) base = u % 2 == 0 ? 4 : 6;
                else base = u % 2 == 0 ? 0 : 2;
                s = base + a % 2;
            }
            const uint32_t n = static_cast<uint32_t>(count);
            // The low three bits of a have already picked the shape, so the tile comes from the
            // bits above them. With n = 3, a = 8 and no neighbours, shape 0 gains 8 * 1, and s = 8
            // means tile 1, shape 0.
            if (n >= 2) s += 8 * (((a / 8) * kK) % n);
            return s;
        }
        // Position alone decides, so the draw and the neighbours have no effect.
        case Kind::Truchet: return pattern.at(x, y);
    }
    return 0;
}

Variant VariantAlgorithm::choose(uint32_t draw, uint32_t x, uint32_t y, const std::optional<Variant>& prev_x,
                                 const std::optional<Variant>& prev_y) const {
    // These point into the caller's optionals and are used only during this call.
    const uint64_t* px = prev_x ? &prev_x->i : nullptr;
    const uint64_t* py = prev_y ? &prev_y->i : nullptr;
    return Variant{*this, choose_index(draw, x, y, px, py)};
}

std::string VariantAlgorithm::to_string() const {
    switch (kind) {
        case Kind::Fixed: return "Fixed";
        case Kind::AnyOf:
            return "AnyOf { tiles: " + std::to_string(count) + ", flips: " + flips.to_string() + " }";
        case Kind::Wang8: return "Wang8";
        case Kind::Wang1: return "Wang1(" + std::to_string(count) + ")";
        case Kind::Truchet: return "Truchet(" + pattern.to_string() + ")";
    }
    return "?";
}

uint64_t Variant::tile_offset() const {
    switch (algorithm.kind) {
        case VariantAlgorithm::Kind::Fixed: return 0;
        case VariantAlgorithm::Kind::AnyOf: return i / 256;
        case VariantAlgorithm::Kind::Wang8: return i;
        case VariantAlgorithm::Kind::Wang1: return i / 8;
        // i = 6 takes the second tile, and flip() gives it flip bits 1.
        case VariantAlgorithm::Kind::Truchet: return (i / 4) & 1;
    }
    return 0;
}

Flip Variant::flip() const {
    switch (algorithm.kind) {
        case VariantAlgorithm::Kind::Fixed:
        case VariantAlgorithm::Kind::Wang8: return Flip{};
        case VariantAlgorithm::Kind::AnyOf: return Flip::from_bits(static_cast<uint8_t>(i & 7));
        case VariantAlgorithm::Kind::Wang1: return Flip::from_bits(kWang1Flips[i % 8]);
        case VariantAlgorithm::Kind::Truchet: return Flip::from_bits(kTruchetFlips[i % 8]);
    }
    return Flip{};
}

std::string Variant::to_string() const {
    return "Variant { algorithm: " + algorithm.to_string() + ", i: " + std::to_string(i) + " }";
}

namespace ron {

namespace {
constexpr std::string_view kAlgorithmNames =
    "VariantAlgorithm, expected one of `Fixed`, `AnyOf`, `Wang8`, `Wang1`, `Truchet`";

// The count sizes the list from all_variants, so it is bounded while reading: 256 tiles give at
// most 2048 variants.
uint64_t bounded_tiles(const Value& v, const Ctx& ctx, const char* what, uint64_t min) {
    const uint64_t n = ron::decode<uint64_t>(v, ctx);
    if (n < min || n > kMaxVariantTiles)
        throw custom(v, std::string(what) + " " + std::to_string(n) + " is outside " + std::to_string(min) +
                            " to " + std::to_string(kMaxVariantTiles));
    return n;
}
}  // namespace

// Branches on the written shape first, then on the name. A known name in the wrong shape is
// reported as an invalid type and a foreign name as an unknown variant, so the two mistakes read
// differently.
VariantAlgorithm Codec<VariantAlgorithm>::decode(const Value& v, const Ctx& ctx) {
    switch (v.kind()) {
        case Value::Kind::Ident:
            if (v.text() == "Fixed") return VariantAlgorithm::Fixed();
            if (v.text() == "Wang8") return VariantAlgorithm::Wang8();
            if (v.text() == "AnyOf" || v.text() == "Wang1" || v.text() == "Truchet")
                throw invalid_type(v, "the variant " + v.text() + " with its payload");
            throw unknown_variant(v.pos(), v.text(), kAlgorithmNames);
        case Value::Kind::Record: {
            if (v.text() != "AnyOf") {
                if (v.text() == "Fixed" || v.text() == "Wang8" || v.text() == "Wang1" || v.text() == "Truchet")
                    throw invalid_type(v, "the variant " + v.text());
                throw unknown_variant(v.pos(), v.text(), kAlgorithmNames);
            }
            RecordReader r(v, ctx, "AnyOf");
            // Both fields may be left out; the defaults are one tile and an empty Flip.
            uint64_t tiles = 1;
            if (const Value* t = r.find("tiles")) tiles = bounded_tiles(*t, ctx, "AnyOf tile count", 0);
            const Flip flips = r.or_default<Flip>("flips", Flip{});
            return VariantAlgorithm::AnyOf(tiles, flips);
        }
        case Value::Kind::Tuple: {
            const std::string& name = v.text();
            if (name == "Wang1") {
                if (v.elements().size() != 1)
                    throw invalid_length(v, v.elements().size(), "tuple variant VariantAlgorithm::Wang1 with 1 element");
                return VariantAlgorithm::Wang1(bounded_tiles(v.elements()[0], ctx, "Wang1 tile count", 1));
            }
            if (name == "Truchet") {
                if (v.elements().size() != 1)
                    throw invalid_length(v, v.elements().size(),
                                         "tuple variant VariantAlgorithm::Truchet with 1 element");
                return VariantAlgorithm::Truchet(ron::decode<TruchetPattern>(v.elements()[0], ctx));
            }
            // Empty parentheses get the same defaults as a record without fields.
            if (name == "AnyOf" && v.elements().empty()) return VariantAlgorithm::AnyOf(1, Flip{});
            if (name == "Fixed" || name == "Wang8" || name == "AnyOf") throw invalid_type(v, "the variant " + name);
            throw unknown_variant(v.pos(), name, kAlgorithmNames);
        }
        default: throw invalid_type(v, "a VariantAlgorithm");
    }
}

// Writes the shapes that decode accepts; AnyOf spells out both fields even when they hold the
// defaults.
Value Codec<VariantAlgorithm>::encode(const VariantAlgorithm& a) {
    switch (a.kind) {
        case VariantAlgorithm::Kind::Fixed: return Value::ident("Fixed");
        case VariantAlgorithm::Kind::Wang8: return Value::ident("Wang8");
        case VariantAlgorithm::Kind::AnyOf:
            return RecordWriter().field("tiles", a.count).field("flips", a.flips).finish("AnyOf");
        case VariantAlgorithm::Kind::Wang1: return Value::tuple_variant("Wang1", {ron::encode(a.count)});
        case VariantAlgorithm::Kind::Truchet: return Value::tuple_variant("Truchet", {ron::encode(a.pattern)});
    }
    return Value::ident("Fixed");
}

}  // namespace ron
}  // namespace brennic
