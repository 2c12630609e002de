#pragma once
// Layered health: levels from index 0 up, each at or above -1 and kept at or below the level
// after it; a creature is alive while level 0 is above -1.
#include <cstddef>
#include <string>
#include <vector>

namespace brennic {

// What applying an effect did.
struct EffectOutcome {
    enum class Kind { Unchanged, Killed, Injured };
    Kind kind = Kind::Unchanged;
    float damage = 0;  // Injured: the largest single damage

    friend bool operator==(const EffectOutcome&, const EffectOutcome&) = default;
};

struct Health {
    std::vector<float> levels;

    // The five levels 0, 0, 0, 1, 4 of a new character.
    static Health character_like();

    // Lowers one level (not below -1) and caps the levels below it; whether still alive.
    bool injure(size_t index, float amount);
    // Raises one level, capped by the level after it.
    void restore(size_t index, float amount);
    // 1 when the level is above 0, else the level plus 1.
    float nerf_factor(size_t index) const;
    // Applies the changes of an effect, index 0 first: negative changes injure by 8 times their
    // size, others restore.
    EffectOutcome apply_effect(const std::vector<float>& changes);

    std::string to_string() const;  // "Health([0.0, 0.0, 0.0, 1.0, 4.0])"
    friend bool operator==(const Health&, const Health&) = default;

private:
    void check_index(size_t index) const;
    void lower(size_t index, float amount);
};

}  // namespace brennic
