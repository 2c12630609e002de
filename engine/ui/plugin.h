#pragma once
// The interface as ECS components: game code builds a panel as an entity tree and the plugin lays
// it out (only when the tree or the window changed) and draws it.
//
//   auto root = c.commands().spawn(ui::Node{style}, ui::BackgroundColour{veil}).id();
//   auto line = c.commands().spawn(ui::Node{}, ui::Text{"", font, white}).set_parent(root).id();
//   c.commands().spawn(ui::TextSpan{"Hello", font, green}).set_parent(line);   // more spans
//   c.commands().spawn(ui::Node{field}, ui::TextInput::with_value("", font, white)).set_parent(root);
//
//   app.add_system(Schedule::Update, listener).after(ui::text_input_set);
//   void listener(ecs::Ctx& c) { for (const auto& m : c.read<ui::TextInputSubmit>()) use(m.value); }
//
// Every interface entity has a Node; Text, ImageNode or TextInput beside it say what it shows.
// TextSpan entities (without Node) are children of a Text entity and follow its own text. The app
// keeps UiViewport up to date, provides platform::InputState as a resource for text fields, and
// calls ui::draw from its render hook between the renderer's begin_frame and end_frame.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ecs/visibility.h"
#include "engine/ecs/ecs.h"
#include "engine/platform/clipboard.h"
#include "engine/render/renderer.h"
#include "engine/ui/image_loader.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"
#include "engine/ui/tree.h"

namespace brennic::ui {

class Painter;

// ---- components

// A layout node: its style. Copy-constructible from a Style, so `ui::Node{style}` works.
struct Node : Style {
    Node() = default;
    Node(const Style& style) : Style(style) {}
};

struct BackgroundColour {
    LinearRgba colour;
};

struct BorderColour {
    LinearRgba left, right, top, bottom;
    static BorderColour all(LinearRgba c) { return {c, c, c, c}; }
};

// The global stacking order: drawn above every node of a lower order (default 0).
struct GlobalZ {
    int32_t z = 0;
};

// The application layer's visibility: Hidden hides the entity and everything below it (its
// space in the layout is kept).
using Visibility = ecs::Visibility;

// A text node's own text (its first span). Further spans are TextSpan children.
struct Text {
    std::string text;
    TextFont font;
    LinearRgba colour;
    LineBreak line_break = LineBreak::WordOrCharacter;
    TextJustify justify = TextJustify::Left;
};

struct TextSpan {
    std::string text;
    TextFont font;
    LinearRgba colour;
};

// A picture filling the node's content box: one cell of a texture atlas, or an image file.
struct ImageNode {
    render::TextureId texture = render::white_texture;
    render::AtlasLayout layout{};
    uint32_t index = 0;
    std::string path;  // when set, the picture is this file (decoded in the background)
    LinearRgba colour{};

    static ImageNode atlas_cell(render::TextureId texture, const render::AtlasLayout& layout, uint32_t index,
                                LinearRgba colour = {}) {
        return {texture, layout, index, {}, colour};
    }
    static ImageNode file(std::string path, LinearRgba colour = {}) {
        return {render::white_texture, {}, 0, std::move(path), colour};
    }
};

// A single-line text field. Keyboard input goes to every focused field. The caret is a byte
// offset into value (past the end: at the end).
struct TextInput {
    std::string value;
    TextFont font;
    LinearRgba colour;
    bool focused = true;
    uint32_t caret = std::numeric_limits<uint32_t>::max();
    std::string composition;  // being composed with an input method, not yet part of value
    int composition_cursor = 0;

    static TextInput with_value(std::string value, TextFont font, LinearRgba colour) {
        TextInput t;
        t.value = std::move(value);
        t.font = font;
        t.colour = colour;
        return t;
    }
};

// Written by the layout: the node's border box and content box in logical pixels from the
// window's top left; displayed is false under display none.
struct ComputedNode {
    Rect rect;
    Rect content;
    bool displayed = false;
};

// ---- messages

// Enter in a focused text field. Written by the text-input system, which runs in Update in the
// set `text_input_set`: systems ordered after that set read the message in the same frame.
struct TextInputSubmit {
    ecs::Entity entity;
    std::string value;
};

inline constexpr std::string_view text_input_set = "ui::text_input";
inline constexpr std::string_view layout_set = "ui::layout";

// ---- resources

// The window's logical size and scale factor (physical pixels per logical pixel).
struct UiViewport {
    glm::vec2 size{1280.0f, 720.0f};
    float scale = 1.0f;
};

// Where pasting reads from (Ctrl+V in a text field); without it pasting does nothing.
struct UiClipboard {
    std::shared_ptr<platform::Clipboard> clipboard;
};

// The plugin's own state: the laid-out tree and what it was built from.
struct UiState {
    std::shared_ptr<TextShaper> shaper;
    std::shared_ptr<ImageLoader> images;
    Tree tree;
    std::unordered_map<uint64_t, NodeId> node_of;  // entity bits to tree node
    std::unordered_map<uint64_t, std::shared_ptr<Paragraph>> paragraphs;
    std::unordered_map<uint64_t, uint64_t> root_order;  // roots drawn later are newer
    uint64_t next_root_order = 0;
    uint64_t node_sum = 0, span_sum = 0;
    size_t node_count = 0, span_count = 0;
    glm::vec2 laid_out_viewport{-1.0f, -1.0f};
    uint64_t layouts = 0;  // layout runs so far
    uint64_t rebuilds = 0;
    mutable std::vector<DrawItem> draw_items;
};

// ---- the plugin

class UiPlugin {
public:
    // The shaper measures text (the FontSystem in the game, a fixed measurer in tests).
    explicit UiPlugin(std::shared_ptr<TextShaper> shaper, std::shared_ptr<ImageLoader> images = nullptr);
    void build(ecs::App& app);

private:
    std::shared_ptr<TextShaper> shaper_;
    std::shared_ptr<ImageLoader> images_;
};

// Edits focused text fields from the frame's input and writes TextInputSubmit on Enter.
void text_input_system(ecs::Ctx& c);
// Lays the interface out when the tree, a text or the viewport changed; fills ComputedNode.
void layout_system(ecs::Ctx& c);
// Draws the laid-out interface; call between the renderer's begin_frame and end_frame.
void draw(const ecs::World& world, Painter& painter);

}  // namespace brennic::ui
