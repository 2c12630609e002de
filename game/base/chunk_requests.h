#pragma once
// What the player's actions ask of the chunk view: cells that replace generated ones, and cells
// whose chunks must be built again from the world store.
#include <map>
#include <set>

#include "world/cave/cell.h"
#include "world/util/rectangle.h"

namespace brennic::game {

// Cave cells that replace the generated ones whenever a chunk holding them is prepared.
struct CellOverrides {
    std::map<XY, Cell> cells;

    void insert(XY at, Cell cell) { cells.insert_or_assign(at, cell); }
    void clear() { std::map<XY, Cell>().swap(cells); }
};

// World cells whose chunks must be despawned and prepared again.
struct ChunkDespawnQueue {
    std::set<XY> cells;

    void mark(XY at) { cells.insert(at); }
    // Enough cells to touch every 32-cell chunk that the rectangle overlaps. An empty rectangle
    // marks nothing; the far edges are taken in 64 bits, so a rectangle at the edge of the cell
    // space never wraps.
    void mark_rect(const Rectangle& rect);
};

}  // namespace brennic::game
