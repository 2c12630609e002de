/*
 * Converts puzzle letters between their one-bit values and their names, using the bit's position
 * as the table index.
 */
#include "world/geography/puzzle.h"

#include <array>
#include <bit>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
constexpr std::array<std::string_view, 8> kLetters = {"A", "B", "C", "D", "E", "F", "G", "H"};
}

std::string_view to_string(Puzzle p) {
    // H is 128, with seven trailing zeros, so it finds entry 7. A value of 0 counts 32 and makes
    // `at` throw.
    return kLetters.at(static_cast<size_t>(std::countr_zero(static_cast<unsigned>(p))));
}

namespace ron {
Puzzle Codec<Puzzle>::decode(const Value& v, const Ctx&) {
    // Decodes to a table position first, as the enum holds bits: "E" is at 4 and becomes 1 << 4 =
    // 16.
    const int i = static_cast<int>(records::decode_unit<uint8_t>(v, kLetters, "Puzzle"));
    return static_cast<Puzzle>(1u << i);
}
Value Codec<Puzzle>::encode(Puzzle p) { return Value::ident(std::string(to_string(p))); }
}  // namespace ron

}  // namespace brennic
