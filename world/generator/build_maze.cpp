#include "world/generator/build_maze.h"

#include <algorithm>

#include "world/cave/decal.h"
#include "world/generator/interior.h"
#include "world/geography/geography.h"
#include "world/util/rng.h"

namespace brennic::maze_cells {

namespace {

// Calls f(cell) for every cell of `band` inside the grid, rows from the bottom, each row from
// the left.
template <class F>
void for_each_in_grid(CellGrid& grid, const Rectangle& band, F&& f) {
    const Rectangle& g = grid.rect();
    const uint64_t x0 = std::max(band.x, g.x), y0 = std::max(band.y, g.y);
    const uint64_t x1 = std::min(uint64_t{band.x} + band.w, uint64_t{g.x} + g.w);
    const uint64_t y1 = std::min(uint64_t{band.y} + band.h, uint64_t{g.y} + g.h);
    for (uint64_t y = y0; y < y1; ++y) {
        Cell* row = &grid[static_cast<size_t>(y - g.y) * g.w];
        for (uint64_t x = x0; x < x1; ++x) f(row[x - g.x]);
    }
}

// The generator of a room's wind bands and the base strength F of its wind.
struct Wind {
    Rng g;
    uint32_t f;
    explicit Wind(const Rectangle& r, uint32_t seed)
        : g((uint64_t{r.y} << 32) + r.x + seed), f(0) {
        f = g.below(500) + 50;
    }
    int32_t strength() { return static_cast<int32_t>(g.below(10) + f); }
};

void levels(CellGrid& grid, const Rectangle& r, uint32_t seed) {
    Wind w(r, seed);
    for_each_in_grid(grid, Rectangle::make(r.x, r.y, r.w, 8), [&](Cell& c) { c = wind(w.strength(), 0); });
    for_each_in_grid(grid, Rectangle::make(r.x, r.y + r.h - 8, r.w, 8), [&](Cell& c) { c = wind(-w.strength(), 0); });
}

void shafts(CellGrid& grid, const Rectangle& r, uint32_t seed) {
    Wind w(r, seed);
    for_each_in_grid(grid, Rectangle::make(r.x, r.y, 14, r.h), [&](Cell& c) { c = wind(0, w.strength()); });
    for_each_in_grid(grid, Rectangle::make(r.x + r.w - 14, r.y, 14, r.h), [&](Cell& c) { c = wind(0, -w.strength()); });
}

// The interior's cells over the working ones, except where it keeps the cave's own (Retain).
void furnish(CellGrid& grid, const RoomInfo& room, uint32_t seed, const Geography& places,
             const SecretRegister& secrets, const std::optional<Lineage>& lineage) {
    const Interior in = Interior::from_geography(seed, room, places, secrets, lineage);
    const Rectangle& r = in.grid.rect();
    const Rectangle& g = grid.rect();
    const uint64_t x0 = std::max(r.x, g.x), y0 = std::max(r.y, g.y);
    const uint64_t x1 = std::min(uint64_t{r.x} + r.w, uint64_t{g.x} + g.w);
    const uint64_t y1 = std::min(uint64_t{r.y} + r.h, uint64_t{g.y} + g.h);
    for (uint64_t y = y0; y < y1; ++y) {
        const Cell* from = &in.grid[static_cast<size_t>(y - r.y) * r.w];
        Cell* to = &grid[static_cast<size_t>(y - g.y) * g.w];
        for (uint64_t x = x0; x < x1; ++x) {
            const Cell& c = from[x - r.x];
            if (!c.is(Cell::Kind::Retain)) to[x - g.x] = c;
        }
    }
}

bool overlaps_grid(const Rectangle& r, const Rectangle& g) {
    return r.x < uint64_t{g.x} + g.w && g.x < uint64_t{r.x} + r.w && r.y < uint64_t{g.y} + g.h &&
           g.y < uint64_t{r.y} + r.h;
}

}  // namespace

// A place without a lineage of its own takes that of its settlement's monument, and finding the
// monument walks the maze; the rooms of one cave mostly share a settlement, so each settlement's
// answer is kept for the rest of the walk.
std::optional<Lineage> Lineages::of(const Address& address) {
    if (const Place* p = places.find(address); p && p->lineage) return p->lineage;
    // The settlement whose monument the store would look up for this address.
    const Address settlement = address.division < Division::Building ? address : address.ancestor(Division::Settlement);
    for (const auto& [key, lineage] : known)
        if (key == settlement) return lineage;
    std::optional<Lineage> lineage = places.get_lineage(address);
    known.emplace_back(settlement, lineage);
    return lineage;
}

void build_room(CellGrid& grid, uint32_t seed, const RoomInfo& room, const Geography& places,
                const SecretRegister& secrets) {
    Lineages lineages{places, {}};
    build_room(grid, seed, room, places, secrets, lineages);
}

void build_room(CellGrid& grid, uint32_t seed, const RoomInfo& room, const Geography& places,
                const SecretRegister& secrets, Lineages& lineages) {
    using K = RoomStyle::Kind;
    const Rectangle& r = room.shape.rect;
    switch (room.style.kind) {
        case K::Outdoor: break;
        case K::Tunnel: for_each_in_grid(grid, r, [](Cell& c) { c = Cell::Empty(); }); break;
        case K::Levels: levels(grid, r, seed); break;
        case K::Shafts: shafts(grid, r, seed); break;
        default:
            // A leaf touching the grid only at an edge has no cell in it.
            if (overlaps_grid(r, grid.rect())) furnish(grid, room, seed, places, secrets, lineages.of(room.address));
            break;
    }
    if (const Place* place = places.find(room.address))
        for (const auto& [cell, decal] : place->decals) grid.insert_decal(decal, cell.first, cell.second);
}

Cell wind(int32_t x, int32_t y) {
    return Cell::Material(CellColour::Dark(), Material::Empty(), Occasion<Actor>::Always(Actor::Wind{x, y, true}));
}

namespace {
void build_nodes(CellGrid& grid, uint32_t seed, const Tree& tree, const Partition& node, const Geography& places,
                 const SecretRegister& secrets, Lineages& lineages) {
    switch (node.kind) {
        case Partition::Kind::Outside: return;
        case Partition::Kind::Split:
            build_nodes(grid, seed, tree, tree.first(node), places, secrets, lineages);
            build_nodes(grid, seed, tree, tree.second(node), places, secrets, lineages);
            return;
        case Partition::Kind::Room: build_room(grid, seed, node.info, places, secrets, lineages); return;
    }
}
}  // namespace

void build_maze(CellGrid& grid, uint32_t seed, const Tree& tree, const Partition& node, const Geography& places,
                const SecretRegister& secrets) {
    Lineages lineages{places, {}};
    build_nodes(grid, seed, tree, node, places, secrets, lineages);
}

void make(const Rectangle& rect, uint32_t seed, CellGrid& grid, const Geography& places,
          const SecretRegister& secrets) {
    const Tree tree = Tree::subdivide(Maze::root_shape(), rect, 0, Division::Room, Maze::kRootState, Rule::plain(0),
                                      Maze::root_address());
    build_maze(grid, seed, tree, tree.root(), places, secrets);
}

}  // namespace brennic::maze_cells
