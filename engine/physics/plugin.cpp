/*
 * Ties bodies in the physics world to entities through a map keyed by the entity's bits, so a body
 * can still be found after its component is gone. In each fixed update the world steps first, then
 * transforms are copied from the bodies. The Last schedule drops the bodies of entities that lost
 * their RigidBody.
 */
#include "engine/physics/plugin.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"

namespace brennic::physics {

RigidBody Physics::attach(ecs::Entity e, BodyDesc desc) {
    detach(e);
    desc.entity = e.bits();
    const BodyId id = world.add_body(desc);
    // A refused description leaves no entry, so body_of answers with an empty id; the entity's
    // earlier body is gone by then all the same.
    if (id) bodies_[e.bits()] = id;
    return RigidBody{id};
}

BodyId Physics::body_of(ecs::Entity e) const {
    const auto found = bodies_.find(e.bits());
    return found == bodies_.end() ? BodyId{} : found->second;
}

void Physics::detach(ecs::Entity e) {
    const auto found = bodies_.find(e.bits());
    if (found == bodies_.end()) return;
    world.remove_body(found->second);
    bodies_.erase(found);
}

void step_physics(ecs::Ctx& c) { c.res_mut<Physics>().world.step(c.res<ecs::Time>().delta()); }

void follow_bodies(ecs::Ctx& c) {
    const PhysicsWorld& world = c.res<Physics>().world;
    c.query<ecs::Transform&, const RigidBody&>().each([&](ecs::Transform& t, const RigidBody& body) {
        // A stale id would read back a default position and put the entity at the origin.
        if (!world.contains(body.id) || world.kind(body.id) == BodyKind::Static) return;
        const Vec2 p = world.position(body.id);
        t.translation.x = p.x;
        t.translation.y = p.y;
        t.rotation = glm::angleAxis(world.rotation(body.id), glm::vec3(0.0f, 0.0f, 1.0f));
    });
}

void remove_gone_bodies(ecs::Ctx& c) {
    Physics& physics = c.res_mut<Physics>();
    for (ecs::Entity gone : c.removed<RigidBody>()) {
        // Taken off and put back since this system last ran: the body it names now stays.
        const RigidBody* now = c.alive(gone) ? c.get<RigidBody>(gone) : nullptr;
        // detach looks up by entity, so without this test it would remove the newly attached body.
        if (now && now->id == physics.body_of(gone)) continue;
        physics.detach(gone);
    }
}

void PhysicsPlugin::build(ecs::App& app) const {
    app.insert_resource(Physics(gravity));
    app.world().track_removed<RigidBody>();
    app.add_system(ecs::Schedule::FixedUpdate, step_physics, "physics::step_physics").in_set(kStepSet);
    app.add_system(ecs::Schedule::FixedUpdate, follow_bodies, "physics::follow_bodies").after(step_physics);
    app.add_system(ecs::Schedule::Last, remove_gone_bodies, "physics::remove_gone_bodies");
}

}  // namespace brennic::physics
