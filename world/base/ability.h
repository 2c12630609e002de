#pragma once
// Abilities granted by a seed or a set of species, the effect of consuming something, and the
// qualities shown for an effect.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "world/base/species.h"

namespace brennic {

// Fifteen abilities, three groups of five; the number is the low bit of the two seed bits an
// ability reads (the high bit is five above it).
enum class Ability : uint8_t {
    EffectDuration = 0, B1 = 1, B2 = 2, B3 = 3, B4 = 4,
    Walk = 10, Jump = 11, Fly = 12, G3 = 13, G4 = 14,
    R0 = 20, R1 = 21, R2 = 22, R3 = 23, R4 = 24,
};

// Every ability in ascending number.
inline constexpr Ability kAllAbilities[15] = {
    Ability::EffectDuration, Ability::B1, Ability::B2, Ability::B3, Ability::B4,
    Ability::Walk, Ability::Jump, Ability::Fly, Ability::G3, Ability::G4,
    Ability::R0, Ability::R1, Ability::R2, Ability::R3, Ability::R4,
};

std::string_view to_string(Ability a);

struct AbilityHash {
    size_t operator()(Ability a) const noexcept { return static_cast<size_t>(a); }
};
using Abilities = std::unordered_map<Ability, float, AbilityHash>;

// The operations on abilities (an enumeration cannot hold them).
namespace ability {
// Every ability the seed grants: EffectDuration, Walk and Jump always (0.5 when both their bits
// are clear), others when either bit is set: 2 / x for the low bit, x for the high, x * x for both.
Abilities get_all_from_seed(uint32_t seed, float x);
// The abilities of a new character: get_all_from_seed with x = 2.
Abilities get_for_character(uint32_t seed);
// One to three abilities picked by the species (none below 8 species), repeatable from the
// species: the candidates are taken in ascending ability number.
Abilities from_species(Species species);
}  // namespace ability

struct AbilityLevel {
    float level = 0;
    std::string to_string() const;  // "AbilityLevel(2)"
    friend bool operator==(const AbilityLevel&, const AbilityLevel&) = default;
};

// What an effect does, as shown to the player: an ability (numbered by the ability) or one of
// the six health qualities numbered after the abilities.
struct Quality {
    enum class Kind : uint8_t {
        Ability = 0,
        Filling = 25,
        Hungering = 26,
        Healthy = 27,
        Poisonous = 28,
        Tasty = 29,
        Nasty = 30,
    };
    Kind kind = Kind::Filling;
    brennic::Ability ability = brennic::Ability::EffectDuration;  // Kind::Ability only

    static Quality of(brennic::Ability a) { return Quality{Kind::Ability, a}; }
    static Quality of(Kind k) { return Quality{k, brennic::Ability::EffectDuration}; }
    // 0 to 24 for abilities, 25 to 30 for the others.
    uint32_t number() const {
        return kind == Kind::Ability ? static_cast<uint32_t>(ability) : static_cast<uint32_t>(kind);
    }
    std::string to_string() const;
    friend bool operator==(const Quality& a, const Quality& b) { return a.number() == b.number(); }
};

struct Effect {
    std::vector<float> health;  // changes per health level from index 0: negative injures
    Abilities abilities;

    // Filling/Hungering, Healthy/Poisonous, Tasty/Nasty from health changes 0, 1 and 2 (beyond
    // +-0.01), then one Ability per entry of the map. Needs at least three health changes.
    std::vector<Quality> qualities() const;
};

}  // namespace brennic
