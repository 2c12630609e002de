/*
 * Changes health levels and reports the injuries made here as InjuredEvent, which
 * character::injured_observer uses to release a dead character. The player functions do nothing
 * unless exactly one PlayerControlled entity has Health, so they have no effect on the observer
 * star, which is spawned without it.
 */
#include "game/player/health.h"

#include "game/base/player.h"
#include "game/player/character.h"

namespace brennic::game::health {

namespace {

// The single player entity with health.
std::optional<std::tuple<ecs::Entity, Health&>> player_health(ecs::Ctx& c) {
    return c.query<ecs::Entity, Health&, ecs::With<PlayerControlled>>().single();
}

}  // namespace

void restore_player(ecs::Ctx& c, std::size_t level, float amount) {
    auto player = player_health(c);
    if (!player) return;
    brennic::Health& h = std::get<1>(*player).value;
    if (level >= h.levels.size()) return;
    h.restore(level, amount);
    // Naming a room lifts level 2 as well as level 3.
    if (level == 3) h.restore(2, amount);
}

void injure_player(ecs::Ctx& c, std::size_t level, float amount) {
    auto player = player_health(c);
    if (!player) return;
    brennic::Health& h = std::get<1>(*player).value;
    if (level >= h.levels.size()) return;
    const bool alive = h.injure(level, amount);
    // Sent for survivors too; listeners must check alive.
    c.commands().trigger(InjuredEvent{alive, amount, std::get<0>(*player)});
}

void injure_entity(ecs::Ctx& c, ecs::Entity entity, float damage) {
    if (!c.alive(entity)) return;
    Health* health = c.get_mut<Health>(entity);
    // Damage goes to index 1, so at least two levels must exist.
    if (!health || health->value.levels.size() < 2) return;
    const bool alive = health->value.injure(1, damage);
    c.commands().trigger(InjuredEvent{alive, damage, entity});
}

}  // namespace brennic::game::health

namespace brennic::game {

// Held jumps pay this again at each take-off.
void HealthPlugin::build(ecs::App& app) const { health::injure_on<JumpEvent>(app, 0, 0.001f); }

}  // namespace brennic::game
