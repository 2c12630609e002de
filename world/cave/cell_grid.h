#pragma once
// The working grid of a cave: cells over the padded rectangle, the neighbour patterns and passes
// that reshape them, the stamping of single cells, and the expression into finished cells.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/fatal.h"
#include "world/cave/cell.h"
#include "world/cave/geology.h"
#include "world/util/grid.h"
#include "world/util/rectangle.h"

namespace brennic {

struct Decal;

// One evolver: the new cell from the neighbour pattern and the old cell.
using Evolver = Cell (*)(uint8_t pattern, const Cell& cell);

class CellGrid : public Grid<Cell> {
public:
    CellGrid() = default;
    explicit CellGrid(Grid<Cell> g) : Grid<Cell>(std::move(g)) {}

    // The neighbour pattern of (x, y) for a pass mask: bit 7 above left, 6 above, 5 above right,
    // 4 left, 3 right, 2 below left, 1 below, 0 below right; a bit is set when that neighbour is
    // fertile for the mask. Every neighbour must lie in the grid.
    uint8_t neighbours(uint32_t x, uint32_t y, uint8_t mask) const;

    // One pass over the grid shrunk by one cell on every side: each material cell whose
    // mutability holds every bit of the mask becomes evolver(pattern, cell); the rest stay.
    // This grid is only read.
    CellGrid evolve(uint8_t mask, Evolver evolver) const;

    // Writes the cell at (x, y) unless the cell there must stay (see the .cpp); outside the
    // grid nothing happens.
    void weak_insert(uint32_t x, uint32_t y, const Cell& cell);

    // Stamps a single-cell decal (Good, Bad, Mystery, Char, Build) into (x, y) through
    // weak_insert, in its own colour. The multi-cell kinds are laid out by room interiors and
    // change nothing here.
    void insert_decal(const Decal& decal, uint32_t x, uint32_t y);

    // The cells of the grid shrunk by one on every side, with wind, plants, forage and numina
    // added where the rock field allows (cells the field does not cover stay as they are).
    CellGrid express(const Grid<Geology>* noise) const;

    // The final pass: settles each material cell's odds and occasion once and picks its tile
    // variant. Same rectangle.
    CellGrid finalise() const;
};

// The evolver passes, by their pass masks.
namespace evolvers {
Cell build(uint8_t pattern, const Cell& cell);          // mask 4
Cell growth_pass1(uint8_t pattern, const Cell& cell);   // mask 1
Cell growth_pass2(uint8_t pattern, const Cell& cell);   // mask 1
Cell rock(uint8_t pattern, const Cell& cell);           // mask 2
Cell walls(uint8_t pattern, const Cell& cell);          // mask 8
}  // namespace evolvers

// The parts of the expression, for a cell whose geology the rock field covers.
namespace cellgrid {

// The eight neighbours of a cell in pattern bit order (above left first, below right last):
// whether the rock field covers each, and its geology there.
struct Neighbourhood {
    bool covered[8] = {};
    Geology geology[8] = {};
    bool all_covered() const;
};

// The key of a cell position: y · 2^32 + x.
constexpr uint64_t position_key(uint32_t x, uint32_t y) { return (uint64_t{y} << 32) + x; }

std::optional<Cell> background_expression(const Geology& centre, const Neighbourhood& n);
Occasion<Actor> ground_inhabitant(Rng& g, const Elements& el);
std::optional<Cell> ground_expression(Rng& g, const Elements& el);

// The expression of one cell X at (x, y) whose centre geology the field covers.
Cell express_cell(const Cell& x_cell, uint32_t x, uint32_t y, const Geology& centre, const Neighbourhood& n);
// The expression of the cell X at (x, y): X itself where the field does not cover (x, y).
Cell express_at(const Cell& x_cell, uint32_t x, uint32_t y, const Grid<Geology>* noise);
// The final pass of one cell at (x, y).
Cell finalise_cell(const Cell& y_cell, uint32_t x, uint32_t y);
// The same with the material's odds given: t stands for the `odds` property.
Cell finalise_cell(const Cell& y_cell, uint32_t x, uint32_t y, float t);

// One evolver pass in place, for callers that run several passes over one buffer: the window
// (wx, wy, ww, wh) of a row-major buffer `stride` cells wide holds the pass's input; afterwards
// the window shrunk by one on every side holds its output (the ring around it is left as it
// was). The same decisions as CellGrid::evolve: fertility and mutability are taken from the
// input before any cell is written. `scratch` is reused between calls.
void evolve_window(std::span<Cell> cells, size_t stride, uint32_t wx, uint32_t wy, uint32_t ww, uint32_t wh,
                   uint8_t mask, Evolver evolver, std::vector<uint8_t>& scratch);

}  // namespace cellgrid

}  // namespace brennic
