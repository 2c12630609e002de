#pragma once
// Turning a cast member's actor into components: the kind components, the pending mark that the
// kind set-up systems look for, and the builders of an actor's look (kaleidoscope forms, atlas
// sprites, SVG pictures).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/ecs.h"
#include "engine/physics/physics.h"
#include "engine/render/colour.h"
#include "engine/render/image.h"
#include "engine/render/look.h"
#include "game/base/cast.h"
#include "world/base/actor.h"
#include "world/cave/kaleidoscope.h"
#include "world/geography/lineage.h"

namespace brennic::game {

struct CastHandles;

// The delay of a wind at (x, y): (x + y) * 2116090315 in wrapping 32-bit arithmetic, mod 60.
int64_t wind_delay(int32_t x, int32_t y);

// The kind set-up has not run yet; a wind waits `delay` update frames first.
struct ActorPending {
    int64_t delay = 0;
};

// Wild or caged (forage, fauna and relics only).
struct ActorBehaviour {
    Captivity behaviour = Captivity::Wild;
};

// The kind components, one per actor kind.
struct Forage {
    uint32_t seed = 0;
};
struct Fauna {
    uint64_t layers = 0;
    uint32_t seed = 0;
};
struct Plant {
    render::Srgba colour{};
    uint32_t seed = 0;
    PlantKind kind = PlantKind::Red;
};
struct Turret {
    render::Srgba colour{};
    uint32_t seed = 0;
};
struct Light {
    uint32_t seed = 0;
};
struct Item {
    brennic::Item item;
};
struct Relic {
    brennic::Item item;
    uint32_t seed = 0;
};
struct Npc {
    std::optional<Lineage> lineage;
    Address address{};
    uint32_t seed = 0;
};
struct Wind {
    glm::vec2 force{0.0f, 0.0f};
    bool particles = false;
};
struct Numen {
    uint32_t seed = 0;
    int32_t spin = 0;
};
struct Background {
    render::Srgba colour{};
};

// The entity that carries an actor's kaleidoscope layers.
struct KaleidoscopeForm {};

// One layer of a form: a square of half-width 8 * radius drawn with the kaleidoscope material.
// A layer that covers no area (radius 0) gets ratio 0 and is hidden, so no non-finite value
// reaches the shader and nothing is drawn for it.
struct LayerLook {
    render::SquareMesh mesh;
    render::KaleidoscopeMaterial material;
    bool drawn = true;
};

// A sprite of the actor atlas.
struct ActorSprite {
    uint32_t index = 0;
    render::LinearRgba colour{};
    bool flip_x = false;
    std::string texture;  // the atlas picture
};

// A rasterised SVG document: the text and its picture, shared by nothing but its drawing.
struct SvgPicture {
    std::string name;      // "generated" or "background"
    std::string document;  // the SVG text
    render::Image image;   // straight RGBA, empty when the document could not be drawn
    glm::vec2 size{0.0f, 0.0f};  // in world units, centred on the drawing's origin

    SvgPicture(std::string name, std::string document, render::Image image, glm::vec2 size);
    ~SvgPicture();
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;

    // Pictures alive now: each is one texture for the renderer, released with its entity.
    static std::size_t live();
};

// An entity's SVG drawing, centred on its origin.
struct SvgDrawing {
    std::shared_ptr<const SvgPicture> picture;
};


// Inserts into `entity` (anything with insert(components...)), as one bundle in this order: `first`,
// ActorBehaviour (forage, fauna and relics), the kind component, ActorPending. One insert moves
// the entity between tables once, however many components it carries: a wind cavern brings tens
// of thousands of actors on stage in one frame.
template <class Sink, class... First>
void insert_actor_components(Sink& entity, const Actor& actor, const render::Srgba& colour, const First&... first) {
    // The one bundle: `first`, then what the kind brings, then ActorPending.
    auto put = [&](int64_t delay, auto&&... kind) {
        entity.insert(first..., std::forward<decltype(kind)>(kind)..., ActorPending{delay});
    };
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, Actor::Forage>) {
                put(0, ActorBehaviour{a.captivity}, Forage{a.species.value});
            } else if constexpr (std::is_same_v<T, Actor::Fauna>) {
                put(0, ActorBehaviour{a.captivity}, Fauna{a.count, a.species.value});
            } else if constexpr (std::is_same_v<T, Actor::Relic>) {
                put(0, ActorBehaviour{a.captivity}, Relic{a.item, a.species.value});
            } else if constexpr (std::is_same_v<T, Actor::Plant>) {
                put(0, Plant{colour, a.value, a.kind});
            } else if constexpr (std::is_same_v<T, Actor::Turret>) {
                put(0, Turret{colour, a.species.value});
            } else if constexpr (std::is_same_v<T, Actor::Light>) {
                put(0, Light{a.value});
            } else if constexpr (std::is_same_v<T, Actor::Item>) {
                put(0, Item{a.item});
            } else if constexpr (std::is_same_v<T, Actor::Npc>) {
                // The inhabitant's home names its lineage, and is the address its form is coloured by.
                const std::optional<Address> home = a.address();
                std::optional<Lineage> lineage;
                if (home) lineage = Lineage{*home};
                put(0, Npc{lineage, home.value_or(Address{}), a.species.value});
            } else if constexpr (std::is_same_v<T, Actor::Wind>) {
                put(wind_delay(a.x, a.y), Wind{{float(a.x) * 0.125f, float(a.y) * 0.125f}, a.flag});
            } else if constexpr (std::is_same_v<T, Actor::Numen>) {
                put(0, Numen{a.species.value, a.number});
            } else {
                put(0, Background{colour});
            }
        },
        actor.value);
}


// Spawns the form as a child of `parent` (depth z, scaled by the kaleidoscope's scale) and its
// layers under it; gives the form.
ecs::Entity spawn_kaleidoscope(ecs::Commands& commands, ecs::Entity parent, const Kaleidoscope& k, float depth);
// One layer child per layer under `form`, 0.1 apart in depth.
void kaleidoscope_form_children(ecs::Commands& commands, ecs::Entity form, const Kaleidoscope& k);
// The look of one layer.
LayerLook layer_look(const KaleidoscopeLayer& layer);
// A sprite of the actor atlas as a child of `parent`; nothing while either handle is absent.
void spawn_tile(ecs::Commands& commands, ecs::Entity parent, uint32_t index, render::LinearRgba colour, bool flip,
                const CastHandles& handles, float depth);

// A body for the entity, made when the command applies at the entity's translation (so nothing
// is made for an entity that is gone by then). `mass` replaces the colliders' mass.
struct BodyPlan {
    physics::BodyDesc body;
    std::vector<physics::ColliderDesc> colliders;
    std::optional<float> mass_circle_radius;  // mass of a circle of this radius at density 1
};
void insert_body(ecs::EntityCommands entity, BodyPlan plan);

// s * 3091100347 in wrapping 32-bit arithmetic.
constexpr uint32_t seed_hash(uint32_t s) { return s * 3091100347u; }
// -1 - (s mod 800 as floats): staggers overlapping forms.
float seed_depth(uint32_t s);

// The set-up systems, one per kind.
namespace fauna { void init(ecs::Ctx& c); }
namespace forage { void init(ecs::Ctx& c); }
namespace relic { void init(ecs::Ctx& c); }
namespace light { void init(ecs::Ctx& c); }
namespace plant { void init(ecs::Ctx& c); }
namespace item { void init(ecs::Ctx& c); }
namespace npc { void init(ecs::Ctx& c); }
namespace turret { void init(ecs::Ctx& c); }
namespace wind { void init(ecs::Ctx& c); }
namespace numen { void init(ecs::Ctx& c); }
namespace background { void init(ecs::Ctx& c); }

struct ActorsPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
