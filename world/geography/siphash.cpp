/*
 * Hashes a byte sequence to 64 bits by absorbing it in little-endian words of eight bytes, then a
 * last word holding the leftover bytes and the length, and folding the mixed state into one value.
 */
#include "world/geography/siphash.h"

namespace brennic {

namespace {
// b must lie between 1 and 63, as a shift by 64 is undefined.
constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
    // The initial words with both keys zero.
    uint64_t v0 = 0x736f6d6570736575ULL;
    uint64_t v1 = 0x646f72616e646f6dULL;
    uint64_t v2 = 0x6c7967656e657261ULL;
    uint64_t v3 = 0x7465646279746573ULL;

    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    void absorb(uint64_t m) {
        v3 ^= m;
        round();  // one compression round
        v0 ^= m;
    }
};

uint64_t load_le(const uint8_t* p, size_t n) {
    uint64_t m = 0;
    for (size_t i = 0; i < n; ++i) m |= static_cast<uint64_t>(p[i]) << (8 * i);
    return m;
}
}  // namespace

uint64_t siphash13(std::span<const uint8_t> bytes) {
    State s;
    const size_t n = bytes.size();
    const size_t whole = n - n % 8;
    for (size_t i = 0; i < whole; i += 8) s.absorb(load_le(bytes.data() + i, 8));
    // At most seven bytes are left over, so the top byte is free for the length modulo 256. For 11
    // bytes, whole is 8, three bytes fill the low end and 11 goes on top.
    const uint64_t last = load_le(bytes.data() + whole, n - whole) | (static_cast<uint64_t>(n & 0xff) << 56);
    s.absorb(last);
    s.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) s.round();  // three finalisation rounds
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace brennic
