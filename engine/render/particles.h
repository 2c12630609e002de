#pragma once
// A small CPU particle system: continuous emission inside a disc, straight flight, a colour
// gradient over life. Each effect owns its particles; it is updated once per frame and drawn as
// quads.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/colour.h"

namespace brennic::render {

struct ColourStop {
    float at = 0.0f;  // fraction of life, ascending
    LinearRgba colour{};
};

struct ParticleEffectDesc {
    std::string name;
    uint32_t capacity = 0;
    float rate = 0.0f;            // particles per second
    glm::vec3 centre{0.0f};       // of the start disc, relative to the effect
    float radius = 0.0f;          // of the start disc, in the x-y plane
    glm::vec3 velocity{0.0f};     // start velocity, units per second
    float lifetime = 1.0f;        // seconds
    std::vector<ColourStop> gradient;
    glm::vec3 size{0.1f};
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
};

// The colour of a gradient at fraction t of life (linear between stops, held beyond the ends).
LinearRgba sample_gradient(std::span<const ColourStop> gradient, float t);

class ParticleEffect {
public:
    ParticleEffect(ParticleEffectDesc desc, uint64_t seed);

    // Ages, moves and retires particles, then emits at the rate (carrying fractions over); never
    // more than the capacity alive. A rate that is not finite or not positive emits nothing.
    void update(float dt);

    const ParticleEffectDesc& desc() const { return desc_; }
    std::span<const Particle> particles() const { return particles_; }
    LinearRgba colour_of(const Particle& p) const;

    // Effects alive now (each released with its owner).
    static std::size_t live();
    ~ParticleEffect();
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;
    ParticleEffect(ParticleEffect&& other) noexcept;
    ParticleEffect& operator=(ParticleEffect&& other) noexcept;

private:
    float unit();

    ParticleEffectDesc desc_;
    std::vector<Particle> particles_;
    double pending_ = 0.0;  // fraction of a particle owed
    uint64_t state_;
    bool counted_ = true;
};

}  // namespace brennic::render
