/*
 * Decodes abilities and their levels from the bits of a 32-bit seed, and describes abilities and
 * effects as text or as qualities. Both ways of getting abilities share level_from_seed: one keeps
 * everything it finds, the other collects the same kind of candidates for a species and draws up
 * to three of them. That draw depends on the order of kAllAbilities, so reordering it changes what
 * a species gives. Effects are read by position, three health changes first and then the
 * abilities.
 */
#include "world/base/ability.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "core/fatal.h"
#include "world/util/rng.h"

namespace brennic {

std::string_view to_string(Ability a) {
    switch (a) {
        case Ability::EffectDuration: return "EffectDuration";
        case Ability::B1: return "B1";
        case Ability::B2: return "B2";
        case Ability::B3: return "B3";
        case Ability::B4: return "B4";
        case Ability::Walk: return "Walk";
        case Ability::Jump: return "Jump";
        case Ability::Fly: return "Fly";
        case Ability::G3: return "G3";
        case Ability::G4: return "G4";
        case Ability::R0: return "R0";
        case Ability::R1: return "R1";
        case Ability::R2: return "R2";
        case Ability::R3: return "R3";
        case Ability::R4: return "R4";
    }
    return "?";
}

namespace {

bool always_present(Ability a) { return a == Ability::EffectDuration || a == Ability::Walk || a == Ability::Jump; }

// The level the seed gives an ability, or a negative value for none.
bool level_from_seed(uint32_t seed, Ability a, float x, float& level) {
    // The ability's number is the index of its low bit, and the high bit lies 5 places above. With
    // x = 2, the low bit alone gives level 1, the high bit alone 2, both 4, and neither 0.5 or no
    // ability. On false, level is left unset and must not be read.
    const uint32_t low_bit = static_cast<uint32_t>(a);
    const bool l = (seed >> low_bit & 1) != 0;
    const bool h = (seed >> (low_bit + 5) & 1) != 0;
    if (!h && !l) {
        if (!always_present(a)) return false;
        level = 0.5f;
    } else if (!h) {
        level = 2.0f / x;
    } else if (!l) {
        level = x;
    } else {
        level = x * x;
    }
    return true;
}

std::string float_text(float f) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    std::string s = buf;
    // Whole numbers print without a point, so 2 becomes "2.0", while "0.5", "1e+06", "inf" and
    // "nan" stay as they are.
    if (s.find_first_of(".einf") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

Abilities ability::get_all_from_seed(uint32_t seed, float x) {
    Abilities out;
    for (Ability a : kAllAbilities) {
        float level;
        if (level_from_seed(seed, a, x, level)) out.emplace(a, level);
    }
    return out;
}

Abilities ability::get_for_character(uint32_t seed) { return get_all_from_seed(seed, 2.0f); }

Abilities ability::from_species(Species species) {
    const uint32_t p = species.count();
    Abilities out;
    if (p < 8) return out;
    // The base grows with the count: 8 gives 2.3 and 15 gives 3.0, where an ability with both bits
    // set reaches level 9.
    const float x = static_cast<float>(p) * 0.1f + 1.5f;
    // Candidates in ascending ability number, so the pick is repeatable from the species.
    struct Entry {
        Ability ability;
        float level;
    };
    std::vector<Entry> list;
    for (Ability a : kAllAbilities) {
        float level;
        if (level_from_seed(species.value, a, x, level)) list.push_back({a, level});
    }
    Rng rng(static_cast<uint64_t>(species.value) | uint64_t{2141} << 32);
    // Counts of 8 to 11 give one pick, 12 to 14 two, and 15 or more three. The loop stops early if
    // the candidates run out.
    const uint32_t picks = p >= 15 ? 3 : p >= 12 ? 2 : 1;
    for (uint32_t k = 0; k < picks && !list.empty(); ++k) {
        const uint32_t i = rng.below(static_cast<uint32_t>(list.size()));
        out.emplace(list[i].ability, list[i].level);
        // The last entry fills the gap, so no candidate can be drawn twice.
        list[i] = list.back();
        list.pop_back();
    }
    return out;
}

std::string AbilityLevel::to_string() const { return "AbilityLevel(" + float_text(level) + ")"; }

std::string Quality::to_string() const {
    switch (kind) {
        case Kind::Ability: return "Ability(" + std::string(brennic::to_string(ability)) + ")";
        case Kind::Filling: return "Filling";
        case Kind::Hungering: return "Hungering";
        case Kind::Healthy: return "Healthy";
        case Kind::Poisonous: return "Poisonous";
        case Kind::Tasty: return "Tasty";
        case Kind::Nasty: return "Nasty";
    }
    return "?";
}

std::vector<Quality> Effect::qualities() const {
    if (health.size() < 3) throw Fatal("An effect needs three health changes, it has " + std::to_string(health.size()));
    std::vector<Quality> out;
    // Both tables are indexed like health, so their order must match the order of the three
    // changes.
    static constexpr Quality::Kind kUp[3] = {Quality::Kind::Filling, Quality::Kind::Healthy, Quality::Kind::Tasty};
    static constexpr Quality::Kind kDown[3] = {Quality::Kind::Hungering, Quality::Kind::Poisonous,
                                               Quality::Kind::Nasty};
    for (size_t i = 0; i < 3; ++i) {
        // Changes within 0.01 of zero count as none and add no quality.
        if (health[i] > 0.01f) out.push_back(Quality::of(kUp[i]));
        else if (health[i] < -0.01f) out.push_back(Quality::of(kDown[i]));
    }
    for (const auto& [a, level] : abilities) out.push_back(Quality::of(a));
    return out;
}

}  // namespace brennic
