// Actor spawning and the kinds' set-up: the inserts of an actor coming on stage in order, wind delays, forms,
// sprites, bodies and behaviours of each kind, and the SVG documents.
#include <gtest/gtest.h>

#include <bit>
#include <typeinfo>

#include "engine/physics/plugin.h"
#include "engine/render/particles.h"
#include "engine/render/svg.h"
#include "game/cast/actors/actors.h"
#include "game/cast/actors/svg_document.h"
#include "game/cast/actors/wind_particles.h"
#include "game/cast/behaviours.h"
#include "game/cast/collisions.h"
#include "game/cast/tests/cast_fixture.h"
#include "game/projectile/projectile.h"
#include "game/base/colour.h"
#include "game/base/location.h"

namespace brennic::game {
namespace {

using testing::CastApp;

// Takes the place of the entity commands that insert_actor_components writes to. It notes the type
// name of each component in argument order and counts the calls, so one insert of five components
// differs from five inserts.
struct Recorder {
    std::vector<std::string> names;
    int inserts = 0;
    template <class... C>
    Recorder& insert(C&&...) {
        ++inserts;
        (names.push_back(std::string(ecs::detail::type_name<std::decay_t<C>>())), ...);
        return *this;
    }
};

TEST(SpawnActor, InsertsInOrder) {
    struct Case {
        Actor actor;
        std::vector<std::string> names;
    };
    const std::string ns = "brennic::game::";
    // ActorBehaviour leads for the two kinds here that carry a captivity, forage and relic.
    // ActorPending closes every list, marking an actor whose set-up is still to come.
    const Case cases[] = {
        {Actor::Forage{Captivity::Wild, Species(1)}, {ns + "ActorBehaviour", ns + "Forage", ns + "ActorPending"}},
        {Actor::Light{1}, {ns + "Light", ns + "ActorPending"}},
        {Actor::Relic{Captivity::Caged, brennic::Item{1}, Species(2)}, {ns + "ActorBehaviour", ns + "Relic", ns + "ActorPending"}},
        {Actor::Wind{1, 1, false}, {ns + "Wind", ns + "ActorPending"}},
        {Actor::RoomBackground{}, {ns + "Background", ns + "ActorPending"}},
    };
    for (const Case& k : cases) {
        Recorder r;
        insert_actor_components(r, k.actor, {});
        EXPECT_EQ(r.names, k.names) << k.actor.to_string();
        // Leading components go first, and everything is one insert (one move between tables).
        Recorder staged;
        insert_actor_components(staged, k.actor, {}, Onstage{}, Random{7});
        std::vector<std::string> with_first{ns + "Onstage", ns + "Random"};
        with_first.insert(with_first.end(), k.names.begin(), k.names.end());
        EXPECT_EQ(staged.names, with_first) << k.actor.to_string();
        EXPECT_EQ(staged.inserts, 1) << k.actor.to_string();
    }
}

TEST(SpawnActor, WindDelays) {
    struct Case {
        int32_t x, y;
        int64_t delay;
    };
    // The row for (-1, 0) is there for the range checks: a negative number must still give a delay
    // from 0 to 59.
    for (const Case& k : {Case{1, 0, 55}, Case{1, 1, 34}, Case{0, 0, 0}, Case{-1, 0, wind_delay(-1, 0)}}) {
        EXPECT_EQ(wind_delay(k.x, k.y), k.delay) << k.x << "," << k.y;
        EXPECT_GE(wind_delay(k.x, k.y), 0);
        EXPECT_LT(wind_delay(k.x, k.y), 60);
    }
}

TEST(KaleidoscopeForm, LayersAndSizes) {
    ecs::World w;
    ecs::CommandQueue q;
    ecs::Commands commands(w, q);
    const ecs::Entity parent = w.spawn(ecs::Transform{});
    Kaleidoscope empty;
    const ecs::Entity bare = spawn_kaleidoscope(commands, parent, empty, -3.0f);
    Kaleidoscope k;
    k.scale = 0.2f;
    KaleidoscopeLayer l;
    l.size = 1.0f;
    l.inner = 0.5f;
    l.count = 5;
    k.layers = {l, l};
    const ecs::Entity form = spawn_kaleidoscope(commands, parent, k, 1.0f);
    // The spawns are only queued until here; reading the forms from the world before this would
    // find nothing.
    q.apply(w);
    // A kaleidoscope without layers still gets its form entity, but no Children component, so code
    // walking the layers has to allow for null.
    EXPECT_EQ(w.get<ecs::Children>(bare), nullptr);
    ASSERT_NE(w.get<ecs::Children>(form), nullptr);
    const auto& layers = w.get<ecs::Children>(form)->entities;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(w.get<ecs::Transform>(form)->scale.x, 0.2f);
    // Side 16 * radius, scaled by the form: 3.2 world units.
    EXPECT_FLOAT_EQ(2 * w.get<render::SquareMesh>(layers[0])->half_size * 0.2f, 3.2f);
    EXPECT_EQ(w.get<render::KaleidoscopeMaterial>(layers[0])->ratio, 0.5f);
    EXPECT_EQ(w.get<render::KaleidoscopeMaterial>(layers[0])->folds, 5u);
    // Both layers are the same value, so the offset of 0.1 comes from the place in the list alone
    // and sets the second one apart in depth.
    EXPECT_FLOAT_EQ(w.get<ecs::Transform>(layers[1])->translation.z, 0.1f);
}

// With neither texture nor layout the call must queue no command at all, rather than leave a child
// without a sprite.
TEST(SpawnTile, NothingWithoutHandles) {
    ecs::World w;
    ecs::CommandQueue q;
    ecs::Commands commands(w, q);
    const ecs::Entity parent = w.spawn(ecs::Transform{});
    spawn_tile(commands, parent, 3, {}, false, CastHandles{}, 0.0f);
    EXPECT_TRUE(q.empty());
}

// The set-up of one actor: put on stage, then its kind's set-up in the update.
struct Staged {
    CastApp a;
    ecs::Entity e{};
    Staged(const Actor& actor, XY home = {1002, 1001}) {
        a.request(actor, home);
        a.step(2);
        // Keeps the last member found, which is the requested actor as long as the fixture holds
        // just one.
        a.world().query<ecs::Entity, ecs::With<CastMember>>().each([&](ecs::Entity x) { e = x; });
    }
    template <class T>
    const T* get() {
        return a.world().get<T>(e);
    }
    // The sprites and forms among the actor's children.
    std::vector<ecs::Entity> children() {
        // Gives a copy, empty when the actor has no children, so the loops below need no null
        // check.
        const auto* c = get<ecs::Children>();
        return c ? c->entities : std::vector<ecs::Entity>{};
    }
    // Looks at direct children only, in order, and gives the first match. Kaleidoscope layers hang
    // below the form, so tests reach them through the form's own Children.
    template <class T>
    const T* child() {
        for (ecs::Entity c : children())
            if (const T* t = a.world().get<T>(c)) return t;
        return nullptr;
    }
    // Gives the entity where child() gives the component, for tests that need a second component
    // of the same child. Without a match the result is a null entity, which callers check with
    // is_null().
    template <class T>
    ecs::Entity child_with() {
        for (ecs::Entity c : children())
            if (a.world().get<T>(c)) return c;
        return {};
    }
    physics::PhysicsWorld& physics() { return a.world().resource_mut<physics::Physics>().world; }
    // An actor without a body yields a default BodyId, so the call itself is valid before the
    // set-up has run.
    physics::BodyId body() { return get<physics::RigidBody>() ? get<physics::RigidBody>()->id : physics::BodyId{}; }
};

TEST(Fauna, WildShootsOnlyWhenItsDrawAllowsAndLayersZeroIsSafe) {
    // Layers 1: q = r / 4 < 0.25, so no emitter and no pull.
    for (uint32_t seed : {1u, 2u, 99u, 12345u}) {
        Staged s(Actor::Fauna{Captivity::Wild, Species(seed), 1});
        // A pending mark that is gone proves the set-up ran; without this check the missing
        // emitter below would prove nothing.
        EXPECT_EQ(s.get<ActorPending>(), nullptr);
        EXPECT_EQ(s.get<ProjectileEmitter>(), nullptr);
        EXPECT_EQ(s.get<AttractedToCharacter>()->strength, 0.0f);
        EXPECT_NE(s.get<Aging>(), nullptr);
    }
    // Layers 2: shoots exactly when r > 0.5.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Repeats the first draw of the set-up's generator, so the offset added to the seed must
        // match the one used there. The emitter and Deadly have to appear together, both on r >
        // 0.5.
        Rng rng(uint64_t(seed) + 0x2A700000001ull);
        const float r = rng.next_f32();
        Staged s(Actor::Fauna{Captivity::Wild, Species(seed), 2});
        EXPECT_EQ(s.get<ProjectileEmitter>() != nullptr, r > 0.5f) << seed;
        EXPECT_EQ(s.get<Deadly>() != nullptr, r > 0.5f) << seed;
    }
    // No layers must not lead to an infinite or NaN magnitude: apply_force and apply_impulse would
    // drop such pushes, and the actor would never stir.
    Staged zero(Actor::Fauna{Captivity::Caged, Species(7), 0});
    const RandomForce* f = zero.get<RandomForce>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(std::isfinite(f->magnitude));
    EXPECT_TRUE(std::isfinite(zero.get<RandomImpulse>()->magnitude));
}

TEST(Forage, LayersFromSetBitsAndWildOnesAreStashable) {
    struct Case {
        uint32_t seed;
        std::size_t layers;
    };
    // The rows have 0, 32 and 5 set bits. They fit one layer plus one for every five bits: 1 + 0,
    // 1 + 6 and 1 + 1.
    for (const Case& k : {Case{0, 1}, Case{0xffffffffu, 7}, Case{0x1f, 2}}) {
        Staged s(Actor::Forage{Captivity::Wild, Species(k.seed)});
        const ecs::Entity form = s.child_with<KaleidoscopeForm>();
        ASSERT_FALSE(form.is_null());
        EXPECT_EQ(s.a.world().get<ecs::Children>(form)->entities.size(), k.layers) << k.seed;
        EXPECT_NE(s.get<Stashable>(), nullptr);
        EXPECT_NE(s.get<DespawnProtected>(), nullptr);
        EXPECT_TRUE(s.physics().contains(s.body()));
    }
    // Captivity decides here: the caged one can be neither stashed nor drawn to the character.
    Staged caged(Actor::Forage{Captivity::Caged, Species(1)});
    EXPECT_EQ(caged.get<Stashable>(), nullptr);
    EXPECT_EQ(caged.get<AttractedToCharacter>(), nullptr);
}

TEST(Numen, SpinsAtAFifthOfItsNumber) {
    Staged s(Actor::Numen{Species(4), -5});
    // -5 / 5 = -1, so the sign of the number gives the direction of the spin. The body is
    // kinematic, which forces do not slow down or turn.
    EXPECT_FLOAT_EQ(s.physics().angular_velocity(s.body()), -1.0f);
    EXPECT_EQ(s.physics().kind(s.body()), physics::BodyKind::Kinematic);
}

TEST(SpriteKinds, AtlasIndexFlipAndDepth) {
    struct Case {
        const char* name;
        Actor actor;
        uint32_t index;
        bool flip;
        float depth;
    };
    // The expected indices, flips and depths are fixed values, so a change to the seed hash or to
    // the order of the atlas shows up here.
    const Case cases[] = {
        {"blue plant, seed 1", Actor::Plant{PlantKind::Blue, 1}, 519, true, -10.0f},
        {"red plant, seed 6", Actor::Plant{PlantKind::Red, 6}, 514, false, 10.0f},
        {"turret, seed 0", Actor::Turret{Species(0)}, 540, false, -1.0f},
        {"turret, seed 1", Actor::Turret{Species(1)}, 543, true, -1.0f},
    };
    for (const Case& k : cases) {
        Staged s(k.actor);
        const ActorSprite* sprite = s.child<ActorSprite>();
        ASSERT_NE(sprite, nullptr) << k.name;
        EXPECT_EQ(sprite->index, k.index) << k.name;
        EXPECT_EQ(sprite->flip_x, k.flip) << k.name;
        const ecs::Entity c = s.child_with<ActorSprite>();
        EXPECT_EQ(s.a.world().get<ecs::Transform>(c)->translation.z, k.depth) << k.name;
        // An atlas cell is 64 units wide, so a scale of 1/32 draws the sprite 2 local units wide.
        EXPECT_EQ(s.a.world().get<ecs::Transform>(c)->scale.x, 1.0f / 32) << k.name;
    }
    Staged turret(Actor::Turret{Species(5)});
    const ProjectileEmitter* e = turret.get<ProjectileEmitter>();
    ASSERT_NE(e, nullptr);
    // Speed, spread and delay all come from this one hash: speed 1 to 7, spread 0 to 2 and a timer
    // of 20 to 519 milliseconds. The pattern is the seed itself.
    const uint32_t a = seed_hash(5);
    EXPECT_EQ(e->pattern, 5u);
    EXPECT_EQ(e->speed, float(a % 7 + 1));
    EXPECT_EQ(e->spread, a % 3);
    EXPECT_EQ(e->power, 0.05f);
    EXPECT_DOUBLE_EQ(e->timer.duration(), double(20 + a % 500) / 1000.0);
}

TEST(Light, FirstLayerCoversNothingWithTheSeedsHue) {
    // 725 is two full turns of 360 degrees plus 5, which gives the hue expected below.
    Staged s(Actor::Light{725});
    const ecs::Entity form = s.child_with<KaleidoscopeForm>();
    ASSERT_FALSE(form.is_null());
    const auto& layers = s.a.world().get<ecs::Children>(form)->entities;
    ASSERT_EQ(layers.size(), 2u);
    const render::KaleidoscopeMaterial* first = s.a.world().get<render::KaleidoscopeMaterial>(layers[0]);
    // The first layer stays in the list although it has no size and is hidden, so code that counts
    // or indexes the layers must reckon with it.
    EXPECT_EQ(s.a.world().get<render::SquareMesh>(layers[0])->half_size, 0.0f);
    EXPECT_EQ(first->ratio, 0.0f);
    EXPECT_EQ(*s.a.world().get<ecs::Visibility>(layers[0]), ecs::Visibility::Hidden);
    // Hue 5 degrees at lightness 0.8: the colour of HSL(5, 1, 0.8).
    const render::LinearRgba expected = to_srgba(Hsla{5.0f, 1.0f, 0.8f, 0.5f}).to_linear();
    EXPECT_FLOAT_EQ(first->colour.r, expected.r);
    EXPECT_NE(s.get<WorldLocation>(), nullptr);
}

TEST(Wind, BodyPushAndParticlesOnlyOnCellsOfThree) {
    struct Case {
        XY home;
        bool body;
    };
    // Both coordinates of (3, 6) divide by three, while the 4 in (4, 6) does not; that wind ends
    // its set-up with no body, push or particles.
    for (const Case& k : {Case{{3, 6}, true}, Case{{4, 6}, false}}) {
        // Numbers 0 and 0 would give no delay; (-16, 8) gives force (-2, 1).
        Staged s(Actor::Wind{-16, 8, true}, k.home);
        // Wind waits out its delay before the set-up. Delays stay below 60, as WindDelays checks,
        // so 60 more steps are enough, and the loop stops sooner once the mark is gone.
        for (int i = 0; i < 60 && s.get<ActorPending>(); ++i) s.a.step();
        EXPECT_EQ(s.get<ActorPending>(), nullptr);
        EXPECT_EQ(s.get<Push>() != nullptr, k.body);
        EXPECT_EQ(s.get<physics::RigidBody>() != nullptr, k.body);
        const WindParticles* p = s.child<WindParticles>();
        EXPECT_EQ(p != nullptr, k.body);
        if (p) {
            // The force (-2, 1) has components adding up to 3 in size, and 3 / 32 = 0.09375. The
            // same rule gives 320 / 32 = 10 a second in the next test.
            EXPECT_FLOAT_EQ(p->effect->desc().rate, 0.09375f);
            EXPECT_EQ(p->effect->desc().name, "MyEffect");
            EXPECT_EQ(s.get<Push>()->force, glm::vec2(-2.0f, 1.0f));
        }
    }
}

TEST(WindParticles, EmitAtTheirRateAndNoneWithoutForce) {
    // No force means a rate of zero, so ten seconds of updates must not emit a single particle.
    render::ParticleEffect still(wind_effect({0, 0}), 1);
    for (int i = 0; i < 100; ++i) still.update(0.1f);
    EXPECT_TRUE(still.particles().empty());
    render::ParticleEffect strong(wind_effect({320, 0}), 1);  // 10 per second, each living 1 s
    // Fifty steps of 0.1 s run well past the 1 s life, so births and deaths balance at about ten.
    // The tolerance of one allows for particles on the edge of a step.
    for (int i = 0; i < 50; ++i) strong.update(0.1f);
    EXPECT_NEAR(double(strong.particles().size()), 10.0, 1.0);
    for (const render::Particle& p : strong.particles()) {
        // Taking velocity times age off x gives the place of birth, which must lie within 8 units
        // of the centre. The force has no y part, so y is used as it is.
        EXPECT_LE(glm::length(glm::vec2(p.position.x - p.velocity.x * p.age, p.position.y)), 8.0f + 1e-3f);
        EXPECT_EQ(p.position.z, -10.0f);
    }
    // The particle is fully opaque at a fifth of its life and half faded at three fifths.
    EXPECT_EQ(render::sample_gradient(strong.desc().gradient, 0.2f).a, 1.0f);
    EXPECT_FLOAT_EQ(render::sample_gradient(strong.desc().gradient, 0.6f).a, 0.5f);
}

TEST(SvgDocument, GiantPlantTextIsExact) {
    EXPECT_EQ(kPlantOutline.size(), 1269u);
    // 0.5 * 255 = 127.5 rounds to 128, hex 80, and 0.25 * 255 = 63.75 rounds to 64, hex 40. Alpha
    // is not written.
    EXPECT_EQ(colour_text({0.5f, 0.25f, 1.0f, 1.0f}), "#8040ff");
    // The blue of -2 is clamped to 0 before it is turned into hex.
    EXPECT_EQ(colour_text({0.0f, 1.0f, -2.0f, 1.0f}), "#00ff00");
    // Numbers come out in the short form: 0.7f must not turn into 0.699999988, or the exact
    // document text below would differ.
    EXPECT_EQ(float_text(0.7f), "0.7");
    EXPECT_EQ(float_text(0.7f + 0.015625f), "0.715625");
    EXPECT_EQ(float_text(-0.7f), "-0.7");
    // A seed whose hash is a multiple of 55, with the bit of value 2 set: mirrored at -0.7.
    uint32_t seed = 2;
    while (seed_hash(seed) % 55 != 0 || !(seed & 2)) ++seed;
    const PlantScale s = giant_plant_scale(seed);
    EXPECT_EQ(s.vertical, 0.7f);
    // Only the horizontal scale is negated, so the plant is mirrored left to right and stays
    // upright.
    EXPECT_EQ(s.horizontal, -0.7f);
    const std::string doc = plant_document({0.5f, 0.25f, 1.0f, 1.0f}, s.horizontal, s.vertical);
    // In SVG the rightmost transform acts first: the outline is shifted by half of 1 by 2.6 to
    // centre it, then scaled, so mirroring turns it about its own middle.
    EXPECT_EQ(doc, "<svg width=\"1mm\" height=\"2.6mm\" viewBox=\"0 0 1 2.6\"><g fill=\"#8040ff\" "
                   "transform=\"scale(-0.7,0.7) translate(-0.5,-1.3)\"><path d=\"" +
                       std::string(kPlantOutline) + "\" /></g></svg>");
    // The path data sits inside a quoted attribute, so quotes, angle brackets and ampersands must
    // be escaped or the document would break.
    EXPECT_EQ(background_document({1, 1, 1, 1}, "M 0,0 L 1,1 \"<&>"),
              "<svg width=\"1mm\" height=\"2.6mm\" viewBox=\"0 0 1 2.6\"><g fill=\"#ffffff\" "
              "transform=\"translate(-0.5,-1.3)\"><path d=\"M 0,0 L 1,1 &quot;&lt;&amp;&gt;\" /></g></svg>");
}

TEST(SvgPicture, GiantPlantRasterisesCentredAndGoesWithItsActor) {
    // The count covers the live pictures of the whole process, so the test compares with a
    // baseline instead of zero.
    const std::size_t before = SvgPicture::live();
    {
        Staged s(Actor::Plant{PlantKind::Giant, 5});
        const SvgDrawing* d = s.child<SvgDrawing>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(SvgPicture::live(), before + 1);
        const render::Image& img = d->picture->image;
        ASSERT_GT(img.width, 0u);
        // Counts pixels with non-zero alpha, in total and in the left half of the image.
        std::size_t painted = 0, left = 0;
        for (uint32_t y = 0; y < img.height; ++y)
            for (uint32_t x = 0; x < img.width; ++x)
                if (img.at(x, y)[3]) ++painted, left += x < img.width / 2;
        EXPECT_GT(painted, 100u);
        // Centred: ink on both sides of the origin.
        EXPECT_GT(left, 0u);
        EXPECT_LT(left, painted);
        // Marking the actor and running one step must remove it along with its child and the
        // picture. d and img point into what is freed here, so they must not be used afterwards.
        s.a.world().insert(s.e, OutOfBounds{});
        s.a.step();
        EXPECT_EQ(SvgPicture::live(), before);
    }
}

TEST(SvgPathData, WellFormedOrNot) {
    EXPECT_TRUE(render::valid_path_data(std::string(kPlantOutline)));
    // These cover numbers without separators, relative commands, arcs and exponents.
    for (const char* ok : {"M0 0L1 1z", "m 1,2 h 3 v -4 a 1 1 0 0 1 2 2 Z", "M1e-3,2E2 C1 2 3 4 5 6"})
        EXPECT_TRUE(render::valid_path_data(ok)) << ok;
    // In order: no data, no opening move, a missing coordinate, an unknown command, an arc flag
    // other than 0 or 1, an exponent without digits, and a number after the closing z.
    for (const char* bad : {"", "L 1 1", "M 1", "M 0 0 X 1 1", "M 0 0 a 1 1 0 2 1 2 2", "M 0 0 L 1e 1", "M 0 0 z 3"})
        EXPECT_FALSE(render::valid_path_data(bad)) << bad;
}

}  // namespace
}  // namespace brennic::game
