// Offscreen pixel tests of the interface with the shipped fonts (lavapipe when there is no GPU).
// Each picture is also written under the build folder (ui_screenshots/) to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/log.h"
#include "engine/ui/painter.h"
#include "engine/ui/plugin.h"

namespace brennic::ui {
namespace {

using render::Image;

// The environment variable takes precedence over the source directory compiled in, and either one
// must hold an "assets" folder. A variable that is set but empty still counts as set, which leaves
// the relative path "assets".
std::filesystem::path asset_dir() {
    const char* root = std::getenv("BRENNIC_ASSET_ROOT");
    return std::filesystem::path(root ? root : BRENNIC_SOURCE_DIR) / "assets";
}

// The name carries no extension. A failed write is reported through EXPECT, so the test is marked
// as failed but still goes on to its pixel checks.
void save(const Image& image, const std::string& name) {
    auto dir = std::filesystem::path(BRENNIC_BINARY_DIR) / "ui_screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(render::write_png(image, dir / (name + ".png")), "");
}

LinearRgba srgb(float r, float g, float b, float a = 1.0f) { return render::Srgba{r, g, b, a}.to_linear(); }
// The bounds start inside out, so the first pixel found sets all four through min and max. With no
// pixel they stay that way and x1 - x0 is hugely negative, so test any() before using a width or
// height.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive bounds
    long count = 0;
    // Adds up how far each counted pixel is from the background, so a half-covered edge pixel
    // weighs about half as much as a solid one, where count treats both alike.
    long sum = 0;
    bool any() const { return count > 0; }
};

// Pixels that differ from the background colour, within [x0, x1) x [y0, y1).
Ink ink(const Image& image, uint8_t background, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    // A negative right or bottom edge stands for the image's own edge, so callers can limit just
    // the left and top.
    if (x1 < 0) x1 = int(image.width);
    if (y1 < 0) y1 = int(image.height);
    Ink out;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = image.at(uint32_t(x), uint32_t(y));
            // One background value serves all three colour channels, so the clear colour must be a
            // grey. The largest difference counts: a pixel of (51, 80, 40) on 51 gives 29. Alpha
            // is not looked at.
            int d = std::max({std::abs(p[0] - background), std::abs(p[1] - background), std::abs(p[2] - background)});
            if (d == 0) continue;
            out.count++;
            out.sum += d;
            out.x0 = std::min(out.x0, x), out.y0 = std::min(out.y0, y);
            out.x1 = std::max(out.x1, x), out.y1 = std::max(out.y1, y);
        }
    }
    return out;
}

// The tests share one renderer, font system, image loader and painter, created once for the suite.
// State left in them carries over from test to test, so a test that creates a texture has to
// destroy it. Each test builds its own Tree and usually passes it to render(), which lays it out,
// paints it and returns the pixels.
class UiRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // release() gives up the smart pointer's ownership, so TearDownTestSuite has to delete the
        // renderer by hand. The 64 by 64 size is just a start, since render() resizes before each
        // picture.
        renderer = render::Renderer::offscreen(64, 64).release();
        fonts = new FontSystem(asset_dir());
        images = new ImageLoader();
        // The painter is constructed from references to the other three objects, so it has to come
        // after them.
        painter = new Painter(*renderer, *fonts, *images);
        regular = fonts->load("fonts/EBGaramond-VariableFont_wght.ttf");
        italic = fonts->load("fonts/EBGaramond-Italic-VariableFont_wght.ttf");
    }
    static void TearDownTestSuite() {
        // Deletion runs in the reverse order of creation, so that the painter goes while the
        // objects it was given still exist.
        delete painter;
        delete images;
        delete fonts;
        delete renderer;
    }

    // Width and height are in physical pixels. The order matters: layout must be done before the
    // draw list is built from it, and the capture can be taken once the frame has ended.
    static Image render(Tree& tree, uint32_t width, uint32_t height, float scale = 1.0f,
                        render::Srgba clear = {0.2f, 0.2f, 0.2f, 1.0f}) {
        renderer->resize(width, height);
        renderer->set_clear_colour(clear);
        // Layout works in logical units, so the pixel size is divided by the scale: 400 by 120
        // pixels at scale 2 is laid out as 200 by 60. The painter gets the same scale to go back
        // to pixels.
        tree.compute_layout({float(width) / scale, float(height) / scale}, *fonts);
        std::vector<DrawItem> items;
        tree.draw_list(items);
        // This is EXPECT and not ASSERT because a fatal gtest assertion returns without a value,
        // which does not compile in a function that returns an Image.
        EXPECT_TRUE(renderer->begin_frame(render::Camera2d{}, scale));
        painter->draw(items, scale);
        renderer->end_frame(true);
        return renderer->take_capture();
    }

    // The weight is set to 700 here. A test that needs another weight has to spell out the
    // TextFont itself.
    static TextFont font(FontId f, float size) { return {f, size, 700}; }

    // A text node placed absolutely at (x, y).
    static NodeId text_at(Tree& tree, float x, float y, std::vector<Span> spans, LineBreak mode = LineBreak::NoWrap) {
        Style s;
        s.position = Position::Absolute;
        s.inset.left = px(x);
        s.inset.top = px(y);
        NodeId id = tree.add(s);
        auto p = std::make_shared<Paragraph>();
        p->assign(std::move(spans), mode);
        tree.set_text(id, p);
        return id;
    }

    // These are static because gtest calls the suite set-up and tear-down without a fixture
    // object, while each test gets a new one.
    static inline render::Renderer* renderer = nullptr;
    static inline FontSystem* fonts = nullptr;
    static inline ImageLoader* images = nullptr;
    static inline Painter* painter = nullptr;
    static inline FontId regular = 0, italic = 0;
};

// Both spans have the same letters and font, so colour is the one thing that tells them apart. The
// image is cut at the position the paragraph reports for the second span, and neither colour may
// show up on the other's side.
TEST_F(UiRenderTest, TwoSpansShowTheirOwnColoursWhereTheyAre) {
    Tree tree;
    NodeId node = text_at(tree, 10, 10,
                          {{"HHHH", font(regular, 28), srgb(1, 0, 0)}, {"HHHH", font(regular, 28), srgb(0, 1, 0)}});
    Image image = render(tree, 300, 60);
    save(image, "two_spans");
    const TreeNode& n = tree.node(node);
    // x_at gives the pen position in front of the second span's first byte, relative to the
    // paragraph, so the content box's left edge is added. It reads the broken lines, so the tree
    // must have been laid out before.
    int split = int(n.content_box.x + n.paragraph->x_at(1, 0));
    // The two extra pixels leave room for glyph edges that reach slightly past the last advance.
    int end = int(n.content_box.right()) + 2;
    auto count = [&](int x0, int x1, bool want_red) {
        int hits = 0;
        for (uint32_t y = 0; y < image.height; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = image.at(uint32_t(x), y);
                // The limits accept nearly full coverage only. The background of 51 passes the
                // "below 70" tests but not the "above 200" one, and blended edge pixels that miss
                // a limit are counted for neither colour.
                bool red = p[0] > 200 && p[1] < 70 && p[2] < 70;
                bool green = p[1] > 200 && p[0] < 70 && p[2] < 70;
                hits += want_red ? red : green;
            }
        }
        return hits;
    };
    EXPECT_GT(count(0, split, true), 100);
    EXPECT_EQ(count(0, split, false), 0);
    EXPECT_GT(count(split, end, false), 100);
    EXPECT_EQ(count(split, end, true), 0);
    // 51 is the default clear colour, 0.2 times 255. The bottom edge is left at its default, so
    // the whole height to the right of the text is searched.
    EXPECT_FALSE(ink(image, 51, end, 0).any()) << "nothing right of the text";
}

// The same words are drawn twice, differing in weight alone, white on black so that a pixel's
// difference from the background is simply its brightness.
TEST_F(UiRenderTest, Weight700CoversMorePixelsThan400) {
    long sums[2];
    for (int i = 0; i < 2; ++i) {
        Tree tree;
        text_at(tree, 10, 10, {{"Brennic of the Garamond", {regular, 28, uint16_t(i == 0 ? 400 : 700)}, srgb(1, 1, 1)}});
        Image image = render(tree, 400, 60, 1.0f, {0, 0, 0, 1});
        save(image, i == 0 ? "weight_400" : "weight_700");
        // The sum is used rather than the count because a bolder stem may partly fill the same
        // edge pixels, which changes their brightness but not their number.
        sums[i] = ink(image, 0).sum;
        ASSERT_GT(sums[i], 0);
    }
    // With a sum of 100000 at weight 400, weight 700 has to exceed 115000. A weight that never
    // reached the rasteriser would give two equal sums and fail here.
    EXPECT_GT(double(sums[1]), double(sums[0]) * 1.15);
}

// The expected bounds are worked out from the glyph bitmaps and then compared with the ink found
// in the picture. A glyph that is clipped, shifted or scaled moves at least one of the four edges.
TEST_F(UiRenderTest, A160PixelGlyphIsDrawnWhole) {
    Tree tree;
    const TextFont display = font(regular, 160);
    NodeId node = text_at(tree, 20, 20, {{"Wg", display, srgb(1, 1, 1)}});
    Image image = render(tree, 400, 320, 1.0f, {0, 0, 0, 1});
    save(image, "display_160");
    // Where FreeType's own bitmaps of the two glyphs land, as the painter places them.
    const TreeNode& n = tree.node(node);
    std::vector<Paragraph::PlacedGlyph> glyphs;
    n.paragraph->placed_glyphs(glyphs);
    // The loop needs one glyph per letter. The check is fatal, so a different shaping result stops
    // the test before any bounds are compared.
    ASSERT_EQ(glyphs.size(), 2u);
    // Only the bounds of this Ink are filled in. Its count stays at zero, so any() would be false
    // even after glyphs have been added.
    Ink expected;
    for (const auto& g : glyphs) {
        GlyphBitmap bitmap;
        ASSERT_TRUE(fonts->rasterise(display.font, display.weight, 160, g.glyph, bitmap));
        // The pen is rounded to a whole pixel before the bitmap offset is applied; rounding
        // afterwards or truncating could move the edge by one pixel.
        int left = int(std::round(n.content_box.x + g.x)) + bitmap.left;
        // bitmap.top is measured upwards from the baseline while image rows run downwards, hence
        // the subtraction. A baseline at 150.4 with a top of 110 puts the first bitmap row at 40.
        int top = int(std::round(n.content_box.y + g.y)) - bitmap.top;
        for (uint32_t y = 0; y < bitmap.height; ++y) {
            for (uint32_t x = 0; x < bitmap.width; ++x) {
                // Texels without coverage leave no ink, so an empty margin in the bitmap must not
                // widen the expected box.
                if (bitmap.pixels[y * bitmap.width + x] == 0) continue;
                expected.x0 = std::min(expected.x0, left + int(x)), expected.x1 = std::max(expected.x1, left + int(x));
                expected.y0 = std::min(expected.y0, top + int(y)), expected.y1 = std::max(expected.y1, top + int(y));
            }
        }
    }
    Ink drawn = ink(image, 0);
    // This also catches empty bitmaps: the bounds would still be inside out and their difference
    // far below 150.
    EXPECT_GT(expected.y1 - expected.y0, 150) << "the glyphs span most of 160 px";
    EXPECT_EQ(drawn.x0, expected.x0);
    EXPECT_EQ(drawn.x1, expected.x1);
    EXPECT_EQ(drawn.y0, expected.y0);
    EXPECT_EQ(drawn.y1, expected.y1);
    // And the text box holds the line: the descender does not hang below the node.
    EXPECT_LE(drawn.y1, int(n.rect.bottom()));
}

// Identical text is drawn at scale 1 and at scale 2, with the image size doubled too, so both
// layouts cover the same 200 by 60 logical units and any difference comes from the scale.
TEST_F(UiRenderTest, TextIsRasterisedAtTheScaleFactor) {
    Tree tree1, tree2;
    text_at(tree1, 10, 10, {{"Sharp", font(regular, 28), srgb(1, 1, 1)}});
    text_at(tree2, 10, 10, {{"Sharp", font(regular, 28), srgb(1, 1, 1)}});
    Image one = render(tree1, 200, 60, 1.0f, {0, 0, 0, 1});
    Image two = render(tree2, 400, 120, 2.0f, {0, 0, 0, 1});
    save(two, "scale_2");
    Ink a = ink(one, 0), b = ink(two, 0);
    ASSERT_TRUE(a.any() && b.any());
    // The bounds are inclusive, so each difference is one less than the real width. That hardly
    // matters for a word of this length and falls within the tolerance.
    double ratio = double(b.x1 - b.x0) / double(a.x1 - a.x0);
    EXPECT_NEAR(ratio, 2.0, 0.08);
    EXPECT_NEAR(b.x0, 2 * a.x0, 3);  // placed at twice the offset, give or take the bearing
    // Full-coverage pixels exist at both scales: glyphs are drawn one texel per pixel, not stretched.
    auto solid = [](const Image& im) {
        long n = 0;
        // Pixels are four bytes each and the text is white on black, so the first channel alone
        // shows whether a pixel is fully covered.
        for (size_t i = 0; i < im.pixels.size(); i += 4) n += im.pixels[i] == 255;
        return n;
    };
    // Doubling both sides gives about four times the area. Asking for more than three times leaves
    // room for the edge pixels, which do not grow at the same rate as the interior.
    EXPECT_GT(solid(two), 3 * solid(one));
}

// Three 16 pixel squares stand at x 0, 20 and 40: an atlas cell, a picture file and a path with no
// file behind it. Their centres are at x 8, 28 and 48, which is where the colours are read.
TEST_F(UiRenderTest, ImagesFromAnAtlasCellAndFromFiles) {
    Image atlas(8, 4);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            uint8_t* p = atlas.at(x, y);
            // The atlas holds two 4 by 4 cells side by side, red on the left and green on the
            // right, so a wrong source rectangle shows up as red.
            p[0] = x < 4 ? 255 : 0, p[1] = x < 4 ? 0 : 255, p[2] = 0, p[3] = 255;
        }
    }
    render::TextureId texture = renderer->create_texture(atlas);
    // The process id in the folder name keeps test processes that run at the same time from
    // writing to or removing each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("brennic-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Image blue(3, 2);
    for (size_t i = 0; i < blue.pixels.size(); i += 4) blue.pixels[i + 2] = blue.pixels[i + 3] = 255;
    ASSERT_EQ(render::write_png(blue, dir / "blue.png"), "");

    // The capture has to exist before the first render, as that is when loading begins and the
    // missing file can first be logged.
    log::Capture capture;
    Tree tree;
    Style s;
    s.position = Position::Absolute;
    s.width = px(16);
    s.height = px(16);
    s.inset.left = px(0);
    NodeId cell = tree.add(s);
    ImageContent c;
    c.texture = texture;
    c.source = {4, 0, 8, 4};  // the green cell
    tree.set_image(cell, c);
    s.inset.left = px(20);
    NodeId file = tree.add(s);
    ImageContent f;
    f.path = (dir / "blue.png").string();
    tree.set_image(file, f);
    s.inset.left = px(40);
    NodeId missing = tree.add(s);
    ImageContent m;
    m.path = (dir / "missing.png").string();
    tree.set_image(missing, m);

    render(tree, 64, 16);  // starts the decoding
    // The second picture needs the decoded file. Without this wait it could be drawn while
    // decoding is still going on, and the blue check would depend on timing.
    images->wait_idle();
    Image image = render(tree, 64, 16);
    EXPECT_EQ(image.at(8, 8)[1], 255);
    EXPECT_EQ(image.at(28, 8)[2], 255);
    EXPECT_EQ(image.at(28, 8)[0], 0);
    EXPECT_EQ(image.at(48, 8)[0], 51) << "a missing file shows nothing";
    // Another frame is drawn after the failure is known, so that a message repeated per frame
    // would push the count below past one.
    render(tree, 64, 16);
    int lines = 0;
    for (const auto& line : capture.lines()) lines += line.find("missing.png") != std::string::npos;
    EXPECT_EQ(lines, 1) << capture.text();
    // The reported size is that of the file, 3 by 2, not the 16 by 16 of the node that shows it.
    EXPECT_EQ(images->size((dir / "blue.png").string()), glm::vec2(3, 2));
    // Just the blue picture counts. The atlas was created directly through the renderer, and the
    // missing file never became a texture.
    EXPECT_EQ(painter->file_texture_count(), 1u);
    Tree empty;
    // Drawing a frame without any images is what lets the painter drop the texture; removing the
    // node from view has no effect until then.
    render(empty, 64, 16);
    EXPECT_EQ(painter->file_texture_count(), 0u) << "a picture no longer shown frees its texture";
    // The test created this texture itself, so it releases it too, after the last frame that used
    // it.
    renderer->destroy_texture(texture);
    std::filesystem::remove_all(dir);
}

// The overlay panel with the shipped fonts and the voices' colours, through the ECS.
TEST_F(UiRenderTest, SampleOverlayPanel) {
    ecs::App app;
    // The suite deletes these objects in TearDownTestSuite, so the shared pointers get deleters
    // that do nothing. With ordinary ones the fonts and images would be freed when the app goes
    // away and then deleted a second time.
    auto shaper = std::shared_ptr<FontSystem>(fonts, [](FontSystem*) {});
    app.add_plugin(UiPlugin(shaper, std::shared_ptr<ImageLoader>(images, [](ImageLoader*) {})));
    // Percent and vw sizes depend on the viewport, so it has to be set before update() computes
    // the layout.
    app.world().resource_mut<UiViewport>().size = {1920, 1080};
    ecs::World& w = app.world();

    const TextFont body = font(regular, 28), body_italic = font(italic, 28), title = font(regular, 56),
                   heading = font(regular, 36);
    const LinearRgba white = srgb(1, 1, 1), green = srgb(0, 1, 0), yellow = srgb(1, 1, 0), cyan = srgb(0, 1, 1),
                     grey = srgb(0.8f, 0.8f, 0.8f), pink = srgb(1, 0.4f, 1), orange = srgb(1, 0.5f, 0);
    auto child = [&](ecs::Entity parent, auto&&... components) {
        ecs::Entity e = w.spawn(std::forward<decltype(components)>(components)...);
        ecs::set_parent(w, e, parent);
        return e;
    };
    // The list is taken by value so that its spans can be moved into the child entities. The text
    // entity itself holds an empty string, and what is seen comes from these children.
    auto spans = [&](ecs::Entity text, std::vector<TextSpan> list) {
        for (auto& s : list) child(text, std::move(s));
    };

    Style root_style;
    root_style.width = percent(100);
    root_style.height = percent(100);
    root_style.align_items = Align::Center;
    root_style.justify = Justify::Center;
    ecs::Entity root = w.spawn(Node{root_style}, BackgroundColour{srgb(0, 0, 0, 0.6f)}, GlobalZ{2});

    Style box_style;
    box_style.width = vw(100);
    box_style.padding = Edges::all(px(50));
    box_style.border = {px(0), px(0), px(4), px(4)};
    box_style.direction = FlexDirection::Column;
    box_style.align_items = Align::Center;
    ecs::Entity box = child(root, Node{box_style}, BackgroundColour{{0, 0, 0, 1}},
                            BorderColour::all({1, 1, 1, 1}));

    Style line_style;
    line_style.margin = Edges::all(px(20));
    Style column_style = line_style;
    column_style.direction = FlexDirection::Column;
    ecs::Entity address = child(box, Node{column_style}, Text{"", body, green});
    spans(address, {{"Ardua ", body, white}, {"Brevis ", body, cyan}, {"Calx ", body, green}, {"Dolor", body, yellow}});
    ecs::Entity subject = child(box, Node{line_style}, Text{"", body, green});
    spans(subject, {{"Within the settlement of ", body_italic, yellow}, {"Yarrow", body, orange}});
    ecs::Entity heading_line = child(box, Node{line_style}, Text{"", body, green});
    spans(heading_line, {{"The Quiet Hall", title, white}});

    Style grid_style;
    grid_style.display = Display::Grid;
    grid_style.width = px(1000);
    grid_style.max_width = px(1000);
    // The second column asks for its smallest width, which for text that wraps at words is the
    // widest single word: "North door" may fold after "North". The cells use WordBoundary for this
    // reason, because under NoWrap the smallest width is the whole line.
    grid_style.grid_columns = {GridTrack::automatic(), GridTrack::min_content()};
    ecs::Entity grid = child(box, Node{grid_style});
    auto cell = [&](std::vector<TextSpan> list) {
        ecs::Entity t = child(grid, Node{line_style}, Text{"", body, green, LineBreak::WordBoundary});
        spans(t, std::move(list));
    };
    cell({{"A long stone hall with a low roof, two doors and a hearth gone cold.", body, white}});
    cell({{"North door", body, white}});
    cell({{"The keeper nods: ", body, pink}, {"\"Rest here, if you like.\"", body, green}});
    cell({{"Something is carved here.", body_italic, grey}});

    ecs::Entity prompt = child(box, Node{line_style}, Text{"", body, green});
    spans(prompt, {{"What will you do?", body_italic, yellow}});
    Style list_style = line_style;
    list_style.max_width = px(1000);
    list_style.direction = FlexDirection::Column;
    list_style.align_items = Align::Start;
    ecs::Entity list = child(box, Node{list_style});
    spans(child(list, Node{}, Text{"", body, green}), {{"1. Rest here", body, green}});
    spans(child(list, Node{}, Text{"", body, green}), {{"2. Name this room", body, srgb(1, 0.7f, 1)}});
    spans(child(list, Node{}, Text{"", body, green}),
          {{"3. Leave by the north door", body_italic, grey}, {"  The door is barred.", body_italic, grey}});
    Style field_style;
    field_style.width = percent(100);
    field_style.padding = Edges::all(px(12));
    ecs::Entity field = child(list, Node{field_style}, TextInput::with_value("Quiet | Hall ~1", heading, white));

    // One update has to run before drawing, because the ComputedNode rectangles read further down
    // are its result.
    app.update(1.0 / 60.0);
    renderer->resize(1920, 1080);
    renderer->set_clear_colour({0.2f, 0.2f, 0.2f, 1.0f});
    ASSERT_TRUE(renderer->begin_frame(render::Camera2d{}, 1.0f));
    // A world behind the veil: a light square in the top left corner.
    render::Quad world_quad;
    // World coordinates start at the middle of the window with y pointing up, so the left edge is
    // at -960 and the top at 540. The square's centre is therefore 60 pixels from both edges, and
    // pixel (20, 20) lies inside it.
    world_quad.centre = {-900, 480};
    render::quad_axes(world_quad, {100, 100});
    world_quad.tint = {0.8f, 0.8f, 0.8f, 1};
    // The quad is submitted before the interface so that the veil is blended over it.
    renderer->draw_quad(world_quad);
    draw(app.world(), *painter);
    renderer->end_frame(true);
    Image image = renderer->take_capture();
    save(image, "overlay_panel");

    const ComputedNode& b = *w.get<ComputedNode>(box);
    const ComputedNode& f = *w.get<ComputedNode>(field);
    EXPECT_EQ(b.rect.width, 1920.0f);
    EXPECT_GT(b.rect.y, 0.0f) << "the panel fits the window";
    // The veil darkens what is behind it; the box is black inside a white top and bottom border.
    const uint8_t* veiled = image.at(20, 20);
    // Encoded as sRGB, 0.32 is about 0.60, and 0.60 times 255 is 153. Blending the encoded values
    // instead would give a clearly darker pixel, so this also checks that blending is done in
    // linear light.
    EXPECT_NEAR(veiled[0], 153, 2);  // 0.8 in linear light under black at 0.6: 0.32
    // One pixel down is within the 4 pixel border. Ten pixels down is past it but still within the
    // 50 pixel padding, where no text can disturb the black.
    const uint8_t* border = image.at(5, uint32_t(b.rect.y + 1));
    EXPECT_EQ(border[0], 255);
    const uint8_t* inside = image.at(5, uint32_t(b.rect.y + 10));
    EXPECT_EQ(inside[0], 0);
    // The field shows its value as plain text with a caret at the end.
    EXPECT_TRUE(ink(image, 0, int(f.content.x), int(f.content.y), int(f.content.right()), int(f.content.bottom())).any());
    // The field is as wide as its list, and the list sets a maximum width but no width of its own,
    // so this guards against both collapsing.
    EXPECT_GT(f.rect.width, 300.0f);
}

// The title screen's 160 px letters spread evenly, and the heads-up display with its bars.
TEST_F(UiRenderTest, SampleTitleScreenAndHeadsUpDisplay) {
    const TextFont body = font(regular, 28), large = font(regular, 40), banner = font(regular, 56),
                   display = font(regular, 160);
    const LinearRgba white = srgb(1, 1, 1);

    Tree title;
    Style root_style;
    root_style.position = Position::Absolute;
    root_style.inset.left = px(0);
    root_style.inset.top = px(0);
    root_style.width = percent(100);
    // The title takes 80 percent of the height, 576 of 720 pixels, which is also the lower limit
    // of the ink search below.
    root_style.height = percent(80);
    root_style.direction = FlexDirection::Column;
    root_style.align_items = Align::Center;
    root_style.justify = Justify::SpaceEvenly;
    NodeId root = title.add(root_style);
    Style row_style;
    row_style.width = percent(100);
    row_style.justify = Justify::SpaceEvenly;
    NodeId row = title.add(row_style, root);
    std::vector<NodeId> letters;
    // Each letter is a node of its own, because the even spacing is applied between nodes and not
    // between the glyphs of one paragraph.
    for (char c : std::string("BRENNIC")) {
        NodeId id = title.add({}, row);
        auto p = std::make_shared<Paragraph>();
        p->assign({{std::string(1, c), display, srgb(0.2f, 0.2f, 1.0f, 0.5f)}});
        title.set_text(id, p);
        letters.push_back(id);
    }
    // The leading line feed makes an empty first line, which pushes the visible text one line down
    // inside its node. The same character also picks green for that line.
    for (const char* line : {"\n3 / 12 / ???", "SPACE to begin"}) {
        NodeId id = title.add({}, root);
        auto p = std::make_shared<Paragraph>();
        p->assign({{line, body, line[0] == '\n' ? srgb(0, 1, 0) : white}});
        title.set_text(id, p);
    }
    Image image = render(title, 1280, 720);
    save(image, "title_screen");
    // Equal gaps around and between letters of different widths.
    float gap = title.rect(letters[0]).x;
    EXPECT_GT(gap, 10.0f);
    for (size_t i = 1; i < letters.size(); ++i) {
        EXPECT_NEAR(title.rect(letters[i]).x - title.rect(letters[i - 1]).right(), gap, 0.01f);
    }
    EXPECT_NEAR(1280.0f - title.rect(letters.back()).right(), gap, 0.01f);
    EXPECT_GT(ink(image, 51, 0, 0, 1280, 576).count, 10000);

    Tree hud;
    Style hud_root;
    hud_root.position = Position::Absolute;
    hud_root.inset.left = px(0);
    hud_root.inset.top = px(0);
    hud_root.width = percent(100);
    hud_root.direction = FlexDirection::Column;
    hud_root.align_items = Align::Start;
    NodeId h = hud.add(hud_root);
    Style bar_style;
    bar_style.width = percent(100);
    bar_style.padding = Edges::all(px(4));
    bar_style.align_items = Align::Center;
    bar_style.justify = Justify::Center;
    NodeId bar = hud.add(bar_style, h);
    hud.node(bar).visual.background = {0, 0, 0, 1};
    Style strip_style;
    // The strip is taken out of the flow so that its icons do not push the centred name aside. The
    // status group on the right is placed the same way.
    strip_style.position = Position::Absolute;
    strip_style.inset.left = px(0);
    strip_style.inset.top = px(0);
    NodeId strip = hud.add(strip_style, bar);
    Style slot_style;
    slot_style.width = px(64);
    slot_style.height = px(64);
    for (int i = 0; i < 2; ++i) {
        NodeId slot = hud.add(slot_style, strip);
        Style icon = slot_style;
        icon.position = Position::Absolute;
        NodeId id = hud.add(icon, slot);
        ImageContent cell;
        // No texture or path is set, so the square is filled with the plain colour.
        cell.colour = i == 0 ? srgb(1, 0.5f, 0) : srgb(0.5f, 0.5f, 1);
        hud.set_image(id, cell);
    }
    Style padded;
    padded.padding = Edges::all(px(4));
    auto add_text = [&](Tree& t, NodeId parent, Style s, std::vector<Span> spans) {
        NodeId id = t.add(s, parent);
        auto p = std::make_shared<Paragraph>();
        p->assign(std::move(spans));
        t.set_text(id, p);
        return id;
    };
    NodeId name = add_text(hud, bar, padded, {{"Wren of Ashford", large, white}});
    Style status_style;
    status_style.position = Position::Absolute;
    status_style.inset.right = px(0);
    status_style.inset.top = px(0);
    NodeId status = hud.add(status_style, bar);
    add_text(hud, status, padded, {{"50", large, srgb(0, 0.8f, 0.2f)}});
    add_text(hud, status, padded, {{"74", large, srgb(0, 0.4f, 1)}});
    add_text(hud, status, padded, {{"05", large, srgb(1, 0.4f, 0)}});
    add_text(hud, status, padded, {{"12/100 oz (?)", large, white}});
    Style chat_style;
    chat_style.width = percent(100);
    chat_style.height = percent(100);
    chat_style.margin.bottom = percent(10);
    chat_style.padding = Edges::all(px(20));
    NodeId chat = add_text(hud, h, chat_style,
                           {{"\n", body, white}, {"You wake in a quiet hall.", font(italic, 28), srgb(1, 1, 0)}});
    hud.node(chat).visual.background = srgb(0, 0, 0, 0.7f);
    // assign() takes the spans by value, so the paragraph can be given its own spans back. The
    // text stays as it is, while wrapping and justification change before the tree is laid out.
    hud.node(chat).paragraph->assign(hud.node(chat).paragraph->spans(), LineBreak::WordBoundary, TextJustify::Center);
    Style room_bar_style;
    room_bar_style.position = Position::Absolute;
    room_bar_style.inset.left = px(0);
    room_bar_style.inset.bottom = px(0);
    room_bar_style.width = percent(100);
    room_bar_style.direction = FlexDirection::Column;
    room_bar_style.align_items = Align::Center;
    room_bar_style.justify = Justify::Center;
    // This bar is added without a parent, so its bottom inset refers to the whole window and not
    // to the column above.
    NodeId room_bar = hud.add(room_bar_style);
    hud.node(room_bar).visual.background = {0, 0, 0, 1};
    Style room_line = {};
    room_line.padding.top = px(12);
    add_text(hud, room_bar, room_line, {{"The Quiet Hall, Yarrow", banner, white}});
    image = render(hud, 1280, 720);
    save(image, "heads_up_display");
    // The name stays in the middle of the 1280 pixels even though the icons and the status text
    // beside it differ in width.
    EXPECT_NEAR(hud.rect(name).x + hud.rect(name).width / 2, 640.0f, 0.5f);
    EXPECT_EQ(hud.rect(status).right(), 1280.0f);
    EXPECT_EQ(hud.rect(room_bar).bottom(), 720.0f);
    EXPECT_EQ(image.at(32, 32)[0], 255) << "the first ability icon";
}

}  // namespace
}  // namespace brennic::ui
