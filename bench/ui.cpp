// The interface layer on a 200-node panel with 50 text spans (the shipped fonts): the per-frame
// check of an unchanged tree, a full relayout (tree only, and rebuilt from the entities), a full
// redraw on the CPU, and what the panel adds to an offscreen 1280x720 frame on lavapipe.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/ecs/ecs.h"
#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/painter.h"
#include "engine/ui/plugin.h"

using namespace brennic;
using namespace brennic::ui;

namespace {

std::filesystem::path asset_dir() {
    const char* root = std::getenv("BRENNIC_ASSET_ROOT");
    return std::filesystem::path(root ? root : ".") / "assets";
}

LinearRgba srgb(float r, float g, float b, float a = 1.0f) { return render::Srgba{r, g, b, a}.to_linear(); }

struct Counts {
    int nodes = 0, spans = 0;
};

// A heads-up bar and an overlay panel whose line grid holds 48 cells of an icon and a text.
Counts spawn_panel(ecs::World& w, FontSystem& fonts) {
    const FontId regular = fonts.load("fonts/EBGaramond-VariableFont_wght.ttf");
    const FontId italic = fonts.load("fonts/EBGaramond-Italic-VariableFont_wght.ttf");
    const TextFont body{regular, 28, 700}, hint{italic, 28, 700}, large{regular, 40, 700}, title{regular, 56, 700};
    const LinearRgba white = srgb(1, 1, 1), green = srgb(0, 1, 0), yellow = srgb(1, 1, 0), grey = srgb(0.8f, 0.8f, 0.8f);
    Counts n;
    auto node = [&](ecs::Entity parent, const Style& s, auto&&... more) {
        ecs::Entity e = w.spawn(Node{s}, std::forward<decltype(more)>(more)...);
        if (!parent.is_null()) ecs::set_parent(w, e, parent);
        ++n.nodes;
        return e;
    };
    auto span = [&](ecs::Entity text, std::string s, TextFont f, LinearRgba c) {
        ecs::Entity e = w.spawn(TextSpan{std::move(s), f, c});
        ecs::set_parent(w, e, text);
        ++n.spans;
    };
    const ecs::Entity none{};

    Style bar_root;
    bar_root.position = Position::Absolute;
    bar_root.inset.left = px(0);
    bar_root.inset.top = px(0);
    bar_root.width = percent(100);
    bar_root.padding = Edges::all(px(4));
    bar_root.align_items = Align::Center;
    bar_root.justify = Justify::Center;
    ecs::Entity bar = node(none, bar_root, BackgroundColour{{0, 0, 0, 1}});
    Style strip_style;
    strip_style.position = Position::Absolute;
    strip_style.inset.left = px(0);
    strip_style.inset.top = px(0);
    ecs::Entity strip = node(bar, strip_style);
    Style slot_style;
    slot_style.width = px(64);
    slot_style.height = px(64);
    Style icon_style = slot_style;
    icon_style.position = Position::Absolute;
    for (int i = 0; i < 12; ++i) {
        ecs::Entity slot = node(strip, slot_style);
        node(slot, icon_style, BackgroundColour{srgb(0.1f * float(i % 10), 0.5f, 0.5f)});
    }
    Style padded;
    padded.padding = Edges::all(px(4));
    for (int i = 0; i < 10; ++i) node(bar, padded, Text{std::to_string(10 + i * 7), large, srgb(0, 0.8f, 0.2f)});

    Style root_style;
    root_style.width = percent(100);
    root_style.height = percent(100);
    root_style.align_items = Align::Center;
    root_style.justify = Justify::Center;
    ecs::Entity root = node(none, root_style, BackgroundColour{srgb(0, 0, 0, 0.6f)}, GlobalZ{2});
    Style box_style;
    box_style.width = vw(100);
    box_style.padding = Edges::all(px(30));
    box_style.border = {px(0), px(0), px(4), px(4)};
    box_style.direction = FlexDirection::Column;
    box_style.align_items = Align::Center;
    ecs::Entity box = node(root, box_style, BackgroundColour{{0, 0, 0, 1}}, BorderColour::all({1, 1, 1, 1}));
    Style line;
    line.margin = Edges::all(px(4));
    node(box, line, Text{"Ardua Brevis Calx Dolor", body, white});
    node(box, line, Text{"Within the settlement of Yarrow", hint, yellow});
    node(box, line, Text{"The Quiet Hall", title, white});

    Style grid_style;
    grid_style.display = Display::Grid;
    grid_style.width = px(1000);
    grid_style.grid_columns = {GridTrack::automatic(), GridTrack::min_content()};
    ecs::Entity grid = node(box, grid_style);
    Style cell_style;
    cell_style.align_items = Align::Center;
    Style icon;
    icon.width = px(12);
    icon.height = px(12);
    icon.margin.right = px(6);
    Style small = line;
    small.margin = Edges::all(px(1));
    const TextFont cell_font{regular, 14, 700};
    for (int i = 0; i < 48; ++i) {
        ecs::Entity cell = node(grid, cell_style);
        node(cell, icon, BackgroundColour{srgb(1, 0.5f, 0)});
        ecs::Entity text = node(cell, small, Text{"Line " + std::to_string(i) + " of the room, ", cell_font, white,
                                                  LineBreak::WordBoundary});
        if (i < 25) {
            span(text, "spoken by one voice ", cell_font, green);
            span(text, "and then another.", TextFont{italic, 14, 700}, grey);
        }
    }

    Style list_style = line;
    list_style.direction = FlexDirection::Column;
    list_style.align_items = Align::Start;
    ecs::Entity list = node(box, list_style);
    for (int i = 0; i < 12; ++i) node(list, Style{}, Text{std::to_string(i + 1) + ". Option number " + std::to_string(i + 1), cell_font, green});
    Style field;
    field.width = percent(100);
    field.padding = Edges::all(px(6));
    node(list, field, TextInput::with_value("Quiet Hall", TextFont{regular, 18, 700}, white));
    return n;
}

struct Fixture {
    std::shared_ptr<FontSystem> fonts = std::make_shared<FontSystem>(asset_dir());
    std::shared_ptr<ImageLoader> images = std::make_shared<ImageLoader>();
    ecs::App app;
    Counts counts;

    Fixture() {
        app.add_plugin(UiPlugin(fonts, images));
        app.world().resource_mut<UiViewport>().size = {1280, 720};
        counts = spawn_panel(app.world(), *fonts);
        app.update(1.0 / 60.0);
    }
    const UiState& state() { return app.world().resource<UiState>(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void report(benchmark::State& state, Fixture& f) {
    state.counters["nodes"] = f.counts.nodes;
    state.counters["spans"] = f.counts.spans;
}

// A frame of the application in which nothing of the interface changed: the layout system only
// checks, and lays nothing out.
void BM_UnchangedTreeFrame(benchmark::State& state) {
    Fixture& f = fixture();
    uint64_t before = f.state().layouts;
    for (auto _ : state) f.app.update(1.0 / 60.0);
    if (f.state().layouts != before) state.SkipWithError("the unchanged tree was laid out again");
    report(state, f);
}
BENCHMARK(BM_UnchangedTreeFrame)->Unit(benchmark::kMicrosecond);

// The layout of the whole tree (texts shaped once, lines broken anew: the width alternates).
void BM_FullRelayout(benchmark::State& state) {
    Fixture& f = fixture();
    Tree& tree = const_cast<UiState&>(f.state()).tree;
    float width = 1280;
    for (auto _ : state) {
        width = width == 1280 ? 1281 : 1280;
        tree.compute_layout({width, 720}, *f.fonts);
    }
    report(state, f);
}
BENCHMARK(BM_FullRelayout)->Unit(benchmark::kMicrosecond);

// A new stacking order: the tree is rebuilt from the entities and laid out, ComputedNode written back.
void BM_RebuildAndRelayoutFromEntities(benchmark::State& state) {
    Fixture& f = fixture();
    ecs::Entity target{};
    f.app.world().query<ecs::Entity, const GlobalZ&>().each([&](ecs::Entity e, const GlobalZ&) { target = e; });
    uint64_t rebuilds = f.state().rebuilds;
    for (auto _ : state) {
        GlobalZ& z = *f.app.world().get_mut<GlobalZ>(target);
        z.z = z.z == 2 ? 3 : 2;  // a new stacking order: the tree is built again
        f.app.update(1.0 / 60.0);
    }
    if (f.state().rebuilds - rebuilds != uint64_t(state.iterations())) state.SkipWithError("expected one rebuild a frame");
    report(state, f);
}
BENCHMARK(BM_RebuildAndRelayoutFromEntities)->Unit(benchmark::kMicrosecond);

struct Gpu {
    std::unique_ptr<render::Renderer> renderer = render::Renderer::offscreen(1280, 720);
    std::unique_ptr<Painter> painter;
    Gpu() {
        renderer->set_clear_colour({0.2f, 0.2f, 0.2f, 1.0f});
        painter = std::make_unique<Painter>(*renderer, *fixture().fonts, *fixture().images);
    }
    ~Gpu() {
        painter.reset();
        renderer->wait_idle();
    }
};

Gpu& gpu() {
    static Gpu g;
    return g;
}

// The draw list and its quads on the CPU alone (outside a frame, so the renderer takes nothing;
// glyphs are rasterised in the first run and found in the atlas after).
void BM_FullRedrawCpu(benchmark::State& state) {
    Fixture& f = fixture();
    Gpu& g = gpu();
    std::vector<DrawItem> items;
    for (auto _ : state) {
        items.clear();
        f.state().tree.draw_list(items);
        g.painter->draw(items, 1.0f);
    }
    state.counters["draw_items"] = double(items.size());
    report(state, f);
}
BENCHMARK(BM_FullRedrawCpu)->Unit(benchmark::kMicrosecond);

// Whole offscreen frames at 1280x720, waited for: with arg 0 the world only (a few hundred quads),
// with arg 1 the panel over it. The difference is what the panel adds to a frame.
void BM_Frame1280x720(benchmark::State& state) {
    Fixture& f = fixture();
    Gpu& g = gpu();
    const bool with_panel = state.range(0) != 0;
    for (auto _ : state) {
        g.renderer->begin_frame(render::Camera2d{});
        for (int i = 0; i < 400; ++i) {
            render::Quad q;
            q.centre = {float(i % 40) * 32.0f - 620.0f, float(i / 40) * 32.0f - 340.0f};
            render::quad_axes(q, {30, 30});
            q.tint = {0.3f, 0.3f, float(i % 7) / 7.0f, 1};
            g.renderer->draw_quad(q);
        }
        if (with_panel) draw(f.app.world(), *g.painter);
        g.renderer->end_frame();
        g.renderer->wait_idle();
    }
    state.counters["overlay_quads"] = double(g.renderer->last_frame_stats().overlay_quads);
    state.counters["draw_calls"] = double(g.renderer->last_frame_stats().draw_calls);
    report(state, f);
}
BENCHMARK(BM_Frame1280x720)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
