/*
 * Stores the interface as nodes in one vector, linked by index, and turns them into draw items
 * from back to front. For drawing, Collector walks down from the roots and splits the nodes into
 * stacking groups, the groups are sorted by order, and paint then emits background, borders and
 * content for each node. Painting reads the rectangles, border widths and scroll left on the nodes
 * by the last layout, so layout has to run first. The items hold plain pointers into the nodes and
 * their paragraphs, so a list must not outlive a change to the tree.
 */
#include "engine/ui/tree.h"

#include <algorithm>

namespace brennic::ui {

NodeId Tree::add(const Style& style, NodeId parent) {
    NodeId id = NodeId(nodes_.size());
    // This reference is good only until the next node is added, since growth can move the nodes;
    // ids stay valid until clear.
    TreeNode& n = nodes_.emplace_back();
    n.style = style;
    n.parent = parent;
    if (parent == no_node) {
        roots_.push_back(id);
    } else {
        nodes_[parent].children.push_back(id);
    }
    return id;
}

void Tree::clear() {
    nodes_.clear();
    roots_.clear();
}

void Tree::set_text(NodeId id, std::shared_ptr<Paragraph> paragraph) {
    nodes_[id].content = TreeNode::Content::Text;
    nodes_[id].paragraph = std::move(paragraph);
}

void Tree::set_image(NodeId id, const ImageContent& image) {
    nodes_[id].content = TreeNode::Content::Image;
    nodes_[id].image = image;
}

void Tree::set_input(NodeId id, const InputContent& input) {
    nodes_[id].content = TreeNode::Content::Input;
    nodes_[id].input = input;
}

namespace {

bool visible(const LinearRgba& c) { return c.a > 0.0f; }

// One stacking group: a node with a global stacking order (or a root) and the nodes below it that
// have none of their own.
struct Group {
    int32_t z;
    std::vector<NodeId> nodes;  // in paint order
};

class Collector {
public:
    Collector(const std::vector<TreeNode>& nodes, std::vector<Group>& groups) : nodes_(nodes), groups_(groups) {}

    // Opens a new group and fills it from this node down. Groups are created in tree order, which
    // later decides between equal z values.
    void start(NodeId id, int32_t z) {
        size_t g = groups_.size();
        groups_.push_back({z, {}});
        walk(id, g);
    }

private:
    // The group is passed by index because a nested start can grow groups_ and move its elements.
    void walk(NodeId id, size_t group) {
        const TreeNode& n = nodes_[id];
        // Returning here drops the whole subtree, even descendants with a stacking order of their
        // own.
        if (!n.displayed || n.visual.hidden) return;
        groups_[group].nodes.push_back(id);
        for (NodeId child : n.children) {
            const TreeNode& k = nodes_[child];
            // A child with its own order leaves its parent's group even when the values are equal,
            // so it is then painted after that whole group, later siblings included.
            if (k.visual.global_z && k.displayed && !k.visual.hidden) {
                start(child, *k.visual.global_z);
            } else {
                walk(child, group);
            }
        }
    }

    const std::vector<TreeNode>& nodes_;
    std::vector<Group>& groups_;
};

void paint(const TreeNode& n, std::vector<DrawItem>& out) {
    const Rect& r = n.rect;
    if (visible(n.visual.background)) out.push_back({DrawItem::Kind::Fill, r, {-1e30f, -1e30f, 2e30f, 2e30f}, n.visual.background});
    const auto& bw = n.border_width;
    const auto& bc = n.visual.border;
    auto side = [&](Side s, Rect area) {
        if (area.width > 0.0f && area.height > 0.0f && visible(bc[size_t(s)])) {
            out.push_back({DrawItem::Kind::Fill, area, {-1e30f, -1e30f, 2e30f, 2e30f}, bc[size_t(s)]});
        }
    };
    // Top and bottom take the full width and the sides fit between them, so translucent corners
    // are not blended twice: a box 40 high with borders of 2 gets sides 36 high.
    float left = bw[0], right = bw[1], top = bw[2], bottom = bw[3];
    side(Side::Top, {r.x, r.y, r.width, top});
    side(Side::Bottom, {r.x, r.bottom() - bottom, r.width, bottom});
    side(Side::Left, {r.x, r.y + top, left, r.height - top - bottom});
    side(Side::Right, {r.right() - right, r.y + top, right, r.height - top - bottom});

    switch (n.content) {
        case TreeNode::Content::None: break;
        case TreeNode::Content::Text: {
            DrawItem text{DrawItem::Kind::Text, n.content_box};
            text.paragraph = n.paragraph.get();
            out.push_back(text);
            break;
        }
        case TreeNode::Content::Image: {
            DrawItem image{DrawItem::Kind::Image, n.content_box};
            image.image = &n.image;
            image.colour = n.image.colour;
            out.push_back(image);
            break;
        }
        case TreeNode::Content::Input: {
            const Paragraph& p = *n.input.paragraph;
            // A field a little taller than its line would clip descenders otherwise: clip to the
            // content box sideways only.
            Rect clip{n.content_box.x, -1e30f, n.content_box.width, 2e30f};
            DrawItem text{DrawItem::Kind::Text, n.content_box, clip};
            text.paragraph = &p;
            text.scroll = n.scroll;
            out.push_back(text);
            // Without an arranged line there is nothing to place a caret or underline against, so
            // only the text item is emitted.
            if (p.lines().empty() || p.spans().empty()) break;
            const Paragraph::Line& line = p.lines().front();
            const LinearRgba colour = p.spans().front().colour;
            float x0 = n.content_box.x - n.scroll;
            // Text being composed is underlined one thickness below the baseline; a 28 pixel font
            // gives 1.75, and a 12 pixel one is raised from 0.75 to 1.
            if (n.input.composition_end > n.input.composition_begin) {
                float a = p.x_at(0, n.input.composition_begin), b = p.x_at(0, n.input.composition_end);
                float thickness = std::max(1.0f, p.spans().front().font.size / 16.0f);
                out.push_back({DrawItem::Kind::Fill,
                               {x0 + a, n.content_box.y + line.baseline + thickness, b - a, thickness},
                               clip,
                               colour});
            }
            if (n.input.focused) {
                float x = p.x_at(0, n.input.caret);
                out.push_back({DrawItem::Kind::Caret, {x0 + x, n.content_box.y + line.top, caret_width, line.height},
                               clip, colour});
            }
            break;
        }
    }
}

}  // namespace

void Tree::draw_list(std::vector<DrawItem>& out) const {
    std::vector<Group> groups;
    Collector collector(nodes_, groups);
    for (NodeId root : roots_) collector.start(root, nodes_[root].visual.global_z.value_or(0));
    // The sort must be stable: groups of equal z keep tree order, which puts later roots above
    // earlier ones.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.z < b.z; });
    for (const Group& g : groups) {
        for (NodeId id : g.nodes) paint(nodes_[id], out);
    }
}

}  // namespace brennic::ui
