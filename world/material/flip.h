#pragma once
// A tile flip as a bit set in one byte; flips combine by exclusive or.
#include <cstdint>
#include <string>
#include <string_view>

#include "ron/codec.h"

namespace brennic {

struct Flip {
    uint8_t bits = 0;

    static constexpr uint8_t kH = 1;  // mirror horizontally
    static constexpr uint8_t kV = 2;  // mirror vertically
    static constexpr uint8_t kD = 4;  // exchange the tile's axes
    static constexpr uint8_t kAll = 7;

    static constexpr Flip empty() { return Flip{0}; }
    static constexpr Flip H() { return Flip{kH}; }
    static constexpr Flip V() { return Flip{kV}; }
    static constexpr Flip D() { return Flip{kD}; }
    static constexpr Flip HV() { return Flip{kH | kV}; }
    static constexpr Flip from_bits(uint8_t b) { return Flip{b}; }

    constexpr bool is_empty() const { return bits == 0; }
    constexpr bool contains(Flip o) const { return (bits & o.bits) == o.bits; }

    constexpr Flip operator^(Flip o) const { return Flip{static_cast<uint8_t>(bits ^ o.bits)}; }
    constexpr Flip operator|(Flip o) const { return Flip{static_cast<uint8_t>(bits | o.bits)}; }
    constexpr Flip operator&(Flip o) const { return Flip{static_cast<uint8_t>(bits & o.bits)}; }
    constexpr Flip& operator^=(Flip o) { bits ^= o.bits; return *this; }
    friend constexpr bool operator==(Flip, Flip) = default;

    // The text form's content: flag names (H, V, D, HV) or "0x" numbers separated by "|", blanks
    // allowed; blank text is the empty set. Returns an error message, or empty on success.
    // Sets beyond the three flags are refused: no tile has a drawing for them.
    static std::string parse(std::string_view text, Flip& out);
    // Debug form: "Flip(H | V)", or "Flip(0x0)" for the empty set.
    std::string to_string() const;
};

namespace ron {
// Flip("H"), ("H") or, for files that unwrap newtypes, the bare text.
template <>
struct Codec<Flip> {
    static Flip decode(const Value& v, const Ctx& ctx);
    static Value encode(const Flip& f);
};
}  // namespace ron

}  // namespace brennic
