// A long scripted flight through a populated cave with a rebuild every 500 frames: after each
// rebuild the entity, body, picture and particle-effect counts return to their levels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "game/cast/actors/actors.h"
#include "game/cast/draw.h"
#include "game/cast/tests/cast_fixture.h"

namespace brennic::game {
namespace {

using testing::CastApp;

constexpr int kPeriod = 500;
constexpr float kRadius = 12.0f;

// A deterministic mix of every drawn kind on a quarter of the cells.
// (Kinds without an Npc, so the event copies no shared address.)
bool actor_at(XY c, Actor& out) {
    const uint32_t h = (c.first * 0x9e3779b1u) ^ (c.second * 0x85ebca77u);
    if (h % 4 != 0) return false;
    const uint32_t s = h >> 8;
    switch ((h >> 2) % 8) {
        case 0: out.value = Actor::Plant{PlantKind::Giant, s}; break;
        case 1: out.value = Actor::Wind{int32_t(s % 64) - 32, 16, true}; break;
        case 2: out.value = Actor::Fauna{Captivity::Wild, Species(s), 2 + s % 3}; break;
        case 3: out.value = Actor::Forage{Captivity::Caged, Species(s)}; break;
        case 4: out.value = Actor::Turret{Species(s)}; break;
        case 5: out.value = Actor::Light{s}; break;
        case 6: out.value = Actor::Numen{Species(s), int32_t(s % 7) - 3}; break;
        default: out.value = Actor::Plant{PlantKind::Green, s}; break;
    }
    return true;
}

struct Flight {
    glm::vec2 at{0.0f, 0.0f};
};

glm::vec2 observer(int frame) {
    const float t = 2.0f * std::numbers::pi_v<float> * float(frame % kPeriod) / kPeriod;
    return {40.0f * std::sin(t), 20.0f * std::sin(2.0f * t)};
}

// Stands in for the chunk tiler: asks for the actors of the cells around the observer.
void stream(ecs::Ctx& c) {
    if (c.state<PauseState>() != PauseState::Running) return;
    const glm::vec2 at = c.res<Flight>().at;
    const CameraProps& p = c.res<CameraProps>();
    for (int dy = -int(kRadius); dy <= int(kRadius); ++dy)
        for (int dx = -int(kRadius); dx <= int(kRadius); ++dx) {
            const int lx = int(std::floor(at.x)) + dx, ly = int(std::floor(at.y)) + dy;
            const XY cell{uint32_t(int64_t(p.origin_x) + lx), uint32_t(int64_t(p.origin_y) + ly)};
            CastSpawnEvent e;
            if (!actor_at(cell, e.actor)) continue;
            e.home_position = {float(lx), float(ly)};
            e.home = cell;
            e.colour = {0.3f, 0.6f, 0.2f, 1.0f};
            c.commands().trigger(std::move(e));
        }
}

TEST(Soak, CountsReturnAfterEveryRebuild) {
    CastApp a;
    a.world().insert_resource(Flight{});
    a.app.add_system(ecs::Schedule::Update, stream, "stream");
    a.world().insert_resource(CastExtent{[](const ecs::World& w, glm::vec2 p) {
        return glm::length(p - w.resource<Flight>().at) <= kRadius + 2.0f;
    }});
    // The renderer's picture textures are counted where the pictures are drawn.
    auto renderer = render::Renderer::offscreen(64, 64);
    CastDraw draw;
    auto textures = [&] {
        render::Camera2d camera;
        camera.position = a.world().resource<Flight>().at;
        camera.scale = 0.5f;
        if (renderer->begin_frame(camera)) {
            draw.draw(a.world(), *renderer);
            renderer->end_frame();
        }
        return draw.picture_textures();
    };
    const std::size_t base_entities = a.world().entity_count();
    const std::size_t base_bodies = a.world().resource<physics::Physics>().world.body_count();
    struct Level {
        std::size_t entities, pictures, effects, members, textures;
    };
    std::vector<Level> at_400;
    std::size_t peak_first = 0, peak = 0;
    for (int frame = 1; frame <= 10000; ++frame) {
        a.world().resource_mut<Flight>().at = observer(frame);
        if (frame % kPeriod == 0) {
            a.world().resource_mut<ecs::NextState<PauseState>>().set(PauseState::RebuildNeeded);
            a.world().resource_mut<CameraProps>();  // a rebuild follows a change of the camera properties
        }
        if (frame % kPeriod == 2) a.world().resource_mut<ecs::NextState<PauseState>>().set(PauseState::Running);
        a.step();
        if (frame % kPeriod == 1 && frame > 1) {
            // Right after the rebuild: nothing of the old cast or its shots is left.
            ASSERT_EQ(a.world().entity_count(), base_entities) << frame;
            ASSERT_EQ(a.world().resource<physics::Physics>().world.body_count(), base_bodies) << frame;
            ASSERT_TRUE(a.cast().home_map.empty()) << frame;
            ASSERT_EQ(SvgPicture::live(), 0u) << frame;
            ASSERT_EQ(render::ParticleEffect::live(), 0u) << frame;
            ASSERT_EQ(textures(), 0u) << frame;
        }
        if (frame % kPeriod == 400)
            at_400.push_back({a.world().entity_count(), SvgPicture::live(), render::ParticleEffect::live(),
                              a.cast().home_map.size(), textures()});
        (frame <= kPeriod ? peak_first : peak) = std::max(frame <= kPeriod ? peak_first : peak, a.world().entity_count());
    }
    ASSERT_EQ(at_400.size(), 20u);
    EXPECT_GT(at_400[0].members, 20u);
    EXPECT_GT(at_400[0].pictures, 0u);
    EXPECT_GT(at_400[0].effects, 0u);
    draw.release(*renderer);
    for (const Level& l : at_400) {
        // The cast, its pictures and effects are the same at the same point of every lap; shots
        // in flight may differ by a few.
        EXPECT_EQ(l.members, at_400[0].members);
        EXPECT_EQ(l.pictures, at_400[0].pictures);
        EXPECT_EQ(l.effects, at_400[0].effects);
        EXPECT_EQ(l.textures, at_400[0].textures);
        EXPECT_EQ(l.textures, l.pictures);
        EXPECT_LE(l.entities, at_400[0].entities + at_400[0].entities / 20);
    }
    EXPECT_LE(peak, peak_first + peak_first / 20);
}

}  // namespace
}  // namespace brennic::game
