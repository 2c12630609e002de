#pragma once
// What the player's edits ask of the chunk view: cells whose chunks must be built again from
// the world store.
#include <set>

#include "world/util/rectangle.h"

namespace brennic::game {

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
