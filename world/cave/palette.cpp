/*
 * Turns an address into three colours by seeding a generator from its path and drawing hue, then
 * tone, for each colour in turn, so the order of draws is part of the result. Character palettes
 * only reorder such a set.
 */
#include "world/cave/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "world/util/rng.h"

namespace brennic {

namespace {

// Addresses whose paths agree in the low 32 bits get the same palette.
uint64_t low_path(const Address& a) { return static_cast<uint32_t>(room_path(a)); }

RoomPalette::Colour colour(Rng& g, float tones) {
    const float hue = 30.0f * std::floor(12.0f * g.next_f32());
    // With tones = 3, a draw of 0.7 gives floor(2.1) = 2 and so 0.75.
    const float tone = std::min(0.25f * std::floor(tones * g.next_f32()) + 0.25f, 1.0f);
    return {hue, tone};
}

}  // namespace

RoomPalette RoomPalette::from_address(const Address& a) {
    Rng g(low_path(a) + 1);
    RoomPalette out;
    out.colours[0] = colour(g, 3.0f);
    out.colours[1] = colour(g, 4.0f);
    out.colours[2] = colour(g, 3.0f);
    return out;
}

RoomPalette RoomPalette::for_character(const Address& a, const std::optional<Address>& lineage) {
    const RoomPalette base = from_address(lineage ? *lineage : a);
    const auto& [c0, c1, c2] = base.colours;
    // Seeded by a even when a lineage supplies the colours, so relatives share colours but may
    // differ in order. The offset keeps this seed apart from the one in from_address.
    Rng g(low_path(a) + 0x8900000001ull);
    switch (static_cast<uint32_t>(g.next_u64()) % 6) {
        case 0: return {{c0, c1, c2}};
        case 1: return {{c0, c2, c1}};
        case 2: return {{c1, c0, c2}};
        case 3: return {{c1, c2, c0}};
        case 4: return {{c2, c0, c1}};
        default: return {{c2, c1, c0}};
    }
}

std::string RoomPalette::to_string() const {
    std::string out = "RoomPalette[";
    for (size_t i = 0; i < colours.size(); ++i) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s(%g, %g)", i ? ", " : "", static_cast<double>(colours[i].first),
                      static_cast<double>(colours[i].second));
        out += buf;
    }
    return out + "]";
}

std::ostream& operator<<(std::ostream& os, const RoomPalette& p) { return os << p.to_string(); }

}  // namespace brennic
