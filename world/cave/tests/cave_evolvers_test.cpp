/*
 * Checks the neighbour-pattern rules that reshape cave cells, from single tables up to whole
 * grids. A pattern has eight bits, one for each neighbour, set where that neighbour is fertile for
 * the pass's mask; an evolver takes the pattern and the old cell and gives the new cell. The first
 * tests feed patterns straight to the tables and evolvers, the next ones settle which cells are
 * fertile, and the last ones cover how CellGrid gathers patterns and applies an evolver. The final
 * test takes its patterns from neighbours(), so if both fail, start with the test of the bit
 * order.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

#include "core/fatal.h"
#include "world/cave/cell_grid.h"
#include "world/cave/evolver_rows.h"
#include "world/util/rng.h"

namespace brennic {
namespace {

using evolvers::Oriented;
using evolvers::Shape;
using evolvers::Table;

Cell mat(CellColour c, Material m) { return Cell::Material(c, m); }
// The old cell handed to the evolvers. No rule tested here produces this material, so getting it
// back can only mean "unchanged".
const Cell kRockCell = mat(CellColour::Rock(), Material::RkFull(3, 0));

// Counts how often the rows of each table list each pattern, then compares the expanded 256-entry
// table with those rows. A pattern in two rows would make the result depend on which row wins.
TEST(EvolverTables, EveryPatternListedAtMostOnceAndGrowthListsAll256) {
    for (const Table t : {Table::Rock, Table::Build, Table::GrowthPass1}) {
        std::array<int, 256> count{};
        for (const evolvers::Row& r : evolvers::rows(t))
            for (const uint8_t p : r.patterns) ++count[p];
        int listed = 0;
        for (int p = 0; p < 256; ++p) {
            // With no count above 1, a total of 256 means that each pattern is listed exactly
            // once, which is what the growth check below relies on.
            EXPECT_LE(count[p], 1) << "table " << int(t) << " pattern " << p;
            listed += count[p];
        }
        if (t == Table::GrowthPass1) {
            EXPECT_EQ(listed, 256);
        }
        // The full table agrees with the rows and gives the fallback elsewhere.
        const auto& full = evolvers::table(t);
        // Patterns that no row lists must hold the table's fallback. For GrowthPass1 this loop
        // finds none, since all 256 are listed.
        for (int p = 0; p < 256; ++p) {
            if (count[p] == 0) {
                EXPECT_EQ(full[p], evolvers::fallback(t));
            }
        }
        for (const evolvers::Row& r : evolvers::rows(t))
            for (const uint8_t p : r.patterns) EXPECT_EQ(full[p], r.to);
    }
}

struct MapCase {
    Evolver evolver;
    uint8_t pattern;
    Cell expected;  // Empty stands for "unchanged"
};

// Samples the three table-driven evolvers with at least one pattern for each shape they are
// expected to give, including the mirrored variants chosen by the bool arguments.
TEST(Evolvers, ListedPatternsMapAsWritten) {
    const CellColour R = CellColour::Rock(), P = CellColour::Plain(), G = CellColour::Growth();
    // Empty can serve as the marker because no case expects an evolver to return it.
    const Cell keep = Cell::Empty();
    // Bits run from 0x80 down: the three neighbours at y + 1 from left to right, then left and
    // right, then the three at y - 1. Rock pattern 31 (0x1F) has both sides and the lower row set
    // and the upper row clear, so it is a floor. Pattern 107 (0x6B) lacks the whole left column,
    // so it is a wall.
    const MapCase cases[] = {
        {evolvers::rock, 255, keep},
        {evolvers::rock, 0, mat(R, Material::RkBrennic())},
        {evolvers::rock, 31, mat(R, Material::RkFloor())},
        {evolvers::rock, 191, mat(R, Material::RkFloor())},
        {evolvers::rock, 249, mat(R, Material::RkRoof())},
        {evolvers::rock, 107, mat(R, Material::RkWall(false))},
        {evolvers::rock, 247, mat(R, Material::RkWall(true))},
        {evolvers::rock, 150, mat(R, Material::RkOut(false, false))},
        {evolvers::rock, 43, mat(R, Material::RkOut(true, false))},
        {evolvers::rock, 244, mat(R, Material::RkOut(false, true))},
        {evolvers::rock, 233, mat(R, Material::RkOut(true, true))},
        {evolvers::rock, 251, mat(R, Material::RkIn(false, false))},
        {evolvers::rock, 254, mat(R, Material::RkIn(true, false))},
        {evolvers::rock, 127, mat(R, Material::RkIn(false, true))},
        {evolvers::rock, 223, mat(R, Material::RkIn(true, true))},
        {evolvers::rock, 7, mat(R, Material::RkBrennic())},
        {evolvers::build, 0, keep},
        {evolvers::build, 255, keep},
        {evolvers::build, 1, mat(P, Material::WlIn(true, false))},
        {evolvers::build, 224, mat(P, Material::WlFloor())},
        {evolvers::build, 7, mat(P, Material::WlRoof())},
        {evolvers::build, 148, mat(P, Material::WlWall(false))},
        {evolvers::build, 41, mat(P, Material::WlWall(true))},
        {evolvers::build, 232, mat(P, Material::WlOut(false, false))},
        {evolvers::build, 240, mat(P, Material::WlOut(true, false))},
        {evolvers::build, 15, mat(P, Material::WlOut(false, true))},
        {evolvers::build, 23, mat(P, Material::WlOut(true, true))},
        {evolvers::build, 20, mat(P, Material::WlIn(false, false))},
        {evolvers::build, 192, mat(P, Material::WlIn(false, true))},
        {evolvers::build, 96, mat(P, Material::WlIn(true, true))},
        {evolvers::build, 31, mat(P, Material::WlBrennic())},
        {evolvers::growth_pass1, 255, keep},
        {evolvers::growth_pass1, 63, mat(G, Material::GrFloor(0))},
        {evolvers::growth_pass1, 252, mat(G, Material::GrRoof(0))},
        {evolvers::growth_pass1, 123, mat(G, Material::GrWall(false, 0))},
        {evolvers::growth_pass1, 222, mat(G, Material::GrWall(true, 0))},
        {evolvers::growth_pass1, 155, mat(G, Material::GrFlower(false, false, 0))},
        {evolvers::growth_pass1, 62, mat(G, Material::GrFlower(true, false, 0))},
        {evolvers::growth_pass1, 124, mat(G, Material::GrFlower(false, true, 0))},
        {evolvers::growth_pass1, 217, mat(G, Material::GrFlower(true, true, 0))},
        {evolvers::growth_pass1, 254, mat(G, Material::GrIn(false, false))},
        {evolvers::growth_pass1, 251, mat(G, Material::GrIn(true, false))},
        {evolvers::growth_pass1, 223, mat(G, Material::GrIn(false, true))},
        {evolvers::growth_pass1, 127, mat(G, Material::GrIn(true, true))},
        {evolvers::growth_pass1, 187, mat(G, Material::GrOut(false, false))},
        {evolvers::growth_pass1, 190, mat(G, Material::GrOut(true, false))},
        {evolvers::growth_pass1, 125, mat(G, Material::GrOut(false, true))},
        {evolvers::growth_pass1, 245, mat(G, Material::GrOut(true, true))},
        {evolvers::growth_pass1, 97, mat(G, Material::GrStalk(false, false))},
        {evolvers::growth_pass1, 196, mat(G, Material::GrStalk(true, false))},
        {evolvers::growth_pass1, 238, mat(G, Material::GrStalk(false, true))},
        {evolvers::growth_pass1, 134, mat(G, Material::GrStalk(true, true))},
        {evolvers::growth_pass1, 219, mat(G, Material::GrDiagonal(false))},
        {evolvers::growth_pass1, 126, mat(G, Material::GrDiagonal(true))},
        {evolvers::growth_pass1, 95, mat(G, Material::GrRoot(false))},
        {evolvers::growth_pass1, 250, mat(G, Material::GrRoot(true))},
        {evolvers::growth_pass1, 136, mat(G, Material::GrSeed(0))},
        {evolvers::growth_pass1, 186, mat(G, Material::GrTree(0))},
        {evolvers::growth_pass1, 2, mat(G, Material::GrTree(0))},
        {evolvers::growth_pass1, 26, mat(G, Material::GrStem(0))},
        {evolvers::growth_pass1, 231, mat(G, Material::GrStem(0))},
        {evolvers::growth_pass1, 0, mat(G, Material::Background(0))},
        {evolvers::growth_pass1, 205, mat(G, Material::Background(0))},
    };
    for (const MapCase& c : cases) {
        const Cell out = c.evolver(c.pattern, kRockCell);
        const Cell want = c.expected == keep ? kRockCell : c.expected;
        EXPECT_EQ(out, want) << "pattern " << int(c.pattern) << ": " << out.to_string();
    }
}

// These two evolvers follow a formula instead of a list of patterns, so all 256 patterns are
// checked against it.
TEST(Evolvers, CountAndAxisRules) {
    const Cell gr = mat(CellColour::Growth(), Material::GrFull());
    const Cell wl = mat(CellColour::Plain(), Material::WlBrennic());
    for (int p = 0; p < 256; ++p) {
        const auto pat = static_cast<uint8_t>(p);
        // Three set bits or fewer fill the cell with growth: pattern 7 has three and changes,
        // pattern 15 has four and keeps the old cell.
        EXPECT_EQ(evolvers::growth_pass2(pat, kRockCell), std::popcount(pat) <= 3 ? gr : kRockCell) << p;
        // 0x42 is the pair above and below, 0x18 the pair left and right. Comparing with the whole
        // mask demands both ends of an axis: 0x50, above and left, completes neither, so the cell
        // becomes a wall.
        const bool vertical = (p & 0x42) == 0x42, horizontal = (p & 0x18) == 0x18;
        EXPECT_EQ(evolvers::walls(pat, kRockCell), vertical || horizontal ? kRockCell : wl) << p;
    }
    EXPECT_EQ(evolvers::walls(0x42, kRockCell), kRockCell);  // above and below, neither side
}

// The masks 1, 2, 4 and 8 are those the passes below use. A cell without a material thus leaves
// its bit clear in each pass's pattern, whatever the cell stands for.
TEST(Fertility, NonMaterialCellsAreNeverFertile) {
    const Cell cells[] = {Cell::Empty(), Cell::Cavern(), Cell::Retain(), Cell::Clone(1, 0, CellColour::Plain()),
                          Cell::CloneOpposite(0, 1, CellColour::Rock())};
    for (const Cell& c : cells)
        for (const uint8_t m : {1, 2, 4, 8}) EXPECT_FALSE(c.is_fertile(m)) << c.to_string();
}

// A Truchet rock is fertile for masks 1 and 2 only, yet which passes may rewrite it is a separate
// property, checked here on a grid where it is the only material.
TEST(Fertility, TruchetRockUsesItsFixedBits) {
    const Cell t = mat(CellColour::Rock(), Material::RkTruchet(TruchetPattern{1, 0}));
    EXPECT_TRUE(t.is_fertile(1));
    EXPECT_TRUE(t.is_fertile(2));
    EXPECT_FALSE(t.is_fertile(4));
    EXPECT_FALSE(t.is_fertile(8));
    // Rewritten by passes 1, 2 and 4 (here into their all-open shapes), kept by pass 8.
    CellGrid g(Grid<Cell>::make(Rectangle::make(10, 10, 3, 3), [&](uint32_t x, uint32_t y) {
        return x == 11 && y == 11 ? t : Cell::Empty();
    }));
    // The output is the single inner cell, so index 0 is the Truchet rock with pattern 0. evolve
    // returns a new grid and leaves g as it was, so each line starts from the same rock.
    EXPECT_EQ(g.evolve(1, evolvers::growth_pass1)[0], mat(CellColour::Growth(), Material::Background(0)));
    EXPECT_EQ(g.evolve(2, evolvers::rock)[0], mat(CellColour::Rock(), Material::RkBrennic()));
    EXPECT_EQ(g.evolve(4, evolvers::build)[0], t);  // pattern 0 is kept by the build table
    // walls would turn pattern 0 into WlBrennic, so the unchanged cell shows that the pass never
    // applied the evolver to it.
    EXPECT_EQ(g.evolve(8, evolvers::walls)[0], t);
}

// Pins down the bit layout on which all pattern numbers in the tables depend; a change here would
// silently turn or mirror the shapes.
TEST(CellGridNeighbours, BitOrderAndBounds) {
    // One fertile rock cell at each neighbour position sets exactly its bit.
    const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    // Read together with dx, entry b is the neighbour of bit 0x80 >> b. Entry 4 is (1, 0), the
    // right neighbour, and gives 0x08; entry 7 is (1, -1) and gives 0x01.
    const int dy[8] = {1, 1, 1, 0, 0, -1, -1, -1};
    for (int b = 0; b < 8; ++b) {
        CellGrid g(Grid<Cell>::make(Rectangle::make(100, 200, 3, 3), [&](uint32_t x, uint32_t y) {
            return int(x) == 101 + dx[b] && int(y) == 201 + dy[b] ? kRockCell : Cell::Empty();
        }));
        EXPECT_EQ(g.neighbours(101, 201, 2), 0x80 >> b);
        EXPECT_EQ(g.neighbours(101, 201, 4), 0);  // RkFull is not fertile for the build pass
    }
    CellGrid g(Grid<Cell>::make(Rectangle::make(100, 200, 3, 3), [](uint32_t, uint32_t) { return kRockCell; }));
    // Column 100 is the grid's left edge, so the neighbours at x = 99 do not exist. The call must
    // throw instead of counting them as clear bits.
    EXPECT_THROW(g.neighbours(100, 201, 2), Fatal);
}

// Only cells with all eight neighbours get a result, so the output loses one row or column on each
// side: 5 by 4 at (100, 200) becomes 3 by 2 at (101, 201).
TEST(CellGridEvolve, ShrinksByOneAndTooSmallStops) {
    CellGrid g(Grid<Cell>::make(Rectangle::make(100, 200, 5, 4), [](uint32_t, uint32_t) { return kRockCell; }));
    const CellGrid e = g.evolve(2, evolvers::rock);
    EXPECT_EQ(e.rect(), Rectangle::make(101, 201, 3, 2));
    for (const Cell& c : e) EXPECT_EQ(c, kRockCell);  // all neighbours set: unchanged
    CellGrid thin(Grid<Cell>::make(Rectangle::make(100, 200, 1, 4), [](uint32_t, uint32_t) { return kRockCell; }));
    // A width of 1 leaves no inner cell, and 1 - 2 would be negative, so evolve has to stop with
    // Fatal.
    EXPECT_THROW(thin.evolve(2, evolvers::rock), Fatal);
}

// Recomputes each output cell the slow way, through neighbours(), so that evolve can gather its
// patterns differently as long as the results stay equal.
TEST(CellGridEvolve, AgreesWithNeighboursCellByCell) {
    // A random mix of materials and open cells: every output cell is what the evolver gives for
    // the pattern neighbours() reports, or the old cell where the material is not mutable.
    const Cell palette[] = {Cell::Empty(),
                            Cell::Cavern(),
                            kRockCell,
                            mat(CellColour::Rock(), Material::VeinFima(2)),
                            mat(CellColour::Growth(), Material::GrJungle()),
                            mat(CellColour::Plain(), Material::WlFloor()),
                            mat(CellColour::Plain(), Material::BuildEmpty()),
                            mat(CellColour::Plain(), Material::BdSlope(true)),
                            mat(CellColour::Rock(), Material::RkTruchet(TruchetPattern{2, 0}))};
    // The fixed seed gives the same grid on every run, so a failure can be repeated.
    Rng rng(77);
    // The 9 given to below() is the number of palette entries; change the two together. A grid of
    // 20 by 17 gives 18 by 15 cells to compare in each pass.
    const CellGrid g(Grid<Cell>::make(Rectangle::make(0x30000000, 0x30000000, 20, 17),
                                      [&](uint32_t, uint32_t) { return palette[rng.below(9)]; }));
    struct Pass {
        uint8_t mask;
        Evolver e;
    };
    // Both growth evolvers run with mask 1, so that mask is tried with a table and with a counting
    // rule. Each pass starts from g, not from the result of the pass before.
    for (const Pass p : {Pass{4, evolvers::build}, Pass{1, evolvers::growth_pass1}, Pass{1, evolvers::growth_pass2},
                         Pass{2, evolvers::rock}, Pass{8, evolvers::walls}}) {
        const CellGrid out = g.evolve(p.mask, p.e);
        // The output rectangle leaves out g's border, so neighbours() can be called for each of
        // its cells without throwing.
        for (const auto [x, y] : out.rect().xy_range()) {
            const Cell& old = *g.get(x, y);
            // is_material() comes first so that the material is read only from cells that have
            // one. Mutability is looked up with the pass's own mask, apart from fertility, which
            // only shapes the pattern.
            const bool mut = old.is_material() && (pass_bits(old.material).mutability & p.mask) == p.mask;
            const Cell want = mut ? p.e(g.neighbours(x, y, p.mask), old) : old;
            // ASSERT ends the test at the first difference, so one wrong rule does not print
            // hundreds of cells.
            ASSERT_EQ(*out.get(x, y), want) << "mask " << int(p.mask) << " at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace brennic
