/*
 * Turns plain descriptions of actors into entities: kaleidoscope forms, tile sprites and physics
 * bodies. Spawning goes through commands, and a kaleidoscope form is a parent whose children take
 * their mesh and material from layer_look. insert_body queues work on the world itself, so a body
 * takes the pose its entity has when the queue is applied. ActorsPlugin registers the per-kind
 * init systems and the wind particle update, all in the Update schedule.
 */
#include "game/cast/actors/actors.h"

#include <atomic>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "game/base/colour.h"
#include "game/cast/actors/wind_particles.h"
#include "game/cast/cast.h"

namespace brennic::game {

namespace {
// Atomic, so the count stays right when pictures are created and destroyed on different threads.
std::atomic<std::size_t> g_live_pictures{0};
}

SvgPicture::SvgPicture(std::string n, std::string d, render::Image i, glm::vec2 s)
    : name(std::move(n)), document(std::move(d)), image(std::move(i)), size(s) {
    ++g_live_pictures;
}
SvgPicture::~SvgPicture() { --g_live_pictures; }
std::size_t SvgPicture::live() { return g_live_pictures.load(); }

// Maps a position to 0..59; positions with the same x + y share a value. The arithmetic is
// unsigned so that overflow wraps instead of being undefined. For example (1, 0) gives 2116090315
// % 60 = 55, while (-1, 0) gives -55, which the last line lifts to 5.
int64_t wind_delay(int32_t x, int32_t y) {
    const uint32_t sum = uint32_t(x) + uint32_t(y);
    const int32_t product = int32_t(sum * 2116090315u);
    int64_t r = int64_t(product) % 60;
    return r < 0 ? r + 60 : r;
}

// Yields whole depths from -1 down to -800, repeating every 800 seeds: 1650 leaves 50 and gives
// -51.
float seed_depth(uint32_t s) { return -1.0f - std::fmod(float(s), 800.0f); }

ecs::Entity spawn_kaleidoscope(ecs::Commands& commands, ecs::Entity parent, const Kaleidoscope& k, float depth) {
    ecs::Transform t = ecs::Transform::from_xyz(0.0f, 0.0f, depth);
    t.scale = glm::vec3(k.scale);
    const ecs::Entity form =
        commands.spawn(KaleidoscopeForm{}, t, ecs::GlobalTransform{}, ecs::Visibility::Inherited).set_parent(parent).id();
    kaleidoscope_form_children(commands, form, k);
    return form;
}

LayerLook layer_look(const KaleidoscopeLayer& l) {
    LayerLook look;
    look.mesh.half_size = 8.0f * l.size;
    look.material.colour = to_srgba(Hsla{l.hue, 1.0f, l.lightness, 0.5f}).to_linear();
    look.material.folds = uint32_t(l.count);
    const float ratio = l.inner / l.size;
    // A layer of radius 0 covers nothing: its ratio would be infinite or undefined.
    look.material.ratio = std::isfinite(ratio) ? ratio : 0.0f;
    look.material.phase = l.param_a;
    look.material.param = 0.0f;
    // A NaN size fails the first comparison and an infinite one the second, so both are hidden
    // along with zero and negative sizes.
    look.drawn = look.mesh.half_size > 0.0f && std::isfinite(look.mesh.half_size);
    return look;
}

void kaleidoscope_form_children(ecs::Commands& commands, ecs::Entity form, const Kaleidoscope& k) {
    float depth = 0.0f;
    for (const KaleidoscopeLayer& layer : k.layers) {
        const LayerLook look = layer_look(layer);
        commands
            .spawn(look.mesh, look.material, ecs::Transform::from_xyz(0.0f, 0.0f, depth), ecs::GlobalTransform{},
                   look.drawn ? ecs::Visibility::Inherited : ecs::Visibility::Hidden)
            .set_parent(form);
        // Hidden layers take up a depth step too, so a layer's depth depends only on its index:
        // the third sits at 0.2.
        depth += 0.1f;
    }
}

void spawn_tile(ecs::Commands& commands, ecs::Entity parent, uint32_t index, render::LinearRgba colour, bool flip,
                const CastHandles& handles, float depth) {
    // Without both texture and layout no entity is spawned, and the caller is not told.
    if (!handles.texture || !handles.layout) return;
    ecs::Transform t = ecs::Transform::from_xyz(0.0f, 0.0f, depth);
    t.scale = {1.0f / 32.0f, 1.0f / 32.0f, 1.0f};
    commands.spawn(ActorSprite{index, colour, flip, *handles.texture}, t, ecs::GlobalTransform{}, ecs::Visibility::Inherited)
        .set_parent(parent);
}

void insert_body(ecs::EntityCommands entity, BodyPlan plan) {
    // The lambda is mutable because it fills the pose into its own copy of the plan.
    entity.queue([plan = std::move(plan)](ecs::World& w, ecs::Entity e) mutable {
        auto* physics = w.try_resource_mut<physics::Physics>();
        if (!physics) return;
        if (const auto* t = w.get<ecs::Transform>(e)) {
            plan.body.position = {t->translation.x, t->translation.y};
            plan.body.rotation = glm::roll(t->rotation);
        }
        const physics::RigidBody rb = physics->attach(e, plan.body);
        for (const physics::ColliderDesc& c : plan.colliders) physics->world.add_collider(rb.id, c);
        // With a circle radius given, the mass is set from that circle, after the colliders are in
        // place, and not from their shapes.
        if (plan.mass_circle_radius)
            physics->world.set_mass(rb.id, physics::mass_of(physics::Circle{*plan.mass_circle_radius}, 1.0f));
        w.insert(e, rb);
    });
}

void ActorsPlugin::build(ecs::App& app) const {
    app.add_system(ecs::Schedule::Update, fauna::init, "fauna::init");
    app.add_system(ecs::Schedule::Update, forage::init, "forage::init");
    app.add_system(ecs::Schedule::Update, relic::init, "relic::init");
    app.add_system(ecs::Schedule::Update, light::init, "light::init");
    app.add_system(ecs::Schedule::Update, plant::init, "plant::init");
    app.add_system(ecs::Schedule::Update, item::init, "item::init");
    app.add_system(ecs::Schedule::Update, npc::init, "npc::init");
    app.add_system(ecs::Schedule::Update, turret::init, "turret::init");
    app.add_system(ecs::Schedule::Update, wind::init, "wind::init");
    app.add_system(ecs::Schedule::Update, numen::init, "numen::init");
    app.add_system(ecs::Schedule::Update, background::init, "background::init");
    app.add_system(ecs::Schedule::Update, update_wind_particles, "update_wind_particles");
}

}  // namespace brennic::game
