#include "world/cave/maze.h"

#include <algorithm>

#include "core/fatal.h"
#include "world/util/bits.h"
#include "world/util/rng.h"

namespace brennic {

namespace {

using u128 = unsigned __int128;

// Touching edges count as overlap, so a point on a cut belongs to both halves.
bool overlaps(const Rectangle& a, const Rectangle& b) {
    const uint64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const uint64_t x1 = std::min(uint64_t{a.x} + a.w, uint64_t{b.x} + b.w);
    const uint64_t y1 = std::min(uint64_t{a.y} + a.h, uint64_t{b.y} + b.h);
    return x0 <= x1 && y0 <= y1;
}

struct Margins {
    int64_t x, y;
};

Margins margins(const RoomStyle& style) {
    using K = RoomStyle::Kind;
    switch (style.kind) {
        case K::Passages:
        case K::Monument:
            return {60, 40};
        case K::Grove:
            return {60, 60};
        default:
            return {30, 20};
    }
}

uint32_t low32(Rng& g) { return static_cast<uint32_t>(g.next_u64()); }

uint64_t child_state(Rng& g) {
    const uint64_t d1 = low32(g), d2 = low32(g), d3 = low32(g);
    return ((d3 << 32) + d2) + d1;
}

// What one node of the maze turns out to be, once its rule and draws are made.
struct Expansion {
    Partition::Kind kind = Partition::Kind::Outside;
    RoomStyle style;  // Room
    uint32_t seed = 0;  // Room
    // Split:
    Rule rule;
    bool vertical = false;
    Rectangle door{};
    u128 bit = 0;  // the first child's address bit; the second child takes the other
    uint64_t first_state = 0, second_state = 0;
    std::optional<RoomShape> first, second;
};

// The limits of one expansion: the rectangle of interest, the target path (0: none) and the
// deepest division.
struct Query {
    Rectangle area;
    u128 target;
    int target_bits;
    int deepest;

    Query(const Rectangle& a, u128 path, Division d)
        : area(a), target(path), target_bits(bit_length(path)), deepest(static_cast<int>(d)) {}

    bool on_path(u128 path, int bits) const {
        return bits <= target_bits && (target >> (target_bits - bits)) == path;
    }

    // One node: its rule, its seed, whether it is a leaf, and where and how it is cut.
    Expansion expand(const RoomShape& shape, uint64_t state, const Rule& parent, const Address& address, u128 path,
                     int path_bits) const {
        Expansion e;
        if (!overlaps(shape.rect, area)) return e;

        Rng g(state);
        const Rule rule = Rule::step(parent, shape, address, g);
        e.seed = low32(g);
        e.style = rule.stop_style();
        e.kind = Partition::Kind::Room;
        if (rule.child_depth() > deepest) return e;
        if (target != 0 && !on_path(path, path_bits)) {
            e.kind = Partition::Kind::Outside;
            return e;
        }

        e.bit = g.next_u64() & 1;
        const Rectangle& r = shape.rect;
        const int64_t x = r.x, y = r.y, w = r.w, h = r.h;
        const auto [mx, my] = margins(e.style);
        const bool can_v = w >= 2 * mx, can_h = h >= 2 * my;
        if (!can_v && !can_h) return e;

        const int64_t nx = can_v ? (w - 2 * mx) / 2 + 1 : 0;
        const int64_t ny = can_h ? (h - 2 * my) / 2 + 1 : 0;
        bool vertical = can_v;
        if (can_v && can_h) vertical = g.below(static_cast<uint32_t>(nx + ny)) < std::max<int64_t>(nx - 10, 0);

        int64_t dx, dy, dw, dh;
        if (vertical) {
            int64_t sx = x + mx + 2 * int64_t{g.below(static_cast<uint32_t>(nx))};
            const bool t = g.next_u64() & 1;
            // Keep the new wall's opening two cells clear of the hatches above and below.
            auto near = [&](const Rectangle& d) { return sx + 2 >= d.x && sx - 2 < int64_t{d.x} + d.w; };
            const auto& top = shape.top();
            const auto& bottom = shape.bottom();
            bool moved = false;
            int64_t alternative = 0;
            if (top && near(*top)) {
                const int64_t before = int64_t{top->x} - 4, after = int64_t{top->x} + top->w + 3;
                sx = t ? after : before;
                alternative = t ? before : after;
                moved = true;
            }
            if (bottom && near(*bottom)) {
                if (moved) sx = alternative;
                else sx = t ? int64_t{bottom->x} + bottom->w + 3 : int64_t{bottom->x} - 4;
            }
            dx = sx, dy = y + 2, dw = 0, dh = std::min<int64_t>(h, 4);
        } else {
            // Both draws are taken even where their value is not used.
            const int64_t ox = g.below(w > 7 ? static_cast<uint32_t>(w - 7) : 0);
            const int64_t ky = 2 * int64_t{g.below(static_cast<uint32_t>(ny))};
            dx = x + ox, dy = y + my + 20 * (ky / 20), dw = std::min<int64_t>(w, 7), dh = 0;
        }

        // The maze's own shapes always leave room for the door: a moved wall stays at least 18
        // cells from the side edges, so every shape is at least 18 wide and 20 high and a hatch
        // 7 wide always fits. A shape handed in from outside may not; where the door would leave
        // the shape, or a half would keep a bottom hatch ending on its right edge, the node stays
        // a room instead of stopping the program.
        if (!(dx >= x && dy >= y && dx + dw < x + w && dy + dh < y + h)) return e;
        e.door = Rectangle{static_cast<uint32_t>(dx), static_cast<uint32_t>(dy), static_cast<uint32_t>(dw),
                           static_cast<uint32_t>(dh)};
        const Rectangle& door = e.door;
        std::optional<RoomShape>& first = e.first;
        std::optional<RoomShape>& second = e.second;
        if (vertical) {
            first = RoomShape::try_make({r.x, r.y, door.x - r.x, r.h}, {shape.top(), door, shape.bottom(), shape.left()});
            second = RoomShape::try_make({door.x, r.y, r.x + r.w - door.x, r.h},
                                         {shape.top(), shape.right(), shape.bottom(), door});
        } else {
            first = RoomShape::try_make({r.x, r.y, r.w, door.y - r.y}, {door, shape.right(), shape.bottom(), shape.left()});
            second = RoomShape::try_make({r.x, door.y, r.w, r.y + r.h - door.y},
                                         {shape.top(), shape.right(), door, shape.left()});
        }
        if (!first || !second) return e;

        e.kind = Partition::Kind::Split;
        e.rule = rule;
        e.vertical = vertical;
        e.first_state = child_state(g);
        e.second_state = child_state(g);
        return e;
    }

    static Address child_address(const Address& a, const Expansion& e, bool second) {
        return a.subdivide(static_cast<Division>(e.rule.child_depth()), second ? 1 - e.bit : e.bit);
    }
};

}  // namespace

// Builds a tree depth-first into one node list. Node paths are carried down instead of being
// recomputed from the addresses: a child's path is its parent's with the child's bit appended.
struct TreeBuilder {
    std::vector<Partition>& nodes;
    const Query& q;

    Partition::Id build(const RoomShape& shape, uint64_t state, const Rule& parent, const Address& address,
                        u128 path, int bits) {
        const auto id = static_cast<Partition::Id>(nodes.size());
        nodes.emplace_back();
        const Expansion e = q.expand(shape, state, parent, address, path, bits);
        if (e.kind == Partition::Kind::Outside) return id;
        if (e.kind == Partition::Kind::Room) {
            Partition& n = nodes[id];
            n.kind = Partition::Kind::Room;
            n.path = path;
            n.info = RoomInfo{e.style, shape, address, e.seed};
            return id;
        }
        const u128 p1 = (path << 1) | e.bit, p2 = (path << 1) | (1 - e.bit);
        const Partition::Id c1 = build(*e.first, e.first_state, e.rule, Query::child_address(address, e, false), p1, bits + 1);
        const Partition::Id c2 = build(*e.second, e.second_state, e.rule, Query::child_address(address, e, true), p2, bits + 1);
        Partition& n = nodes[id];
        n.kind = Partition::Kind::Split;
        n.vertical = e.vertical;
        n.first = c1;
        n.second = c2;
        n.door = e.door;
        n.path = path;
        n.info = RoomInfo{RoomStyle::Kind::None, shape, address, 0};
        return id;
    }
};

namespace {

// The queries walk the same expansion without keeping a tree. Children's generator states are
// drawn before either child is expanded, so a search that stops early sees exactly the nodes
// that a full tree would hold before its answer.
struct Walker {
    const Query& q;

    // Visits the expanded nodes depth-first, first child before second, until `visit` returns
    // true; then returns true as well.
    template <class Visit>
    bool walk(const RoomShape& shape, uint64_t state, const Rule& parent, const Address& address, u128 path,
              int bits, Visit& visit) const {
        if (!overlaps(shape.rect, q.area)) return false;
        const Expansion e = q.expand(shape, state, parent, address, path, bits);
        if (e.kind == Partition::Kind::Outside) return false;
        if (visit(e, shape, address, path)) return true;
        if (e.kind != Partition::Kind::Split) return false;
        const u128 p1 = (path << 1) | e.bit, p2 = (path << 1) | (1 - e.bit);
        return walk(*e.first, e.first_state, e.rule, Query::child_address(address, e, false), p1, bits + 1, visit) ||
               walk(*e.second, e.second_state, e.rule, Query::child_address(address, e, true), p2, bits + 1, visit);
    }

    template <class Visit>
    void from_root(Visit&& visit) const {
        walk(Maze::root_shape(), Maze::kRootState, Rule::plain(0), Maze::root_address(), 1, 1, visit);
    }
};

RoomInfo leaf_info(const Expansion& e, const RoomShape& shape, const Address& address) {
    return RoomInfo{e.style, shape, address, e.seed};
}

}  // namespace

Tree Tree::subdivide(const RoomShape& shape, const Rectangle& area, u128 path, Division deepest, uint64_t state,
                     const Rule& parent, const Address& address) {
    Tree tree;
    const Query q(area, path, deepest);
    const u128 own = room_path(address);
    TreeBuilder{tree.nodes_, q}.build(shape, state, parent, address, own, bit_length(own));
    return tree;
}

RoomShape Maze::root_shape() { return RoomShape{{}, kRect}; }

Address Maze::root_address() { return Address::root(); }

const Partition* Maze::follow_path(const Tree& tree, const Partition& node, u128 path) {
    switch (node.kind) {
        case Partition::Kind::Outside:
            return nullptr;
        case Partition::Kind::Room:
            return path == 0 || node.path == path ? &node : nullptr;
        case Partition::Kind::Split:
            if (path != 0 && node.path == path) return &node;
            if (const Partition* p = follow_path(tree, tree.first(node), path)) return p;
            return follow_path(tree, tree.second(node), path);
    }
    return nullptr;
}

std::vector<RoomInfo> Maze::all_rooms(const Tree& tree, const Partition& node) {
    std::vector<RoomInfo> out;
    // Depth-first, first child before second, with an explicit stack.
    std::vector<const Partition*> stack{&node};
    while (!stack.empty()) {
        const Partition* p = stack.back();
        stack.pop_back();
        if (p->kind == Partition::Kind::Room) {
            out.push_back(p->info);
        } else if (p->kind == Partition::Kind::Split) {
            stack.push_back(&tree.second(*p));
            stack.push_back(&tree.first(*p));
        }
    }
    return out;
}

// The three queries give what subdividing the root and then following or listing the tree would
// give, but walk the expansion directly instead of keeping the tree.

std::optional<RoomInfo> Maze::find_division(uint32_t x, uint32_t y, Division d) {
    const Query q(Rectangle{x, y, 0, 0}, 0, d);
    std::optional<RoomInfo> found;
    Walker{q}.from_root([&](const Expansion& e, const RoomShape& shape, const Address& address, u128) {
        if (e.kind != Partition::Kind::Room) return false;
        found = leaf_info(e, shape, address);
        return true;
    });
    return found;
}

std::vector<RoomInfo> Maze::list_rooms(const Rectangle& rect, Division d) {
    const Query q(rect, 0, d);
    std::vector<RoomInfo> out;
    Walker{q}.from_root([&](const Expansion& e, const RoomShape& shape, const Address& address, u128) {
        if (e.kind == Partition::Kind::Room) out.push_back(leaf_info(e, shape, address));
        return false;
    });
    return out;
}

std::optional<RoomInfo> Maze::locate_path(u128 path, Division d) {
    // Path 0 names no node (every path starts with a 1 bit), and following it would expand the
    // whole maze.
    if (path == 0) return std::nullopt;
    const Query q(kRect, path, d);
    std::optional<RoomInfo> found;
    Walker{q}.from_root([&](const Expansion& e, const RoomShape& shape, const Address& address, u128 node_path) {
        if (node_path != path) return false;
        if (e.kind == Partition::Kind::Room) found = leaf_info(e, shape, address);
        else found = RoomInfo{RoomStyle::Kind::None, shape, address, 0};
        return true;
    });
    return found;
}

std::optional<RoomInfo> Maze::find_monument_for_address(const Address& address) {
    // A monument only arises at a node that is last at its division, so the search follows the
    // chain of last children; the bound keeps it finite whatever the maze holds.
    const Address start = address.division < Division::Building ? address : address.ancestor(Division::Settlement);
    u128 path = room_path(start);
    for (int tries = 0; tries < 100; ++tries) {
        std::optional<RoomInfo> room = locate_path(path, Division::Room);
        if (!room || room->style == RoomStyle::Kind::Monument) return room;
        path = path * 2 + 1;
    }
    return std::nullopt;
}

}  // namespace brennic
