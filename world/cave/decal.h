#pragma once
// A mark on one absolute world cell of a place.
#include <cstdint>
#include <string>
#include <utility>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/material/build_key.h"

namespace brennic {

struct Decal {
    enum class Kind : uint8_t {
        Good,
        Bad,
        Mystery,
        Char,            // one character
        Build,           // a build colour
        SettlementName,  // spelled over several cells by room interiors
        CharacterName,   // likewise
        Bitchart,        // a chart of two 32-bit bit sets, likewise
    };
    static constexpr size_t kCount = 8;

    // Only the payload of `kind` is meaningful; the others stay at their defaults.
    Kind kind = Kind::Good;
    char32_t ch = 0;                   // Char
    BuildKey key{};                    // Build
    Address address{};                 // SettlementName, CharacterName
    std::pair<uint32_t, uint32_t> bits{0, 0};  // Bitchart

    constexpr Decal() = default;
    constexpr Decal(Kind k) : kind(k) {}  // implicit: `Decal d = Decal::Kind::Good`
    static Decal of_char(char32_t c);
    static Decal build(BuildKey k);
    static Decal settlement_name(const Address& a);
    static Decal character_name(const Address& a);
    static Decal bitchart(uint32_t a, uint32_t b);

    // Marks exactly one cell (the first five kinds).
    bool is_single_cell() const { return kind <= Kind::Build; }

    static std::string_view name(Kind k);
    // Debug form: Good, Char('x'), Build(abc), SettlementName(Room(val)), Bitchart(7, 9).
    std::string to_string() const;
    friend bool operator==(const Decal& a, const Decal& b);
};

// The key of a place's decals map: an absolute world cell (x, y).
using DecalCell = std::pair<uint32_t, uint32_t>;

namespace ron {
template <>
struct Codec<Decal> {
    static Decal decode(const Value& v, const Ctx& ctx);
    static Value encode(const Decal& d);
};
}  // namespace ron

}  // namespace brennic
