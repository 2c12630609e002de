#pragma once
// Writing the room maze into a cave's working grid: open cave, emptied tunnels, wind bands of
// levels and shafts, furnished interiors, and every room's decals.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "world/cave/cell_grid.h"
#include "world/cave/maze.h"
#include "world/geography/lineage.h"
#include "world/util/rectangle.h"

namespace brennic {

class Geography;
struct SecretRegister;

namespace maze_cells {

// The wind cell of levels and shafts, blowing with force (x, y) · 0.125.
Cell wind(int32_t x, int32_t y);

// Expands the room maze over `rect` down to rooms and writes the rooms of the tree into `grid`
// (build_maze on its root); the tree is dropped afterwards. A cave calls it at stage 1 with its
// working rectangle.
void make(const Rectangle& rect, uint32_t seed, CellGrid& grid, const Geography& places,
          const SecretRegister& secrets);

// Writes the rooms of `node` (first child before second) into the grid, each by its style, then
// stamps the decals of each room's place. Only cells inside the grid are visited.
void build_maze(CellGrid& grid, uint32_t seed, const Tree& tree, const Partition& node, const Geography& places,
                const SecretRegister& secrets);

// The lineages of the rooms written by one maze walk, each settlement's looked up once.
struct Lineages {
    const Geography& places;
    std::vector<std::pair<Address, std::optional<Lineage>>> known;  // by settlement

    // Geography::get_lineage of the address.
    std::optional<Lineage> of(const Address& address);
};

// One leaf of the tree: its style's cells, then its place's decals.
void build_room(CellGrid& grid, uint32_t seed, const RoomInfo& room, const Geography& places,
                const SecretRegister& secrets);
void build_room(CellGrid& grid, uint32_t seed, const RoomInfo& room, const Geography& places,
                const SecretRegister& secrets, Lineages& lineages);

}  // namespace maze_cells

}  // namespace brennic
