#pragma once
// Deterministic randomness for the drawings: integer hashes of coordinates and a seed, so that
// every picture depends only on where and what is drawn, never on drawing order.
#include <cstdint>

namespace brennic::atlas {

inline uint32_t mix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

inline uint32_t hash(uint32_t seed, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    uint32_t h = mix32(seed ^ 0x9e3779b9u);
    h = mix32(h ^ (a * 0x85ebca6bu));
    h = mix32(h ^ (b * 0xc2b2ae35u));
    h = mix32(h ^ (c * 0x27d4eb2fu));
    return h;
}

// Uniform in [0, 1).
inline float unit(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }
inline float rand01(uint32_t seed, uint32_t a, uint32_t b = 0, uint32_t c = 0) { return unit(hash(seed, a, b, c)); }
// Uniform in [lo, hi).
inline float range(uint32_t seed, uint32_t a, uint32_t b, float lo, float hi) { return lo + (hi - lo) * rand01(seed, a, b); }

// A small sequential generator for the places where a list of draws reads better than hashes.
class Dice {
public:
    explicit Dice(uint32_t seed) : s_(seed) {}
    uint32_t next() { return hash(s_, n_++); }
    float unit() { return atlas::unit(next()); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
    bool chance(float p) { return unit() < p; }

private:
    uint32_t s_;
    uint32_t n_ = 0;
};

// Value noise on a lattice of `cell` pixels that repeats every `period` pixels (a multiple of
// cell), smoothly interpolated; in [0, 1).
float value_noise(float x, float y, int cell, int period, uint32_t seed);

}  // namespace brennic::atlas
