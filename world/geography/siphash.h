#pragma once
// SipHash-1-3 with both keys zero: the standard 64-bit hash the puzzle proofs are built from.
// Written out here because the proofs must never change with a library's choice of hash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace brennic {

uint64_t siphash13(std::span<const uint8_t> bytes);
inline uint64_t siphash13(std::string_view bytes) {
    return siphash13(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace brennic
