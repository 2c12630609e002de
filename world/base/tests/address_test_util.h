#pragma once
// Addresses for the world tests: from their Latin text, or by the level at one division.
#include <stdexcept>
#include <string>

#include "world/base/address.h"

namespace brennic::test {

inline Address latin(const char* text) {
    const std::optional<Address> a = Address::from_latin(text);
    if (!a) throw std::runtime_error(std::string("not an address: ") + text);
    return *a;
}

// The root address moved to division d, whose own level is `level` (a binary path with a
// leading 1: 0b100 is the first of four, 0b111 the last).
inline Address at(Division d, Address::Level level) {
    Address a = Address::root();
    a.levels[static_cast<size_t>(d)] = level;
    a.division = d;
    return a;
}

}  // namespace brennic::test
