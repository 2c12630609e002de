/*
 * Simulates particle effects on the CPU and keeps a process-wide count of live ones. An update
 * first ages, moves and compacts the existing particles, then emits new ones, so a newborn starts
 * at age zero and is not moved until the next call. Start positions come from a generator seeded
 * per effect, so the same seed, settings and time steps repeat the same particles.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace brennic::render {

namespace {
std::atomic<std::size_t> g_live{0};
}

LinearRgba sample_gradient(std::span<const ColourStop> g, float t) {
    if (g.empty()) return {};
    // Written as a negation so that a NaN t also takes the first colour.
    if (!(t > g.front().at)) return g.front().colour;
    for (size_t i = 1; i < g.size(); ++i) {
        if (t <= g[i].at) {
            const float span = g[i].at - g[i - 1].at;
            // With stops at 0.2 and 0.6, t = 0.3 gives f = 0.25.
            const float f = span > 0.0f ? (t - g[i - 1].at) / span : 1.0f;
            const LinearRgba& a = g[i - 1].colour;
            const LinearRgba& b = g[i].colour;
            return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
        }
    }
    return g.back().colour;
}

ParticleEffect::ParticleEffect(ParticleEffectDesc desc, uint64_t seed) : desc_(std::move(desc)), state_(seed) {
    // Room for as many particles as the rate keeps alive (a wind's one or two), not the capacity:
    // thousands of effects can be alive at once, and a larger need grows the list as usual.
    const double alive = double(desc_.rate) * double(desc_.lifetime);
    // Rate 0.5 with lifetime 3 gives 1.5, rounded up to 2, plus one spare: 3.
    const double expected = std::isfinite(alive) && alive > 0.0 ? std::ceil(alive) + 1.0 : 0.0;
    particles_.reserve(std::size_t(std::min({expected, double(desc_.capacity), 256.0})));
    ++g_live;
}

ParticleEffect::~ParticleEffect() {
    if (counted_) --g_live;
}

ParticleEffect::ParticleEffect(ParticleEffect&& o) noexcept
    : desc_(std::move(o.desc_)), particles_(std::move(o.particles_)), pending_(o.pending_), state_(o.state_),
      counted_(o.counted_) {
    // The count moves with the contents, so the emptied source must not lower g_live when
    // destroyed.
    o.counted_ = false;
}

ParticleEffect& ParticleEffect::operator=(ParticleEffect&& o) noexcept {
    if (this != &o) {
        if (counted_) --g_live;
        desc_ = std::move(o.desc_);
        particles_ = std::move(o.particles_);
        pending_ = o.pending_;
        state_ = o.state_;
        counted_ = o.counted_;
        o.counted_ = false;
    }
    return *this;
}

std::size_t ParticleEffect::live() { return g_live.load(); }

// Advances the state and folds a 128-bit product into 64 bits, then scales the low 32 bits to
// 0..1. The top end is included, because the largest values round to 1.0f.
float ParticleEffect::unit() {
    state_ += 0xa0761d6478bd642full;
    const unsigned __int128 t = static_cast<unsigned __int128>(state_) * (state_ ^ 0xe7037ed1a0b428dbull);
    const uint64_t r = static_cast<uint64_t>(t >> 64) ^ static_cast<uint64_t>(t);
    return float(double(uint32_t(r)) * 0x1p-32);
}

void ParticleEffect::update(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    size_t kept = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= desc_.lifetime) continue;
        p.position += p.velocity * dt;
        // Compacts in place and keeps the order; kept never passes the particle being read.
        particles_[kept++] = p;
    }
    particles_.resize(kept);
    if (!(desc_.rate > 0.0f) || !std::isfinite(desc_.rate)) return;
    // Rate 30 with dt 0.05 adds 1.5: one particle now, half carried over.
    pending_ += double(desc_.rate) * dt;
    while (pending_ >= 1.0) {
        pending_ -= 1.0;
        // At capacity the owed particle is dropped rather than saved, so no burst follows when
        // room appears.
        if (particles_.size() >= desc_.capacity) continue;
        // Uniform in the disc: the square root spreads the radius evenly over the area.
        const float r = desc_.radius * std::sqrt(unit());
        const float a = 2.0f * std::numbers::pi_v<float> * unit();
        Particle p;
        p.position = desc_.centre + glm::vec3(r * std::cos(a), r * std::sin(a), 0.0f);
        p.velocity = desc_.velocity;
        particles_.push_back(p);
    }
}

LinearRgba ParticleEffect::colour_of(const Particle& p) const {
    return sample_gradient(desc_.gradient, desc_.lifetime > 0.0f ? p.age / desc_.lifetime : 1.0f);
}

}  // namespace brennic::render
