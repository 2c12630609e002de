/*
 * Handles the keys that eat, look at or throw away what the player carries, each as a fixed-step
 * system that runs while no overlay is open. Eating takes one item from the pouch, reports it and
 * its qualities in the chat, then applies the effect to health and afterwards to the abilities.
 * The two text helpers serve those reports. Chat and debug log are optional: without them the item
 * works just the same, silently.
 */
#include "game/player/pouch.h"

#include <algorithm>
#include <vector>

#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/chat/chat.h"
#include "game/debug/debug.h"
#include "game/player/abilities.h"
#include "game/player/health.h"

namespace brennic::game::pouch {

using Map = platform::ActionMap<PlayerAction>;
using K = PlayerAction::Kind;

std::string_view quality_key(const Quality& quality) {
    switch (quality.kind) {
        case Quality::Kind::Filling: return "character:FillingEffect";
        case Quality::Kind::Hungering: return "character:HungeringEffect";
        case Quality::Kind::Healthy: return "character:HealthyEffect";
        case Quality::Kind::Poisonous: return "character:PoisonousEffect";
        case Quality::Kind::Tasty: return "character:TastyEffect";
        case Quality::Kind::Nasty: return "character:NastyEffect";
        // Leaves the switch for the return below, which also covers a value outside the listed
        // kinds.
        case Quality::Kind::Ability: break;
    }
    return "character:AbilityEffect";
}

std::string effect_to_string(const Effect& effect) {
    std::string out = "Effect { health: [";
    for (size_t i = 0; i < effect.health.size(); ++i) {
        if (i) out += ", ";
        out += debug::float_debug(effect.health[i]);
    }
    // Copied and sorted by ability, so equal effects print the same text whatever order the
    // container yields.
    std::vector<std::pair<Ability, float>> sorted(effect.abilities.begin(), effect.abilities.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out += "], abilities: {";
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i) out += ", ";
        out += std::string(to_string(sorted[i].first)) + ": " + debug::float_debug(sorted[i].second);
    }
    return out + "} }";
}

void consume(ecs::Ctx& c) {
    auto player = c.query<ecs::Entity, HasPouch&, health::Health&, Abilities&, Buffable&, const Named&, const Map*,
                          ecs::With<PlayerControlled>>()
                      .single();
    if (!player) return;
    auto& [e, has, health, abilities, buffable, named, map] = *player;
    // The map is queried as a pointer, so a player without one still matches and has to be turned
    // away here.
    if (!map || !map->just_pressed(K::Consume)) return;
    // The item is gone from this point on, even if it turns out to have no effect. An empty pouch
    // ends the step before any message.
    const std::optional<Expertise> item = has.pouch.pop();
    if (!item) return;

    Chat* chat = c.try_res_mut<Chat>();
    const Voice voice = Voice::of(Voice::Kind::Character);
    // Yields nothing when there is no name for the item; the chat then uses a separate key that
    // carries no value.
    const std::optional<std::string> known = named.object_name(*item, c.res<GeographyResource>().get());
    if (chat) {
        if (known) chat->add_message("character:ConsumedItem", {*known}, voice);
        else chat->add_message("character:ConsumedUnknownItem", {}, voice);
    }
    const std::optional<Effect> effect = item->effect();
    if (!effect) return;
    if (chat) {
        for (const Quality& q : effect->qualities()) {
            std::vector<std::string> values;
            // Only an Ability quality passes a value, the ability's name; the other kinds send an
            // empty list.
            if (q.kind == Quality::Kind::Ability) values.emplace_back(to_string(q.ability));
            chat->add_message(quality_key(q), std::move(values), voice);
        }
    }
    const EffectOutcome outcome = health.value.apply_effect(effect->health);
    // An Unchanged outcome sends no event. Any other does, and alive is false for Killed alone.
    if (outcome.kind != EffectOutcome::Kind::Unchanged) {
        const bool alive = outcome.kind != EffectOutcome::Kind::Killed;
        c.commands().trigger(InjuredEvent{alive, outcome.damage, e});
    }
    // Reached whatever the health outcome was, Killed included.
    Buffable::apply_effect(buffable, abilities, *effect);
    if (auto* debug = c.try_res_mut<DebugInfo>())
        debug->add_message("Consumed " + item->to_string() + " for " + effect_to_string(*effect));
}

void examine(ecs::Ctx& c) {
    // The pouch is optional in this query, and its absence is what selects the Knowledge overlay.
    auto player = c.query<const Map&, const HasPouch*, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    const auto& [map, has] = *player;
    if (!map.just_pressed(K::Examine)) return;
    c.set_state(ModalState(has ? ModalState::Kind::Pouch : ModalState::Kind::Knowledge));
}

void discard(ecs::Ctx& c) {
    // Here the pouch is required, so a player without one never matches. The popped item is simply
    // dropped, and an empty pouch has nothing to give.
    auto player = c.query<HasPouch&, const Map&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    auto& [has, map] = *player;
    if (map.just_pressed(K::Discard)) has.pouch.pop();
}

}  // namespace brennic::game::pouch

namespace brennic::game {

void PouchPlugin::build(ecs::App& app) const {
    const ecs::Condition no_overlay = ecs::in_state(ModalState(ModalState::Kind::None));
    app.add_system(ecs::Schedule::FixedUpdate, pouch::consume, "pouch::consume").run_if(no_overlay);
    app.add_system(ecs::Schedule::FixedUpdate, pouch::examine, "pouch::examine").run_if(no_overlay);
    app.add_system(ecs::Schedule::FixedUpdate, pouch::discard, "pouch::discard").run_if(no_overlay);
}

}  // namespace brennic::game
