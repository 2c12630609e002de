/*
 * Applies injuries and healing to layered health levels. Both injure and apply_effect lower a
 * level through the same helper, which drags down the levels below it, so damage at any index can
 * reach level 0 and kill. Healing works the other way: a level rises no further than the one after
 * it.
 */
#include "world/base/health.h"

#include <cmath>
#include <cstdio>

#include "core/fatal.h"

namespace brennic {

namespace {
// The smaller of two levels; a level that is not a number takes the other value.
float min_level(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? a : b;
}
float max_level(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}
}  // namespace

Health Health::character_like() { return Health{{0.0f, 0.0f, 0.0f, 1.0f, 4.0f}}; }

void Health::check_index(size_t index) const {
    if (index >= levels.size())
        throw Fatal("Health level " + std::to_string(index) + " out of range (" + std::to_string(levels.size()) +
                    " levels)");
}

void Health::lower(size_t index, float amount) {
    // Stops at -1; since max_level passes over a value that is not a number, such a result also
    // becomes -1.
    levels[index] = max_level(levels[index] - amount, -1.0f);
    // Works downwards so each level meets its already lowered neighbour: taking 1.5 from level 3
    // of 0, 0, 0, 1, 4 gives -0.5, -0.5, -0.5, -0.5, 4.
    for (size_t j = index; j-- > 0;) levels[j] = min_level(levels[j], levels[j + 1]);
}

bool Health::injure(size_t index, float amount) {
    check_index(index);
    lower(index, amount);
    return levels[0] > -1.0f;
}

void Health::restore(size_t index, float amount) {
    check_index(index);
    levels[index] = levels[index] + amount;
    // The last level has no cap. In a new character level 0 cannot rise at all, because level 1 is
    // also 0.
    if (index + 1 < levels.size()) levels[index] = min_level(levels[index], levels[index + 1]);
}

float Health::nerf_factor(size_t index) const {
    check_index(index);
    const float level = levels[index];
    // The two branches meet at 0, so the factor falls smoothly: -0.25 gives 0.75 and -1 gives 0.
    return level > 0.0f ? 1.0f : level + 1.0f;
}

EffectOutcome Health::apply_effect(const std::vector<float>& changes) {
    // Checked before anything changes, so an oversized effect leaves the levels untouched.
    if (changes.size() > levels.size())
        throw Fatal("Effect of " + std::to_string(changes.size()) + " changes for " +
                    std::to_string(levels.size()) + " health levels");
    EffectOutcome outcome;
    for (size_t i = 0; i < changes.size(); ++i) {
        const float c = changes[i];
        if (c < 0.0f) {
            const float damage = 8.0f * -c;
            lower(i, damage);
            // Killed is final for the outcome, though later changes still alter the levels, even
            // upwards. The reported damage is the full amount before the stop at -1: a change of
            // -0.25 counts as 2.
            if (outcome.kind != EffectOutcome::Kind::Killed) {
                if (levels[0] <= -1.0f) {
                    outcome = EffectOutcome{EffectOutcome::Kind::Killed, 0};
                } else if (outcome.kind == EffectOutcome::Kind::Injured) {
                    outcome.damage = damage > outcome.damage ? damage : outcome.damage;
                } else {
                    outcome = EffectOutcome{EffectOutcome::Kind::Injured, damage};
                }
            }
        } else {
            // Healing leaves the outcome alone, so an effect that only restores reports Unchanged.
            // With index 0 first, a level is capped by its neighbour's value from before that
            // neighbour heals.
            restore(i, c);
        }
    }
    return outcome;
}

std::string Health::to_string() const {
    std::string out = "Health([";
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i) out += ", ";
        char buf[48];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(levels[i]));
        std::string s = buf;
        // %g prints 4 as "4", which needs ".0"; fractions, exponents, inf and nan each contain one
        // of these characters.
        if (s.find_first_of(".einf") == std::string::npos) s += ".0";
        out += s;
    }
    return out + "])";
}

}  // namespace brennic
