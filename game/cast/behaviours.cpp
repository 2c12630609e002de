/*
 * Moves and animates the actors on each update and lets the deadly ones hurt the character. The
 * pulls, random pushes and winds reach the physics world through four apply functions, which drop
 * values that are not finite and share one count of the drops. Actors that still carry Aging are
 * left out of those systems until age removes it. Without a physics world no push is applied.
 */
#include "game/cast/behaviours.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "core/log.h"
#include "engine/ecs/transform.h"
#include "engine/ecs/visibility.h"
#include "engine/physics/plugin.h"
#include "game/base/cast.h"
#include "game/base/character.h"
#include "game/base/modal.h"
#include "game/cast/cast.h"
#include "game/cast/collisions.h"
#include "game/cast/stash.h"

namespace brennic::game {

namespace {

std::size_t g_dropped = 0;

bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Logs the first drop and then every 1024th, so a broken actor cannot flood the log.
bool keep(bool ok, const char* what) {
    if (ok) return true;
    // Tested before the count grows and printed after it, so drops 1 and 1025 are logged under
    // those numbers.
    if (g_dropped++ % 1024 == 0)
        log::warn(std::string("Dropped a ") + what + " that is not finite (" + std::to_string(g_dropped) +
                  " dropped so far)");
    return false;
}

physics::Vec2 vec(glm::vec2 v) { return {v.x, v.y}; }

physics::PhysicsWorld* physics_world(ecs::Ctx& c) {
    auto* p = c.try_res_mut<physics::Physics>();
    return p ? &p->world : nullptr;
}

// The actor's up axis: its rotation applied to (0, 1).
glm::vec2 up_axis(const glm::quat& q) {
    const glm::vec3 up = q * glm::vec3(0.0f, 1.0f, 0.0f);
    return {up.x, up.y};
}

}  // namespace

// The added 100 keeps the divisor above zero at the target itself and makes the pull peak at
// distance 10, at strength / 20. The limit is compared with the squared distance plus 100, so one
// of 100 or less never pulls. For d = (30, 0), limit 10000 and strength 500, q is 1000 and the
// force (15, 0).
glm::vec2 attraction(glm::vec2 d, float limit, float strength) {
    const float q = d.x * d.x + d.y * d.y + 100.0f;
    if (limit > q) return d * strength / q;
    return {0.0f, 0.0f};
}

void apply_force(physics::PhysicsWorld& w, physics::BodyId b, glm::vec2 f) {
    // The finite test comes first because NaN compares unequal to zero and would otherwise be
    // passed on. A zero force is skipped without being counted as dropped.
    if (keep(finite(f), "force") && (f.x != 0.0f || f.y != 0.0f)) w.apply_force(b, vec(f));
}
void apply_torque(physics::PhysicsWorld& w, physics::BodyId b, float t) {
    if (keep(std::isfinite(t), "torque") && t != 0.0f) w.apply_torque(b, t);
}
void apply_impulse(physics::PhysicsWorld& w, physics::BodyId b, glm::vec2 i) {
    if (keep(finite(i), "linear impulse") && (i.x != 0.0f || i.y != 0.0f)) w.apply_impulse(b, vec(i));
}
void apply_angular_impulse(physics::PhysicsWorld& w, physics::BodyId b, float i) {
    if (keep(std::isfinite(i), "angular impulse") && i != 0.0f) w.apply_angular_impulse(b, i);
}
std::size_t dropped_pushes() { return g_dropped; }

void attracted_to_home(ecs::Ctx& c) {
    physics::PhysicsWorld* world = physics_world(c);
    if (!world) return;
    c.query<const CastMember&, const ecs::Transform&, const AttractedToHome&, const physics::RigidBody&,
            ecs::Without<Aging>>()
        .each([&](const CastMember& m, const ecs::Transform& t, const AttractedToHome& a, const physics::RigidBody& b) {
            const glm::vec2 d = m.home_position - glm::vec2(t.translation.x, t.translation.y);
            apply_force(*world, b.id, attraction(d, a.limit, a.strength));
        });
}

void attracted_to_character(ecs::Ctx& c) {
    physics::PhysicsWorld* world = physics_world(c);
    if (!world) return;
    // single gives a result only when there is exactly one character to head for; otherwise
    // nothing is pulled.
    auto character = c.query<const ecs::Transform&, ecs::With<Character>>().single();
    if (!character) return;
    const glm::vec3 target = std::get<0>(*character).translation;
    c.query<const ecs::Transform&, const AttractedToCharacter&, const physics::RigidBody&, ecs::Without<Aging>>().each(
        [&](const ecs::Transform& t, const AttractedToCharacter& a, const physics::RigidBody& b) {
            const glm::vec2 d = glm::vec2(target.x - t.translation.x, target.y - t.translation.y);
            apply_force(*world, b.id, attraction(d, a.limit, a.strength));
        });
}

namespace {

// The entities whose Onstage was added since the calling system last ran, sorted.
template <class Kind>
std::vector<ecs::Entity> newly_on_stage(ecs::Ctx& c) {
    std::vector<ecs::Entity> out;
    c.query<ecs::Entity, ecs::Added<Onstage>, ecs::With<Kind>>().each([&](ecs::Entity e) { out.push_back(e); });
    // The callers look entities up with binary_search, which needs this order.
    std::sort(out.begin(), out.end());
    return out;
}

// The draws of one random push: whether it acts, and the signed size s.
template <class Kind>
std::optional<float> random_push(const Kind& k, Random& rng, bool fresh) {
    // The negated test also turns away a NaN magnitude. Nothing is drawn from rng in this case.
    if (!(k.magnitude > 0.0f)) return std::nullopt;
    bool act = fresh;
    if (k.odds > 0) {
        const uint32_t draw = rng.below(k.odds);
        // Odds of 200 act on average once in 200 updates. An actor new on stage acts whatever the
        // draw, yet the draw is still taken; with odds 0, being new is the only way to act.
        act = draw == 0 || fresh;
    }
    if (!act) return std::nullopt;
    const float u = rng.unit();
    // Maps u from 0..1 to -magnitude..magnitude: u = 0.25 with magnitude 10 gives -5.
    return u * 2.0f * k.magnitude - k.magnitude;
}

}  // namespace

void random_force(ecs::Ctx& c) {
    // A missing world does not end the system here: the draws below are still taken, so an actor's
    // random sequence does not depend on whether its body exists yet.
    physics::PhysicsWorld* world = physics_world(c);
    const std::vector<ecs::Entity> fresh = newly_on_stage<RandomForce>(c);
    c.query<ecs::Entity, const RandomForce&, Random&, const ecs::Transform&, const physics::RigidBody*,
            ecs::With<Onstage>, ecs::Without<Aging>>()
        .each([&](ecs::Entity e, const RandomForce& k, Random& rng, const ecs::Transform& t,
                  const physics::RigidBody* b) {
            const bool is_new = std::binary_search(fresh.begin(), fresh.end(), e);
            const std::optional<float> s = random_push(k, rng, is_new);
            if (!s || !world || !b) return;
            // The push goes along the actor's up axis whatever the sign of s; the sign decides the
            // way it turns. With s = -5 and turn 0.2, the force is 5 and the torque -1.
            apply_force(*world, b->id, std::abs(*s) * up_axis(t.rotation));
            apply_torque(*world, b->id, *s * k.turn);
        });
}

void random_impulse(ecs::Ctx& c) {
    physics::PhysicsWorld* world = physics_world(c);
    const std::vector<ecs::Entity> fresh = newly_on_stage<RandomImpulse>(c);
    c.query<ecs::Entity, const RandomImpulse&, Random&, ecs::Transform&, const physics::RigidBody*,
            ecs::With<Onstage>, ecs::Without<Aging>>()
        .each([&](ecs::Entity e, const RandomImpulse& k, Random& rng, ecs::Transform& t, const physics::RigidBody* b) {
            const bool is_new = std::binary_search(fresh.begin(), fresh.end(), e);
            if (is_new) {
                // A newcomer gets a random heading before its first impulse, which is then
                // directed along the turned up axis.
                const float u = rng.unit();
                t.rotation = glm::angleAxis(2.0f * std::numbers::pi_v<float> * u, glm::vec3(0.0f, 0.0f, 1.0f)) *
                             t.rotation;
                // The body carries the transform from the next step on: turn it too.
                if (world && b && world->contains(b->id))
                    world->set_transform(b->id, world->position(b->id), glm::roll(t.rotation));
            }
            const std::optional<float> s = random_push(k, rng, is_new);
            if (!s || !world || !b) return;
            apply_impulse(*world, b->id, std::abs(*s) * up_axis(t.rotation));
            apply_angular_impulse(*world, b->id, *s * k.turn);
        });
}

void push(ecs::Ctx& c) {
    physics::PhysicsWorld* world = physics_world(c);
    if (!world) return;
    c.query<const CollidingEntities&, const physics::RigidBody&, ecs::Without<Aging>>().each(
        [&](const CollidingEntities& list, const physics::RigidBody& b) {
            // Forces move dynamic bodies only, so the others are passed over before their contact
            // lists are read.
            if (world->kind(b.id) != physics::BodyKind::Dynamic) return;
            for (ecs::Entity other : list.entities) {
                const Push* p = c.get<Push>(other);
                if (!p || !c.get<Onstage>(other)) continue;
                // A body touching several winds gets each force in turn, and they add up. A force
                // that is not finite is let through so that apply_force counts the drop.
                if (p->force.x != 0.0f || p->force.y != 0.0f || !finite(p->force)) apply_force(*world, b.id, p->force);
            }
        });
}

void age(ecs::Ctx& c) {
    const float dt = c.res<ecs::Time>().delta();
    c.query<ecs::Entity, Aging&, ecs::Transform&, ecs::Visibility&>().each(
        [&](ecs::Entity e, Aging& a, ecs::Transform& t, ecs::Visibility& v) {
            a.age += dt;
            v = ecs::Visibility::Visible;
            // With lifetime 1, an age of 0.25 gives scale 0.25. A lifetime of 0 fails this test,
            // so the division is never by zero.
            if (0.0f < a.age && a.age < a.lifetime) {
                t.scale = glm::vec3(a.age / a.lifetime);
            } else {
                c.commands().entity(e).remove<Aging>();
            }
        });
}

void deadly(ecs::Ctx& c) {
    c.query<ecs::Entity, const CollidingEntities&, ecs::With<Character>>().each(
        [&](ecs::Entity character, const CollidingEntities& list) {
            for (ecs::Entity actor : list.entities) {
                const Deadly* d = c.get<Deadly>(actor);
                if (!d || !c.get<Onstage>(actor)) continue;
                // An actor with a cooldown hits once per period and the timer restarts at the hit;
                // one without hits on every update while it touches the character.
                if (const AttackCooldown* cd = c.get<AttackCooldown>(actor)) {
                    if (!cd->timer.finished()) continue;
                    AttackCooldown* m = c.get_mut<AttackCooldown>(actor);
                    m->timer = ecs::Timer(m->seconds, ecs::Timer::Mode::Once);
                }
                if (d->damage > 0.0f) c.commands().trigger(ActorImpactEvent{character, d->damage});
            }
        });
}

void tick_attack_cooldown(ecs::Ctx& c) {
    const double dt = c.res<ecs::Time>().delta_seconds;
    c.query<AttackCooldown&>().each([&](AttackCooldown& a) { a.timer.tick(dt); });
}

void glow(ecs::Ctx&) {}

void BehavioursPlugin::build(ecs::App& app) const {
    // All the systems below share this condition, so while a modal is open pushes, growth, damage
    // and cooldowns stand still together.
    const auto none = ecs::in_state(ModalState(ModalState::Kind::None));
    app.add_system(ecs::Schedule::Update, deadly, "deadly").run_if(none);
    app.add_system(ecs::Schedule::Update, tick_attack_cooldown, "tick_attack_cooldown").run_if(none);
    app.add_system(ecs::Schedule::Update, attracted_to_character, "attracted_to_character").run_if(none);
    app.add_system(ecs::Schedule::Update, attracted_to_home, "attracted_to_home").run_if(none);
    app.add_system(ecs::Schedule::Update, random_force, "random_force").run_if(none);
    app.add_system(ecs::Schedule::Update, random_impulse, "random_impulse").run_if(none);
    app.add_system(ecs::Schedule::Update, push, "push").run_if(none);
    app.add_system(ecs::Schedule::Update, age, "age").run_if(none);
    app.add_system(ecs::Schedule::Update, glow, "glow").run_if(none);
    app.add_system(ecs::Schedule::Update, stash, "stash").run_if(none);
}

}  // namespace brennic::game
