/*
 * Floats a body above the ground on a spring and turns fed walking, jumping and flying into
 * motion. apply_controller must run before the physics step and sense_ground after it, since the
 * distance and airborne flag written by the second steer the first in the next step. A jump sets
 * the velocity directly, while everything else goes through a force. rising_from_jump ties the two
 * together: set at take-off, it keeps the body airborne while the rays still reach the ground.
 */
#include "game/player/controller.h"

#include <algorithm>
#include <cmath>

#include "engine/ecs/time.h"
#include "engine/physics/plugin.h"
#include "game/base/player.h"

namespace brennic::game {

ControlSchemeConfig ControlSchemeConfig::for_radius(float collider_radius) {
    ControlSchemeConfig config;
    // The 0.01 keeps the collider just clear of the ground. sense_ground subtracts the same 0.01
    // to get the radius back, so the two must change together.
    config.float_height = collider_radius + 0.01f;
    return config;
}

float jump_speed(float height, float gravity, float linear_damping, float dt) {
    // The negated comparisons also catch NaN, which returns 0 like a zero height or gravity.
    if (!(height > 0.0f) || !(gravity > 0.0f) || !(dt > 0.0f)) return 0.0f;
    // The apex of one take-off speed, integrated as the physics world does: velocity first
    // (gravity, then damping), position from the new velocity.
    auto apex = [&](float v0) {
        float v = v0;
        float y = 0.0f;
        float top = 0.0f;
        for (int i = 0; i < 10000 && v > 0.0f; ++i) {
            v = (v - dt * gravity) / (1.0f + dt * linear_damping);
            y += dt * v;
            top = std::max(top, y);
        }
        return top;
    };
    // Doubles high until its apex reaches the height, then halves the interval. With gravity 10,
    // no damping and height 4, a speed of 8 rises about 3.2 and 16 about 12.8, so the search
    // starts between 0 and 16.
    float low = 0.0f;
    float high = 1.0f;
    while (apex(high) < height && high < 1e6f) high *= 2.0f;
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (low + high);
        (apex(mid) < height ? low : high) = mid;
    }
    return high;
}

std::optional<float> ground_below(const physics::PhysicsWorld& world, physics::BodyId self, physics::Vec2 centre,
                                  float half_width, float reach) {
    // The nearest of three hits wins, so a ledge under one side still carries the body. The ray is
    // as long as reach, so a fraction of 0.5 with reach 0.9 means 0.45.
    std::optional<float> best;
    for (float dx : {0.0f, -half_width, half_width}) {
        const physics::Vec2 from{centre.x + dx, centre.y};
        const physics::Vec2 to{from.x, from.y - reach};
        if (auto hit = world.ray_cast(from, to, {}, self)) {
            const float d = hit->fraction * reach;
            if (!best || d < *best) best = d;
        }
    }
    return best;
}

void apply_controller(ecs::Ctx& c) {
    auto* physics = c.try_res_mut<physics::Physics>();
    if (!physics) return;
    physics::PhysicsWorld& world = physics->world;
    const float dt = c.res<ecs::Time>().delta();
    if (!(dt > 0.0f) || world.paused()) {
        // Nothing moves this step; the feed waits for none.
        c.query<CharacterController&>().each([](CharacterController& k) {
            k.jump = false;
            k.fly.reset();
        });
        return;
    }
    const float gravity = -world.gravity().y;
    c.query<ecs::Entity, CharacterController&>().each([&](ecs::Entity e, CharacterController& k) {
        const physics::BodyId body = physics->body_of(e);
        if (!world.contains(body)) return;
        const ControlSchemeConfig& cfg = k.config;
        const float mass = world.mass(body).mass;
        physics::Vec2 v = world.linear_velocity(body);
        const float make_up = 1.0f + dt * cfg.linear_damping;

        // Horizontal: toward the fed velocity, at most the allowed acceleration, counting on the
        // damping the step applies afterwards.
        const float limit = k.airborne ? cfg.air_acceleration : cfg.acceleration;
        // At dt 1/60 and damping 1, a target of 15 from rest aims for 15.25 and asks for 915,
        // which the limit cuts to 120, or 2 units of speed per step.
        const float ax = std::clamp((k.desired_velocity * make_up - v.x) / dt, -limit, limit);

        float ay = 0.0f;
        if (k.jump && k.grounded()) {
            // ay stays 0 in this step, because jump_speed counts on gravity and damping alone;
            // adding the spring would overshoot the height.
            v.y = jump_speed(cfg.jump_height, gravity, cfg.linear_damping, dt);
            world.set_linear_velocity(body, v);
            k.airborne = true;
            k.rising_from_jump = true;
        } else if (k.grounded() && k.ground_distance) {
            // The floating spring, with gravity held off so the body rests at the float height.
            const float damping = cfg.spring_damping * 2.0f * std::sqrt(cfg.spring_strength);
            ay = gravity + cfg.spring_strength * (cfg.float_height - *k.ground_distance) - damping * v.y;
        }
        // Replaces the value above and does not cancel gravity, so only a strength greater than
        // gravity lifts the body.
        if (k.fly && k.airborne && v.y <= k.fly->ceiling) ay = k.fly->strength;

        if (mass > 0.0f) world.apply_force(body, {mass * ax, mass * ay});
        k.jump = false;
        k.fly.reset();
    });
}

void sense_ground(ecs::Ctx& c) {
    auto* physics = c.try_res<physics::Physics>();
    if (!physics) return;
    const physics::PhysicsWorld& world = physics->world;
    c.query<ecs::Entity, CharacterController&>().each([&](ecs::Entity e, CharacterController& k) {
        const physics::BodyId body = physics->body_of(e);
        if (!world.contains(body)) return;
        const ControlSchemeConfig& cfg = k.config;
        const physics::Vec2 v = world.linear_velocity(body);
        if (auto* velocity = c.get_mut<LinearVelocity>(e)) velocity->value = {v.x, v.y};
        if (k.rising_from_jump && v.y <= 0.0f) k.rising_from_jump = false;
        // Looking past the float height lets the spring follow small drops: radius 0.4 floats at
        // 0.41 and probes 0.91 down.
        const float reach = cfg.float_height + cfg.ground_reach;
        k.ground_distance = ground_below(world, body, world.position(body), 0.6f * (cfg.float_height - 0.01f), reach);
        k.airborne = k.rising_from_jump || !k.ground_distance;
    });
}

}  // namespace brennic::game
