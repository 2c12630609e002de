#pragma once
// A mark on one absolute world cell of a place.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/material/build_key.h"

namespace brennic {

struct Decal {
    struct Good {
        friend bool operator==(const Good&, const Good&) = default;
    };
    struct Bad {
        friend bool operator==(const Bad&, const Bad&) = default;
    };
    struct Mystery {
        friend bool operator==(const Mystery&, const Mystery&) = default;
    };
    struct Char {
        char32_t ch = 0;
        friend bool operator==(const Char&, const Char&) = default;
    };
    struct Build {
        BuildKey key;  // a build colour
        friend bool operator==(const Build&, const Build&) = default;
    };
    // The last three are spelled over several cells by room interiors.
    struct SettlementName {
        Address address;
        friend bool operator==(const SettlementName&, const SettlementName&) = default;
    };
    struct CharacterName {
        Address address;
        friend bool operator==(const CharacterName&, const CharacterName&) = default;
    };
    struct Bitchart {
        // A chart of two 32-bit bit sets, in stored order.
        uint32_t first = 0;
        uint32_t second = 0;
        friend bool operator==(const Bitchart&, const Bitchart&) = default;
    };

    // In declaration order: Kind(i) is the i-th alternative.
    enum class Kind : uint8_t { Good, Bad, Mystery, Char, Build, SettlementName, CharacterName, Bitchart };
    static constexpr size_t kCount = 8;
    using Value = std::variant<Good, Bad, Mystery, Char, Build, SettlementName, CharacterName, Bitchart>;
    static_assert(std::variant_size_v<Value> == kCount);

    Value value;

    Decal() = default;
    template <class T, class = std::enable_if_t<std::is_constructible_v<Value, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, Decal>>>
    Decal(T&& v) : value(std::forward<T>(v)) {}  // implicit: `Decal d = Decal::Char{U'x'}`

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }

    // Marks exactly one cell (the first five kinds).
    bool is_single_cell() const { return kind() <= Kind::Build; }

    static std::string_view name(Kind k);
    // Debug form: Good, Char(x), Build(abc), SettlementName(Room(val)), Bitchart(7, 9).
    std::string to_string() const;
    friend bool operator==(const Decal&, const Decal&) = default;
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
