#pragma once
// Cells that replace the generated ones whenever a chunk holding them is prepared.
#include <unordered_map>

#include "world/cave/cell.h"
#include "world/util/rectangle.h"

namespace brennic::game {

struct CellOverrides {
    struct Hash {
        std::size_t operator()(const XY& c) const noexcept { return (std::size_t(c.first) << 32) ^ c.second; }
    };
    std::unordered_map<XY, Cell, Hash> cells;

    // Replaces any override at the cell.
    void set(XY cell, Cell value) { cells.insert_or_assign(cell, std::move(value)); }
    const Cell* get(XY cell) const {
        auto it = cells.find(cell);
        return it == cells.end() ? nullptr : &it->second;
    }
    void clear() { cells.clear(); }
};

}  // namespace brennic::game
