/*
 * Wraps a Box2D world behind ids made of a slot index and a generation, so that a stale id is
 * detected instead of reaching a destroyed body. Shapes are checked and built first, then bodies
 * and colliders take slots in two vectors, and each fixture's user data leads from an engine
 * callback back to its slot. Contact callbacks keep a touch list per body during the engine's
 * step. Forces and torques collect in the slots until the next unpaused step, which splits its
 * time into substeps so fast bodies stay within the engine's limits, while impulses and velocities
 * act at once.
 */
#include "engine/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "core/log.h"

namespace brennic::physics {
namespace {

// The engine's own limits per internal step are 2 units and a quarter turn; substeps are chosen
// to stay below these with room for what contacts and forces add during the step.
constexpr float kStepTranslation = 1.5f;
// 0.4 of pi is 72 degrees, which leaves 18 degrees below the engine's quarter turn, as 1.5 leaves
// half a unit below its 2.
constexpr float kStepRotation = 0.4f * std::numbers::pi_v<float>;
// The iteration counts are spent on each internal step, so a step split in four costs four times
// this solver work.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Used for drawing circles as line segments; collision works on the exact circle.
constexpr int kCircleSegments = 16;

b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
Vec2 from_b2(const b2Vec2& v) { return {v.x, v.y}; }
bool finite(float f) { return std::isfinite(f); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
float length(Vec2 v) { return std::hypot(v.x, v.y); }

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

b2BodyType to_b2(BodyKind kind) {
    switch (kind) {
    case BodyKind::Static: return b2_staticBody;
    case BodyKind::Kinematic: return b2_kinematicBody;
    case BodyKind::Dynamic: return b2_dynamicBody;
    }
    // Reached when the value is none of the three enumerators, in which case the body does not
    // move.
    return b2_staticBody;
}

BodyKind from_b2(b2BodyType type) {
    switch (type) {
    case b2_staticBody: return BodyKind::Static;
    case b2_kinematicBody: return BodyKind::Kinematic;
    case b2_dynamicBody: return BodyKind::Dynamic;
    }
    return BodyKind::Static;
}

// The engine shape of a Shape, or why there is none. The engine quietly swaps a degenerate
// polygon for a unit box, so anything thinner than its tolerance is refused here first.
struct EngineShape {
    b2CircleShape circle;
    b2PolygonShape polygon;
    // Stays null when the shape is refused, and fault then holds the reason; otherwise fault is
    // empty.
    const b2Shape* shape = nullptr;
    std::string fault;
};

EngineShape make_shape(const Shape& shape) {
    EngineShape out;
    if (const auto* c = std::get_if<Circle>(&shape)) {
        if (!finite(c->radius) || !(c->radius > 0.0f) || !finite(c->centre)) {
            out.fault = "a circle needs a finite positive radius and a finite centre";
            return out;
        }
        out.circle.m_radius = c->radius;
        out.circle.m_p = to_b2(c->centre);
        out.shape = &out.circle;
    } else if (const auto* b = std::get_if<Box>(&shape)) {
        // Writing the size test as a negated >= also refuses NaN, which would slip through a plain
        // < comparison.
        if (!finite(b->size) || !finite(b->centre) || !(b->size.x >= b2_linearSlop) ||
            !(b->size.y >= b2_linearSlop)) {
            out.fault = "a box needs finite sides of at least " + number(b2_linearSlop);
            return out;
        }
        // SetAsBox takes half sides: a 2 by 1 box is passed as 1 and 0.5.
        out.polygon.SetAsBox(0.5f * b->size.x, 0.5f * b->size.y, to_b2(b->centre), 0.0f);
        out.shape = &out.polygon;
    } else {
        const auto& t = std::get<Triangle>(shape);
        if (!finite(t.a) || !finite(t.b) || !finite(t.c)) {
            out.fault = "a triangle needs finite corners";
            return out;
        }
        // The lengths and the area are computed in double because products of large float
        // coordinates could overflow or lose the small differences that decide whether the
        // triangle is thin.
        const double ab = std::hypot(double(t.b.x) - t.a.x, double(t.b.y) - t.a.y);
        const double bc = std::hypot(double(t.c.x) - t.b.x, double(t.c.y) - t.b.y);
        const double ca = std::hypot(double(t.a.x) - t.c.x, double(t.a.y) - t.c.y);
        const double twice_area = std::abs((double(t.b.x) - t.a.x) * (double(t.c.y) - t.a.y) -
                                           (double(t.b.y) - t.a.y) * (double(t.c.x) - t.a.x));
        const double longest = std::max({ab, bc, ca});
        // Twice the area divided by the longest side is the smallest height, so this compares that
        // height with the tolerance without dividing. For corners (0,0), (1,0) and (0.5,0.004)
        // twice the area is 0.004 and the longest side 1; with the usual slop of 0.005 the
        // triangle is refused although its sides are long enough.
        if (std::min({ab, bc, ca}) < b2_linearSlop || twice_area < b2_linearSlop * longest) {
            out.fault = "a triangle must not be thinner than " + number(b2_linearSlop);
            return out;
        }
        const b2Vec2 corners[3] = {to_b2(t.a), to_b2(t.b), to_b2(t.c)};
        // Set builds the convex hull of the points, so the corners may come in either winding.
        out.polygon.Set(corners, 3);
        out.shape = &out.polygon;
    }
    return out;
}

}  // namespace

// The speed at which the largest number of substeps just covers the engine's distance limit in
// each one. At dt = 1/60 and a limit of 2 units, each allowed substep adds 120 units per second. A
// dt that is zero, negative or NaN gives 0.
float max_speed(float dt) { return dt > 0.0f ? kMaxSubsteps * b2_maxTranslation / dt : 0.0f; }

// The engine reports inertia about the shape's local origin, so the parallel axis term is taken
// off to give it about the centre of mass. A circle of radius 1 at (3,0) with density 2 has mass 2
// pi; its inertia of 9.5 times the mass becomes 0.5 times the mass, or pi. A refused shape or a
// density that is not positive gives empty properties.
MassProperties mass_of(const Shape& shape, float density) {
    const EngineShape s = make_shape(shape);
    if (!s.shape || !finite(density) || !(density > 0.0f)) return {};
    b2MassData m;
    s.shape->ComputeMass(&m, density);
    return {m.mass, from_b2(m.center), m.I - m.mass * b2Dot(m.center, m.center)};
}

namespace {

// A place for one body that is reused after removal. A null body marks a free slot, and the
// generation tells a new occupant from ids handed out for an earlier one.
struct BodySlot {
    b2Body* body = nullptr;
    std::uint32_t generation = 1;
    std::uint64_t entity = 0;
    Vec2 force;
    float torque = 0.0f;
    bool pushed = false;  // has a force or torque waiting for the next step
    std::vector<Touch> touching;
    std::vector<std::uint32_t> touch_pairs;  // collider pairs behind each entry of `touching`
    std::vector<std::uint32_t> colliders;
};

// The body is kept as a bare index without a generation. That is enough because remove_body
// releases a body's colliders together with it, so a live collider cannot outlast its body.
struct ColliderSlot {
    b2Fixture* fixture = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t body = 0;
    Colour debug_colour;
};

// Reuses the most recently freed index, or grows the vector. Growing may move the slots, so a
// reference or pointer into this vector must be taken after the call.
template <typename Slot>
std::uint32_t take_slot(std::vector<Slot>& slots, std::vector<std::uint32_t>& free) {
    if (!free.empty()) {
        const std::uint32_t i = free.back();
        free.pop_back();
        return i;
    }
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
}

template <typename Slot>
void release_slot(std::vector<Slot>& slots, std::vector<std::uint32_t>& free, std::uint32_t i) {
    Slot& s = slots[i];
    // The generation moves on at release, so old ids stop matching at once. It skips 0 on
    // wrapping, from 4294967295 to 1, because the lookups treat generation 0 as no id.
    const std::uint32_t generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s = Slot{};
    s.generation = generation;
    free.push_back(i);
}

// The contact list also holds neighbours whose bounds merely overlap, so this can wake bodies that
// are near but not touching. Waking the body alone would not do for a static one, whose neighbours
// could sleep on.
void wake_around(b2Body* body) {
    body->SetAwake(true);
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

}  // namespace

// The listener refers back to this object and the world holds the listener's address, so an Impl
// must stay at one address for its whole life.
struct PhysicsWorld::Impl {
    // Keeps every contact list and mixes restitution by averaging (the engine takes the larger).
    class Listener final : public b2ContactListener {
    public:
        explicit Listener(Impl& impl) : impl_(impl) {}
        void BeginContact(b2Contact* contact) override { impl_.contact(contact, true); }
        void EndContact(b2Contact* contact) override { impl_.contact(contact, false); }
        void PreSolve(b2Contact* contact, const b2Manifold*) override {
            // Set again before each solve, since a new contact starts with the engine's own mix.
            // Restitutions 0.2 and 0.8 give 0.5 here, where the engine would use 0.8.
            contact->SetRestitution(
                0.5f * (contact->GetFixtureA()->GetRestitution() + contact->GetFixtureB()->GetRestitution()));
        }

    private:
        Impl& impl_;
    };

    Listener listener{*this};  // declared first: the world may report to it until it is gone
    b2World world;
    std::vector<BodySlot> bodies;
    std::vector<std::uint32_t> free_bodies;
    std::vector<ColliderSlot> colliders;
    std::vector<std::uint32_t> free_colliders;
    std::vector<std::uint32_t> pushed;  // bodies with a waiting force or torque
    // Counted separately because the bodies vector also contains free slots.
    std::size_t live_bodies = 0;
    bool paused = false;
    bool warned_non_finite = false;
    bool warned_speed = false;

    explicit Impl(Vec2 gravity) : world(to_b2(gravity)) { world.SetContactListener(&listener); }

    // Returns null for an empty, out-of-range, removed or outdated id; the public methods rely on
    // this to accept old ids. The pointer is good until a body is added, which may move the slots.
    BodySlot* body(BodyId id) {
        if (id.generation == 0 || id.index >= bodies.size()) return nullptr;
        BodySlot& s = bodies[id.index];
        return s.body && s.generation == id.generation ? &s : nullptr;
    }
    const BodySlot* body(BodyId id) const { return const_cast<Impl*>(this)->body(id); }

    ColliderSlot* collider(ColliderId id) {
        if (id.generation == 0 || id.index >= colliders.size()) return nullptr;
        ColliderSlot& s = colliders[id.index];
        return s.fixture && s.generation == id.generation ? &s : nullptr;
    }
    const ColliderSlot* collider(ColliderId id) const { return const_cast<Impl*>(this)->collider(id); }

    std::uint32_t body_index(b2Fixture* f) const {
        // Needs the collider slot to be still filled in, which holds during callbacks because
        // slots are released only after the engine has destroyed the fixture.
        return colliders[static_cast<std::uint32_t>(f->GetUserData().pointer)].body;
    }

    // Both bodies record each other, so either side can be asked. The two are different bodies,
    // since the engine does not collide fixtures of the same body.
    void contact(b2Contact* c, bool began) {
        const std::uint32_t a = body_index(c->GetFixtureA());
        const std::uint32_t b = body_index(c->GetFixtureB());
        note(a, b, began);
        note(b, a, began);
    }

    // The engine reports contacts per pair of fixtures, while the list has one entry per body. If
    // two colliders of a crate land on one floor, the first begin adds the entry with count 1 and
    // the second raises it to 2; the first end lowers it to 1 and the second removes it. Both
    // vectors must change together, as they share their indices.
    void note(std::uint32_t self, std::uint32_t other, bool began) {
        BodySlot& s = bodies[self];
        const BodyId other_id{other, bodies[other].generation};
        auto it = std::find_if(s.touching.begin(), s.touching.end(),
                               [&](const Touch& t) { return t.body == other_id; });
        const auto k = static_cast<std::size_t>(it - s.touching.begin());
        if (began) {
            if (it != s.touching.end()) {
                ++s.touch_pairs[k];
            } else {
                s.touching.push_back({other_id, bodies[other].entity});
                s.touch_pairs.push_back(1);
            }
        } else if (it != s.touching.end() && --s.touch_pairs[k] == 0) {
            s.touching.erase(it);
            s.touch_pairs.erase(s.touch_pairs.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }

    // Returns true when the caller must stop. Callers look up the body first, so an old id is
    // ignored without using up the single warning that all of them share.
    bool refuse_non_finite(bool ok) {
        if (!ok && !warned_non_finite) {
            warned_non_finite = true;
            log::warn("Ignoring a physics push that is not finite (further ones are ignored silently)");
        }
        return !ok;
    }

    // How many internal steps keep every body within the engine's per-step limits.
    int substeps(float dt) {
        const float g = length(from_b2(world.GetGravity()));
        float worst = 0.0f;
        float fastest = 0.0f;
        float fastest_turn = 0.0f;
        for (const BodySlot& s : bodies) {
            const b2Body* b = s.body;
            // Free slots have no body, and static bodies do not move, so neither can call for more
            // substeps.
            if (!b || b->GetType() == b2_staticBody) continue;
            float v = b->GetLinearVelocity().Length();
            float w = std::abs(b->GetAngularVelocity());
            if (b->GetType() == b2_dynamicBody) {
                const float m = b->GetMass();
                // Adds the speed that gravity and waiting forces could give over the whole dt, as
                // if all pointed along the motion, so the estimate errs high. At 40 units per
                // second with gravity 10 and dt = 0.1 it is 41, and 41 * 0.1 / 1.5 = 2.73 asks for
                // 3 substeps.
                v += dt * (g * std::abs(b->GetGravityScale()) + (m > 0.0f ? length(s.force) / m : 0.0f));
                // GetInertia is about the body's origin, while a torque turns the body about its
                // centre of mass, so the offset term is removed first.
                const float inertia = b->GetInertia() - m * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
                if (!b->IsFixedRotation() && inertia > 0.0f) w += dt * std::abs(s.torque) / inertia;
            }
            fastest = std::max(fastest, v);
            fastest_turn = std::max(fastest_turn, w);
            worst = std::max({worst, v * dt / kStepTranslation, w * dt / kStepRotation});
        }
        // The cap is compared as a float before the conversion, because turning a huge or infinite
        // value into an int is undefined. A world at rest still gets one step.
        const int n = worst > float(kMaxSubsteps) ? kMaxSubsteps : std::max(1, int(std::ceil(worst)));
        if (!warned_speed && (fastest * dt / n > b2_maxTranslation || fastest_turn * dt / n > b2_maxRotation)) {
            warned_speed = true;
            log::warn("A body moves faster than the physics allows (" + number(max_speed(dt)) +
                      " units per second at this step); it is slowed down");
        }
        return n;
    }

    void step(float dt) {
        // Returning here leaves waiting forces in place, so pushes made while paused add up and
        // act in the first step after resuming.
        if (paused || !finite(dt) || !(dt > 0.0f)) return;
        const int n = substeps(dt);
        const float h = dt / float(n);
        for (int i = 0; i < n; ++i) {
            // The engine clears its forces after each Step, so they are applied again for every
            // substep; otherwise a push would act for only 1/n of the time. Passing true wakes a
            // sleeping body.
            for (std::uint32_t p : pushed) {
                BodySlot& s = bodies[p];
                s.body->ApplyForceToCenter(to_b2(s.force), true);
                s.body->ApplyTorque(s.torque, true);
            }
            world.Step(h, kVelocityIterations, kPositionIterations);
        }
        // Cleared only after the last substep, because each one reads the same totals.
        for (std::uint32_t p : pushed) {
            bodies[p].force = {};
            bodies[p].torque = 0.0f;
            bodies[p].pushed = false;
        }
        pushed.clear();
    }

    // Forces, impulses and mass changes are for dynamic bodies; for other kinds the call is
    // dropped silently.
    BodySlot* pushable(BodyId id) {
        BodySlot* s = body(id);
        return s && s->body->GetType() == b2_dynamicBody ? s : nullptr;
    }

    void push(BodySlot& s, std::uint32_t index) {
        // A body may be listed only once: step applies the summed force per entry, so a second
        // entry would double it.
        if (s.pushed) return;
        s.pushed = true;
        pushed.push_back(index);
    }
};

PhysicsWorld::PhysicsWorld(Vec2 gravity) : impl_(std::make_unique<Impl>(gravity)) {}
PhysicsWorld::~PhysicsWorld() = default;
// Moving hands over the pointer and leaves the Impl where it is, so the listener's references stay
// valid. The source is left without an Impl and may then only be destroyed or assigned to.
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::step(float dt) { impl_->step(dt); }
void PhysicsWorld::set_paused(bool paused) { impl_->paused = paused; }
bool PhysicsWorld::paused() const { return impl_->paused; }

Vec2 PhysicsWorld::gravity() const { return from_b2(impl_->world.GetGravity()); }

void PhysicsWorld::set_gravity(Vec2 gravity) {
    if (!finite(gravity)) {
        log::warn("Ignoring a physics gravity that is not finite");
        return;
    }
    impl_->world.SetGravity(to_b2(gravity));
}

BodyId PhysicsWorld::add_body(const BodyDesc& d) {
    // Everything is checked before a slot is taken, so a refusal leaves the world unchanged.
    if (!finite(d.position) || !finite(d.rotation) || !finite(d.linear_velocity) || !finite(d.angular_velocity) ||
        !finite(d.gravity_scale) || !finite(d.linear_damping) || !finite(d.angular_damping) ||
        d.linear_damping < 0.0f || d.angular_damping < 0.0f) {
        log::warn("Refused a physics body for entity " + std::to_string(d.entity) +
                  ": its values must be finite and its damping not negative");
        return {};
    }
    Impl& m = *impl_;
    const std::uint32_t i = take_slot(m.bodies, m.free_bodies);
    b2BodyDef def;
    def.type = to_b2(d.kind);
    def.position = to_b2(d.position);
    def.angle = d.rotation;
    def.linearVelocity = to_b2(d.linear_velocity);
    def.angularVelocity = d.angular_velocity;
    def.linearDamping = d.linear_damping;
    def.angularDamping = d.angular_damping;
    def.gravityScale = d.gravity_scale;
    def.fixedRotation = d.fixed_rotation;
    def.userData.pointer = i;
    BodySlot& s = m.bodies[i];
    s.body = m.world.CreateBody(&def);
    s.entity = d.entity;
    ++m.live_bodies;
    return {i, s.generation};
}

bool PhysicsWorld::remove_body(BodyId id) {
    Impl& m = *impl_;
    BodySlot* s = m.body(id);
    if (!s) return false;
    // Destroying reports the end of every contact, which clears both sides' lists, and wakes
    // the bodies that rested on it.
    m.world.DestroyBody(s->body);
    // The slots are released only after DestroyBody, because its end-of-contact callbacks still
    // read the collider's body index and match touch entries by the body's current generation.
    for (std::uint32_t c : s->colliders) release_slot(m.colliders, m.free_colliders, c);
    // A waiting push must go too, or the next step would apply it through a null body pointer or
    // to whichever body reuses the slot.
    std::erase(m.pushed, id.index);
    release_slot(m.bodies, m.free_bodies, id.index);
    --m.live_bodies;
    return true;
}

bool PhysicsWorld::contains(BodyId id) const { return impl_->body(id) != nullptr; }
std::size_t PhysicsWorld::body_count() const { return impl_->live_bodies; }

ColliderId PhysicsWorld::add_collider(BodyId id, const ColliderDesc& d) {
    Impl& m = *impl_;
    if (!m.body(id)) {
        log::warn("Refused a collider for a body that does not exist");
        return {};
    }
    const EngineShape shape = make_shape(d.shape);
    std::string fault = shape.fault;
    if (fault.empty() && (!finite(d.density) || d.density < 0.0f || !finite(d.friction) || d.friction < 0.0f ||
                          !finite(d.restitution) || d.restitution < 0.0f)) {
        fault = "density, friction and restitution must be finite and not negative";
    }
    if (!fault.empty()) {
        log::warn("Refused a collider for entity " + std::to_string(m.body(id)->entity) + ": " + fault);
        return {};
    }
    const std::uint32_t i = take_slot(m.colliders, m.free_colliders);
    BodySlot& s = m.bodies[id.index];  // after take_slot: only the collider slots may have moved
    b2FixtureDef def;
    // CreateFixture makes its own copy of the shape, so the local one need only last until that
    // call.
    def.shape = shape.shape;
    def.density = d.density;
    def.friction = d.friction;
    def.restitution = d.restitution;
    def.isSensor = d.sensor;
    def.filter.categoryBits = d.layers.memberships;
    def.filter.maskBits = d.layers.filters;
    def.userData.pointer = i;
    ColliderSlot& c = m.colliders[i];
    c.body = id.index;
    c.debug_colour = d.debug_colour;
    c.fixture = s.body->CreateFixture(&def);
    s.colliders.push_back(i);
    return {i, c.generation};
}

bool PhysicsWorld::contains(ColliderId id) const { return impl_->collider(id) != nullptr; }

BodyId PhysicsWorld::body_of(ColliderId id) const {
    const ColliderSlot* c = impl_->collider(id);
    // The current generation is the right one here, because a live collider's body cannot have
    // been replaced.
    return c ? BodyId{c->body, impl_->bodies[c->body].generation} : BodyId{};
}

void PhysicsWorld::set_sensor(ColliderId id, bool sensor) {
    ColliderSlot* c = impl_->collider(id);
    // An unchanged value returns early, which avoids waking sleeping neighbours for nothing.
    if (!c || c->fixture->IsSensor() == sensor) return;
    c->fixture->SetSensor(sensor);
    // A static collider cannot wake what rests on it; without this a sleeping body would stay
    // on a platform that has just become passable.
    wake_around(c->fixture->GetBody());
}

bool PhysicsWorld::is_sensor(ColliderId id) const {
    const ColliderSlot* c = impl_->collider(id);
    return c && c->fixture->IsSensor();
}

void PhysicsWorld::set_layers(ColliderId id, Layers layers) {
    ColliderSlot* c = impl_->collider(id);
    if (!c) return;
    // Starting from the current filter keeps its group index, which Layers does not carry.
    b2Filter f = c->fixture->GetFilterData();
    f.categoryBits = layers.memberships;
    f.maskBits = layers.filters;
    c->fixture->SetFilterData(f);  // contacts it ends wake their bodies
}

Layers PhysicsWorld::layers(ColliderId id) const {
    const ColliderSlot* c = impl_->collider(id);
    if (!c) return {};
    const b2Filter& f = c->fixture->GetFilterData();
    return {f.categoryBits, f.maskBits};
}

void PhysicsWorld::set_debug_colour(ColliderId id, Colour colour) {
    if (ColliderSlot* c = impl_->collider(id)) c->debug_colour = colour;
}

Colour PhysicsWorld::debug_colour(ColliderId id) const {
    const ColliderSlot* c = impl_->collider(id);
    return c ? c->debug_colour : Colour{};
}

// An unknown id reads as Static, just as the other getters return zero values, so contains is the
// way to tell a missing body from a real answer.
BodyKind PhysicsWorld::kind(BodyId id) const {
    const BodySlot* s = impl_->body(id);
    return s ? from_b2(s->body->GetType()) : BodyKind::Static;
}

std::uint64_t PhysicsWorld::entity(BodyId id) const {
    const BodySlot* s = impl_->body(id);
    return s ? s->entity : 0;
}

Vec2 PhysicsWorld::position(BodyId id) const {
    const BodySlot* s = impl_->body(id);
    return s ? from_b2(s->body->GetPosition()) : Vec2{};
}

float PhysicsWorld::rotation(BodyId id) const {
    const BodySlot* s = impl_->body(id);
    return s ? s->body->GetAngle() : 0.0f;
}

void PhysicsWorld::set_transform(BodyId id, Vec2 position, float rotation) {
    BodySlot* s = impl_->body(id);
    if (!s || impl_->refuse_non_finite(finite(position) && finite(rotation))) return;
    s->body->SetTransform(to_b2(position), rotation);
    // The engine does not wake a body it teleports. Contacts are not ended until the next step, so
    // the list still names the bodies it rested against before the move, and they wake to fall or
    // settle.
    wake_around(s->body);
}

Vec2 PhysicsWorld::linear_velocity(BodyId id) const {
    const BodySlot* s = impl_->body(id);
    return s ? from_b2(s->body->GetLinearVelocity()) : Vec2{};
}

// Goes through body rather than pushable because kinematic bodies are driven by their velocity;
// the engine ignores the call for static ones.
void PhysicsWorld::set_linear_velocity(BodyId id, Vec2 velocity) {
    BodySlot* s = impl_->body(id);
    if (!s || impl_->refuse_non_finite(finite(velocity))) return;
    s->body->SetLinearVelocity(to_b2(velocity));
}

float PhysicsWorld::angular_velocity(BodyId id) const {
    const BodySlot* s = impl_->body(id);
    return s ? s->body->GetAngularVelocity() : 0.0f;
}

void PhysicsWorld::set_angular_velocity(BodyId id, float velocity) {
    BodySlot* s = impl_->body(id);
    if (!s || impl_->refuse_non_finite(finite(velocity))) return;
    s->body->SetAngularVelocity(velocity);
}

MassProperties PhysicsWorld::mass(BodyId id) const {
    const BodySlot* s = impl_->body(id);
    if (!s) return {};
    b2MassData m;
    s->body->GetMassData(&m);
    // Converts to inertia about the centre of mass, the form that set_mass accepts, so a result
    // can be passed back.
    return {m.mass, from_b2(m.center), m.I - m.mass * b2Dot(m.center, m.center)};
}

void PhysicsWorld::set_mass(BodyId id, const MassProperties& mass) {
    BodySlot* s = impl_->pushable(id);
    if (!s) return;
    if (!finite(mass.mass) || !(mass.mass > 0.0f) || !finite(mass.centre) || !finite(mass.inertia) ||
        mass.inertia < 0.0f) {
        log::warn("Ignoring mass properties for entity " + std::to_string(s->entity) +
                  ": the mass must be positive and every value finite");
        return;
    }
    b2MassData m;
    m.mass = mass.mass;
    m.center = to_b2(mass.centre);
    // The engine wants inertia about the body's origin: mass 2 at (3,0) with inertia 5 becomes 5 +
    // 2 * 9 = 23. Adding a collider with positive density later makes the engine recompute the
    // mass from the fixtures, which replaces these values.
    m.I = mass.inertia + mass.mass * b2Dot(m.center, m.center);
    s->body->SetMassData(&m);
}

void PhysicsWorld::apply_force(BodyId id, Vec2 force) {
    BodySlot* s = impl_->pushable(id);
    if (!s || impl_->refuse_non_finite(finite(force))) return;
    // Calls before a step add up: (1,0) and then (0,2) act as (1,2), sharing one entry in the
    // waiting list with any torque.
    s->force = {s->force.x + force.x, s->force.y + force.y};
    impl_->push(*s, id.index);
}

void PhysicsWorld::apply_torque(BodyId id, float torque) {
    BodySlot* s = impl_->pushable(id);
    if (!s || impl_->refuse_non_finite(finite(torque))) return;
    s->torque += torque;
    impl_->push(*s, id.index);
}

// Changes the velocity at once, even while paused, and so is not repeated per substep as a force
// is.
void PhysicsWorld::apply_impulse(BodyId id, Vec2 impulse) {
    BodySlot* s = impl_->pushable(id);
    if (!s || impl_->refuse_non_finite(finite(impulse))) return;
    s->body->ApplyLinearImpulseToCenter(to_b2(impulse), true);
}

void PhysicsWorld::apply_angular_impulse(BodyId id, float impulse) {
    BodySlot* s = impl_->pushable(id);
    if (!s || impl_->refuse_non_finite(finite(impulse))) return;
    s->body->ApplyAngularImpulse(impulse, true);
}

// The span looks into the live list, so a step or a removal may change it or leave it dangling;
// copy the entries before doing either in a loop.
std::span<const Touch> PhysicsWorld::touching(BodyId id) const {
    const BodySlot* s = impl_->body(id);
    return s ? std::span<const Touch>(s->touching) : std::span<const Touch>();
}

namespace {

// The engine reports fixtures in no particular order, and each accepted hit shortens the ray to
// its fraction, so the last one stored is the nearest. After a hit at 0.7 and one at 0.3, a wall
// at 0.5 is no longer reported.
class ClosestSolid final : public b2RayCastCallback {
public:
    ClosestSolid(Layers layers, const b2Body* ignore) : layers_(layers), ignore_(ignore) {}

    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        const b2Filter& filter = f->GetFilterData();
        // Both sides must agree, as in a collision. A ray with memberships 1 and filters 2 hits a
        // collider of category 2 with mask 3, but passes one with mask 2, since 2 & 1 is 0.
        if (f->IsSensor() || f->GetBody() == ignore_ || !(filter.categoryBits & layers_.filters) ||
            !(filter.maskBits & layers_.memberships)) {
            return -1.0f;  // not this one: go on as if it were not there
        }
        hit = f;
        // The body and entity are left blank for ray_cast to fill in, as this class does not see
        // the slots.
        found = {{}, 0, from_b2(point), from_b2(normal), fraction};
        return fraction;  // only nearer hits from now on
    }

    b2Fixture* hit = nullptr;
    RayHit found;

private:
    Layers layers_;
    const b2Body* ignore_;
};

}  // namespace

std::optional<RayHit> PhysicsWorld::ray_cast(Vec2 from, Vec2 to, Layers layers, BodyId ignore) const {
    // The engine requires a ray of some length, so equal end points count as no hit.
    if (!finite(from) || !finite(to) || from == to) return std::nullopt;
    const BodySlot* skip = impl_->body(ignore);
    // An unknown ignore id becomes a null pointer, which matches no fixture's body, so nothing is
    // skipped.
    ClosestSolid cb(layers, skip ? skip->body : nullptr);
    impl_->world.RayCast(&cb, to_b2(from), to_b2(to));
    if (!cb.hit) return std::nullopt;
    const std::uint32_t b = impl_->body_index(cb.hit);
    cb.found.body = {b, impl_->bodies[b].generation};
    cb.found.entity = impl_->bodies[b].entity;
    return cb.found;
}

std::vector<DebugLine> PhysicsWorld::debug_lines() const {
    std::vector<DebugLine> out;
    for (const ColliderSlot& c : impl_->colliders) {
        if (!c.fixture) continue;
        const b2Transform& xf = c.fixture->GetBody()->GetTransform();
        const b2Shape* shape = c.fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            const b2Vec2 centre = b2Mul(xf, circle->m_p);
            const float r = circle->m_radius;
            const float step = 2.0f * std::numbers::pi_v<float> / kCircleSegments;
            b2Vec2 prev = centre + b2Vec2(r, 0.0f);
            for (int i = 1; i <= kCircleSegments; ++i) {
                // The modulo brings the last point back to angle 0, so the outline closes exactly
                // on its first point without rounding error.
                const float a = step * float(i % kCircleSegments);
                const b2Vec2 next = centre + b2Vec2(r * std::cos(a), r * std::sin(a));
                out.push_back({from_b2(prev), from_b2(next), c.debug_colour});
                prev = next;
            }
            // A spoke along the body's local x axis makes a circle's rotation visible; with it a
            // circle yields 17 lines.
            out.push_back({from_b2(centre), from_b2(centre + r * xf.q.GetXAxis()), c.debug_colour});
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            for (int i = 0; i < poly->m_count; ++i) {
                const b2Vec2 a = b2Mul(xf, poly->m_vertices[i]);
                // Wraps to vertex 0 after the last one, so the final edge closes the polygon.
                const b2Vec2 b = b2Mul(xf, poly->m_vertices[(i + 1) % poly->m_count]);
                out.push_back({from_b2(a), from_b2(b), c.debug_colour});
            }
        }
    }
    return out;
}

}  // namespace brennic::physics
