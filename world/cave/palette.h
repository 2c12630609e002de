#pragma once
// The colour palettes of places: three (hue in degrees, lightness) pairs derived from an address.
#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>

#include "world/base/address.h"

namespace brennic {

struct RoomPalette {
    // (hue in degrees, lightness), the form of a custom cell colour.
    using Colour = std::pair<float, float>;
    std::array<Colour, 3> colours{};

    // Hues are multiples of 30; lightness 0.25, 0.5 or 0.75 (the second colour up to 1).
    // A fixed function of the address's path.
    static RoomPalette from_address(const Address& a);
    // The palette of the lineage's address when one is given, else of a, its colours in an order
    // chosen by a.
    static RoomPalette for_character(const Address& a, const std::optional<Address>& lineage);

    std::string to_string() const;

    friend bool operator==(const RoomPalette&, const RoomPalette&) = default;
};

std::ostream& operator<<(std::ostream& os, const RoomPalette& p);

}  // namespace brennic
