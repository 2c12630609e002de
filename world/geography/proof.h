#pragma once
// The 128-bit proof that ties an unlock to a place, a puzzle letter, a text and an address.
// No cipher: standard 64-bit hashes mixed into 128 bits with fixed constants of our own.
// Every stored unlock and converted secret depends on the constants: never change them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/geography/puzzle.h"

namespace brennic {

using u128 = unsigned __int128;

namespace proof_constants {
inline constexpr uint64_t kMultiplier = 0xd6e8feb86659fd93ULL;
inline constexpr uint64_t kAddend = 0x7b3a1f0c5d9e2461ULL;
// Stands in for the text of every solution kind that has none of its own.
inline constexpr std::string_view kMarker = "brennic-lock";
static_assert(kMarker.size() == 12);
}  // namespace proof_constants

struct Proof {
    u128 value = 0;

    // The proof of a bare number (not the number itself): T(H(its sixteen bytes, low first)).
    static Proof make(u128 v);
    // The proof of a place address, a puzzle and a text.
    static Proof xps(const Address& address, Puzzle puzzle, std::string_view text);
    // N(address): the proof of the address's room path.
    static Proof of_address(const Address& address);

    // T(h): h widened, times the multiplier plus the addend, modulo 2^128.
    static u128 widen(uint64_t h);

    // Lower-case hexadecimal, no prefix, no leading zeros ("0" for zero).
    std::string to_hex() const;
    // An optional "+", then one or more hexadecimal digits of either case whose value fits.
    static std::optional<Proof> from_hex(std::string_view text);
    // Debug form: "Proof(<decimal>)".
    std::string to_string() const;

    friend Proof operator*(Proof a, Proof b) { return Proof{a.value * b.value}; }
    friend bool operator==(const Proof&, const Proof&) = default;
};

// Decimal text of a 128-bit number.
std::string u128_to_decimal(u128 v);

namespace ron {
template <>
struct Codec<Proof> {
    static Proof decode(const Value& v, const Ctx& ctx);
    static Value encode(const Proof& p);
};
}  // namespace ron

}  // namespace brennic
