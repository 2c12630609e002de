#pragma once
// The character controller: a body floating on a spring a little above the ground, walking toward
// a fed velocity, jumping a set height from the ground only, and flying upward while fed.
//
// Each fixed step the movement feeds the controller (walk velocity, jump, fly); apply_controller
// turns the feed into forces on the body before the physics step, and sense_ground reads where
// the ground is after it, so the next step's movement and forces agree on being airborne.
#include <optional>

#include "engine/ecs/app.h"
#include "engine/physics/physics.h"

namespace brennic::game {

// The controller's settings.
struct ControlSchemeConfig {
    float float_height = 0.5f;        // the body's centre is held this far above the ground
    float spring_strength = 400.0f;   // acceleration per cell below the float height
    float spring_damping = 1.2f;      // the spring's damping ratio (1 is critical)
    float acceleration = 120.0f;      // toward the walk velocity on the ground
    float air_acceleration = 120.0f;  // the same in the air
    float max_slope = 1.5707964f;     // steepest ground that still counts as standing (radians)
    float jump_height = 4.0f;         // cells above the take-off point
    float linear_damping = 1.0f;      // the body's own damping, which the controller makes up for
    // How far below the float height the ground may fall away before the body counts as airborne.
    float ground_reach = 0.5f;

    // The spawn values for a character of this collider radius.
    static ControlSchemeConfig for_radius(float collider_radius);
};

// The fed flight: while the body rises slower than `ceiling`, it is pushed up at `strength`.
struct FlyFeed {
    float strength = 0.0f;
    float ceiling = 0.0f;
};

struct CharacterController {
    ControlSchemeConfig config;

    // Fed each step and cleared once applied.
    float desired_velocity = 0.0f;  // horizontal
    bool jump = false;
    std::optional<FlyFeed> fly;

    // What the controller last sensed.
    bool airborne = true;
    bool rising_from_jump = false;  // until the jump's upward motion ends
    std::optional<float> ground_distance;

    bool grounded() const { return !airborne; }
};

// The take-off speed that lifts the body `height` above its start under this gravity and linear
// damping, stepped at dt the way the physics world steps.
float jump_speed(float height, float gravity, float linear_damping, float dt);

// The distance from `centre` down to the nearest solid ground within `reach`, probed at the
// centre and either side of it, ignoring `self` and sensors.
std::optional<float> ground_below(const physics::PhysicsWorld& world, physics::BodyId self, physics::Vec2 centre,
                                  float half_width, float reach);

// Fixed step, before the physics step: forces from the feed; clears the feed.
void apply_controller(ecs::Ctx& c);
// Fixed step, after the physics step: whether each controlled body stands on ground.
void sense_ground(ecs::Ctx& c);

}  // namespace brennic::game
