#pragma once
// Bit arithmetic on the 128-bit address paths.
#include <bit>
#include <cstdint>

namespace brennic {

// The number of bits needed to write v: 0 for 0, otherwise one more than the position of its
// leading 1 bit.
constexpr int bit_length(unsigned __int128 v) {
    const auto hi = static_cast<uint64_t>(v >> 64);
    return hi != 0 ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(static_cast<uint64_t>(v));
}

}  // namespace brennic
