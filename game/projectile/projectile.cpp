/*
 * Fires projectiles from emitters, ages them and lets them hit things. When an emitter's timer
 * finishes, shoot asks next_shot whether and how to fire, then queues the projectile with its body
 * and form. From then on its age alone decides its size and its end. A hit in pop removes nothing
 * itself: it raises the ageing rate, and age_projectiles despawns the projectile once its size
 * reaches zero.
 */
#include "game/projectile/projectile.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "core/log.h"
#include "engine/ecs/transform.h"
#include "engine/ecs/visibility.h"
#include "engine/physics/plugin.h"
#include "game/base/camera.h"
#include "game/base/util.h"
#include "game/cast/actors/actors.h"
#include "game/cast/behaviours.h"
#include "game/cast/collisions.h"

namespace brennic::game {

// Reads the pattern as eight 4-bit groups, lowest first, each held for p calls. A group below 8 is
// a pause. A pattern ending in hex 9 gives p = 2, so from count 0 the first two calls fire with
// group 9 and a spin of -0.9 times the power.
Shot next_shot(ProjectileEmitter& e) {
    Shot shot;
    const uint64_t p = (e.pattern & 7u) + 1;
    const uint64_t k = (e.count / p) % 8;
    const uint32_t g = (e.pattern >> (4 * k)) & 15u;
    // Pauses must count too, or the emitter would never leave its first one.
    e.count += 1;
    shot.group = g;
    if (g < 8) return shot;
    shot.fire = true;
    if (e.spread > 0) {
        const uint64_t n = e.count;
        const uint32_t h = (e.pattern >> (n % 23)) & 15u;
        // The sideways steps stay below spread and switch sides with the count: h = 11 with spread
        // 4 gives 3 steps, negative on even counts.
        float o = float(h % e.spread);
        if (n % 2 == 0) o = -o;
        shot.offset = o * e.spread_step;
    }
    shot.angular_velocity = (g % 2 == 0) ? float(g) * 0.1f * e.power : float(g) * -0.1f * e.power;
    return shot;
}

// Grows from 0 to 1 by age 0.2, then shrinks from 1.1 in a straight line. It is still 0.1 at the
// full lifetime, so with lifetime 2.2 it reaches zero at age 2.4. The lifetime must be above 0.2.
float projectile_size(float age, float lifetime) {
    if (age <= 0.2f) return 5.0f * age;
    return 1.1f - (age - 0.2f) / (lifetime - 0.2f);
}

namespace {

// The form of a shot: one layer of radius 0, which covers no area and is left undrawn.
Kaleidoscope projectile_form(const ProjectileEmitter& e) {
    Kaleidoscope k;
    k.scale = e.power * 0.5f + 0.1f;
    KaleidoscopeLayer l;
    l.count = 1;
    l.param_a = 0.0f;
    l.param_b = 0.0f;
    l.inner = 1.0f;
    l.size = 0.0f;
    l.hue = float((e.pattern * 3091100347u) % 360u);
    l.lightness = 0.5f;
    k.layers.push_back(l);
    return k;
}

}  // namespace

void shoot(ecs::Ctx& c) {
    const double dt = c.res<ecs::Time>().delta_seconds;
    c.query<ecs::Entity, const ecs::Transform&, ProjectileEmitter&, const Aging*>().each(
        [&](ecs::Entity source, const ecs::Transform& t, ProjectileEmitter& e, const Aging* aging) {
            // The timer runs on while the emitter is Aging, but shots that fall due then are
            // dropped.
            e.timer.tick(dt);
            if (aging) return;
            if (!e.timer.just_finished()) return;
            const Shot shot = next_shot(e);
            if (!shot.fire) return;
            c.commands().trigger(ShootEvent{e.power});
            const glm::vec3 up = t.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
            const float length = glm::length(up);
            // Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp.
            const float base = std::acos(std::clamp(up.y / length, -1.0f, 1.0f));
            const float theta = shot.offset + base;
            glm::vec2 velocity = e.speed * glm::vec2(std::sin(theta), std::cos(theta));
            float spin = shot.angular_velocity;
            if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
                log::warn("A projectile's velocity is not finite; it is fired at rest");
                velocity = {0.0f, 0.0f};
            }
            if (!std::isfinite(spin)) {
                log::warn("A projectile's spin is not finite; it is fired without");
                spin = 0.0f;
            }
            ecs::Transform at = t;
            at.scale = glm::vec3(0.2f);
            auto shot_entity = c.commands().spawn(Projectile{source, e.lifetime, 0.0f, 1.0f, e.power}, at,
                                                  ecs::GlobalTransform{}, ecs::Visibility::Visible, CollidingEntities{});
            BodyPlan plan;
            plan.body.kind = physics::BodyKind::Dynamic;
            plan.body.gravity_scale = 0.0f;
            plan.body.linear_velocity = {velocity.x, velocity.y};
            plan.body.angular_velocity = spin;
            physics::ColliderDesc collider;
            collider.shape = physics::Circle{0.1f};
            collider.density = 1000.0f;
            collider.layers = {8, 17};
            plan.colliders.push_back(collider);
            insert_body(shot_entity, std::move(plan));
            spawn_kaleidoscope(c.commands(), shot_entity.id(), projectile_form(e), -2.0f);
        });
}

void age_projectiles(ecs::Ctx& c) {
    const float dt = c.res<ecs::Time>().delta();
    c.query<ecs::Entity, Projectile&, ecs::Transform&>().each([&](ecs::Entity e, Projectile& p, ecs::Transform& t) {
        // The age moves first because size is 0 at age 0, which would count as finished.
        p.age += p.rate * dt;
        const float s = projectile_size(p.age, p.lifetime);
        if (s <= 0.0f) {
            // The camera's change may remove it in the same step: quietly, then.
            c.commands().queue([e](ecs::World& w) {
                if (w.alive(e)) w.despawn_recursive(e);
            });
        } else {
            t.scale = glm::vec3(s);
        }
    });
}

void pop(ecs::Ctx& c) {
    // At most one impact is triggered per run, over all projectiles. The flag makes each() skip
    // the rest.
    bool popped = false;
    c.query<Projectile&, const CollidingEntities&>().each([&](Projectile& p, const CollidingEntities& list) {
        if (popped) return;
        for (ecs::Entity hit : list.entities) {
            // A projectile starts at its emitter's position, so touching its source is no hit.
            if (hit == p.source) continue;
            // From a rate of 1 this makes it age six times as fast.
            p.rate += 5.0f;
            c.commands().trigger(ProjectileImpactEvent{hit, p.damage});
            popped = true;
            return;
        }
    });
}

void ProjectilePlugin::build(ecs::App& app) const {
    // This is the other removal that the alive check in age_projectiles allows for.
    app.add_system(ecs::Schedule::FixedUpdate, despawn<Projectile>, "despawn Projectile")
        .run_if(ecs::resource_changed<CameraProps>());
    app.add_system(ecs::Schedule::FixedUpdate, shoot, "shoot");
    app.add_system(ecs::Schedule::FixedUpdate, age_projectiles, "age");
    app.add_system(ecs::Schedule::FixedUpdate, pop, "pop");
}

}  // namespace brennic::game
