#pragma once
// The character's health as a component, and the observers that wear it down and build it up.
//
// Events owned by other modules reach health through the templates below, so the health module
// does not depend on them:
//   health::restore_on<RoomNamedEvent>(app, 3, 0.1f);
//   health::restore_on<SecretRevealedEvent>(app, 2, 0.5f);
//   health::injure_on_impact<ProjectileImpactEvent>(app);   // {entity, damage}
#include <cstddef>

#include "engine/ecs/app.h"
#include "engine/ecs/entity.h"
#include "world/base/health.h"

namespace brennic::game {

// Sent after every injury: whether the entity is still alive, how much it lost, and who.
struct InjuredEvent {
    bool alive = true;
    float amount = 0.0f;
    ecs::Entity entity{};
};

namespace health {

// The health of the character (levels 0, 0, 0, 1, 4 at birth).
struct Health {
    brennic::Health value = brennic::Health::character_like();
};

// Restores level `level` of the single player entity with health by `amount`; level 3 lifts
// level 2 by the same amount too. Nothing without exactly one such entity.
void restore_player(ecs::Ctx& c, std::size_t level, float amount);
// Injures level `level` of the single player entity with health, then triggers InjuredEvent.
void injure_player(ecs::Ctx& c, std::size_t level, float amount);
// Injures level 1 of the entity's health (level 0 follows), then triggers InjuredEvent; an entity
// that is gone or has no health is ignored.
void injure_entity(ecs::Ctx& c, ecs::Entity entity, float damage);

template <class E>
void restore_on(ecs::App& app, std::size_t level, float amount) {
    app.add_observer<E>([level, amount](ecs::Ctx& c, const E&) { restore_player(c, level, amount); },
                        "health::restore_observer");
}
template <class E>
void injure_on(ecs::App& app, std::size_t level, float amount) {
    app.add_observer<E>([level, amount](ecs::Ctx& c, const E&) { injure_player(c, level, amount); },
                        "health::injure_observer");
}
// E carries the struck `entity` and a float `damage`.
template <class E>
void injure_on_impact(ecs::App& app) {
    app.add_observer<E>([](ecs::Ctx& c, const E& e) { injure_entity(c, e.entity, e.damage); },
                        "health::impact_observer");
}

}  // namespace health

// Each jump costs a little of level 0. The observers of the other modules' events are added by
// the templates above where those events are known.
struct HealthPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
