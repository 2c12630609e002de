// The interface through the ECS: text fields with injected input, and layout that runs only when
// something it depends on changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/ui/plugin.h"
#include "engine/ui/text_edit.h"

namespace brennic::ui {
namespace {

const TextFont font{0, 20.0f, 700};  // 10 px a character with the monospace shaper
const LinearRgba white{1, 1, 1, 1};

struct Submitted {
    std::vector<std::string> values;
    std::vector<ecs::Entity> fields;
};

void read_submits(ecs::Ctx& c) {
    for (const TextInputSubmit& m : c.read<TextInputSubmit>()) {
        c.res_mut<Submitted>().values.push_back(m.value);
        c.res_mut<Submitted>().fields.push_back(m.entity);
    }
}

class UiApp : public ::testing::Test {
protected:
    void SetUp() override {
        app.insert_resource(platform::InputState{});
        app.insert_resource(Submitted{});
        // Registered before the plugin: the ordering, not the registration, puts it after the field.
        app.add_system(ecs::Schedule::Update, read_submits).after(text_input_set);
        app.add_plugin(UiPlugin(std::make_shared<MonospaceShaper>()));
    }
    platform::InputState& input() { return app.world().resource_mut<platform::InputState>(); }
    const Submitted& submitted() { return app.world().resource<Submitted>(); }
    const UiState& state() { return app.world().resource<UiState>(); }
    // One frame with the given typed text and newly pressed keys.
    void frame(const std::string& text = {}, std::initializer_list<SDL_Scancode> keys = {}) {
        input().begin_frame();
        input().add_text(text.c_str());
        for (SDL_Scancode k : keys) input().press(k);
        app.update(1.0 / 60.0);
        for (SDL_Scancode k : keys) input().release(k);
    }
    ecs::Entity field(const std::string& value = "") {
        return app.world().spawn(Node{}, TextInput::with_value(value, font, white));
    }
    const TextInput& field_state(ecs::Entity e) { return *app.world().get<TextInput>(e); }

    ecs::App app;
};

TEST_F(UiApp, EnterSubmitsExactlyOnceInTheSameFrame) {
    ecs::Entity e = field();
    frame("a|b~c ~1 |t");
    EXPECT_TRUE(submitted().values.empty());
    EXPECT_EQ(field_state(e).value, "a|b~c ~1 |t");
    frame({}, {SDL_SCANCODE_RETURN});
    ASSERT_EQ(submitted().values.size(), 1u);
    EXPECT_EQ(submitted().values[0], "a|b~c ~1 |t");  // plain text: marks come back unchanged
    EXPECT_EQ(submitted().fields[0], e);
    frame();  // Enter still held: no second submit
    frame();
    EXPECT_EQ(submitted().values.size(), 1u);
}

TEST_F(UiApp, TextTypedInTheFrameOfEnterIsSubmitted) {
    field("ab");
    frame("cd", {SDL_SCANCODE_KP_ENTER});
    ASSERT_EQ(submitted().values.size(), 1u);
    EXPECT_EQ(submitted().values[0], "abcd");
}

TEST_F(UiApp, EditingKeysPasteAndUnfocusedFields) {
    ecs::Entity e = field("hello");
    ecs::Entity other = field("other");
    app.world().get_mut<TextInput>(other)->focused = false;
    auto clipboard = std::make_shared<platform::MemoryClipboard>();
    clipboard->set_text("X\nY");
    app.insert_resource(UiClipboard{clipboard});

    frame({}, {SDL_SCANCODE_LEFT});
    frame({}, {SDL_SCANCODE_LEFT});
    frame({}, {SDL_SCANCODE_BACKSPACE});  // removes the first "l"
    EXPECT_EQ(field_state(e).value, "helo");
    frame({}, {SDL_SCANCODE_HOME});
    frame("[");
    frame({}, {SDL_SCANCODE_END});
    input().press(SDL_SCANCODE_LCTRL);
    frame({}, {SDL_SCANCODE_V});
    input().release(SDL_SCANCODE_LCTRL);
    EXPECT_EQ(field_state(e).value, "[heloX Y");
    EXPECT_EQ(field_state(other).value, "other");
    frame({}, {SDL_SCANCODE_RETURN});
    EXPECT_EQ(submitted().values, (std::vector<std::string>{"[heloX Y"}));
}

TEST_F(UiApp, ComposedTextIsShownButNotSubmittedUntilCommitted) {
    ecs::Entity e = field("a");
    input().set_composition("\xE3\x81\x8B\xE3\x81\xAA", 1);  // two characters being composed
    frame({}, {SDL_SCANCODE_RETURN});                        // Enter belongs to the input method
    EXPECT_TRUE(submitted().values.empty());
    EXPECT_EQ(field_state(e).value, "a");
    EXPECT_EQ(field_state(e).composition, "\xE3\x81\x8B\xE3\x81\xAA");
    // The displayed text holds the composition at the caret, and the caret sits inside it.
    const TreeNode& shown = state().tree.node(state().node_of.at(e.bits()));
    EXPECT_EQ(shown.input.paragraph->spans()[0].text, "a\xE3\x81\x8B\xE3\x81\xAA");
    EXPECT_EQ(shown.input.caret, 4u);
    EXPECT_EQ(shown.input.composition_begin, 1u);
    EXPECT_EQ(shown.input.composition_end, 7u);
    input().set_composition("", 0);
    frame("\xE4\xBB\xAE");
    EXPECT_EQ(field_state(e).value, "a\xE4\xBB\xAE");
    EXPECT_EQ(field_state(e).composition, "");
}

TEST(LineEdit, EditsWholeCharacters) {
    std::string value = "a\xC3\xA9z";  // aéz
    uint32_t caret = 3;                 // after é
    LineEdit edit{value, caret};
    edit.left();
    EXPECT_EQ(caret, 1u);
    edit.right();
    EXPECT_EQ(caret, 3u);
    edit.backspace();
    EXPECT_EQ(value, "az");
    EXPECT_EQ(caret, 1u);
    caret = 99;
    edit.insert("\tb\r\nc\x01");
    EXPECT_EQ(value, "az b c");
    edit.home();
    edit.backspace();
    EXPECT_EQ(value, "az b c");
    caret = 2;  // inside nothing odd: a valid boundary
    edit.right();
    EXPECT_EQ(caret, 3u);
}

// A small panel: a column with two texts and a framed box.
struct Panel {
    ecs::Entity root, title, body, span;
};

Panel spawn_panel(ecs::World& w) {
    Style column;
    column.direction = FlexDirection::Column;
    column.align_items = Align::Start;
    column.padding = Edges::all(px(10));
    Panel p;
    p.root = w.spawn(Node{column}, BackgroundColour{{0, 0, 0, 1}});
    p.title = w.spawn(Node{}, Text{"Title", font, white});
    ecs::set_parent(w, p.title, p.root);
    p.body = w.spawn(Node{}, Text{"Body ", font, white});
    ecs::set_parent(w, p.body, p.root);
    p.span = w.spawn(TextSpan{"more", font, {1, 0, 0, 1}});
    ecs::set_parent(w, p.span, p.body);
    return p;
}

TEST_F(UiApp, LayoutRunsOnlyWhenTheTreeTextOrWindowChanged) {
    Panel p = spawn_panel(app.world());
    frame();
    EXPECT_EQ(state().layouts, 1u);
    const ComputedNode* body = app.world().get<ComputedNode>(p.body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->rect, (Rect{10, 35, 90, 25}));  // "Body more", below "Title"
    EXPECT_EQ(app.world().get<ComputedNode>(p.root)->rect, (Rect{0, 0, 110, 70}));

    frame();
    frame();
    EXPECT_EQ(state().layouts, 1u) << "nothing changed";

    // The same text written again, or only a colour: no layout.
    app.world().get_mut<Text>(p.title)->text = "Title";
    app.world().get_mut<TextSpan>(p.span)->colour = {0, 1, 0, 1};
    app.world().get_mut<BackgroundColour>(p.root)->colour = {0, 0, 1, 1};
    frame();
    EXPECT_EQ(state().layouts, 1u);
    EXPECT_EQ(state().tree.node(state().node_of.at(p.root.bits())).visual.background.b, 1.0f);

    // A span's new text: layout.
    app.world().get_mut<TextSpan>(p.span)->text = "more and more";
    frame();
    EXPECT_EQ(state().layouts, 2u);
    EXPECT_EQ(app.world().get<ComputedNode>(p.body)->rect.width, 180.0f);

    // The window: layout.
    app.world().resource_mut<UiViewport>().size = {800, 600};
    frame();
    EXPECT_EQ(state().layouts, 3u);

    // A despawned child: layout, and the root shrinks to what is left.
    app.world().despawn_recursive(p.body);
    frame();
    EXPECT_EQ(state().layouts, 4u);
    EXPECT_EQ(app.world().get<ComputedNode>(p.root)->rect, (Rect{0, 0, 70, 45}));

    // A new style: layout; the same style written again: none.
    Style wide = *app.world().get<Node>(p.root);
    wide.width = px(300);
    *app.world().get_mut<Node>(p.root) = Node{wide};
    frame();
    EXPECT_EQ(state().layouts, 5u);
    *app.world().get_mut<Node>(p.root) = Node{wide};
    frame();
    EXPECT_EQ(state().layouts, 5u);
    EXPECT_EQ(app.world().get<ComputedNode>(p.root)->rect.width, 300.0f);
}

TEST_F(UiApp, HiddenEntitiesKeepTheirPlaceButAreNotDrawn) {
    Panel p = spawn_panel(app.world());
    app.world().insert(p.title, Visibility::Hidden);
    frame();
    const ComputedNode* body = app.world().get<ComputedNode>(p.body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->rect.y, 35.0f);
    state().draw_items.clear();
    state().tree.draw_list(state().draw_items);
    int texts = 0;
    for (const DrawItem& item : state().draw_items) texts += item.kind == DrawItem::Kind::Text;
    EXPECT_EQ(texts, 1);
    // Hiding the root hides everything under it.
    app.world().insert(p.root, Visibility::Hidden);
    frame();
    state().draw_items.clear();
    state().tree.draw_list(state().draw_items);
    EXPECT_TRUE(state().draw_items.empty());

    // Taking the settings off again (not despawning) is noticed: everything is drawn again, and a
    // removed background no longer is.
    app.world().remove<Visibility>(p.root);
    app.world().remove<Visibility>(p.title);
    frame();
    auto backgrounds = [&] {
        state().draw_items.clear();
        state().tree.draw_list(state().draw_items);
        int texts = 0, boxes = 0;
        for (const DrawItem& item : state().draw_items) {
            texts += item.kind == DrawItem::Kind::Text;
            boxes += item.kind != DrawItem::Kind::Text;
        }
        return std::make_pair(texts, boxes);
    };
    const auto [texts_back, boxes_before] = backgrounds();
    EXPECT_EQ(texts_back, 2);
    EXPECT_GT(boxes_before, 0);
    app.world().remove<BackgroundColour>(p.root);
    frame();
    EXPECT_LT(backgrounds().second, boxes_before);
}

}  // namespace
}  // namespace brennic::ui
