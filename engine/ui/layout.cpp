// The layout of a Tree: a single-line flexbox and a grid with fixed, automatic, min-content,
// fit-content and auto-fill tracks, absolute placement, in the border-box model.
//
// Sizes are found width first: a node's width comes from its style, its parent's algorithm
// (stretch, flexing, grid tracks) or its content (fit-content between its min- and max-content
// widths); its height then follows from that width. Every size asked for within one layout run is
// cached on the node, so each text is broken at most a few times per run.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/tree.h"

namespace brennic::ui {

namespace {

// NaN stands for a size that is automatic or not known yet. It compares unequal even to itself, so
// sizes are tested with defined and cache keys with same. Arithmetic on an unchecked NaN carries
// it into the result.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

bool defined(float v) { return !std::isnan(v); }
float or_zero(float v) { return defined(v) ? v : 0.0f; }

struct Sides {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Margins with their automatic sides (which count as 0 when sizing).
struct Margins : Sides {
    // A flagged side also holds 0 in Sides, so sums need no special case; the placing code reads
    // the flags to hand out free space.
    bool auto_left = false, auto_right = false, auto_top = false, auto_bottom = false;
};

bool is_row(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }
bool is_reverse(FlexDirection d) { return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse; }

// Flex and grid skip the children that fail this test. layout places absolute ones after the flow
// and hides the others.
bool in_flow(const TreeNode& n) { return n.style.display != Display::None && n.style.position != Position::Absolute; }

// One run over the tree. Measuring (the width and height functions, and flex or grid with a null
// place) fills caches and shapes text but leaves boxes alone; layout sets the boxes. References
// into nodes_ are held across calls, so nothing in a run may add or remove nodes. pass_ marks the
// cache entries made in this run, so older ones are passed over without being cleared.
class Layout {
public:
    Layout(std::vector<TreeNode>& nodes, TextShaper& shaper, glm::vec2 viewport, uint32_t pass)
        : nodes_(nodes), shaper_(shaper), viewport_(viewport), pass_(pass) {}

    void root(NodeId id) {
        TreeNode& n = nodes_[id];
        if (n.style.display == Display::None) {
            hide(id);
            return;
        }
        // A root has the viewport as its container, so its percentages are taken from that.
        place_absolute(id, Rect{0.0f, 0.0f, viewport_.x, viewport_.y});
    }

private:
    // ---- values

    float resolve(Val v, float basis) const {
        // A percentage of an unknown basis gives NaN and so acts as automatic. Viewport units stay
        // known in that case: on a viewport 1280 wide, 25 vw is 320 whatever the basis.
        switch (v.kind) {
            case Val::Kind::Auto: return nan;
            case Val::Kind::Px: return v.value;
            case Val::Kind::Percent: return defined(basis) ? basis * v.value / 100.0f : nan;
            case Val::Kind::Vw: return viewport_.x * v.value / 100.0f;
            case Val::Kind::Vh: return viewport_.y * v.value / 100.0f;
        }
        return nan;
    }

    // Padding and border (never automatic; a percentage of an unknown width counts as 0).
    Sides padding_border(const Style& s, float cw) const {
        // Top and bottom also take percentages of the container's width, as in CSS: in a container
        // 200 wide, a top padding of 10 percent is 20. Height calculations therefore need cw as
        // well.
        return {or_zero(resolve(s.padding.left, cw)) + or_zero(resolve(s.border.left, cw)),
                or_zero(resolve(s.padding.right, cw)) + or_zero(resolve(s.border.right, cw)),
                or_zero(resolve(s.padding.top, cw)) + or_zero(resolve(s.border.top, cw)),
                or_zero(resolve(s.padding.bottom, cw)) + or_zero(resolve(s.border.bottom, cw))};
    }

    Sides border(const Style& s, float cw) const {
        return {or_zero(resolve(s.border.left, cw)), or_zero(resolve(s.border.right, cw)),
                or_zero(resolve(s.border.top, cw)), or_zero(resolve(s.border.bottom, cw))};
    }

    Margins margins(const Style& s, float cw) const {
        Margins m;
        m.auto_left = s.margin.left.is_auto();
        m.auto_right = s.margin.right.is_auto();
        m.auto_top = s.margin.top.is_auto();
        m.auto_bottom = s.margin.bottom.is_auto();
        m.left = or_zero(resolve(s.margin.left, cw));
        m.right = or_zero(resolve(s.margin.right, cw));
        m.top = or_zero(resolve(s.margin.top, cw));
        m.bottom = or_zero(resolve(s.margin.bottom, cw));
        return m;
    }

    // Min and max win over the size, min over max; never below padding and border.
    float clamp_width(const TreeNode& n, float w, float cw) const {
        // The order decides who wins: a width of 200 with max 100 and min 150 becomes 100, then
        // 150. An automatic or unknown limit is NaN and drops out.
        float lo = resolve(n.style.min_width, cw), hi = resolve(n.style.max_width, cw);
        if (defined(hi)) w = std::min(w, hi);
        if (defined(lo)) w = std::max(w, lo);
        return std::max(w, padding_border(n.style, cw).horizontal());
    }
    float clamp_height(const TreeNode& n, float h, float cw, float ch) const {
        // Percentage limits follow the container's height and drop out while it is unknown;
        // padding still follows its width, hence both arguments.
        float lo = resolve(n.style.min_height, ch), hi = resolve(n.style.max_height, ch);
        if (defined(hi)) h = std::min(h, hi);
        if (defined(lo)) h = std::max(h, lo);
        return std::max(h, padding_border(n.style, cw).vertical());
    }

    // ---- intrinsic widths (border box)

    // The min-content (max = false) or max-content width of a node in a container whose inner
    // width is cw (unknown: NaN).
    float intrinsic_width(NodeId id, bool max, float cw) {
        TreeNode& n = nodes_[id];
        if (n.style.display == Display::None) return 0.0f;
        // The min-content and max-content widths have a slot each. cw is part of the key because
        // percentage sizes and padding depend on it; a call with another cw replaces the entry.
        TreeNode::Cache& c = n.width_cache[max ? 1 : 0];
        if (c.pass == pass_ && same(c.key_a, cw)) return c.value;
        float w = resolve(n.style.width, cw);
        if (!defined(w)) w = content_width(id, max, cw);
        w = clamp_width(n, w, cw);
        nodes_[id].width_cache[max ? 1 : 0] = {pass_, cw, 0.0f, w};
        return w;
    }

    float content_width(NodeId id, bool max, float cw) {
        TreeNode& n = nodes_[id];
        float pb = padding_border(n.style, cw).horizontal();
        switch (n.content) {
            case TreeNode::Content::Text: {
                n.paragraph->shape(shaper_);
                return pb + (max ? n.paragraph->max_content_width() : n.paragraph->min_content_width());
            }
            // A field is one line that doesn't wrap, so its smallest and largest widths agree. The
            // caret's width is added so that it still fits after the last character.
            case TreeNode::Content::Input:
                n.input.paragraph->shape(shaper_);
                return pb + n.input.paragraph->max_content_width() + caret_width;
            case TreeNode::Content::Image: return pb + n.image.size.x;
            case TreeNode::Content::None: break;
        }
        if (n.style.display == Display::Grid) {
            std::vector<float> cols;
            // An unknown inner width asks for the columns' own min- or max-content sizes, without
            // sharing out space.
            grid_columns(id, nan, max, cols);
            float sum = 0.0f;
            for (float v : cols) sum += v;
            return pb + sum;
        }
        // A row adds up its children, a column takes the widest: children of 50 and 80 give 130 or
        // 80. They are measured against an unknown width, since that width is what is being found,
        // so their percentage widths fall back to their content.
        bool row = is_row(n.style.direction);
        float total = 0.0f;
        for (NodeId child : n.children) {
            const TreeNode& k = nodes_[child];
            if (!in_flow(k)) continue;
            float outer = intrinsic_width(child, max, nan) + margins(k.style, nan).horizontal();
            total = row ? total + outer : std::max(total, outer);
        }
        return pb + total;
    }

    static bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

    // ---- heights (border box) for a border-box width

    float height_for_width(NodeId id, float w, float cw, float ch) {
        TreeNode& n = nodes_[id];
        if (n.style.display == Display::None) return 0.0f;
        float h = resolve(n.style.height, ch);
        // A set height needs no look at the content. Clamping happens outside content_height, so
        // the heights cached there do not depend on ch.
        if (defined(h)) return clamp_height(n, h, cw, ch);
        return clamp_height(n, content_height(id, w, cw), cw, ch);
    }

    float content_height(NodeId id, float w, float cw) {
        TreeNode& n = nodes_[id];
        for (const TreeNode::Cache& c : n.height_cache) {
            if (c.pass == pass_ && c.key_a == w && same(c.key_b, cw)) return c.value;
        }
        Sides pb = padding_border(n.style, cw);
        float inner_w = std::max(0.0f, w - pb.horizontal());
        // The height being found can't serve as a basis, so percentage heights of children act as
        // automatic, and flex and grid have no spare height to share out.
        float inner_h = nan;
        float h = 0.0f;
        switch (n.content) {
            case TreeNode::Content::Text:
                n.paragraph->shape(shaper_);
                h = n.paragraph->height_for_width(inner_w);
                break;
            case TreeNode::Content::Input:
                n.input.paragraph->shape(shaper_);
                // A field scrolls sideways instead of wrapping, so inner_w has no part in its
                // height.
                h = n.input.paragraph->height_for_width(Paragraph::unbounded);
                break;
            // A 200 by 100 picture with its width set to 50 and no padding is 25 tall. One widened
            // by stretching alone keeps its own pixel height. The test on size.x avoids dividing
            // by zero.
            case TreeNode::Content::Image:
                // A width set by the style keeps the picture's proportions.
                h = n.image.size.x > 0.0f && defined(resolve(n.style.width, cw))
                        ? inner_w * n.image.size.y / n.image.size.x
                        : n.image.size.y;
                break;
            case TreeNode::Content::None:
                if (n.style.display == Display::Grid) {
                    h = grid(id, inner_w, inner_h, nullptr);
                } else {
                    h = flex(id, inner_w, inner_h, nullptr);
                }
                break;
        }
        h += pb.vertical();
        // The first height found in a run takes slot 0 and stays there; later ones go to slot 1,
        // the newest replacing the one before.
        TreeNode::Cache& slot = n.height_cache[n.height_cache[0].pass == pass_ ? 1 : 0];
        slot = {pass_, w, cw, h};
        return h;
    }

    // ---- flexbox

    struct Item {
        NodeId id;
        Margins m;
        // basis is the size asked for before limits; size is the current result, kept between lo
        // and hi.
        float basis = 0.0f, lo = 0.0f, hi = inf, size = 0.0f;  // main axis
        float grow = 0.0f, shrink = 1.0f;
        float cross = 0.0f;
        // Margins turned to the container's axes: in a row main_start is the left margin, in a
        // column the top one. Automatic sides are 0 here and flagged below.
        float main_start = 0.0f, main_end = 0.0f, cross_start = 0.0f, cross_end = 0.0f;
        bool auto_main_start = false, auto_main_end = false, auto_cross_start = false, auto_cross_end = false;
        bool frozen = false;
        bool definite_h = false;  // set by the style, a stretch or flexing against a definite height
        float main_pos = 0.0f, cross_pos = 0.0f;
    };

    // The width of an item in a column container of inner width inner_w.
    float column_item_width(NodeId id, const Margins& m, Align align, float inner_w) {
        // An automatic width fills the container unless the alignment or an automatic side margin
        // asks for the item's own width. In 300 with margins of 10 on both sides, a stretched item
        // is 280 wide.
        const TreeNode& n = nodes_[id];
        float w = resolve(n.style.width, inner_w);
        if (defined(w)) return clamp_width(n, w, inner_w);
        float avail = inner_w - m.horizontal();
        if (align == Align::Stretch && !m.auto_left && !m.auto_right) return clamp_width(n, avail, inner_w);
        return fit_content_width(id, avail, inner_w);
    }

    float fit_content_width(NodeId id, float avail, float cw) {
        float lo = intrinsic_width(id, false, cw);
        float hi = intrinsic_width(id, true, cw);
        // With a minimum of 60 and a maximum of 200, an offer of 150 gives 150, an offer of 40
        // gives 60 and an offer of 500 gives 200.
        return std::min(hi, std::max(lo, avail));
    }

    // Sizes the in-flow children of a flex container along its main axis (the flexible lengths of
    // CSS flexbox: grow or shrink in proportion, freezing items at their limits).
    static void resolve_flexible(std::vector<Item>& items, float inner_main) {
        float outer = 0.0f;
        for (const Item& it : items) outer += it.size + it.main_start + it.main_end;
        // Growing or shrinking is decided once, from the clamped sizes, and kept for the rounds
        // below. Deciding again in a later round could undo sizes already frozen.
        const bool growing = inner_main > outer;
        for (Item& it : items) {
            float factor = growing ? it.grow : it.shrink;
            // Items that can't move in this direction keep their clamped size: those with a factor
            // of zero, and those already held by a limit, such as a basis of 200 cut to 150 by its
            // maximum while others grow.
            it.frozen = factor == 0.0f || (growing && it.basis > it.size) || (!growing && it.basis < it.size);
        }
        // A round that doesn't finish freezes at least one item, so one round more than there are
        // items is enough.
        for (size_t round = 0; round <= items.size(); ++round) {
            float used = 0.0f, factors = 0.0f, plain = 0.0f;
            bool any = false;
            for (const Item& it : items) {
                // Frozen items count with their final size and the others start again from their
                // basis, so what a limited item couldn't take is shared out afresh.
                used += it.main_start + it.main_end + (it.frozen ? it.size : it.basis);
                if (it.frozen) continue;
                any = true;
                // Shrinking is weighted by basis, so larger items give up more. Bases of 200 and
                // 100 in a space of 240 lack 60; with shrink 1 they lose 40 and 20 and end at 160
                // and 80.
                factors += growing ? it.grow : it.shrink * it.basis;
                plain += growing ? it.grow : it.shrink;
            }
            if (!any) break;
            float free = inner_main - used;
            if (plain < 1.0f) free *= plain;  // factors summing below one take only that share
            float violation = 0.0f;
            for (Item& it : items) {
                if (it.frozen) continue;
                float target = it.basis;
                if (factors > 0.0f) target += free * (growing ? it.grow : it.shrink * it.basis) / factors;
                float clamped = std::max(it.lo, std::min(target, it.hi));
                violation += clamped - target;
                it.size = clamped;
            }
            const bool all = std::abs(violation) < 1e-4f;
            for (Item& it : items) {
                if (it.frozen) continue;
                // A positive violation means minimums took too much, so items at their minimum
                // freeze; a negative one freezes those at their maximum. Two items of basis 100
                // and grow 1 in 300 aim for 150. If one stops at 110, the violation is -40, it
                // freezes, and the next round gives the other 190.
                if (all || (violation > 0.0f && it.size <= it.lo) || (violation < 0.0f && it.size >= it.hi)) {
                    it.frozen = true;
                }
            }
            if (all) break;
        }
    }

    // Lays out (or, with place null, measures) a flex container's in-flow children in an inner box
    // of inner_w by inner_h (inner_h NaN: the height is being found). Returns the content height.
    float flex(NodeId id, float inner_w, float inner_h, const Rect* place) {
        const TreeNode& n = nodes_[id];
        const Style& s = n.style;
        const bool row = is_row(s.direction);
        std::vector<Item> items;
        for (NodeId child : n.children) {
            const TreeNode& k = nodes_[child];
            if (!in_flow(k)) continue;
            Item it;
            it.id = child;
            it.m = margins(k.style, inner_w);
            it.grow = k.style.grow;
            it.shrink = k.style.shrink;
            if (row) {
                it.main_start = it.m.left, it.main_end = it.m.right;
                it.cross_start = it.m.top, it.cross_end = it.m.bottom;
                it.auto_main_start = it.m.auto_left, it.auto_main_end = it.m.auto_right;
                it.auto_cross_start = it.m.auto_top, it.auto_cross_end = it.m.auto_bottom;
                float w = resolve(k.style.width, inner_w);
                // An automatic width starts from the content without wrapping and shrinks from
                // there when space is short.
                it.basis = defined(w) ? w : intrinsic_width(child, true, inner_w);
                // A min_width of 0 takes away the floor set by the content, so the item can shrink
                // down to its padding and border.
                float min_w = resolve(k.style.min_width, inner_w);
                // The automatic minimum: no narrower than the content's minimum (or the set width).
                float content_min = intrinsic_width(child, false, inner_w);
                it.lo = defined(min_w) ? min_w : (defined(w) ? std::min(w, content_min) : content_min);
                it.lo = std::max(it.lo, padding_border(k.style, inner_w).horizontal());
                float max_w = resolve(k.style.max_width, inner_w);
                it.hi = defined(max_w) ? std::max(max_w, it.lo) : inf;
            } else {
                it.main_start = it.m.top, it.main_end = it.m.bottom;
                it.cross_start = it.m.left, it.cross_end = it.m.right;
                it.auto_main_start = it.m.auto_top, it.auto_main_end = it.m.auto_bottom;
                it.auto_cross_start = it.m.auto_left, it.auto_cross_end = it.m.auto_right;
                // In a column the width must be settled first, because the height depends on where
                // text wraps at that width.
                it.cross = column_item_width(child, it.m, s.align_items, inner_w);
                float h = resolve(k.style.height, inner_h);
                // Flexing against a known height also gives the item a known height, so percentage
                // heights inside it can resolve.
                it.definite_h = defined(h) || defined(inner_h);
                float content = clamp_height(k, content_height(child, it.cross, inner_w), inner_w, inner_h);
                it.basis = defined(h) ? h : content;
                float min_h = resolve(k.style.min_height, inner_h);
                // A set height may shrink as far as the content but not further: 100 with content
                // of 60 has a floor of 60. A height already below the content, such as 40, is its
                // own floor.
                it.lo = defined(min_h) ? min_h : (defined(h) ? std::min(h, content) : content);
                it.lo = std::max(it.lo, padding_border(k.style, inner_w).vertical());
                float max_h = resolve(k.style.max_height, inner_h);
                it.hi = defined(max_h) ? std::max(max_h, it.lo) : inf;
            }
            it.size = std::max(it.lo, std::min(it.basis, it.hi));
            items.push_back(it);
        }

        const float inner_main = row ? inner_w : inner_h;
        // While a column's height is still being found there is nothing to share out, and the
        // items keep their clamped sizes.
        if (defined(inner_main)) resolve_flexible(items, inner_main);

        // Cross sizes.
        float content_cross = 0.0f;
        for (Item& it : items) {
            const TreeNode& k = nodes_[it.id];
            if (row) {
                // Heights in a row wait for the flexed widths, because text that shrank may wrap
                // onto more lines.
                float h = resolve(k.style.height, inner_h);
                it.definite_h = defined(h);
                it.cross = defined(h) ? clamp_height(k, h, inner_w, inner_h)
                                      : clamp_height(k, content_height(it.id, it.size, inner_w), inner_w,
                                                     inner_h);
            }
            content_cross = std::max(content_cross, it.cross + it.cross_start + it.cross_end);
        }
        float content_main = 0.0f;
        for (const Item& it : items) content_main += it.size + it.main_start + it.main_end;
        // Measuring ends before anything is positioned. A row is as tall as its tallest item with
        // margins; a column is as tall as its items and margins together.
        if (!place) return row ? content_cross : content_main;

        // Stretch along the cross axis of the one line.
        const float line_cross = row ? (defined(inner_h) ? inner_h : content_cross) : inner_w;
        // Column items were already stretched by column_item_width. In a row, a set height or an
        // automatic top or bottom margin turns stretching off. The stretched height counts as
        // known for percentages inside the item.
        if (row && s.align_items == Align::Stretch) {
            for (Item& it : items) {
                const TreeNode& k = nodes_[it.id];
                if (defined(resolve(k.style.height, inner_h)) || it.auto_cross_start || it.auto_cross_end) continue;
                it.cross = clamp_height(k, line_cross - it.cross_start - it.cross_end, inner_w, inner_h);
                it.definite_h = true;
            }
        }

        // Main axis: auto margins take the free space first, else the justification spreads it.
        const float main_size = row ? place->width : place->height;
        float free = main_size - content_main;
        int auto_margins = 0;
        for (const Item& it : items) auto_margins += int(it.auto_main_start) + int(it.auto_main_end);
        float offset = 0.0f, gap = 0.0f, per_auto = 0.0f;
        const float count = float(items.size());
        if (auto_margins > 0 && free > 0.0f) {
            // With 90 free and three automatic margins on the line, each takes 30 and the
            // justification has nothing left to spread.
            per_auto = free / float(auto_margins);
        } else {
            // With three items and 60 free, SpaceBetween puts 30 between neighbours, while
            // SpaceEvenly puts 15 before, between and after them. When items overflow, free is
            // negative: End and Center then begin before the container's start, SpaceBetween acts
            // as Start and SpaceEvenly as Center.
            switch (s.justify) {
                case Justify::Start: break;
                case Justify::End: offset = free; break;
                case Justify::Center: offset = free * 0.5f; break;
                case Justify::SpaceBetween:
                    if (items.size() > 1 && free > 0.0f) gap = free / (count - 1.0f);
                    break;
                case Justify::SpaceEvenly:
                    if (free > 0.0f) {
                        offset = gap = free / (count + 1.0f);
                    } else {
                        offset = free * 0.5f;
                    }
                    break;
            }
        }
        float pos = offset;
        for (Item& it : items) {
            pos += it.main_start + (it.auto_main_start ? per_auto : 0.0f);
            it.main_pos = pos;
            pos += it.size + it.main_end + (it.auto_main_end ? per_auto : 0.0f) + gap;
        }
        // Positions are mirrored instead of the items being reordered, so Start packs against the
        // far end: in a row 300 wide, an item 100 wide at 0 moves to 200.
        if (is_reverse(s.direction)) {
            for (Item& it : items) it.main_pos = main_size - it.main_pos - it.size;
        }

        // Cross axis: auto margins, then the alignment.
        for (Item& it : items) {
            float free_cross = line_cross - it.cross - it.cross_start - it.cross_end;
            float at;
            if ((it.auto_cross_start || it.auto_cross_end) && free_cross < 0.0f) {
                at = 0.0f;  // auto margins never take negative space
            } else if (it.auto_cross_start && it.auto_cross_end) {
                at = free_cross * 0.5f;
            } else if (it.auto_cross_start) {
                at = free_cross;
            } else if (it.auto_cross_end) {
                at = 0.0f;
            } else {
                // Stretch shares the zero offset with Start: an item that could stretch already
                // fills the line, and one held back by a limit stays at the start.
                at = s.align_items == Align::Center ? free_cross * 0.5f : s.align_items == Align::End ? free_cross : 0.0f;
            }
            it.cross_pos = it.cross_start + at;
        }

        for (const Item& it : items) {
            float x = place->x + (row ? it.main_pos : it.cross_pos);
            float y = place->y + (row ? it.cross_pos : it.main_pos);
            float w = row ? it.size : it.cross;
            float h = row ? it.cross : it.size;
            // inner_w goes along as the basis for the item's percentage padding, the same basis
            // used when it was measured.
            layout(it.id, x, y, w, h, inner_w, it.definite_h);
        }
        return row ? content_cross : content_main;
    }

    // ---- grid

    // The template with its auto-fill repetition expanded for `space` (NaN: one repetition).
    static void expand_tracks(const std::vector<GridTrack>& in, float space, std::vector<GridTrack>& out) {
        out.clear();
        float fixed = 0.0f;
        for (const GridTrack& t : in) {
            if (t.kind == GridTrack::Kind::Px) fixed += t.value;
        }
        for (const GridTrack& t : in) {
            if (t.kind != GridTrack::Kind::AutoFillPx) {
                out.push_back(t);
                continue;
            }
            int count = 1;
            if (defined(space) && t.value > 0.0f) {
                // Counts the repetitions that fit beside the fixed tracks: a space of 350 with 50
                // fixed and tracks of 100 gives three. The small addend keeps a quotient such as
                // 2.99999 from dropping to two. One track is made even when it doesn't fit.
                count = std::max(1, int(std::floor((space - fixed) / t.value + 1e-4f)));
            }
            for (int i = 0; i < count; ++i) out.push_back(GridTrack::fixed(t.value));
        }
        // The result must hold at least one track, because the grid code divides by the column
        // count.
        if (out.empty()) out.push_back(GridTrack::automatic());
    }

    void grid_items(NodeId id, std::vector<NodeId>& items) const {
        items.clear();
        for (NodeId child : nodes_[id].children) {
            if (in_flow(nodes_[child])) items.push_back(child);
        }
    }

    // Column sizes for an inner width (NaN: sized to min- or max-content, by `max`).
    void grid_columns(NodeId id, float inner_w, bool max, std::vector<float>& cols) {
        const TreeNode& n = nodes_[id];
        std::vector<GridTrack> tracks;
        float space = inner_w;
        // A maximum width in place of the unknown one tells how many auto-fill columns would fit.
        // Padding comes off because tracks fill the inner box.
        if (!defined(space)) {
            float hi = resolve(n.style.max_width, nan);
            if (defined(hi)) space = hi - padding_border(n.style, nan).horizontal();
        }
        expand_tracks(n.style.grid_columns, space, tracks);
        std::vector<NodeId> items;
        grid_items(id, items);
        const size_t ncols = tracks.size();
        cols.assign(ncols, 0.0f);
        // cols holds the width a column needs, limits the width up to which it takes free space. A
        // fixed column has both equal and so doesn't grow.
        std::vector<float> limits(ncols, 0.0f);
        for (size_t c = 0; c < ncols; ++c) {
            if (tracks[c].kind == GridTrack::Kind::Px) cols[c] = limits[c] = tracks[c].value;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            // Items fill the rows from left to right, one to a cell: counting from zero, item 4 in
            // three columns lands in column 1 of row 1. Fixed columns ignore what their items
            // need.
            size_t c = i % ncols;
            if (tracks[c].kind == GridTrack::Kind::Px) continue;
            const TreeNode& k = nodes_[items[i]];
            float m = margins(k.style, nan).horizontal();
            float lo = intrinsic_width(items[i], false, nan) + m;
            cols[c] = std::max(cols[c], lo);
            // A min-content column gets no limit above its minimum, so it stays there while the
            // others grow.
            if (tracks[c].kind == GridTrack::Kind::Auto || tracks[c].kind == GridTrack::Kind::FitContent) {
                limits[c] = std::max(limits[c], intrinsic_width(items[i], true, nan) + m);
            }
        }
        for (size_t c = 0; c < ncols; ++c) limits[c] = std::max(limits[c], cols[c]);
        if (!defined(inner_w)) {
            if (max) cols = limits;
            return;
        }
        // Negative when the columns' minimum widths don't fit; nothing grows then, and the grid
        // overflows.
        float free = inner_w;
        for (float v : cols) free -= v;
        // Grow toward the limits in equal shares, then stretch the automatic tracks.
        for (int round = 0; round < 32 && free > 1e-4f; ++round) {
            int growing = 0;
            for (size_t c = 0; c < ncols; ++c) growing += cols[c] < limits[c];
            if (growing == 0) break;
            // Minimums of 50 and 50 with limits of 80 and 400 in a width of 300 leave 200 free, a
            // share of 100. The first column takes 30 and stops at 80, the second takes 100. The
            // remaining 70 then goes to the second, giving 80 and 220.
            float share = free / float(growing);
            for (size_t c = 0; c < ncols; ++c) {
                if (cols[c] >= limits[c]) continue;
                float add = std::min(share, limits[c] - cols[c]);
                cols[c] += add;
                free -= add;
            }
        }
        // Space left once the limits are reached goes to automatic columns alone; that is how they
        // differ from fit-content ones. An automatic column of 100 beside a fit-content one of 50
        // in 300 becomes 250.
        int autos = 0;
        for (const GridTrack& t : tracks) autos += t.kind == GridTrack::Kind::Auto;
        if (free > 0.0f && autos > 0) {
            for (size_t c = 0; c < ncols; ++c) {
                if (tracks[c].kind == GridTrack::Kind::Auto) cols[c] += free / float(autos);
            }
        }
    }

    // The width of a grid item in a column of width col_w.
    float grid_item_width(NodeId id, const Margins& m, float col_w) {
        const TreeNode& k = nodes_[id];
        float w = resolve(k.style.width, col_w);
        if (defined(w)) return clamp_width(k, w, col_w);
        // An automatic side margin needs free space to work with, so the item takes its
        // fit-content width instead of filling the column.
        if (m.auto_left || m.auto_right) return fit_content_width(id, col_w - m.horizontal(), col_w);
        return clamp_width(k, col_w - m.horizontal(), col_w);
    }

    // Lays out (or measures) a grid's items; returns the content height.
    float grid(NodeId id, float inner_w, float inner_h, const Rect* place) {
        const TreeNode& n = nodes_[id];
        std::vector<float> cols;
        grid_columns(id, inner_w, true, cols);
        std::vector<NodeId> items;
        grid_items(id, items);
        const size_t ncols = cols.size();
        // Rounded up: seven items in three columns need three rows, and no items need none.
        const size_t used_rows = (items.size() + ncols - 1) / ncols;

        float row_space = inner_h;
        if (!defined(row_space)) {
            float hi = resolve(n.style.max_height, nan);
            if (defined(hi)) row_space = hi - padding_border(n.style, inner_w).vertical();
        }
        std::vector<GridTrack> row_tracks;
        expand_tracks(n.style.grid_rows, row_space, row_tracks);
        // expand_tracks returns one automatic track for an empty template; dropping it lets a grid
        // without items have no rows.
        if (n.style.grid_rows.empty()) row_tracks.clear();
        // Items beyond the template go into extra rows sized to their content, and template rows
        // without items still count.
        const size_t nrows = std::max(row_tracks.size(), used_rows);
        std::vector<float> rows(nrows, 0.0f);
        std::vector<Margins> ms(items.size());
        std::vector<float> widths(items.size());
        for (size_t r = 0; r < nrows; ++r) {
            if (r < row_tracks.size() && row_tracks[r].kind == GridTrack::Kind::Px) rows[r] = row_tracks[r].value;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            size_t c = i % ncols, r = i / ncols;
            ms[i] = margins(nodes_[items[i]].style, cols[c]);
            widths[i] = grid_item_width(items[i], ms[i], cols[c]);
            // A fixed row keeps its height whatever it holds. In other rows items are measured
            // against an unknown row height, so a percentage height counts as automatic here and
            // is resolved against the finished row when placing.
            if (r < row_tracks.size() && row_tracks[r].kind == GridTrack::Kind::Px) continue;
            float h = height_for_width(items[i], widths[i], cols[c], nan) + ms[i].vertical();
            rows[r] = std::max(rows[r], h);
        }
        float total = 0.0f;
        for (float v : rows) total += v;
        // Spare height goes in equal parts to the rows that aren't fixed: a fixed row of 100 with
        // rows of 40 and 60 in 300 leaves 100, making them 90 and 110.
        if (defined(inner_h) && inner_h > total) {
            size_t autos = 0;
            for (size_t r = 0; r < nrows; ++r) autos += !(r < row_tracks.size() && row_tracks[r].kind == GridTrack::Kind::Px);
            if (autos > 0) {
                float share = (inner_h - total) / float(autos);
                for (size_t r = 0; r < nrows; ++r) {
                    if (!(r < row_tracks.size() && row_tracks[r].kind == GridTrack::Kind::Px)) rows[r] += share;
                }
                total = inner_h;
            }
        }
        if (!place) return total;

        std::vector<float> col_x(ncols, 0.0f), row_y(nrows, 0.0f);
        std::vector<char> definite(items.size(), 0);
        for (size_t c = 1; c < ncols; ++c) col_x[c] = col_x[c - 1] + cols[c - 1];
        for (size_t r = 1; r < nrows; ++r) row_y[r] = row_y[r - 1] + rows[r - 1];
        for (size_t i = 0; i < items.size(); ++i) {
            size_t c = i % ncols, r = i / ncols;
            const TreeNode& k = nodes_[items[i]];
            const Margins& m = ms[i];
            float w = widths[i];
            float free_x = cols[c] - w - m.horizontal();
            // Two automatic side margins centre the item and a left one alone pushes it right. A
            // right one alone leaves it at the left, where it would be anyway.
            float x = m.left + (m.auto_left && m.auto_right ? free_x * 0.5f : m.auto_left ? free_x : 0.0f);
            float h = resolve(k.style.height, rows[r]);
            bool auto_v = m.auto_top || m.auto_bottom;
            // Holds for a set or stretched height; the content-sized case below takes it back, so
            // percentage heights inside that item stay automatic.
            definite[i] = true;
            if (defined(h)) {
                h = clamp_height(k, h, cols[c], rows[r]);
            } else if (n.style.align_items == Align::Stretch && !auto_v) {
                h = clamp_height(k, rows[r] - m.vertical(), cols[c], rows[r]);
            } else {
                definite[i] = false;
                h = height_for_width(items[i], w, cols[c], rows[r]);
            }
            float free_y = rows[r] - h - m.vertical();
            float y = m.top;
            if (m.auto_top && m.auto_bottom) {
                y += free_y * 0.5f;
            } else if (m.auto_top) {
                y += free_y;
            } else if (!auto_v && n.style.align_items == Align::Center) {
                y += free_y * 0.5f;
            } else if (!auto_v && n.style.align_items == Align::End) {
                y += free_y;
            }
            layout(items[i], place->x + col_x[c] + x, place->y + row_y[r] + y, w, h, cols[c], definite[i]);
        }
        return total;
    }

    // ---- placing

    void hide(NodeId id) {
        // Clears the whole subtree, so boxes from an earlier run in which it was shown do not
        // linger.
        TreeNode& n = nodes_[id];
        n.displayed = false;
        n.rect = n.content_box = Rect{};
        for (NodeId child : n.children) hide(child);
    }

    // Places a node with its border box at (x, y, w, h), then its children. cw is its container's
    // inner width, for percentages of padding and border. definite_h: the height is set (by the
    // style, a stretch or flexing) rather than found from the content, so children's percentage
    // heights resolve against it.
    void layout(NodeId id, float x, float y, float w, float h, float cw, bool definite_h) {
        TreeNode& n = nodes_[id];
        n.displayed = true;
        n.rect = {x, y, w, h};
        // The boxes nest: rect holds the border, padding_box lies inside it and content_box inside
        // the padding. In-flow children go into the content box, absolute ones into the padding
        // box.
        Sides pb = padding_border(n.style, cw);
        n.content_box = {x + pb.left, y + pb.top, std::max(0.0f, w - pb.horizontal()), std::max(0.0f, h - pb.vertical())};
        Sides b = border(n.style, cw);
        n.border_width = {b.left, b.right, b.top, b.bottom};
        const Rect padding_box{x + b.left, y + b.top, std::max(0.0f, w - b.horizontal()), std::max(0.0f, h - b.vertical())};

        for (NodeId child : n.children) {
            // Text, pictures and fields hold no laid-out children of their own (absolute ones excepted).
            const TreeNode& k = nodes_[child];
            if (k.style.display == Display::None || (n.content != TreeNode::Content::None && in_flow(k))) hide(child);
        }
        const Rect inner = nodes_[id].content_box;
        // An indefinite height still reaches flex and grid through inner, where it serves for
        // justification, but as inner_h it is NaN, so percentage heights do not resolve against
        // it.
        const float inner_h = definite_h ? inner.height : nan;
        switch (nodes_[id].content) {
            case TreeNode::Content::Text:
                // A node of definite size was never measured, so its text may not be shaped yet.
                nodes_[id].paragraph->shape(shaper_);
                // Lines are broken for good at the final inner width, which may differ from the
                // widths tried while measuring.
                nodes_[id].paragraph->arrange(inner.width);
                break;
            case TreeNode::Content::Input: place_input(id); break;
            case TreeNode::Content::Image: break;
            case TreeNode::Content::None:
                if (nodes_[id].style.display == Display::Grid) {
                    grid(id, inner.width, inner_h, &inner);
                } else {
                    flex(id, inner.width, inner_h, &inner);
                }
                break;
        }
        // Absolute children come after the flow and take no space in it. This also runs for text,
        // pictures and fields, whose in-flow children were hidden above.
        for (NodeId child : nodes_[id].children) {
            const TreeNode& k = nodes_[child];
            if (k.style.display != Display::None && k.style.position == Position::Absolute) {
                place_absolute(child, padding_box);
            }
        }
    }

    void place_input(NodeId id) {
        TreeNode& n = nodes_[id];
        Paragraph& p = *n.input.paragraph;
        p.arrange(Paragraph::unbounded);
        // Shift the text left so that the caret stays inside the field.
        float caret = p.x_at(0, n.input.caret) + caret_width;
        // With the caret's right edge at 130 in a field 100 wide, the text shifts left by 30. When
        // the caret fits, the shift returns to 0.
        n.scroll = std::max(0.0f, caret - n.content_box.width);
    }

    // An absolutely placed node inside `area` (its container's padding box, or the viewport).
    void place_absolute(NodeId id, const Rect& area) {
        const TreeNode& n = nodes_[id];
        const Style& s = n.style;
        const float cw = area.width, ch = area.height;
        // Automatic margins count as 0 here and do not centre the node.
        Margins m = margins(s, cw);
        float left = resolve(s.inset.left, cw), right = resolve(s.inset.right, cw);
        float top = resolve(s.inset.top, ch), bottom = resolve(s.inset.bottom, ch);
        // A root with relative position ignores its insets: it is sized to its content where no
        // size is set, and sits at the top left by its margins.
        if (s.position == Position::Relative) left = right = top = bottom = nan;  // roots in the flow

        float w = resolve(s.width, cw);
        if (defined(w)) {
            w = clamp_width(n, w, cw);
        } else if (defined(left) && defined(right)) {
            // Two opposite insets fix the width between them: left 20 and right 30 in an area 400
            // wide leave 350 before margins.
            w = clamp_width(n, cw - left - right - m.horizontal(), cw);
        } else {
            // With one inset or none, the node is as wide as its content wants, within the space
            // that the inset leaves.
            w = fit_content_width(id, cw - or_zero(left) - or_zero(right) - m.horizontal(), cw);
        }
        float h = resolve(s.height, ch);
        if (defined(h)) {
            h = clamp_height(n, h, cw, ch);
        } else if (defined(top) && defined(bottom)) {
            h = clamp_height(n, ch - top - bottom - m.vertical(), cw, ch);
        } else {
            // Found after the width, because the content's height depends on it.
            h = height_for_width(id, w, cw, ch);
        }

        // Left wins over right when both are set. With right alone at 10, a node 100 wide in 400
        // starts at 290, less its right margin.
        float x = defined(left) ? left + m.left : defined(right) ? cw - right - w - m.right : m.left;
        float y = defined(top) ? top + m.top : defined(bottom) ? ch - bottom - h - m.bottom : m.top;
        // A height set by the style or by two insets is known without the content, so children's
        // percentage heights may use it.
        bool definite_h = defined(resolve(s.height, ch)) || (defined(top) && defined(bottom));
        layout(id, area.x + x, area.y + y, w, h, cw, definite_h);
    }

    std::vector<TreeNode>& nodes_;
    TextShaper& shaper_;
    glm::vec2 viewport_;
    uint32_t pass_;
};

}  // namespace

void Tree::compute_layout(glm::vec2 viewport, TextShaper& shaper) {
    // A new number makes the sizes cached by the previous run stale, which is needed because
    // style, text or viewport may have changed since.
    ++pass_;
    Layout layout(nodes_, shaper, viewport, pass_);
    // Roots do not affect one another: each is placed in the full viewport.
    for (NodeId root : roots_) layout.root(root);
}

}  // namespace brennic::ui
