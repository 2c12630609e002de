// Offscreen frame rate of the 2D renderer (on lavapipe when there is no GPU): a full layer of
// 16-pixel tiles drawn as tile-map chunks, with and without alpha-blended 64-pixel sprites, and the
// same layer drawn as one quad per tile for comparison. Then the cost of the look on the scene of
// 200 sprites: the post-processing pass, tone mapping and 20 point lights, each alone and all
// together, beside the same frame without them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sys/resource.h>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "game/post_processing/post_processing.h"

using namespace brennic::render;

namespace {

constexpr uint32_t chunk = 32;
constexpr float tile_px = 16.0f;
constexpr uint32_t tile_cell = 16;   // texels per atlas cell of the tile atlas
constexpr uint32_t sprite_cell = 64;

std::string lavapipe_threads() {
    const char* env = std::getenv("LP_NUM_THREADS");
    if (env) return std::string(env) + " (LP_NUM_THREADS)";
    return std::to_string(std::thread::hardware_concurrency()) + " (default: one per CPU)";
}

const bool context_added = [] {
    benchmark::AddCustomContext("lavapipe_threads", lavapipe_threads());
    return true;
}();

Image tile_atlas() {
    Image image(16 * tile_cell, 4 * tile_cell);
    std::mt19937 rng(7);
    for (uint32_t c = 0; c < 64; ++c) {
        uint8_t r = uint8_t(rng()), g = uint8_t(rng()), b = uint8_t(rng());
        for (uint32_t y = 0; y < tile_cell; ++y) {
            for (uint32_t x = 0; x < tile_cell; ++x) {
                uint8_t* p = image.at((c % 16) * tile_cell + x, (c / 16) * tile_cell + y);
                uint8_t shade = uint8_t(((x ^ y) & 3) * 16);
                p[0] = uint8_t(r / 2 + shade), p[1] = uint8_t(g / 2 + shade), p[2] = uint8_t(b / 2 + shade), p[3] = 255;
            }
        }
    }
    return image;
}

// Discs with soft edges, so blending matters.
Image sprite_atlas() {
    Image image(4 * sprite_cell, sprite_cell);
    for (uint32_t c = 0; c < 4; ++c) {
        for (uint32_t y = 0; y < sprite_cell; ++y) {
            for (uint32_t x = 0; x < sprite_cell; ++x) {
                float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
                float d = std::sqrt(dx * dx + dy * dy) / 32.0f;
                uint8_t* p = image.at(c * sprite_cell + x, y);
                p[0] = uint8_t(60 * c + 40), p[1] = uint8_t(200 - 40 * c), p[2] = 180;
                p[3] = uint8_t(d >= 1.0f ? 0 : 255 * (1.0f - d * d));
            }
        }
    }
    return image;
}

struct Scene {
    std::unique_ptr<Renderer> renderer;
    TextureId tiles = 0, sprites = 0;
    std::vector<std::pair<TileMapId, TileMapPlacement>> chunks;
    std::vector<Quad> tile_quads;
    std::vector<Quad> sprite_quads;

    Scene(uint32_t width, uint32_t height, uint32_t sprite_count) {
        renderer = Renderer::offscreen(width, height);
        renderer->set_clear_colour({0.2f, 0.2f, 0.2f, 1.0f});
        tiles = renderer->create_texture(tile_atlas());
        sprites = renderer->create_texture(sprite_atlas());
        AtlasLayout layout{{tile_cell, tile_cell}, 16, 4};
        std::mt19937 rng(11);
        // Chunks of 32 x 32 tiles, 512 pixels square, covering the view with an unaligned offset.
        float span = chunk * tile_px;
        for (float y = -float(height) / 2 - 100; y < float(height) / 2; y += span) {
            for (float x = -float(width) / 2 - 100; x < float(width) / 2; x += span) {
                TileMapId id = renderer->create_tile_map({tiles, layout, {chunk, chunk}});
                std::vector<Tile> cells(chunk * chunk);
                for (uint32_t i = 0; i < cells.size(); ++i) {
                    cells[i] = Tile{uint32_t(rng() % 64), uint32_t(rng() % 8), {}, true};
                    Quad q;
                    q.texture = tiles;
                    q.source = layout.cell(cells[i].index);
                    q.centre = {x + (float(i % chunk) + 0.5f) * tile_px, y + (float(i / chunk) + 0.5f) * tile_px};
                    quad_axes(q, {tile_px, tile_px});
                    q.flips = cells[i].flips;
                    q.depth = 1.0f;
                    tile_quads.push_back(q);
                }
                renderer->set_tiles(id, cells);
                chunks.push_back({id, {{x, y}, {tile_px, tile_px}, 1.0f}});
            }
        }
        std::uniform_real_distribution<float> px(-float(width) / 2, float(width) / 2);
        std::uniform_real_distribution<float> py(-float(height) / 2, float(height) / 2);
        for (uint32_t i = 0; i < sprite_count; ++i) {
            Quad q;
            q.texture = sprites;
            q.source = {(i % 4) * sprite_cell, 0, sprite_cell, sprite_cell};
            q.centre = {px(rng), py(rng)};
            quad_axes(q, {64.0f, 64.0f});
            q.tint = {1.0f, 1.0f, 1.0f, 0.75f};
            q.flips = i % 2;
            q.depth = 10.0f;
            sprite_quads.push_back(q);
        }
    }
};

// CPU time of the whole process (the renderer's and lavapipe's threads), in milliseconds. On a
// shared machine this says more about the work per frame than the wall clock does.
double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void run(benchmark::State& state, bool tiles_as_quads) {
    uint32_t width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    Scene scene(width, height, uint32_t(state.range(2)));
    Camera2d camera;
    double cpu_start = process_cpu_ms();
    for (auto _ : state) {
        scene.renderer->begin_frame(camera);
        if (tiles_as_quads) {
            for (const Quad& q : scene.tile_quads) scene.renderer->draw_quad(q);
        } else {
            for (const auto& [id, placement] : scene.chunks) scene.renderer->draw_tile_map(id, placement);
        }
        for (const Quad& q : scene.sprite_quads) scene.renderer->draw_quad(q);
        scene.renderer->end_frame();
    }
    scene.renderer->wait_idle();
    state.counters["cpu_ms_per_frame"] = (process_cpu_ms() - cpu_start) / double(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = scene.renderer->last_frame_stats().draw_calls;
}

// What the look adds to a frame.
enum LookPart : int64_t { Plain, PostPass, ToneMapping, Lights, FullLook };

void BM_Look(benchmark::State& state) {
    uint32_t width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    const auto part = LookPart(state.range(2));
    Scene scene(width, height, 200);
    Renderer& r = *scene.renderer;
    // The camera's settings as the game keeps them, on the pass when it is part of the look.
    brennic::ecs::World world;
    brennic::game::PostProcessSettings settings;
    settings.resolution = {float(width), float(height)};
    world.spawn(settings);
    std::unique_ptr<brennic::game::PostProcessNode> post;
    if (part == PostPass || part == FullLook) post = std::make_unique<brennic::game::PostProcessNode>(r);
    Look look;
    if (part == ToneMapping || part == FullLook) look.tone_mapping = brennic::render::ToneMapping::ReinhardLuminance;
    if (part == Lights || part == FullLook) look.lights = LightSettings{};
    r.set_look(look);
    // 20 lights of 150 to 300 pixels' range scattered over the view.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> px(-float(width) / 2, float(width) / 2);
    std::uniform_real_distribution<float> py(-float(height) / 2, float(height) / 2);
    std::uniform_real_distribution<float> pr(150.0f, 300.0f);
    std::vector<std::pair<glm::vec2, PointLight2d>> lights;
    for (int i = 0; i < 20; ++i) {
        PointLight2d l;
        l.range = pr(rng);
        l.colour = {0.5f + 0.5f * float(i % 2), 0.8f, 1.0f - 0.5f * float(i % 3 == 0), 1.0f};
        lights.push_back({{px(rng), py(rng)}, l});
    }
    Camera2d camera;
    double cpu_start = process_cpu_ms();
    for (auto _ : state) {
        if (post) post->prepare(world);
        r.begin_frame(camera);
        for (const auto& [id, placement] : scene.chunks) r.draw_tile_map(id, placement);
        for (const Quad& q : scene.sprite_quads) r.draw_quad(q);
        if (look.lights) {
            for (const auto& [at, l] : lights) r.draw_light(at, 5.0f, l);
        }
        r.end_frame();
    }
    r.wait_idle();
    state.counters["cpu_ms_per_frame"] = (process_cpu_ms() - cpu_start) / double(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = r.last_frame_stats().draw_calls;
    static const char* names[] = {"plain", "post pass", "tone mapping", "20 lights", "full look"};
    state.SetLabel(names[part]);
}

void BM_TileMapChunks(benchmark::State& state) { run(state, false); }
void BM_TilesAsQuads(benchmark::State& state) { run(state, true); }

void resolutions(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sprites) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        for (int64_t s : sprites) b->Args({w, h, s});
    }
    b->ArgNames({"w", "h", "sprites"})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

}  // namespace

// (a) tiles only, (b) tiles + 2000 sprites, (c) tiles + 200 sprites.
BENCHMARK(BM_TileMapChunks)->Apply([](auto* b) { resolutions(b, {0, 2000, 200}); });
BENCHMARK(BM_TilesAsQuads)->Apply([](auto* b) { resolutions(b, {0, 2000}); });
// The 200-sprite scene, plain and with each part of the look (see LookPart).
BENCHMARK(BM_Look)->Apply([](auto* b) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        for (int64_t part = Plain; part <= FullLook; ++part) b->Args({w, h, part});
    }
    b->ArgNames({"w", "h", "look"})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
});
