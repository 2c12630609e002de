#pragma once
// The physics world in an app: one resource holding the world, a component naming an entity's
// body, the step in every fixed update, transforms that follow their bodies, and bodies that go
// with their entities.
//
//   auto& physics = c.res_mut<physics::Physics>();
//   ecs::Entity e = c.commands().spawn(ecs::Transform::from_xyz(x, y)).id();
//   c.commands().entity(e).insert(physics.attach(e, desc));   // the body is in the world at once
//   physics.world.add_collider(physics.body_of(e), collider);
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "engine/ecs/app.h"
#include "engine/ecs/entity.h"
#include "engine/physics/physics.h"

namespace brennic::physics {

// The systems that advance the world in each fixed step; game systems that push bodies order
// themselves before it, and those that read the result after it.
inline constexpr std::string_view kStepSet = "physics::step";

// An entity's body. Removing the component or despawning the entity removes the body.
struct RigidBody {
    BodyId id{};
};

// The world of the app, and which entity owns which body.
struct Physics {
    PhysicsWorld world;

    explicit Physics(Vec2 gravity = PhysicsWorld::kDefaultGravity) : world(gravity) {}

    // Adds a body for entity e (its `entity` field is set to e) and returns the component to
    // insert on e. A body e had before is removed: one entity, one body.
    RigidBody attach(ecs::Entity e, BodyDesc desc);
    // The body of e, or an empty id.
    BodyId body_of(ecs::Entity e) const;
    // Removes e's body now (the component, if still there, then names nothing).
    void detach(ecs::Entity e);

private:
    friend void remove_gone_bodies(ecs::Ctx& c);
    std::unordered_map<std::uint64_t, BodyId> bodies_;
};

// Steps the world once per fixed update, moves the Transform of every entity whose body is not
// static to its body's place and angle (z and scale are kept), and removes the bodies of
// entities that lost their RigidBody.
struct PhysicsPlugin {
    Vec2 gravity = PhysicsWorld::kDefaultGravity;
    void build(ecs::App& app) const;
};

void step_physics(ecs::Ctx& c);
void follow_bodies(ecs::Ctx& c);
void remove_gone_bodies(ecs::Ctx& c);

}  // namespace brennic::physics
