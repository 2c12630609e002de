/*
 * Packs three element levels into one species number, thins species to the low bits of their
 * groups with a mask width drawn from the caller's Rng, and prints them.
 */
#include "world/base/species.h"

#include <cmath>
#include <cstdio>

namespace brennic {

namespace {
// Truncation toward zero, saturating; negative values and NaN give 0.
uint32_t element_part(float level) {
    const float scaled = level * 1024.0f;
    // The negated test also catches NaN, whose comparisons are false, before the cast to an
    // integer.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 4294967296.0f) return 0xffffffffu;
    return static_cast<uint32_t>(scaled);
}
}  // namespace

uint32_t Species::choose_mask_size(Rng& rng, float odds) {
    if (std::isinf(odds) && odds > 0) return 2;
    if (odds >= 0.0f && odds <= 1.0f) return 9;
    uint32_t n = 2;
    for (;;) {
        if (!rng.odds(odds)) break;
        // The cap is tested after the draw, so reaching 9 and stopping there takes eight draws.
        if (n == 9) break;
        ++n;
    }
    return n;
}

Species Species::commoner_species(Species species, Rng& rng, float odds) {
    return Species(species.value & mask(choose_mask_size(rng, odds)));
}

Species Species::choose_from_elements(float e0, float e1, float e2, Rng& rng, float odds) {
    const uint32_t v = (element_part(e0) << 20) + (element_part(e1) << 10) + element_part(e2);
    return Species(v & mask(choose_mask_size(rng, odds)));
}

std::string Species::to_string() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "0x%08x (r:%03x g:%03x b:%03x)", value, r(), g(), b());
    return buf;
}

}  // namespace brennic
