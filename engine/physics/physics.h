#pragma once
// The 2D rigid-body physics of the game: a world of bodies with colliders, stepped at the fixed
// rate, with a paused clock, contact lists and a plain debug drawing. The engine underneath stays
// behind this header: game code stores the small ids below in its components and never sees it.
//
// Units are world units, one per cave cell; angles are radians, counter-clockwise.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace brennic::physics {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// A colour in linear light (the renderer's blending space).
struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Colour&, const Colour&) = default;
};

enum class BodyKind : std::uint8_t {
    // Contacts, sensor overlaps included, arise only where at least one body is dynamic.
    Static,     // never moves
    Kinematic,  // moved by its velocity alone: no gravity, no forces, pushed by nothing
    Dynamic,    // moved by gravity, forces, impulses and contacts
};

// Handles. A removed body or collider's id never names a later one (the slot's generation
// moves on); every call given a stale or empty id does nothing and answers with a default.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no body
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const BodyId&, const BodyId&) = default;
};

struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no collider
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const ColliderId&, const ColliderId&) = default;
};

// Collider shapes, in the body's own frame.
struct Circle {
    float radius = 0.5f;
    Vec2 centre{};
};
struct Box {
    Vec2 size{1.0f, 1.0f};  // full side lengths
    Vec2 centre{};
};
struct Triangle {
    Vec2 a{}, b{}, c{};  // either winding
};
using Shape = std::variant<Circle, Box, Triangle>;

// Collision layers: a collider belongs to the layers of `memberships` and meets the layers of
// `filters`. Two colliders interact only when each one's filters hold a layer of the other.
inline constexpr std::uint16_t kAllLayers = 0xFFFF;
struct Layers {
    std::uint16_t memberships = kAllLayers;
    std::uint16_t filters = kAllLayers;
    friend bool operator==(const Layers&, const Layers&) = default;
};

struct BodyDesc {
    BodyKind kind = BodyKind::Dynamic;
    Vec2 position{};
    float rotation = 0.0f;
    Vec2 linear_velocity{};
    float angular_velocity = 0.0f;
    float linear_damping = 0.0f;
    float angular_damping = 0.0f;
    float gravity_scale = 1.0f;
    bool fixed_rotation = false;
    std::uint64_t entity = 0;  // the game entity this body belongs to
};

inline constexpr Colour kDefaultDebugColour{0.6f, 0.6f, 0.9f, 1.0f};

struct ColliderDesc {
    Shape shape{};
    float density = 1.0f;  // mass per unit area; the body's mass follows from its colliders
    float friction = 0.5f;     // a contact takes the square root of the two values' product
    float restitution = 0.0f;  // a contact bounces with the average of its two colliders' values
    bool sensor = false;       // reports overlaps, never pushes
    Layers layers{};
    Colour debug_colour = kDefaultDebugColour;
};

// Mass, centre of mass (body frame) and rotational inertia about the centre of mass.
struct MassProperties {
    float mass = 0.0f;
    Vec2 centre{};
    float inertia = 0.0f;
};

// The mass properties of a shape of the given density.
MassProperties mass_of(const Shape& shape, float density);

// One body that another currently touches or overlaps.
struct Touch {
    BodyId body{};
    std::uint64_t entity = 0;
    friend bool operator==(const Touch&, const Touch&) = default;
};

struct RayHit {
    BodyId body{};
    std::uint64_t entity = 0;
    Vec2 point{};
    Vec2 normal{};
    float fraction = 0.0f;  // along the ray, 0 at its start and 1 at its end
};

struct DebugLine {
    Vec2 a{}, b{};
    Colour colour{};
};

// The engine moves a body at most 2 units per internal step. step() splits a fixed step into as
// many as kMaxSubsteps internal steps when a body is fast, so bodies up to this speed keep their
// velocity at the given step length; anything faster is slowed to it.
inline constexpr int kMaxSubsteps = 8;
float max_speed(float dt);

class PhysicsWorld {
public:
    static constexpr Vec2 kDefaultGravity{0.0f, -80.0f};

    explicit PhysicsWorld(Vec2 gravity = kDefaultGravity);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

    // Advances the world by dt seconds, unless paused. Forces and torques applied since the
    // last step act over this one and are then cleared; while paused they wait.
    void step(float dt);
    void set_paused(bool paused);
    bool paused() const;

    Vec2 gravity() const;
    void set_gravity(Vec2 gravity);

    // Bodies. An invalid description (a value that is not finite, a negative damping) is
    // refused with a logged line and an empty id.
    BodyId add_body(const BodyDesc& desc);
    // Removes the body and its colliders; the bodies it touched drop it from their lists and
    // wake, so nothing stays resting on a body that has gone.
    bool remove_body(BodyId body);
    bool contains(BodyId body) const;
    std::size_t body_count() const;

    // Colliders. An invalid shape or material is refused with a logged line and an empty id.
    ColliderId add_collider(BodyId body, const ColliderDesc& desc);
    bool contains(ColliderId collider) const;
    BodyId body_of(ColliderId collider) const;
    void set_sensor(ColliderId collider, bool sensor);
    bool is_sensor(ColliderId collider) const;
    void set_layers(ColliderId collider, Layers layers);
    Layers layers(ColliderId collider) const;
    void set_debug_colour(ColliderId collider, Colour colour);
    Colour debug_colour(ColliderId collider) const;

    // Body state.
    BodyKind kind(BodyId body) const;
    std::uint64_t entity(BodyId body) const;
    Vec2 position(BodyId body) const;
    float rotation(BodyId body) const;
    void set_transform(BodyId body, Vec2 position, float rotation);
    Vec2 linear_velocity(BodyId body) const;
    void set_linear_velocity(BodyId body, Vec2 velocity);
    float angular_velocity(BodyId body) const;
    void set_angular_velocity(BodyId body, float velocity);
    MassProperties mass(BodyId body) const;
    // Sets a dynamic body's mass outright (for a body without colliders); adding a collider with
    // density afterwards recomputes the mass from the colliders.
    void set_mass(BodyId body, const MassProperties& mass);

    // Pushes on dynamic bodies, through their centre of mass. Forces and torques accumulate
    // until the next step; impulses change the velocity at once. Values that are not finite
    // are ignored (the first one is logged).
    void apply_force(BodyId body, Vec2 force);
    void apply_torque(BodyId body, float torque);
    void apply_impulse(BodyId body, Vec2 impulse);
    void apply_angular_impulse(BodyId body, float impulse);

    // The bodies this one touches or overlaps (sensors included), in the order the contacts
    // began. The span lives until the next step, removal or change of a collider.
    std::span<const Touch> touching(BodyId body) const;

    // The first solid collider the segment from `from` to `to` meets, skipping sensors, the
    // colliders that `layers` does not interact with (the rule of Layers) and `ignore`'s.
    std::optional<RayHit> ray_cast(Vec2 from, Vec2 to, Layers layers = {}, BodyId ignore = {}) const;

    // Every collider's outline in world coordinates, in its debug colour (circles as polygons
    // with a radius showing the body's rotation).
    std::vector<DebugLine> debug_lines() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brennic::physics
