/*
 * Tests rectangles of 32-bit cells and the grids laid over them. The rectangle cases cover the
 * overflow check in make, the hexadecimal text form, the row-by-row walk of xy_range and the index
 * from xy_to_idx. The grid cases then rely on that same order: make calls its fill function along
 * it, and from_vec and operator[] number the cells by it. Indexing folds columns that lie outside,
 * so get has to do its own bounds check.
 */
#include "world/util/rectangle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/fatal.h"
#include "world/util/grid.h"

namespace brennic {
namespace {

TEST(Rectangle, MakeAcceptsRectanglesUpToTheEdgeOfTheCellSpace) {
    // The far edge x + w may be as large as 0xffffffff: 0xffffffef + 0x10 gives exactly that, and
    // one more would no longer fit in 32 bits.
    EXPECT_EQ(Rectangle::make(0xffffffef, 0, 0x10, 1), (Rectangle{0xffffffef, 0, 0x10, 1}));
    EXPECT_EQ(Rectangle::make(0, 0xfffffffe, 0, 1), (Rectangle{0, 0xfffffffe, 0, 1}));
    EXPECT_EQ(Rectangle::make(0, 0, 0xffffffff, 0xffffffff), (Rectangle{0, 0, 0xffffffff, 0xffffffff}));
}

TEST(Rectangle, MakeStopsWhenTheFarEdgeOverflows) {
    struct Case {
        uint32_t x, y, w, h;
        const char* message;
    };
    // In the first case 0xfffffff0 + 0x10 is 2^32, so only x overflows; in the second 0xffffffff +
    // 1 does the same for y. The message gives all four numbers in hexadecimal without a prefix.
    const Case cases[] = {
        {0xfffffff0, 0, 0x10, 1, "Bad rectangle 10\u00d71 @ fffffff0,0"},
        {0, 0xffffffff, 2, 1, "Bad rectangle 2\u00d71 @ 0,ffffffff"},
        {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff,
         "Bad rectangle ffffffff\u00d7ffffffff @ ffffffff,ffffffff"},
    };
    for (const Case& c : cases) {
        try {
            Rectangle::make(c.x, c.y, c.w, c.h);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const Fatal& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Rectangle, DebugFormIsHexadecimal) {
    const Rectangle r{0xabc, 0x10, 0x20, 0xff};
    EXPECT_EQ(r.to_string(), "20\u00d7ff @ abc,10");
    std::ostringstream os;
    os << r;
    EXPECT_EQ(os.str(), r.to_string());
}

TEST(Rectangle, XyRangeRunsRowByRow) {
    std::vector<XY> cells;
    for (const auto xy : Rectangle{5, 7, 2, 2}.xy_range()) cells.push_back(xy);
    EXPECT_EQ(cells, (std::vector<XY>{{5, 7}, {6, 7}, {5, 8}, {6, 8}}));
}

TEST(Rectangle, XyRangeIsEmptyWithoutWidthOrHeight) {
    // With a width of 0 and five rows, the walk must not start on rows that have no cells.
    for (const Rectangle r : {Rectangle{3, 4, 0, 5}, Rectangle{3, 4, 5, 0}, Rectangle{}}) {
        int n = 0;
        for ([[maybe_unused]] const auto xy : r.xy_range()) ++n;
        EXPECT_EQ(n, 0) << r;
        EXPECT_TRUE(r.xy_range().begin() == r.xy_range().end()) << r;
    }
}

TEST(Rectangle, XyRangeReachesTheLastRowAndColumnOfTheCellSpace) {
    std::vector<XY> cells;
    // The far edge is exclusive: 0xfffffffd + 2 is 0xffffffff, so the last cell visited is
    // 0xfffffffe on both axes.
    for (const auto xy : Rectangle{0xfffffffd, 0xfffffffd, 2, 2}.xy_range()) cells.push_back(xy);
    EXPECT_EQ(cells, (std::vector<XY>{{0xfffffffd, 0xfffffffd},
                                      {0xfffffffe, 0xfffffffd},
                                      {0xfffffffd, 0xfffffffe},
                                      {0xfffffffe, 0xfffffffe}}));
}

TEST(Rectangle, XyToIdxIsRowMajorAndFoldsSideways) {
    const Rectangle r{10, 20, 4, 3};
    size_t i = 0;
    for (const auto [x, y] : r.xy_range()) EXPECT_EQ(r.xy_to_idx(x, y), i++);
    // One left of the row is the row's last cell; one right of it its first.
    EXPECT_EQ(r.xy_to_idx(9, 21), r.xy_to_idx(13, 21));
    // Column 14 - 10 = 4 folds to 0, so both sides are index 2 * 4 + 0 = 8.
    EXPECT_EQ(r.xy_to_idx(14, 22), r.xy_to_idx(10, 22));
    // A rectangle at the origin: x - 1 wraps modulo 2^32 and 2^32 mod 4 = 0.
    const Rectangle o{0, 0, 4, 2};
    // 0xffffffff mod 4 is 3, and row 1 adds 4, which gives 7.
    EXPECT_EQ(o.xy_to_idx(0xffffffff, 1), 7u);
}

TEST(Rectangle, XyToIdxWithoutWidthStops) {
    // The width is what columns are folded by, so with 0 there is no index to return.
    EXPECT_THROW(Rectangle{}.xy_to_idx(0, 0), Fatal);
}

TEST(Grid, MakeFillsInRangeOrder) {
    const Rectangle r{5, 7, 3, 2};
    std::vector<XY> calls;
    const auto g = Grid<int>::make(r, [&](uint32_t x, uint32_t y) {
        calls.emplace_back(x, y);
        return static_cast<int>(x * 100 + y);
    });
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(calls, (std::vector<XY>{{5, 7}, {6, 7}, {7, 7}, {5, 8}, {6, 8}, {7, 8}}));
    EXPECT_EQ(g[0], 507);
    // Index 5 is the last cell, (7, 8), and 7 * 100 + 8 is 708.
    EXPECT_EQ(g[5], 708);
    EXPECT_EQ(g.rect(), r);
}

TEST(Grid, ReadsInsideAndNothingOutside) {
    const Rectangle r{5, 7, 3, 2};
    auto g = Grid<int>::make(r, [](uint32_t x, uint32_t y) { return static_cast<int>(x * 100 + y); });
    // A null result ends the test here, before the next line dereferences it.
    ASSERT_NE(g.get(6, 8), nullptr);
    EXPECT_EQ(*g.get(6, 8), 608);
    EXPECT_EQ(*g.get(7, 7), 707);
    // Left, right, above and below, including points that xy_to_idx alone would fold inside.
    for (const auto& [x, y] : std::vector<XY>{{4, 7}, {8, 7}, {5, 6}, {5, 9}, {0, 0}, {0xffffffff, 8}})
        EXPECT_EQ(g.get(x, y), nullptr) << x << "," << y;
    *g.get(5, 7) = 1;
    // The pointer from get refers to the grid's own element, so a write through it shows up under
    // operator[].
    EXPECT_EQ(g[0], 1);
}

TEST(Grid, EmptyRectangleHoldsNothing) {
    const auto g = Grid<int>::make(Rectangle{}, [](uint32_t, uint32_t) -> int {
        ADD_FAILURE() << "fill called";
        return 0;
    });
    EXPECT_EQ(g.size(), 0u);
    EXPECT_EQ(g.get(0, 0), nullptr);
    // The width is 0, so get must answer null without asking xy_to_idx, which would stop.
    EXPECT_EQ(Grid<int>::from_vec(Rectangle{7, 7, 0, 3}, {}).get(7, 7), nullptr);
}

TEST(Grid, FromVecRequiresOneElementPerCell) {
    const Rectangle r{1, 1, 2, 2};
    const auto g = Grid<int>::from_vec(r, {1, 2, 3, 4});
    // Cell (1, 2) is column 0 of row 1, so its index is 1 * 2 + 0 = 2, the third element.
    EXPECT_EQ(*g.get(1, 2), 3);
    EXPECT_THROW(Grid<int>::from_vec(r, {1, 2, 3}), Fatal);
    EXPECT_THROW(Grid<int>::from_vec(r, {1, 2, 3, 4, 5}), Fatal);
}

}  // namespace
}  // namespace brennic
