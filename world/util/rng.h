#pragma once
// The seeded generator behind every procedural decision (wyrand). A value type: copying it
// copies the stream. Header-only: it sits in per-cell loops.
#include <cmath>
#include <cstdint>

namespace brennic {

class Rng {
public:
    static constexpr uint64_t kIncrement = 0xa0761d6478bd642full;
    static constexpr uint64_t kMix = 0xe7037ed1a0b428dbull;

    // The state is the seed itself. Callers put a 32-bit value in the low half and a fixed
    // number per use in the high half.
    explicit constexpr Rng(uint64_t seed) : state_(seed) {}

    constexpr uint64_t next_u64() {
        state_ += kIncrement;
        const unsigned __int128 p =
            static_cast<unsigned __int128>(state_) * static_cast<unsigned __int128>(state_ ^ kMix);
        return static_cast<uint64_t>(p >> 64) ^ static_cast<uint64_t>(p);
    }

    // The low 32 bits of one draw times 2^-32, rounded once from double to float, so the result
    // lies in [0, 1] and can reach 1.0 through that rounding.
    float next_f32() {
        const uint32_t low = static_cast<uint32_t>(next_u64());
        return static_cast<float>(static_cast<double>(low) * 0x1p-32);
    }

    // A value below n (0 for n of 0 or 1); always takes one draw.
    constexpr uint32_t below(uint32_t n) {
        const uint32_t low = static_cast<uint32_t>(next_u64());
        if (n <= 1) return 0;
        return (low * 3091100347u) % n;
    }

    // True with a chance of about 1 in x. No draw for x = +inf (false) or 0 <= x <= 1 (true);
    // otherwise one draw, and x * r < 1 in single precision (NaN gives false).
    bool odds(float x) {
        if (std::isinf(x) && x > 0) return false;
        if (x >= 0.0f && x <= 1.0f) return true;
        const float r = next_f32();
        const float product = x * r;
        return product < 1.0f;
    }

    constexpr uint64_t state() const { return state_; }

    friend constexpr bool operator==(const Rng&, const Rng&) = default;

private:
    uint64_t state_;
};

}  // namespace brennic
