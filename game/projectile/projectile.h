#pragma once
// Projectiles: fired by emitters in patterns, spinning, growing in and shrinking away, and
// dying out faster once they hit something other than their shooter.
#include <cstdint>

#include "engine/ecs/app.h"
#include "engine/ecs/ecs.h"

namespace brennic::game {

struct ProjectileEmitter {
    ecs::Timer timer{0.0, ecs::Timer::Mode::Repeating};
    uint64_t count = 0;
    uint32_t pattern = 0;  // eight 4-bit groups; the low three bits set each group's periods
    float speed = 0.0f;
    float spread_step = 0.0f;
    uint32_t spread = 0;
    float lifetime = 0.0f;
    float power = 0.0f;
};

struct Projectile {
    ecs::Entity source;
    float lifetime = 0.0f;
    float age = 0.0f;
    float rate = 1.0f;
    float damage = 0.0f;
};

struct ShootEvent {
    float power = 0.0f;
};
struct ProjectileImpactEvent {
    ecs::Entity entity;
    float damage = 0.0f;
};

// What one completed period of an emitter does (the count moves on either way).
struct Shot {
    bool fire = false;
    uint32_t group = 0;        // the pattern group g
    float offset = 0.0f;       // spread offset, radians
    float angular_velocity = 0.0f;
};
Shot next_shot(ProjectileEmitter& emitter);
// The size of a projectile at `age`: 5 * age up to 0.2, then 1.1 - (age - 0.2) / (lifetime - 0.2).
float projectile_size(float age, float lifetime);

void shoot(ecs::Ctx& c);
void age_projectiles(ecs::Ctx& c);
void pop(ecs::Ctx& c);

struct ProjectilePlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
