/*
 * Turns a wind's force into the description of its drifting particles, and moves the live effects
 * on by the frame time.
 */
#include "game/cast/actors/wind_particles.h"

#include <cmath>

namespace brennic::game {

render::ParticleEffectDesc wind_effect(glm::vec2 force) {
    render::ParticleEffectDesc d;
    d.name = "MyEffect";
    d.capacity = 2048;
    // Absolute values keep opposite components from cancelling: force (8, -8) gives 16 / 32 = 0.5
    // per second.
    d.rate = (std::abs(force.x) + std::abs(force.y)) * 0.03125f;
    d.centre = {0.0f, 0.0f, -10.0f};
    d.radius = 8.0f;
    d.velocity = {force.x * 0.125f, force.y * 0.125f, 0.0f};
    d.lifetime = 1.0f;
    d.gradient = {{0.0f, {0.0f, 0.0f, 0.0f, 0.0f}}, {0.2f, {1.0f, 1.0f, 1.0f, 1.0f}}, {1.0f, {0.0f, 0.0f, 0.0f, 0.0f}}};
    d.size = glm::vec3(0.1f);
    return d;
}

void update_wind_particles(ecs::Ctx& c) {
    const float dt = c.res<ecs::Time>().delta();
    c.query<const WindParticles&>().each([&](const WindParticles& w) {
        if (w.effect) w.effect->update(dt);
    });
}

}  // namespace brennic::game
