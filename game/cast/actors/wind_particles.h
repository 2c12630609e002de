#pragma once
// The drifting particles that show some winds: one effect per shown wind, owned by the wind's
// child entity and released with it.
#include <memory>

#include <glm/vec2.hpp>

#include "engine/ecs/ecs.h"
#include "engine/render/particles.h"

namespace brennic::game {

struct WindParticles {
    std::shared_ptr<render::ParticleEffect> effect;
};

// "MyEffect": 2048 particles at most, (|fx| + |fy|) / 32 per second from the disc of radius 8
// around (0, 0, -10), flying at force / 8, living one second, fading in and out.
render::ParticleEffectDesc wind_effect(glm::vec2 force);

// Moves every wind's particles on by the frame time.
void update_wind_particles(ecs::Ctx& c);

}  // namespace brennic::game
