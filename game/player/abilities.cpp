/*
 * Keeps a character's ability levels and lets a timed effect overwrite some of them for a while.
 * apply_effect writes the effect's levels into Abilities and starts the timer in Buffable;
 * tick_abilities counts it down and copies Buffable's base back when it ends. The base must hold
 * the birth levels before an effect is applied, because nothing here records what a level was
 * before it was overwritten.
 */
#include "game/player/abilities.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/fatal.h"
#include "game/base/modal.h"
#include "world/geography/lineage_knowledge.h"

namespace brennic::game {

Abilities Abilities::from_seed(Species species) { return Abilities{ability::get_for_character(species.value)}; }

std::optional<float> Abilities::level(Ability a) const {
    const auto found = levels.find(a);
    if (found == levels.end()) return std::nullopt;
    return found->second;
}

std::string Abilities::to_string() const {
    // Sorting a copy makes the text independent of the container's own order.
    std::vector<std::pair<Ability, float>> sorted(levels.begin(), levels.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out = "Abilities({";
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i) out += ", ";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", double(sorted[i].second));
        out += std::string(brennic::to_string(sorted[i].first)) + ": " + buf;
    }
    return out + "})";
}

void Buffable::apply_effect(Buffable& buffable, Abilities& abilities, const Effect& effect) {
    const std::optional<float> duration = abilities.level(Ability::EffectDuration);
    if (!duration) throw Fatal("EffectDuration ability was not present");
    // A running timer is replaced, not extended: level 2 gives 30 seconds from now, whatever was
    // left.
    buffable.timer = ecs::Timer(double(*duration) * 15.0, ecs::Timer::Mode::Once);
    for (const auto& [ability, level] : effect.abilities) {
        auto found = abilities.levels.find(ability);
        if (found != abilities.levels.end() && found->second < 3.0f) found->second = level;
    }
}

namespace abilities {

void tick_abilities(ecs::Ctx& c) {
    const double dt = c.res<ecs::Time>().delta_seconds;
    c.query<Buffable&, Abilities&>().each([&](Buffable& buffable, Abilities& abilities) {
        if (!buffable.timer) return;
        buffable.timer->tick(dt);
        if (!buffable.timer->finished()) return;
        buffable.timer.reset();
        // Walks the base rather than the effect, so levels set by several overlapping effects all
        // go back together.
        for (const auto& [ability, level] : buffable.base) {
            auto found = abilities.levels.find(ability);
            if (found != abilities.levels.end()) found->second = level;
        }
    });
}

}  // namespace abilities

void AbilitiesPlugin::build(ecs::App& app) const {
    app.add_system(ecs::Schedule::FixedUpdate, abilities::tick_abilities, "abilities::tick_abilities")
        .run_if(ecs::in_state(ModalState(ModalState::Kind::None)));
}

}  // namespace brennic::game
