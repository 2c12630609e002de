// Layout tables, headless: text measured by the monospace shaper (every character half its size
// wide, lines 1.25 times the size high), so every expected rectangle is exact.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/ui/tree.h"

namespace brennic::ui {
namespace {

const TextFont body{0, 28.0f, 700};      // 14 px a character, 35 px a line
const TextFont heading{0, 36.0f, 700};   // 18 px, 45 px
const TextFont large{0, 40.0f, 700};     // 20 px, 50 px
const TextFont banner{0, 56.0f, 700};    // 28 px, 70 px
const LinearRgba white{1, 1, 1, 1};

struct Expect {
    const char* what;
    NodeId node;
    Rect rect;
};

void check(const Tree& tree, const std::vector<Expect>& table) {
    for (const Expect& e : table) {
        const Rect& r = tree.rect(e.node);
        SCOPED_TRACE(e.what);
        EXPECT_FLOAT_EQ(r.x, e.rect.x);
        EXPECT_FLOAT_EQ(r.y, e.rect.y);
        EXPECT_FLOAT_EQ(r.width, e.rect.width);
        EXPECT_FLOAT_EQ(r.height, e.rect.height);
    }
}

NodeId text(Tree& tree, NodeId parent, Style style, std::initializer_list<Span> spans,
            LineBreak line_break = LineBreak::WordOrCharacter) {
    NodeId id = tree.add(style, parent);
    auto p = std::make_shared<Paragraph>();
    p->assign(std::vector<Span>(spans), line_break);
    tree.set_text(id, p);
    return id;
}

Style margin20() {
    Style s;
    s.margin = Edges::all(px(20));
    return s;
}

class LayoutTest : public ::testing::Test {
protected:
    Tree tree;
    MonospaceShaper shaper;
};

// The overlay panel: veil, framed box, address, subject and title lines, a two-column line grid
// (three lines on the left, one on the right), the prompt, numbered options and a text field.
TEST_F(LayoutTest, OverlayPanel) {
    Style root_style;
    root_style.width = percent(100);
    root_style.height = percent(100);
    root_style.align_items = Align::Center;
    root_style.justify = Justify::Center;
    NodeId root = tree.add(root_style);

    Style box_style;
    box_style.width = vw(100);
    box_style.padding = Edges::all(px(50));
    box_style.border = {px(0), px(0), px(4), px(4)};
    box_style.direction = FlexDirection::Column;
    box_style.align_items = Align::Center;
    NodeId box = tree.add(box_style, root);

    NodeId address = text(tree, box, margin20(), {{"Ash Oak ", body, white}, {"Elm Yew", body, white}});
    NodeId subject = text(tree, box, margin20(), {{"", body, white}, {"within Yarrow", body, white}});
    NodeId title = text(tree, box, margin20(), {{"", body, white}, {"Hall", banner, white}});

    Style grid_style;
    grid_style.display = Display::Grid;
    grid_style.width = px(1000);
    grid_style.max_width = px(1000);
    grid_style.grid_columns = {GridTrack::automatic(), GridTrack::min_content()};
    NodeId grid = tree.add(grid_style, box);
    NodeId left0 = text(tree, grid, margin20(), {{"A stone hall", body, white}}, LineBreak::WordBoundary);
    NodeId right0 = text(tree, grid, margin20(), {{"North door", body, white}}, LineBreak::WordBoundary);
    NodeId left1 = text(tree, grid, margin20(), {{"Quiet", body, white}}, LineBreak::WordBoundary);
    NodeId left2 = text(tree, grid, margin20(), {{"Two lamps burn here", body, white}}, LineBreak::WordBoundary);

    NodeId prompt = text(tree, box, margin20(), {{"Choose:", body, white}});
    Style list_style = margin20();
    list_style.max_width = px(1000);
    list_style.direction = FlexDirection::Column;
    list_style.align_items = Align::Start;
    NodeId list = tree.add(list_style, box);
    NodeId option1 = text(tree, list, {}, {{"1. Rest", body, white}});
    NodeId option2 = text(tree, list, {}, {{"2. Leave", body, white}});
    Style field_style;
    field_style.width = percent(100);
    field_style.padding = Edges::all(px(12));
    NodeId field = tree.add(field_style, list);
    InputContent input;
    input.paragraph = std::make_shared<Paragraph>();
    input.paragraph->assign({{"Hall", heading, white}}, LineBreak::NoWrap);
    input.caret = 4;
    tree.set_input(field, input);

    tree.compute_layout({1920, 1080}, shaper);
    check(tree, {
                    {"veil", root, {0, 0, 1920, 1080}},
                    {"panel box", box, {0, 84, 1920, 912}},
                    {"address line", address, {855, 158, 210, 35}},
                    {"subject line", subject, {869, 233, 182, 35}},
                    {"title line", title, {904, 308, 112, 70}},
                    {"line grid", grid, {460, 398, 1000, 290}},
                    {"left 0", left0, {480, 418, 850, 70}},
                    {"right 0 (two lines)", right0, {1370, 418, 70, 70}},
                    {"left 1", left1, {480, 528, 850, 140}},
                    {"left 2 beside left 1", left2, {1370, 528, 70, 140}},
                    {"prompt line", prompt, {911, 708, 98, 35}},
                    {"option list", list, {904, 783, 112, 139}},
                    {"option 1", option1, {904, 783, 98, 35}},
                    {"option 2", option2, {904, 818, 112, 35}},
                    {"text input", field, {904, 853, 112, 69}},
                });
    EXPECT_EQ(tree.node(field).content_box, (Rect{916, 865, 88, 45}));
    EXPECT_EQ(tree.node(box).content_box, (Rect{50, 138, 1820, 804}));
    // The right column is as narrow as its longest word: "North door" breaks after "North".
    EXPECT_EQ(tree.node(right0).paragraph->lines().size(), 2u);
    EXPECT_EQ(tree.node(left2).paragraph->lines().size(), 4u);
}

// The heads-up display: a bar across the top with the ability strip pinned left, the name centred,
// the status box pinned right; the chat panel under it; and the room bar along the bottom.
TEST_F(LayoutTest, HeadsUpDisplayBar) {
    Style root_style;
    root_style.position = Position::Absolute;
    root_style.inset.left = px(0);
    root_style.inset.top = px(0);
    root_style.width = percent(100);
    root_style.direction = FlexDirection::Column;
    root_style.align_items = Align::Start;
    NodeId root = tree.add(root_style);

    Style bar_style;
    bar_style.width = percent(100);
    bar_style.padding = Edges::all(px(4));
    bar_style.align_items = Align::Center;
    bar_style.justify = Justify::Center;
    NodeId bar = tree.add(bar_style, root);

    Style strip_style;
    strip_style.position = Position::Absolute;
    strip_style.inset.left = px(0);
    strip_style.inset.top = px(0);
    strip_style.align_items = Align::Start;
    strip_style.justify = Justify::End;
    NodeId strip = tree.add(strip_style, bar);
    Style slot_style;
    slot_style.width = px(64);
    slot_style.height = px(64);
    Style icon_style = slot_style;
    icon_style.position = Position::Absolute;
    NodeId slot0 = tree.add(slot_style, strip);
    NodeId icon0 = tree.add(icon_style, slot0);
    NodeId slot1 = tree.add(slot_style, strip);
    NodeId mark1 = tree.add(icon_style, slot1);

    Style padded;
    padded.padding = Edges::all(px(4));
    NodeId name = text(tree, bar, padded, {{"Wren of Ashford", large, white}});

    Style status_style;
    status_style.position = Position::Absolute;
    status_style.inset.right = px(0);
    status_style.inset.top = px(0);
    NodeId status = tree.add(status_style, bar);
    NodeId health0 = text(tree, status, padded, {{"50", large, white}});
    NodeId health1 = text(tree, status, padded, {{"74", large, white}});
    NodeId health2 = text(tree, status, padded, {{"05", large, white}});
    NodeId pouch = text(tree, status, padded, {{"12/100 oz (?)", large, white}}, LineBreak::NoWrap);

    Style chat_style;
    chat_style.width = percent(100);
    chat_style.height = percent(100);
    chat_style.margin.bottom = percent(10);
    chat_style.padding = Edges::all(px(20));
    NodeId chat = text(tree, root, chat_style, {{"\n", body, white}}, LineBreak::WordBoundary);

    Style room_bar_style;
    room_bar_style.position = Position::Absolute;
    room_bar_style.inset.left = px(0);
    room_bar_style.inset.bottom = px(0);
    room_bar_style.width = percent(100);
    room_bar_style.direction = FlexDirection::Column;
    room_bar_style.align_items = Align::Center;
    room_bar_style.justify = Justify::Center;
    NodeId room_bar = tree.add(room_bar_style);
    Style room_line_style;
    room_line_style.padding.top = px(12);
    NodeId room_line = text(tree, room_bar, room_line_style, {{"Hall, Yarrow", banner, white}});
    Style address_style;
    address_style.padding.top = px(2);
    NodeId address = text(tree, room_bar, address_style, {{"Ash Oak Elm Yew Fir", body, white}});
    tree.node(address).visual.hidden = true;  // hidden, but it keeps its place

    tree.compute_layout({1280, 720}, shaper);
    check(tree, {
                    {"root", root, {0, 0, 1280, 304}},
                    {"top bar", bar, {0, 0, 1280, 66}},
                    {"ability strip", strip, {0, 0, 128, 64}},
                    {"slot 0", slot0, {0, 0, 64, 64}},
                    {"icon 0", icon0, {0, 0, 64, 64}},
                    {"slot 1", slot1, {64, 0, 64, 64}},
                    {"level mark 1", mark1, {64, 0, 64, 64}},
                    {"name", name, {486, 4, 308, 58}},
                    {"status box", status, {868, 0, 412, 58}},
                    {"health 0", health0, {868, 0, 48, 58}},
                    {"health 1", health1, {916, 0, 48, 58}},
                    {"health 2", health2, {964, 0, 48, 58}},
                    {"pouch", pouch, {1012, 0, 268, 58}},
                    {"chat panel", chat, {0, 66, 1280, 110}},
                    {"room bar", room_bar, {0, 601, 1280, 119}},
                    {"room line", room_line, {472, 601, 336, 82}},
                    {"address line", address, {507, 683, 266, 37}},
                });
}

// The remembered addresses: a grid of 360 px tracks repeated to fill 80% of the window, centred by
// automatic margins; a 320 by 180 thumbnail fits a tile exactly.
TEST_F(LayoutTest, GalleryGrid) {
    Style root_style;
    root_style.width = percent(100);
    root_style.height = percent(100);
    root_style.align_items = Align::Center;
    root_style.justify = Justify::Center;
    NodeId root = tree.add(root_style);

    Style grid_style;
    grid_style.display = Display::Grid;
    grid_style.width = percent(80);
    grid_style.margin = Edges::all(auto_val());
    grid_style.grid_columns = {GridTrack::auto_fill(360)};
    grid_style.grid_rows = {GridTrack::auto_fill(360)};
    NodeId grid = tree.add(grid_style, root);
    NodeId prompt = text(tree, grid, {}, {{"", body, white}, {"Choose a destination", body, white}});

    Style tile_style;
    tile_style.direction = FlexDirection::Column;
    tile_style.margin = Edges::all(px(6));
    tile_style.padding = Edges::all(px(6));
    tile_style.border = Edges::all(px(8));
    Style thumb_style;
    thumb_style.width = px(320);
    thumb_style.height = px(180);
    std::vector<NodeId> tiles, thumbs, names, notes;
    for (int i = 0; i < 3; ++i) {
        NodeId tile = tree.add(tile_style, grid);
        tiles.push_back(tile);
        NodeId thumb = tree.add(thumb_style, tile);
        tree.set_image(thumb, ImageContent{});
        thumbs.push_back(thumb);
        names.push_back(text(tree, tile, {}, {{"Ashford", body, white}}));
        text(tree, tile, {}, {{"(Oak)", body, white}});
        if (i == 0) notes.push_back(text(tree, tile, {}, {{"home", body, white}}));
    }

    tree.compute_layout({1280, 720}, shaper);
    check(tree, {
                    {"grid", grid, {128, 35, 1024, 650}},
                    {"prompt fills its cell", prompt, {128, 35, 360, 360}},
                    {"tile 0", tiles[0], {494, 41, 348, 348}},
                    {"thumbnail 0", thumbs[0], {508, 55, 320, 180}},
                    {"name 0", names[0], {508, 235, 320, 35}},
                    {"note 0", notes[0], {508, 305, 320, 35}},
                    {"tile 1, second row", tiles[1], {134, 401, 348, 278}},
                    {"tile 2", tiles[2], {494, 401, 348, 278}},
                });
    EXPECT_EQ(tree.node(tiles[0]).content_box.width, 320.0f);
}

// An automatic column beside a fit-content one: the second column grows to its longest line when
// there is room, the two share the width in equal steps when there is not, and an unbreakable
// entry keeps it as narrow as a min-content column would be.
TEST_F(LayoutTest, FitContentColumnSharesTheWidth) {
    const std::string long_line = "one two three four five six seven eight nine ten eleven twelve";
    struct Case {
        const char* what;
        std::string left, right;
        float left_width, right_width;  // columns, the 20 px margins included
        size_t right_lines;
    };
    const Case cases[] = {
        {"short left, sentence right", "Quiet", "Speak with the keeper.", 652, 348, 1},
        {"sentences both sides", long_line, long_line, 500, 500, 3},
        {"unbreakable weight right", "A lamp", "12\u00a0oz", 890, 110, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        Style grid_style;
        grid_style.display = Display::Grid;
        grid_style.width = px(1000);
        grid_style.grid_columns = {GridTrack::automatic(), GridTrack::fit_content()};
        NodeId grid = t.add(grid_style);
        NodeId left = text(t, grid, margin20(), {{c.left, body, white}}, LineBreak::WordBoundary);
        NodeId r = text(t, grid, margin20(), {{c.right, body, white}}, LineBreak::WordBoundary);
        t.compute_layout({1280, 720}, shaper);
        EXPECT_FLOAT_EQ(t.rect(left).width + 40, c.left_width);
        EXPECT_FLOAT_EQ(t.rect(r).width + 40, c.right_width);
        EXPECT_FLOAT_EQ(t.rect(r).x, c.left_width + 20);
        EXPECT_EQ(t.node(r).paragraph->lines().size(), c.right_lines);
    }
}

TEST_F(LayoutTest, EdgeCases) {
    Style box;
    box.width = px(300);
    box.height = px(100);
    Style small;
    small.width = px(50);
    small.height = px(20);

    // Space-evenly with one child centres it; space-between with one child starts it.
    Style evenly = box;
    evenly.justify = Justify::SpaceEvenly;
    NodeId evenly_root = tree.add(evenly);
    NodeId evenly_child = tree.add(small, evenly_root);
    Style between = box;
    between.justify = Justify::SpaceBetween;
    NodeId between_root = tree.add(between);
    NodeId between_child = tree.add(small, between_root);
    // Space-evenly with three: four equal gaps of 37.5.
    NodeId three_root = tree.add(evenly);
    NodeId three[3];
    for (NodeId& n : three) n = tree.add(small, three_root);

    // Automatic margins on all sides centre on both axes (and beat the default stretch).
    Style big;
    big.width = px(400);
    big.height = px(300);
    NodeId auto_root = tree.add(big);
    Style centred;
    centred.width = px(100);
    centred.height = px(50);
    centred.margin = Edges::all(auto_val());
    NodeId auto_child = tree.add(centred, auto_root);
    // One automatic margin pushes the item to the far end.
    NodeId push_root = tree.add(big);
    Style pushed = small;
    pushed.margin.left = auto_val();
    NodeId push_child = tree.add(pushed, push_root);

    // Auto-fill narrower than one track: still one track, and every item gets its own row.
    Style narrow;
    narrow.display = Display::Grid;
    narrow.width = px(200);
    narrow.grid_columns = {GridTrack::auto_fill(360)};
    NodeId narrow_grid = tree.add(narrow);
    Style cell;
    cell.height = px(30);
    NodeId cells[3];
    for (NodeId& n : cells) n = tree.add(cell, narrow_grid);

    // Display none takes a node and its subtree out of the layout.
    Style column;
    column.direction = FlexDirection::Column;
    column.align_items = Align::Start;
    NodeId none_root = tree.add(column);
    Style gone;
    gone.display = Display::None;
    gone.width = px(500);
    gone.height = px(500);
    NodeId gone_node = tree.add(gone, none_root);
    NodeId under_gone = tree.add(small, gone_node);
    NodeId kept = tree.add(small, none_root);

    // Reversed column: the first child at the bottom; end justification in a row.
    Style reversed = box;
    reversed.direction = FlexDirection::ColumnReverse;
    NodeId reversed_root = tree.add(reversed);
    NodeId first = tree.add(small, reversed_root);
    NodeId second = tree.add(small, reversed_root);
    Style end = box;
    end.justify = Justify::End;
    end.align_items = Align::End;
    NodeId end_root = tree.add(end);
    NodeId end_child = tree.add(small, end_root);

    // Absolute placement from the right and bottom, in viewport units.
    Style corner;
    corner.position = Position::Absolute;
    corner.inset.right = vw(10);
    corner.inset.bottom = vh(10);
    corner.width = px(40);
    corner.height = px(40);
    NodeId corner_node = tree.add(corner);

    // Growing shares the free space; shrinking stops at the longest word.
    Style row = box;
    NodeId grow_root = tree.add(row);
    Style grower = small;
    grower.grow = 1;
    NodeId grow_a = tree.add(grower, grow_root);
    grower.grow = 3;
    NodeId grow_b = tree.add(grower, grow_root);
    NodeId shrink_root = tree.add(row);
    NodeId words = text(tree, shrink_root, {}, {{"aaaa bbbb cccc dddd eeee", body, white}});  // 336 wide
    Style rigid = small;
    rigid.shrink = 0;
    NodeId fixed = tree.add(rigid, shrink_root);

    tree.compute_layout({1000, 800}, shaper);
    check(tree, {
                    {"space-evenly, one child", evenly_child, {125, 0, 50, 20}},
                    {"space-between, one child", between_child, {0, 0, 50, 20}},
                    {"space-evenly, first of three", three[0], {37.5f, 0, 50, 20}},
                    {"space-evenly, third of three", three[2], {212.5f, 0, 50, 20}},
                    {"auto margins centre", auto_child, {150, 125, 100, 50}},
                    {"one auto margin pushes", push_child, {350, 0, 50, 20}},
                    {"auto-fill narrow: grid", narrow_grid, {0, 0, 200, 90}},
                    {"auto-fill narrow: first", cells[0], {0, 0, 360, 30}},
                    {"auto-fill narrow: third", cells[2], {0, 60, 360, 30}},
                    {"display none: the next child starts at 0", kept, {0, 0, 50, 20}},
                    {"display none: the container ignores it", none_root, {0, 0, 50, 20}},
                    {"column reverse: first at the bottom", first, {0, 80, 50, 20}},
                    {"column reverse: second above it", second, {0, 60, 50, 20}},
                    {"justify and align end", end_child, {250, 80, 50, 20}},
                    {"absolute from right and bottom", corner_node, {860, 680, 40, 40}},
                    {"grow 1 of 4", grow_a, {0, 0, 100, 20}},
                    {"grow 3 of 4", grow_b, {100, 0, 200, 20}},
                    {"text shrinks to fit", words, {0, 0, 250, 100}},
                    {"an item that does not shrink keeps its width", fixed, {250, 0, 50, 20}},
                });
    EXPECT_FALSE(tree.node(gone_node).displayed);
    EXPECT_FALSE(tree.node(under_gone).displayed);
    EXPECT_TRUE(tree.node(kept).displayed);
    std::vector<DrawItem> items;
    tree.draw_list(items);
    for (const DrawItem& item : items) EXPECT_NE(item.rect.width, 500.0f);
}

// A text node whose size is given is never measured; its text is still shaped and broken into
// lines at its width.
TEST_F(LayoutTest, TextOfAFixedSizeNodeIsShaped) {
    Style full;
    full.width = percent(100);
    full.height = percent(100);
    full.padding = Edges::all(px(20));
    NodeId id = text(tree, no_node, full, {{"", body, white}, {"two words", body, white}}, LineBreak::WordBoundary);
    tree.compute_layout({140, 200}, shaper);
    std::vector<Paragraph::PlacedGlyph> glyphs;
    tree.node(id).paragraph->placed_glyphs(glyphs);
    EXPECT_EQ(glyphs.size(), 8u);  // the space is no glyph
    EXPECT_EQ(tree.node(id).paragraph->lines().size(), 2u) << "100 px wide: one word a line";
}

// A text field narrower than its text shifts the text left so that the caret stays in view, and
// its caret is drawn where the text ends.
TEST_F(LayoutTest, TextFieldKeepsTheCaretInView) {
    const TextFont f{0, 20.0f, 400};  // 10 px a character
    Style field;
    field.width = px(100);
    field.padding = Edges::all(px(5));
    NodeId id = tree.add(field);
    InputContent input;
    input.paragraph = std::make_shared<Paragraph>();
    input.paragraph->assign({{"a long value here", f, white}}, LineBreak::NoWrap);  // 170 px
    input.caret = 17;
    tree.set_input(id, input);
    tree.compute_layout({400, 300}, shaper);
    EXPECT_EQ(tree.rect(id), (Rect{0, 0, 100, 35}));
    EXPECT_FLOAT_EQ(tree.node(id).scroll, 170.0f + caret_width - 90.0f);
    std::vector<DrawItem> items;
    tree.draw_list(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Text);
    EXPECT_EQ(items[0].clip.x, 5.0f);
    EXPECT_EQ(items[0].clip.width, 90.0f);
    EXPECT_EQ(items[1].kind, DrawItem::Kind::Caret);
    EXPECT_FLOAT_EQ(items[1].rect.right(), 95.0f);
    // With the caret at the start nothing is shifted.
    tree.node(id).input.caret = 0;
    tree.compute_layout({400, 300}, shaper);
    EXPECT_EQ(tree.node(id).scroll, 0.0f);
}

// Stacking: nodes with a higher global order come later in the draw list, whatever their place.
TEST_F(LayoutTest, GlobalStackingOrderAndHiddenSubtrees) {
    auto fill = [&](NodeId parent, float r) {
        Style s;
        s.width = px(10);
        s.height = px(10);
        NodeId id = tree.add(s, parent);
        tree.node(id).visual.background = {r, 0, 0, 1};
        return id;
    };
    NodeId a = fill(no_node, 0.1f);
    NodeId a_child = fill(a, 0.2f);
    tree.node(a_child).visual.global_z = 5;
    fill(a, 0.3f);
    NodeId b = fill(no_node, 0.4f);
    tree.node(b).visual.global_z = 1;
    NodeId hidden = fill(no_node, 0.6f);
    tree.node(hidden).visual.hidden = true;
    fill(hidden, 0.7f);
    tree.compute_layout({100, 100}, shaper);
    std::vector<DrawItem> items;
    tree.draw_list(items);
    std::vector<float> order;
    for (const DrawItem& item : items) order.push_back(item.colour.r);
    EXPECT_EQ(order, (std::vector<float>{0.1f, 0.3f, 0.4f, 0.2f}));
}

}  // namespace
}  // namespace brennic::ui
