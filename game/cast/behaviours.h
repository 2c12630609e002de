#pragma once
// Small behaviour components that move and arm the actors, and the update systems acting on them.
// Pushes and pulls go through the physics world; only the random turn and the grow-in write the
// transform.
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/ecs/ecs.h"
#include "engine/physics/physics.h"

namespace brennic::game {

struct AttractedToHome {
    float limit = 0.0f;
    float strength = 0.0f;
};
struct AttractedToCharacter {
    float limit = 0.0f;
    float strength = 0.0f;
};
struct RandomForce {
    uint32_t odds = 0;
    float magnitude = 0.0f;
    float turn = 0.0f;
};
struct RandomImpulse {
    uint32_t odds = 0;
    float magnitude = 0.0f;
    float turn = 0.0f;
};
// Grows the actor in over `lifetime` seconds; attraction, random pushes, pushes by touching
// actors and firing skip it meanwhile.
struct Aging {
    float age = 0.0f;
    float lifetime = 0.0f;
};
struct Deadly {
    float damage = 0.0f;
};
struct AttackCooldown {
    ecs::Timer timer;
    float seconds = 0.0f;
};
// A force given to every body that touches the actor.
struct Push {
    glm::vec2 force{0.0f, 0.0f};
};
struct Stashable {};
// Declared for completeness; nothing inserts it and glow does nothing.
struct Glowing {};

// The character was hit by an actor.
struct ActorImpactEvent {
    ecs::Entity entity;
    float damage = 0.0f;
};

// The pull of attraction at offset d from the actor to its target: d * strength / q with
// q = |d|^2 + 100, when limit > q; else zero.
glm::vec2 attraction(glm::vec2 d, float limit, float strength);

// Pushes on a dynamic body. Values that are not finite are dropped with a logged line and never
// reach the physics world; zero values are not applied.
void apply_force(physics::PhysicsWorld& world, physics::BodyId body, glm::vec2 force);
void apply_torque(physics::PhysicsWorld& world, physics::BodyId body, float torque);
void apply_impulse(physics::PhysicsWorld& world, physics::BodyId body, glm::vec2 impulse);
void apply_angular_impulse(physics::PhysicsWorld& world, physics::BodyId body, float impulse);
// How many non-finite pushes were dropped so far.
std::size_t dropped_pushes();

void deadly(ecs::Ctx& c);
void tick_attack_cooldown(ecs::Ctx& c);
void attracted_to_character(ecs::Ctx& c);
void attracted_to_home(ecs::Ctx& c);
void random_force(ecs::Ctx& c);
void random_impulse(ecs::Ctx& c);
void push(ecs::Ctx& c);
void age(ecs::Ctx& c);
void glow(ecs::Ctx& c);

struct BehavioursPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
