#pragma once
// The room maze: one binary space partition of the world, regenerated on demand from fixed
// seeds and expanded only where a query needs it (over a rectangle, or along one address path).
#include <cstdint>
#include <optional>
#include <vector>

#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/cave/rule.h"
#include "world/util/rectangle.h"

namespace brennic {

// One node of an expanded tree. Children live in the same Tree and are referred to by index.
struct Partition {
    enum class Kind : uint8_t {
        Outside,  // outside the requested rectangle or off the requested path; not expanded
        Room,     // a leaf
        Split,    // an inner node: style None, seed 0
    };
    using Id = uint32_t;

    Kind kind = Kind::Outside;
    bool vertical = false;     // Split: the cut runs vertically (first = left, second = right)
    Id first = 0;              // Split: the left or bottom child
    Id second = 0;             // Split: the right or top child
    Rectangle door{};          // Split: the opening between the children
    unsigned __int128 path = 0;  // the address path of the node (room_path of info.address); 0 for Outside
    RoomInfo info{};           // Room and Split
};

// An expanded maze tree: the nodes in creation order, the root first.
class Tree {
public:
    // Expands the node of this shape, address and generator state, and below it every node that
    // overlaps `area` (and, with a non-zero `path`, lies on that address path), down to `deepest`.
    // `parent` is the rule of the node's parent.
    static Tree subdivide(const RoomShape& shape, const Rectangle& area, unsigned __int128 path,
                          Division deepest, uint64_t state, const Rule& parent, const Address& address);

    const Partition& root() const { return nodes_.front(); }
    const Partition& node(Partition::Id id) const { return nodes_[id]; }
    const Partition& first(const Partition& p) const { return nodes_[p.first]; }
    const Partition& second(const Partition& p) const { return nodes_[p.second]; }
    size_t size() const { return nodes_.size(); }

private:
    friend struct TreeBuilder;
    std::vector<Partition> nodes_;
};

struct Maze {
    // The root of the maze. The maze does not depend on the world seed.
    static constexpr Rectangle kRect{0x10200000, 0x10200000, 0xDFC00000, 0xDFC00000};
    static constexpr uint64_t kRootState = 0x1000000007;
    static RoomShape root_shape();
    static Address root_address();

    // The node at division d that contains the point (on a cut: the left or bottom one).
    static std::optional<RoomInfo> find_division(uint32_t x, uint32_t y, Division d);
    // Every leaf of the maze expanded over the rectangle down to d, depth-first.
    static std::vector<RoomInfo> list_rooms(const Rectangle& rect, Division d);
    // The node whose address path is `path`, with the maze expanded along it down to d: a leaf,
    // an inner node (style None, seed 0), or none past the leaves or outside the tree.
    static std::optional<RoomInfo> locate_path(unsigned __int128 path, Division d);
    // The monument room found from the address's settlement (from the address itself when it is
    // shallower than Building) down the chain of last children, within 100 look-ups; none when
    // the chain leaves the maze or no monument turns up.
    static std::optional<RoomInfo> find_monument_for_address(const Address& address);

    // Path 0: the first leaf depth-first; otherwise the first node whose address path is `path`.
    static const Partition* follow_path(const Tree& tree, const Partition& node, unsigned __int128 path);
    // The record of every leaf below the node, depth-first (first child before second).
    static std::vector<RoomInfo> all_rooms(const Tree& tree, const Partition& node);
};

}  // namespace brennic
