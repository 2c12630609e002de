// The set-up systems of the actor kinds: each gives the pending actors of its kind their look,
// body and behaviours, then unmarks them.
#include <algorithm>
#include <bit>
#include <memory>

#include "core/fatal.h"
#include "core/log.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "engine/render/particles.h"
#include "engine/render/svg.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/util.h"
#include "game/cast/actors/actors.h"
#include "game/cast/actors/svg_document.h"
#include "game/cast/actors/wind_particles.h"
#include "game/cast/behaviours.h"
#include "game/cast/cast.h"
#include "game/cast/collisions.h"
#include "game/projectile/projectile.h"
#include "world/geography/template.h"

namespace brennic::game {

namespace {

constexpr render::LinearRgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Pixels per world unit of the SVG pictures.
constexpr float kSvgPixelsPerUnit = 64.0f;

// A call that names neither layers nor sensor gets a solid circle. The density gives the body its
// mass, unless the plan carries a mass_circle_radius.
physics::ColliderDesc circle(float radius, physics::Layers layers = {}, bool sensor = false, float density = 1.0f,
                             float restitution = 0.0f) {
    physics::ColliderDesc c;
    c.shape = physics::Circle{radius};
    c.layers = layers;
    c.sensor = sensor;
    c.density = density;
    c.restitution = restitution;
    return c;
}

physics::BodyDesc body(physics::BodyKind kind, float gravity_scale = 1.0f) {
    physics::BodyDesc d;
    d.kind = kind;
    d.gravity_scale = gravity_scale;
    return d;
}

ecs::Timer millis(uint32_t ms, ecs::Timer::Mode mode) { return ecs::Timer(double(ms) / 1000.0, mode); }

// The reference is valid even before CastHandles exists: the empty static takes its place, and
// spawn_tile then finds its handles absent and spawns nothing.
const CastHandles& handles(ecs::Ctx& c) {
    static const CastHandles none;
    const CastHandles* h = c.try_res<CastHandles>();
    return h ? *h : none;
}

// The item's sprite from the item table; a key missing from it stops the program.
uint32_t item_sprite(const brennic::Item& item) {
    const auto& lookup = ITEMS().lookup;
    const auto it = lookup.find(item);
    if (it == lookup.end()) throw Fatal("Undefined item asked for properties");
    return uint32_t(it->second.second);
}

// Rasterises first and spawns only on success, so a document that cannot be drawn costs a warning
// and leaves the parent without a child. The caller gets no sign of this and goes on to finish the
// actor.
void spawn_svg(ecs::Commands& commands, ecs::Entity parent, std::string name, std::string document, float depth) {
    std::string error;
    std::optional<render::Image> image = render::rasterise_svg(document, kSvgPixelsPerUnit, &error);
    if (!image) {
        log::warn("SVG " + name + " left undrawn: " + error);
        return;
    }
    // Worked out before the image is moved away. At 64 pixels per unit, an image 128 wide and 320
    // high covers 2 by 5 units.
    const glm::vec2 size{float(image->width) / kSvgPixelsPerUnit, float(image->height) / kSvgPixelsPerUnit};
    auto picture = std::make_shared<const SvgPicture>(std::move(name), std::move(document), std::move(*image), size);
    commands.spawn(SvgDrawing{std::move(picture)}, ecs::Transform::from_xyz(0.0f, -1.0f, depth), ecs::GlobalTransform{},
                   ecs::Visibility::Inherited)
        .set_parent(parent);
}

}  // namespace

namespace fauna {
// Form, body and temper all derive from the seed and layer count, so the same fauna comes out the
// same each time. Actors marked OutOfBounds are passed over but keep ActorPending, so a later run
// sets them up once that mark is gone.
void init(ecs::Ctx& c) {
    c.query<ecs::Entity, const Fauna&, const ActorBehaviour*, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>()
        .each([&](ecs::Entity e, const Fauna& f, const ActorBehaviour* b) {
            const uint32_t s = f.seed;
            const uint32_t a = seed_hash(s);
            // The cave places fauna with at least one layer; a count of 0 is taken as 1 so
            // that nothing divides by zero.
            const uint64_t layers = std::max<uint64_t>(f.layers, 1);
            const float n = float(layers);
            auto entity = c.commands().entity(e);
            // Stays unseen until age first runs on the Aging given below and makes it visible.
            entity.insert(ecs::Visibility::Hidden);
            spawn_kaleidoscope(c.commands(), e, Kaleidoscope::fauna_like(s, size_t(f.layers), 0.2f), seed_depth(s));
            BodyPlan plan{body(physics::BodyKind::Dynamic, 0.0f), {circle(1.0f, {2, 27}, false, 4.0f, 0.8f)}, {}};
            plan.body.linear_damping = 1.0f;
            plan.body.angular_damping = 1.0f;
            insert_body(entity, plan);
            // While Aging is present, the force systems leave the actor alone. The cooldown starts
            // as a fresh one-second timer, so a deadly fauna cannot hurt by touch until it has run
            // out.
            entity.insert(CollidingEntities{}, AttackCooldown{ecs::Timer(1.0, ecs::Timer::Mode::Once), 1.0f},
                          Aging{0.0f, 1.0f});
            // A missing ActorBehaviour counts as wild. The caged odds are 0 when s is a multiple
            // of 107, and random_push then acts only as the actor comes on stage; the wild branch
            // adds 1 and so avoids that case.
            if (b && b->behaviour == Captivity::Caged) {
                entity.insert(RandomForce{s % 107, float(s % 199) / n + 1.0f, float(s % 139) * 0.001f},
                              RandomImpulse{s % 197 + 50, float(s % 193) * 2.0f / n + 1.0f, float(s % 149) * 0.0005f},
                              AttractedToHome{10000.0f, 5.0f});
            } else {
                // Seeding from s fixes the danger q for this actor. With r = 0.5, four layers give
                // q = 0.5, over the 0.25 threshold, so the fauna is drawn to the character with
                // strength 32, shoots, and deals 0.5 by touch. With r no greater than 1, a single
                // layer cannot pass the threshold.
                Rng rng(uint64_t(s) + 0x2A700000001ull);
                const float r = rng.next_f32();
                const float q = r * (n * 0.25f);
                // Limits how far many layers weaken the force: for s % 7771 = 700 and 20 layers,
                // 700 / 7 + 50 gives 150, where dividing by 20 would give 85.
                const float cap = float(std::min<uint64_t>(layers, 7));
                entity.insert(RandomForce{s % 107 + 1, float(s % 7771) / cap + 50.0f, float(s % 1393) * 0.0005f},
                              RandomImpulse{s % 197 + 50, float(s % 2901) / n, float(s % 171) * 0.001f},
                              AttractedToCharacter{10000.0f, q > 0.25f ? q * 64.0f : 0.0f});
                if (q > 0.25f) {
                    // The cast keeps the low 32 bits, so a huge layer count can wrap this sum to
                    // 0; the test on m keeps the remainder from dividing by zero. Four layers give
                    // m = 9 and a speed from 0 to 8.
                    const uint32_t m = uint32_t(layers) + 5u;
                    const float speed = m <= 1 ? 0.0f : float(a % m);
                    entity.insert(ProjectileEmitter{millis(20 + a % 200, ecs::Timer::Mode::Repeating), 0, s, speed,
                                                    float(a % 7) * 0.8975979f, s % 5, 5.0f, q},
                                  Deadly{q});
                }
            }
            entity.remove<ActorPending>();
        });
}
}  // namespace fauna

namespace forage {
void init(ecs::Ctx& c) {
    c.query<ecs::Entity, const Forage&, const ActorBehaviour*, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>()
        .each([&](ecs::Entity e, const Forage& f, const ActorBehaviour* b) {
            const uint32_t s = f.seed;
            // One layer per full five set bits of the seed, plus one: 8 set bits give 8 / 5 + 1 =
            // 2, and the range is 1 to 7.
            const size_t k = size_t(std::popcount(s)) / 5 + 1;
            auto entity = c.commands().entity(e);
            spawn_kaleidoscope(c.commands(), e, Kaleidoscope::forage_like(s, k, 0.3f), seed_depth(s));
            // As a sensor the collider reports contacts without blocking. The last 0.2 sets the
            // mass to that of a circle of that radius at density 1, about 0.126.
            BodyPlan plan{body(physics::BodyKind::Dynamic, 0.0f), {circle(0.2f, {4, 1}, true)}, 0.2f};
            plan.body.linear_damping = 2.0f;
            plan.body.angular_damping = 0.2f;
            insert_body(entity, plan);
            if (b && b->behaviour == Captivity::Caged) {
                entity.insert(RandomForce{200, 1.0f, 0.2f}, AttractedToHome{10000.0f, 200.0f});
            } else {
                // attraction compares these limits with the squared distance plus 100: 140 lets
                // the character draw forage from within about 6.3 units, and 10000 lets its home
                // do so from within about 99.5.
                entity.insert(RandomForce{200, 10.0f, 0.2f}, AttractedToCharacter{140.0f, 400.0f},
                              AttractedToHome{10000.0f, 200.0f}, DespawnProtected{}, Stashable{});
            }
            entity.remove<ActorPending>();
        });
}
}  // namespace forage

namespace numen {
// A kinematic body follows its set velocity and not forces, so a numen turns steadily: spin 5
// gives an angular velocity of 1. Like fauna it starts hidden, and age shows it.
void init(ecs::Ctx& c) {
    c.query<ecs::Entity, const Numen&, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const Numen& m) {
            auto entity = c.commands().entity(e);
            entity.insert(ecs::Visibility::Hidden);
            spawn_kaleidoscope(c.commands(), e, Kaleidoscope::numen_like(m.seed, 1.5f), seed_depth(m.seed));
            BodyPlan plan{body(physics::BodyKind::Kinematic), {circle(1.0f, {2, 1}, false, 4.0f, 0.8f)}, {}};
            plan.body.angular_velocity = float(m.spin) * 0.2f;
            insert_body(entity, plan);
            entity.insert(Aging{0.0f, 0.2f});
            entity.remove<ActorPending>();
        });
}
}  // namespace numen

namespace relic {
void init(ecs::Ctx& c) {
    const CastHandles& h = handles(c);
    c.query<ecs::Entity, const Relic&, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const Relic& r) {
            auto entity = c.commands().entity(e);
            spawn_kaleidoscope(c.commands(), e, Kaleidoscope::relic_like(r.seed, 2, 2.0f, 0.5f, 0.3f), seed_depth(r.seed));
            // An unknown item throws here, which leaves the whole loop: relics after this one are
            // not reached in that run.
            spawn_tile(c.commands(), e, item_sprite(r.item), kWhite, false, h, -1.0f);
            insert_body(entity, BodyPlan{body(physics::BodyKind::Static, 0.0f), {circle(1.0f, {}, true)}, {}});
            entity.remove<ActorPending>();
        });
}
}  // namespace relic

namespace npc {
void init(ecs::Ctx& c) {
    c.query<ecs::Entity, const Npc&, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const Npc& n) {
            auto entity = c.commands().entity(e);
            // Stays empty for an inhabitant without a home, whose address is then just the default
            // one.
            std::optional<Address> second;
            if (n.lineage) second = n.lineage->address;
            spawn_kaleidoscope(c.commands(), e, Kaleidoscope::character_like(n.seed, n.address, second), 1.4f);
            // With no collider there is nothing to derive a mass from, so the 0.2 circle supplies
            // the one that the pull towards home acts on.
            BodyPlan plan{body(physics::BodyKind::Dynamic, 0.0f), {}, 0.2f};
            plan.body.angular_damping = 10.0f;
            insert_body(entity, plan);
            entity.insert(WorldLocation{}, AttractedToHome{10000.0f, 500.0f}, DespawnProtected{});
            entity.remove<ActorPending>();
        });
}
}  // namespace npc

namespace plant {
void init(ecs::Ctx& c) {
    const CastHandles& h = handles(c);
    c.query<ecs::Entity, const Plant&, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const Plant& p) {
            const uint32_t s = p.seed;
            const float z = (s & 4) ? 10.0f : -10.0f;
            if (p.kind != PlantKind::Giant) {
                uint32_t base = 512;
                switch (p.kind) {
                    case PlantKind::Red: base = 512; break;
                    case PlantKind::Green: base = 520; break;
                    case PlantKind::Blue: base = 516; break;
                    default: base = 524; break;
                }
                // The offset is 0, 3, 2, 1 for s % 4 = 0, 1, 2, 3; the outer remainder turns 4
                // into 0, so the index stays within the four sprites from base. A Red plant with
                // seed 5 takes sprite 512 + 3 = 515, flipped, at depth 10.
                spawn_tile(c.commands(), e, base + (4 - s % 4) % 4, p.colour.to_linear(), (s & 2) == 0, h, z);
            } else {
                const PlantScale scale = giant_plant_scale(s);
                spawn_svg(c.commands(), e, "generated", plant_document(p.colour, scale.horizontal, scale.vertical), z);
            }
            auto entity = c.commands().entity(e);
            insert_body(entity, BodyPlan{body(physics::BodyKind::Static), {}, {}});
            entity.remove<ActorPending>();
        });
}
}  // namespace plant

namespace background {
// The blueprint is found by the room's address, so nothing can be drawn before the room is known.
// Until InRoom is there and holds a room, the actor stays pending and is looked at again in the
// next run.
void init(ecs::Ctx& c) {
    const GeographyResource* geography = c.try_res<GeographyResource>();
    const ConfigResource* config = c.try_res<ConfigResource>();
    c.query<ecs::Entity, const Background&, const InRoom*, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const Background& b, const InRoom* in) {
            auto entity = c.commands().entity(e);
            if (!in) {
                if (!c.get<WorldLocation>(e)) entity.insert(WorldLocation{});
                return;
            }
            if (!in->room) return;
            if (geography && config) {
                const std::optional<Blueprint> found =
                    search_blueprints(geography->get(), in->room->address, config->config.secrets,
                                      [](const Blueprint& bp) { return bp.get_if<Blueprint::SvgBackground>() != nullptr; });
                if (found) {
                    const std::string& d = found->get_if<Blueprint::SvgBackground>()->path;
                    if (render::valid_path_data(d)) {
                        spawn_svg(c.commands(), e, "background", background_document(b.colour, d), -10.0f);
                    } else {
                        log::warn("Background of " + in->room->address.to_debug() + " left undrawn: bad path data");
                    }
                }
            }
            // Reached whether or not a picture was spawned, so a room with no background or with
            // bad path data is not searched, or warned about, again.
            entity.remove<WorldLocation>();
            entity.remove<ActorPending>();
        });
}
}  // namespace background

namespace turret {
void init(ecs::Ctx& c) {
    const CastHandles& h = handles(c);
    c.query<ecs::Entity, const Turret&, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const Turret& t) {
            const uint32_t s = t.seed;
            const uint32_t a = seed_hash(s);
            auto entity = c.commands().entity(e);
            // Picks among sprites 540 to 543 as plants do: seed 6 gives 540 + 2 = 542, unflipped
            // because its lowest bit is 0.
            spawn_tile(c.commands(), e, 540 + (4 - s % 4) % 4, t.colour.to_linear(), (s & 1) != 0, h, -1.0f);
            insert_body(entity, BodyPlan{body(physics::BodyKind::Static), {circle(0.5f, {}, true)}, {}});
            entity.insert(ProjectileEmitter{millis(20 + a % 500, ecs::Timer::Mode::Repeating), 0, s, float(a % 7 + 1),
                                            float(a % 50) * 0.01f, a % 3, 5.0f, 0.05f});
            entity.remove<ActorPending>();
        });
}
}  // namespace turret

namespace wind {
void init(ecs::Ctx& c) {
    c.query<ecs::Entity, const CastMember&, const Wind&, ActorPending&, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const CastMember& m, const Wind& w, ActorPending& pending) {
            // A waiting run takes one off the delay and does nothing else: a delay of 3 passes
            // three runs and the fourth does the set-up. This spreads the work of many winds over
            // several frames.
            if (pending.delay != 0) {
                --pending.delay;
                return;
            }
            auto entity = c.commands().entity(e);
            // Done before the grid test below, or the winds it turns away would stay pending and
            // be visited again in later runs.
            entity.remove<ActorPending>();
            // Goes on only where both home coordinates are multiples of 3, one home in nine: (3,
            // 6) gets a box and (3, 7) nothing.
            if (m.home.first % 3 != 0 || m.home.second % 3 != 0) return;
            physics::ColliderDesc box;
            box.shape = physics::Box{{9.0f, 9.0f}};
            box.sensor = true;
            box.layers = {16, 11};
            insert_body(entity, BodyPlan{body(physics::BodyKind::Static), {box}, {}});
            // The push system looks for Push on what a dynamic body touches; this body is static,
            // so a wind pushes others and is not pushed itself.
            entity.insert(CollidingEntities{}, Push{w.force});
            if (w.particles) {
                c.commands()
                    .spawn(WindParticles{std::make_shared<render::ParticleEffect>(
                               wind_effect(w.force), uint64_t(m.home.first) | (uint64_t(m.home.second) << 32))},
                           ecs::Transform{}, ecs::GlobalTransform{}, ecs::Visibility::Inherited)
                    .set_parent(e);
            }
        });
}
}  // namespace wind

namespace item {
void init(ecs::Ctx& c) {
    const CastHandles& h = handles(c);
    c.query<ecs::Entity, const Item&, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const Item& i) {
            auto entity = c.commands().entity(e);
            spawn_tile(c.commands(), e, item_sprite(i.item), kWhite, false, h, -1.0f);
            entity.insert(Stashable{});
            // Static and a sensor: the item stays where it was placed, and bodies pass through it
            // while contacts are still reported.
            insert_body(entity, BodyPlan{body(physics::BodyKind::Static, 0.0f), {circle(1.0f, {}, true)}, {}});
            entity.remove<ActorPending>();
        });
}
}  // namespace item

namespace light {
void init(ecs::Ctx& c) {
    c.query<ecs::Entity, const Light&, ecs::With<ActorPending>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const Light& l) {
            const uint32_t s = l.seed;
            Kaleidoscope k = Kaleidoscope::fauna_like(s, 1, 1.0f);
            KaleidoscopeLayer first;
            first.count = 1;
            first.param_a = 0.0f;
            first.param_b = 0.0f;
            first.inner = 1.0f;
            first.size = 0.0f;
            first.hue = float(s % 360);
            first.lightness = 0.8f;
            // Put in front, the new layer becomes index 0 and the fauna-like one moves to 1. This
            // must precede spawn_kaleidoscope, which makes the layer children from k as it then
            // stands.
            k.layers.insert(k.layers.begin(), first);
            spawn_kaleidoscope(c.commands(), e, k, seed_depth(s));
            auto entity = c.commands().entity(e);
            insert_body(entity, BodyPlan{body(physics::BodyKind::Static), {}, {}});
            entity.insert(WorldLocation{});
            entity.remove<ActorPending>();
        });
}
}  // namespace light

}  // namespace brennic::game
