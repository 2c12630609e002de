#pragma once
// The interface as a tree of nodes, independent of the ECS: styles, what each node shows, the
// layout results, and the ordered list of things to draw. The ECS glue (ui/plugin.h) fills a Tree
// from entities; tests and benchmarks fill one directly.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/renderer.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"

namespace brennic::ui {

using NodeId = uint32_t;
inline constexpr NodeId no_node = ~NodeId(0);

enum class Side : uint8_t { Left, Right, Top, Bottom };

// How a node is painted, beyond its layout.
struct Visual {
    LinearRgba background{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<LinearRgba, 4> border{};  // by Side; fully transparent when unset
    // Nodes with a global stacking order are drawn above every node of a lower order, whatever
    // their place in the tree; nodes without one take the order of their nearest ancestor that has
    // one (0 at the roots).
    std::optional<int32_t> global_z;
    bool hidden = false;  // hides the node and everything below it; its space is kept

    Visual() {
        for (auto& c : border) c = LinearRgba{0.0f, 0.0f, 0.0f, 0.0f};
    }
};

// A picture: a region of a renderer texture, or an image file by path (drawn once decoded).
struct ImageContent {
    render::TextureId texture = render::white_texture;
    glm::vec4 source{0.0f, 0.0f, 1.0f, 1.0f};  // texels: left, top, right, bottom
    std::string path;                          // when set, the texture comes from this file
    glm::vec2 size{0.0f, 0.0f};                // natural size in logical pixels (0 while unknown)
    LinearRgba colour{};
};

// A single-line text field. The paragraph shows the value with any text being composed spliced in
// at the caret.
struct InputContent {
    std::shared_ptr<Paragraph> paragraph;
    uint32_t caret = 0;  // byte offset in the paragraph's one span
    uint32_t composition_begin = 0, composition_end = 0;
    bool focused = true;
};

struct TreeNode {
    enum class Content : uint8_t { None, Text, Image, Input };

    Style style;
    Visual visual;
    Content content = Content::None;
    std::shared_ptr<Paragraph> paragraph;  // Text
    ImageContent image;                    // Image
    InputContent input;                    // Input
    uint64_t key = 0;                      // the owner's id for this node (the glue keeps entity ids here)

    NodeId parent = no_node;
    std::vector<NodeId> children;

    // Results of the last layout, in logical pixels from the viewport's top left.
    Rect rect;              // border box
    Rect content_box;       // inside padding and border
    std::array<float, 4> border_width{};  // by Side
    bool displayed = true;  // false under display none
    float scroll = 0.0f;    // text fields: how far the text is shifted left to show the caret

    // Layout scratch (valid within one layout run).
    struct Cache {
        uint32_t pass = 0;
        float key_a = 0.0f, key_b = 0.0f, value = 0.0f;
    };
    std::array<Cache, 2> width_cache{};   // min-content, max-content
    std::array<Cache, 2> height_cache{};  // by width
};

// What to draw, in order, in logical pixels.
struct DrawItem {
    enum class Kind : uint8_t { Fill, Image, Text, Caret };
    Kind kind = Kind::Fill;
    Rect rect;                                       // Fill, Image, Caret: the area; Text: the content box
    Rect clip{-1e30f, -1e30f, 2e30f, 2e30f};         // nothing outside is drawn
    LinearRgba colour{};                             // Fill, Caret, Image tint
    const ImageContent* image = nullptr;             // Image
    const Paragraph* paragraph = nullptr;            // Text
    float scroll = 0.0f;                             // Text: shift to the left
};

class Tree {
public:
    // Adds a node as the last child of `parent`, or as a new root (drawn above earlier roots of
    // the same stacking order).
    NodeId add(const Style& style, NodeId parent = no_node);
    void clear();
    TreeNode& node(NodeId id) { return nodes_[id]; }
    const TreeNode& node(NodeId id) const { return nodes_[id]; }
    size_t size() const { return nodes_.size(); }
    const std::vector<NodeId>& roots() const { return roots_; }

    // Convenience setters for content.
    void set_text(NodeId id, std::shared_ptr<Paragraph> paragraph);
    void set_image(NodeId id, const ImageContent& image);
    void set_input(NodeId id, const InputContent& input);

    // Lays every root out against a viewport of the given logical size.
    void compute_layout(glm::vec2 viewport, TextShaper& shaper);
    // Everything visible, back to front.
    void draw_list(std::vector<DrawItem>& out) const;

    const Rect& rect(NodeId id) const { return nodes_[id].rect; }

private:
    std::vector<TreeNode> nodes_;
    std::vector<NodeId> roots_;
    uint32_t pass_ = 0;
};

// The width of a text field's caret, in logical pixels.
inline constexpr float caret_width = 2.0f;

}  // namespace brennic::ui
