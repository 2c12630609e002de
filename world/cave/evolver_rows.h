#pragma once
// The pattern tables of the evolver passes: for each neighbour pattern (bit 7 above left, 6 above,
// 5 above right, 4 left, 3 right, 2 below left, 1 below, 0 below right) the shape a cell takes.
#include <array>
#include <cstdint>
#include <span>

namespace brennic::evolvers {

// What a pass writes; Keep leaves the cell as it was.
enum class Shape : uint8_t {
    Keep,
    RkBrennic, RkFloor, RkRoof, RkWall, RkIn, RkOut,
    WlBrennic, WlFloor, WlRoof, WlWall, WlIn, WlOut,
    GrFloor, GrRoof, GrWall, GrFlower, GrIn, GrOut, GrStalk, GrDiagonal, GrRoot, GrSeed, GrTree,
    GrStem, Background, GrFull,
};

// A shape with its orientation flags (h mirrors horizontally, v vertically).
struct Oriented {
    Shape shape = Shape::Keep;
    bool h = false;
    bool v = false;
    friend constexpr bool operator==(const Oriented&, const Oriented&) = default;
};

// One row of a table: the patterns that take one shape.
struct Row {
    Oriented to;
    std::span<const uint8_t> patterns;
};

enum class Table : uint8_t { Rock, Build, GrowthPass1 };

// The listed rows of a table, in the order they are written.
std::span<const Row> rows(Table t);
// What a pattern not listed in the rows becomes (Keep for the growth table, which lists all 256).
Oriented fallback(Table t);
// The full 256-entry table, built from the rows.
const std::array<Oriented, 256>& table(Table t);

}  // namespace brennic::evolvers
