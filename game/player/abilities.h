#pragma once
// A character's abilities and the timed effects that raise them for a while.
#include <optional>
#include <string>

#include "engine/ecs/app.h"
#include "engine/ecs/time.h"
#include "game/base/character.h"
#include "world/base/ability.h"
#include "world/base/address.h"
#include "world/base/species.h"
#include "world/geography/expertise.h"
#include "world/geography/geography.h"
#include "world/geography/lineage.h"

namespace brennic::game {

// The player's ability levels.
struct Abilities {
    brennic::Abilities levels;

    // Every ability a new character of these species gets; EffectDuration is always among them.
    static Abilities from_seed(Species species);

    std::optional<float> level(Ability a) const;
    bool has(Ability a) const { return levels.contains(a); }
    // "Abilities({EffectDuration: 2.0, Walk: 1.0})", in ascending ability number.
    std::string to_string() const;
};

// The character's birth abilities, and the timer of the effect that runs, if any.
struct Buffable {
    std::optional<ecs::Timer> timer;
    brennic::Abilities base;

    // Restarts the countdown at 15 seconds per EffectDuration level and sets every ability of the
    // effect that the character has and holds below 3 to the effect's level. Stops the program
    // when the abilities lack EffectDuration (every character has it).
    static void apply_effect(Buffable& buffable, Abilities& abilities, const Effect& effect);
};

namespace abilities {
// Fixed step, while no overlay is open: runs each effect timer down and, when it ends, puts the
// birth levels back.
void tick_abilities(ecs::Ctx& c);
}  // namespace abilities

struct AbilitiesPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
