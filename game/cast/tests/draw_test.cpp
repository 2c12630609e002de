// The cast drawn offscreen: sprites and SVG pictures show, and a picture's texture goes when its
// actor goes.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "game/cast/actors/actors.h"
#include "game/cast/draw.h"
#include "game/cast/tests/cast_fixture.h"

namespace brennic::game {
namespace {

using testing::CastApp;

std::size_t painted(const render::Image& img) {
    std::size_t n = 0;
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            n += !(p[0] == 0 && p[1] == 0 && p[2] == 0);
        }
    return n;
}

TEST(CastDrawing, PicturesAndSpritesShowAndPictureTexturesGoWithTheirActors) {
    auto renderer = render::Renderer::offscreen(128, 128);
    renderer->set_clear_colour({0.0f, 0.0f, 0.0f, 1.0f});
    CastApp a;
    a.request(Actor::Plant{PlantKind::Giant, 5}, {996, 1000});
    a.request(Actor::Plant{PlantKind::Giant, 9}, {1004, 1000});
    a.request(Actor::Turret{Species(3)}, {1000, 1004});
    a.step(3);
    CastDraw draw;
    auto frame = [&] {
        render::Camera2d camera;
        camera.scale = 1.0f / 8.0f;  // 16 world units across
        EXPECT_TRUE(renderer->begin_frame(camera));
        draw.draw(a.world(), *renderer);
        renderer->end_frame(true);
        return renderer->take_capture();
    };
    const render::Image before = frame();
    EXPECT_EQ(draw.picture_textures(), 2u);
    EXPECT_GT(painted(before), 100u);
    // Release every actor: the next frame gives the pictures' textures back.
    std::vector<ecs::Entity> all;
    a.world().query<ecs::Entity, ecs::With<CastMember>>().each([&](ecs::Entity e) { all.push_back(e); });
    for (ecs::Entity e : all) a.world().insert(e, OutOfBounds{});
    a.step();
    const render::Image after = frame();
    EXPECT_EQ(draw.picture_textures(), 0u);
    EXPECT_EQ(painted(after), 0u);
    draw.release(*renderer);
}

}  // namespace
}  // namespace brennic::game
