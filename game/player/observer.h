#pragma once
// The observer: the player's free-floating body. It flies in eight directions without gravity
// or collisions, integrated here rather than by the physics world (which would cap its speed),
// lights the cave around it, and can jaunt: leap the whole view 3000 cells onward.
#include <glm/vec2.hpp>

#include "engine/ecs/app.h"
#include "engine/render/colour.h"
#include "game/base/player.h"

namespace brennic::game {

// Marks the observer body.
struct Observer {};

// Velocity added per fixed step per unit of input, and the cap on the speed (cells per second).
struct EightDirectionMovement {
    float acceleration = 6.0f;
    float max_speed = 150.0f;
};

// Sent once per jaunt.
struct JauntEvent {};

namespace observer {

// The light the observer carries: white, 150 cells of range with linear falloff, all round. (The
// renderer's lights are round and cast no shadows, so the angle and shadow flag state intent.)
struct LightSettings {
    render::Srgba colour{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 150.0f;
    float inner_range = 0.0f;
    float falloff_intensity = 1.0f;
    float angle_degrees = 360.0f;
    bool casts_shadows = true;
};
inline constexpr LightSettings kLight{};

// On entering ControlState Observer: the greetings and the observer body.
void spawn(ecs::Ctx& c);
// Fixed step, while no overlay is open and the world runs: the eight-direction movement, the
// braking of Stop, the jaunt and the speed cap; then moves the body by its velocity.
void movement(ecs::Ctx& c);

}  // namespace observer

struct ObserverPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
