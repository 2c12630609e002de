#pragma once
// The eight puzzle letters of a place, each one bit of a byte.
#include <cstdint>
#include <functional>
#include <string_view>

#include "ron/codec.h"

namespace brennic {

enum class Puzzle : uint8_t {
    A = 1,
    B = 2,
    C = 4,
    D = 8,
    E = 16,
    F = 32,
    G = 64,
    H = 128,
};

// Debug form: the letter alone.
std::string_view to_string(Puzzle p);

namespace ron {
template <>
struct Codec<Puzzle> {
    static Puzzle decode(const Value& v, const Ctx& ctx);
    static Value encode(Puzzle p);
};
}  // namespace ron

}  // namespace brennic
