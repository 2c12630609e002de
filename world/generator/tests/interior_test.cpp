/*
 * Lays out single rooms from lists of blueprint elements and checks the cells that result. Most
 * tests go through `build`, which takes a room and its elements, and then read cells with `at`; a
 * cell that no element wrote is Retain. Elements apply in list order, later ones over earlier
 * ones, so a test can lay Rock first to tell a cell that was left alone from one that was cleared.
 * Rows count upwards from the floor, while a design lists its rows from the top. Elements and keys
 * that cannot be laid out are recognised by the log text that `log_of` captures around the build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "world/generator/design.h"
#include "world/generator/interior.h"
#include "world/generator/tests/interior_test_util.h"
#include "world/geography/geography.h"
#include "world/geography/secret_register.h"
#include "world/util/rng.h"

namespace brennic {
namespace {

using test::at;
using test::build;
using test::is_clear;
using test::is_open;
using test::is_retain;
using test::is_rock;
using test::room_at;

// Columns 1000 to 1039 and rows 2000 to 2029, with the floor at 2000. The odd-looking numbers in
// the tests below are offsets from these edges.
const Rectangle kRoom = Rectangle::make(1000, 2000, 40, 30);

// Columns wrap around the room's width in both directions. With 8 columns from 100, column 115 is
// 15 past the start and 15 mod 8 = 7 gives 107; column 91 is 9 before it, and -9 folds to 7 as
// well. The argument is signed and wide, so a column left of zero such as -5 still folds
// correctly: -105 is 7 modulo 8.
TEST(InteriorWrap, ColumnsFoldIntoTheRoom) {
    const Rectangle r = Rectangle::make(100, 0, 8, 1);
    const struct {
        int64_t x;
        uint32_t folded;
    } cases[] = {{100, 100}, {107, 107}, {108, 100}, {115, 107}, {99, 107}, {92, 100}, {91, 107}, {-5, 107}};
    for (const auto& c : cases) EXPECT_EQ(wrap_column(c.x, r), c.folded) << c.x;
}

TEST(InteriorAlign, RectanglesByAlignmentDoorsAndMargin) {
    using A = BuildAlign;
    // Doors are passed in the order top, right, bottom, left; an empty value means no door on that
    // side.
    auto shape = [](std::optional<Rectangle> top, std::optional<Rectangle> right, std::optional<Rectangle> bottom,
                    std::optional<Rectangle> left) { return RoomShape::make(kRoom, {top, right, bottom, left}); };
    const RoomShape bare = shape({}, {}, {}, {});
    // Door rectangles have no thickness and lie on the room's edge: the top one at y 2030 and the
    // right one at x 1040, one past the last row and column. The room's middle column is 1020, so
    // a hatch at 1002 to 1008 counts as left of centre and one at 1030 to 1036 as right of it.
    const Rectangle hatch_left{1002, 2000, 7, 0}, hatch_right{1030, 2000, 7, 0};
    const Rectangle top_left{1002, 2030, 7, 0};
    const Rectangle left{1000, 2002, 0, 4}, right{1040, 2002, 0, 4};
    // A size of 0 means the whole room. "middle" halves the free space, 1000 + (40 - 10) / 2 =
    // 1015. "end" counts back from the far edge, so end(1) gives 1040 - 10 - 1 = 1029, and a
    // margin of 2 gives 1040 - 2 - 10 = 1028. The avoiding alignments go to the side away from the
    // door: with the bottom door on the left, avoid_start_door(5) lands at 1040 - 10 - 5 = 1025,
    // with it on the right at 1000 + 5.
    const struct {
        const char* name;
        RoomShape shape;
        A x, y;
        uint32_t w, h, margin;
        std::optional<Rectangle> want;
    } cases[] = {
        {"whole room", bare, A::start(), A::start(), 0, 0, 0, Rectangle{1000, 2000, 40, 30}},
        {"middle", bare, A::middle(), A::start(), 10, 4, 0, Rectangle{1015, 2000, 10, 4}},
        {"middle both", bare, A::middle(), A::middle(), 10, 4, 0, Rectangle{1015, 2013, 10, 4}},
        {"end", bare, A::end(1), A::end(), 10, 4, 0, Rectangle{1029, 2026, 10, 4}},
        {"margin start", bare, A::start(), A::start(), 10, 4, 2, Rectangle{1002, 2002, 10, 4}},
        {"margin end", bare, A::end(), A::end(), 10, 4, 2, Rectangle{1028, 2024, 10, 4}},
        {"avoid start, no bottom door: centred, value ignored", bare, A::avoid_start_door(5), A::start(), 10, 4, 0,
         Rectangle{1015, 2000, 10, 4}},
        {"avoid start, bottom door left of centre: end", shape({}, {}, hatch_left, {}), A::avoid_start_door(5),
         A::start(), 10, 4, 0, Rectangle{1025, 2000, 10, 4}},
        {"avoid start, bottom door right of centre: start", shape({}, {}, hatch_right, {}), A::avoid_start_door(5),
         A::start(), 10, 4, 0, Rectangle{1005, 2000, 10, 4}},
        {"avoid end looks at the top door", shape(top_left, {}, {}, {}), A::avoid_end_door(2), A::start(), 10, 4, 0,
         Rectangle{1028, 2000, 10, 4}},
        {"avoid end, bottom door only: centred", shape({}, {}, hatch_left, {}), A::avoid_end_door(2), A::start(), 10,
         4, 0, Rectangle{1015, 2000, 10, 4}},
        {"vertical avoid start with a left door: end", shape({}, {}, {}, left), A::start(), A::avoid_start_door(3), 10,
         4, 0, Rectangle{1000, 2023, 10, 4}},
        {"vertical avoid start without: start, value ignored", bare, A::start(), A::avoid_start_door(3), 10, 4, 0,
         Rectangle{1000, 2000, 10, 4}},
        {"vertical avoid end with a right door", shape({}, right, {}, {}), A::start(), A::avoid_end_door(3), 10, 4, 0,
         Rectangle{1000, 2023, 10, 4}},
        // Unsigned arithmetic: a negative start amount wraps and is cut back to the far edge.
        {"negative start", bare, A::start(-3), A::start(), 10, 4, 0, Rectangle{1030, 2000, 10, 4}},
        {"larger than the room", bare, A::middle(), A::middle(), 50, 40, 0, Rectangle{1000, 2000, 40, 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Interior::align_rectangle(c.shape, c.x, c.y, c.w, c.h, c.margin), c.want) << c.name;
}

// Retain is the state of a cell that the interior leaves to what was there before, so a room with
// no elements must consist of it entirely and have no inhabitant.
TEST(InteriorElements, EmptyListKeepsEveryCell) {
    const Interior in = build(room_at(kRoom), {});
    EXPECT_EQ(in.grid.rect(), kRoom);
    EXPECT_TRUE(std::all_of(in.grid.begin(), in.grid.end(), is_retain));
    EXPECT_FALSE(in.npc.has_value());

    // A style without a pool, in a place without blueprints, lays out nothing.
    const Geography places;
    const Interior t = Interior::from_geography(3, room_at(kRoom, RoomStyle::Kind::Teleporter), places, SecretRegister{});
    EXPECT_TRUE(std::all_of(t.grid.begin(), t.grid.end(), is_retain));
}

// Rock fills the room first and Doors then cuts into it; in the other order the rock would close
// the openings again. The 15 gives the room doors on all four sides.
TEST(InteriorElements, RockThenDoorsOpensTwoCellsBehindEachDoor) {
    const Interior in = build(room_at(kRoom, RoomStyle::Kind::Cabin, 15), {Blueprint::Rock{}, Blueprint::Doors{}});
    // Doors at top (1017, 2030, 7), right (1040, 2002, h 4), bottom (1017, 2000, 7), left (1000, 2002, h 4).
    const Rectangle openings[] = {{1017, 2028, 7, 2}, {1038, 2002, 2, 4}, {1017, 2000, 7, 2}, {1000, 2002, 2, 4}};
    // Each door opens the two cells behind it, inside the room: the top one at 2030 opens rows
    // 2028 and 2029, the right one at 1040 opens columns 1038 and 1039. Checking the whole room
    // also shows that nothing else was cut.
    for (const auto [x, y] : kRoom.xy_range()) {
        const bool open = std::any_of(std::begin(openings), std::end(openings),
                                      [&](const Rectangle& o) { return o.contains(x, y); });
        const Cell& c = at(in, x, y);
        EXPECT_TRUE(open ? is_clear(c) : is_rock(c)) << x << "," << y << " " << c.to_string();
    }
}

// Even with x aligned to the start, the wall stands on both sides, two columns thick: 1000 and
// 1001, 1038 and 1039. The space between keeps Retain, since the walls do not clear it.
TEST(InteriorElements, WalledAlongBothSides) {
    Blueprint::Walled w;
    w.x = BuildAlign::start();
    const Interior in = build(room_at(kRoom), {w});
    for (const auto [x, y] : kRoom.xy_range()) {
        const bool wall = x < 1002 || x >= 1038;
        EXPECT_TRUE(wall ? is_rock(at(in, x, y)) : is_retain(at(in, x, y))) << x << "," << y;
    }
}

// Both elements are two rows thick, the floor at 2000 and 2001, the roof at 2028 and 2029, and
// neither writes the rows between.
TEST(InteriorElements, FlooredAndRoofed) {
    const Interior in = build(room_at(kRoom), {Blueprint::Floored{}, Blueprint::Roofed{}});
    for (const auto [x, y] : kRoom.xy_range()) {
        const bool rock = y < 2002 || y >= 2028;
        EXPECT_TRUE(rock ? is_rock(at(in, x, y)) : is_retain(at(in, x, y))) << x << "," << y;
    }
}

TEST(InteriorElements, DomedClearsBelowAndOpensAHalfDisc) {
    const Rectangle r = Rectangle::make(1000, 2000, 20, 30);
    const Interior in = build(room_at(r), {Blueprint::Domed{{0, 40}}});
    // m = max(2000 + 15, min(2040, 2030) - 10) = 2020; radius 10 about column 1010.
    for (const auto [x, y] : r.xy_range()) {
        // Widened to signed before subtracting; as uint32_t, a column left of 1010 would give a
        // huge difference.
        const int64_t dx = int64_t{x} - 1010, dy = int64_t{y} - 2020;
        const Cell& c = at(in, x, y);
        // Three zones: cleared below the base row, open inside the half disc, and untouched beyond
        // it. The circle itself is excluded: on row 2020, column 1000 has 10 * 10 = 100 and keeps
        // Retain, while column 1001 has 81 and is open.
        if (y < 2020) EXPECT_TRUE(is_clear(c)) << x << "," << y;
        else if (dx * dx + dy * dy < 100) EXPECT_TRUE(is_open(c)) << x << "," << y;
        else EXPECT_TRUE(is_retain(c)) << x << "," << y;
    }
}

// The whole background is represented by a single cell at half the width and half the height, 1000
// + 10 and 2000 + 5. The other 199 of the 200 cells must be untouched.
TEST(InteriorElements, SvgBackgroundMarksTheMiddleCell) {
    const Rectangle r = Rectangle::make(1000, 2000, 20, 10);
    Blueprint::SvgBackground svg;
    svg.path = "M0 0";
    const Interior in = build(room_at(r), {svg});
    const Cell& c = at(in, 1010, 2005);
    EXPECT_EQ(c, Cell::Material(CellColour::Dark(), Material::BuildEmpty(),
                                Occasion<Actor>::Always(Actor::RoomBackground{})));
    EXPECT_EQ(std::count_if(in.grid.begin(), in.grid.end(), is_retain), 199);
}

// Elements that do not fit, or that the world store should have expanded, are left out with a
// line in the log; the cells they would have written keep Retain, and later elements still apply.
TEST(InteriorElements, ElementsThatCannotBeLaidOutAreSkipped) {
    const Rectangle wide = Rectangle::make(1000, 2000, 20, 10);
    const Rectangle narrow = Rectangle::make(1000, 2000, 3, 10);
    // A size of 0 takes the room's own, so part(0, 0) in the room 3 wide is as much too small as
    // an explicit width of 3.
    auto part = [](uint32_t w, uint32_t h) {
        Blueprint::PartEnclosed p;
        p.size = {w, h};
        return Blueprint(p);
    };
    auto enclosed = [](uint32_t w, uint32_t h) {
        Blueprint::Enclosed e;
        e.size = {w, h};
        return Blueprint(e);
    };
    // A part-enclosed element has a rim two cells thick, so 6 by 6 leaves (6 - 4) * (6 - 4) = 4
    // cleared cells, and 4 by 4 is the smallest that fits and leaves none. An enclosed one needs
    // at least 2 by 2.
    const struct {
        const char* name;
        Rectangle room;
        Blueprint element;
        const char* log;  // nullptr: laid out
        size_t cleared;
    } cases[] = {
        {"part-enclosed in a room 3 wide", narrow, part(0, 0), "smaller than 4 by 4", 0},
        {"part-enclosed 3 high", wide, part(3, 8), "smaller than 4 by 4", 0},
        {"part-enclosed 4 by 4 clears nothing", wide, part(4, 4), nullptr, 0},
        {"part-enclosed 6 by 6 clears 2 by 2", wide, part(6, 6), nullptr, 4},
        {"enclosed 1 wide", wide, enclosed(1, 5), "smaller than 2 by 2", 0},
        {"enclosed in a room 1 wide", Rectangle::make(1000, 2000, 1, 10), enclosed(0, 0), "smaller than 2 by 2", 0},
        {"enclosed 2 by 2 is all clear", wide, enclosed(2, 2), nullptr, 4},
        {"template", wide, Blueprint::Template{"hall"}, "Unresolved template: hall", 0},
        {"clone", wide, Blueprint::Clone{test::plain_room().address}, "Unresolved clone: ", 0},
        {"grove in a room 7 wide", Rectangle::make(1000, 2000, 7, 60), Blueprint::Grove{}, "narrower than 8 cells",
         0},
    };
    for (const auto& c : cases) {
        // Declared outside the lambda so that the result outlives the capture, which returns only
        // the log text.
        Interior in;
        const std::string log = test::log_of([&] { in = build(room_at(c.room), {c.element, Blueprint::Floored{}}); });
        if (c.log) {
            // The expected text may stand anywhere in the log, so the wording around it is free to
            // change as long as "skipped" appears too.
            EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
            EXPECT_NE(log.find("skipped"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(log.find("skipped"), std::string::npos) << c.name << ": " << log;
        }
        size_t cleared = 0;
        for (const auto [x, y] : c.room.xy_range()) {
            const Cell& cell = at(in, x, y);
            // The two floor rows are looked at first and not counted, because Floored comes after
            // the element and writes over whatever it put there. Above them, a cell is either
            // cleared and counted or must have kept Retain, with Enclosed excepted as it also
            // writes cells of other kinds.
            if (y < c.room.y + 2) EXPECT_TRUE(is_rock(cell)) << c.name;  // the floor after it still applies
            else if (is_clear(cell)) ++cleared;
            else EXPECT_TRUE(is_retain(cell) || c.element.kind() == Blueprint::Kind::Enclosed) << c.name;
        }
        // The count is compared for the skipped elements and for the part-enclosed ones. An
        // Enclosed that was laid out is judged by its log and the floor, not by its count.
        if (c.element.kind() != Blueprint::Kind::Enclosed || c.log) {
            EXPECT_EQ(cleared, c.cleared) << c.name;
        }
    }
}

// The steps are pairs (d, k) ordered by their sum, with d falling and k rising along each
// diagonal. Eight full diagonals hold 1 + 2 + ... + 8 = 36 pairs, indices 0 to 35. From there k is
// held at 7 or less, so the next diagonals have eight pairs each: 36 to 43 run from (8, 0) to (1,
// 7). The last one starts at index 60 with (11, 0) and stops at (8, 3), when 64 pairs are reached.
TEST(InteriorGrove, StepsRunAlongDiagonals) {
    const auto steps = interior_detail::grove_steps();
    const std::pair<uint32_t, uint32_t> first[] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}};
    for (size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(steps[i], first[i]) << i;
    EXPECT_EQ(steps[35], (std::pair<uint32_t, uint32_t>{0, 7}));  // the last of the full diagonals
    EXPECT_EQ(steps[36], (std::pair<uint32_t, uint32_t>{8, 0}));
    EXPECT_EQ(steps[43], (std::pair<uint32_t, uint32_t>{1, 7}));
    EXPECT_EQ(steps[63], (std::pair<uint32_t, uint32_t>{8, 3}));
    uint32_t max_d = 0, max_k = 0;
    for (const auto& [d, k] : steps) max_d = std::max(max_d, d), max_k = std::max(max_k, k);
    EXPECT_EQ(max_d, 11u);
    EXPECT_EQ(max_k, 7u);
    // A set drops duplicates, so a size of 64 shows that no pair comes twice.
    EXPECT_EQ(std::set(steps.begin(), steps.end()).size(), 64u);
}

// A step writes either jungle or an Empty cell, depending on a random draw. Accepting both lets
// the tests find the pattern's extent without knowing the draws.
bool is_grove_cell(const Cell& c) {
    return c.is(Cell::Kind::Empty) || (c.is_material() && c.material == Material::GrJungle());
}

TEST(InteriorGrove, FirstStepSitsAtTheCentreColumns) {
    const RoomInfo room = room_at(Rectangle::make(1000, 2000, 40, 50), RoomStyle::Kind::Grove, 0, 7);
    const Interior in = build(room, {Blueprint::Grove{}}, std::nullopt, {}, std::nullopt, 5);
    // Repeats the seeding of the grove's generator: the 5 given to `build`, the room's seed 7 and
    // a fixed offset. The low bit of the first draw decides between jungle and Empty for the first
    // step, so the test can predict which of them to expect. If the interior took another draw
    // before this one, the prediction would no longer hold.
    Rng g(5 + 7 + 0x1100000000ull);
    const bool jungle = g.next_u64() & 1;
    // c = 1000 + 2 + 18: the first step writes columns c and c - 1 on rows 4 and 5 above the floor,
    // and no later step writes there.
    for (const uint32_t x : {1020u, 1019u})
        for (const uint32_t y : {2004u, 2005u}) {
            // The pattern is mirrored about the centre, so both columns and both rows of the first
            // step must show the same outcome.
            const Cell& c = at(in, x, y);
            EXPECT_TRUE(jungle ? c.is_material() && c.material == Material::GrJungle() : c.is(Cell::Kind::Empty))
                << x << "," << y << " " << c.to_string();
        }
    // Only pattern cells and the district's name (glyphs on rows 12 and 11) are written.
    for (const auto [x, y] : room.shape.rect.xy_range()) {
        const Cell& c = at(in, x, y);
        // Glyphs are confined to the two rows of the name, 12 and 11 above the floor; other cells
        // are either pattern or untouched.
        if (c.is_material() && c.material.kind() == MaterialKind::Glyph) EXPECT_TRUE(y == 2012 || y == 2011);
        else EXPECT_TRUE(is_retain(c) || is_grove_cell(c)) << c.to_string();
    }

    // The same room with only its seed changed must give another pattern, otherwise groves of
    // equal size would look alike.
    RoomInfo other = room;
    other.seed = 8;
    EXPECT_FALSE(build(other, {Blueprint::Grove{}}).grid == in.grid);
}

TEST(InteriorGrove, SidePairsAndTallTierByRoomSize) {
    // Each group of steps reaches 11 rows above its own base: 5 + 11 = 16 for the centre, 21 + 11
    // = 32 for the side pairs and 37 + 11 = 48 for the tall tier. The room's size decides which
    // groups are present, and the highest one present gives the expected row unless the room ends
    // below it, as with height 45, whose last row is 44.
    const struct {
        uint32_t w, h;
        uint32_t top_row;  // the highest row above the floor the pattern writes
    } cases[] = {
        {40, 50, 48},  // side pairs and the tall tier up to 37 + 11
        {40, 44, 32},  // not tall (44 - 4 is not above 40): side pairs reach 21 + 11
        {40, 45, 44},  // tall, its top rows cut by the room
        {23, 60, 48},  // small (23 - 8 < 16): no side pairs, but tall
        {23, 30, 16},  // small and short: the centre alone, up to 5 + 11
        {40, 24, 16},  // small by height
        {8, 30, 16},   // the narrowest grove: columns fold into the room
    };
    for (const auto& c : cases) {
        const Rectangle r = Rectangle::make(1000, 2000, c.w, c.h);
        Interior in;
        // Even the 8-wide room must be laid out without a skip, since 8 is the least width a grove
        // accepts.
        const std::string log = test::log_of([&] { in = build(room_at(r, RoomStyle::Kind::Grove), {Blueprint::Grove{}}); });
        EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
        // Rows are measured from the floor, and the name's rows at 11 and 12 lie below the
        // smallest expected top, so they cannot influence the maximum.
        uint32_t top = 0;
        for (const auto [x, y] : r.xy_range())
            if (is_grove_cell(at(in, x, y))) top = std::max(top, y - r.y);
        EXPECT_EQ(top, c.top_row) << c.w << "x" << c.h;
    }
}

// Laid before a design so that a key which writes nothing shows as rock instead of Retain, telling
// it apart from a key that cleared its cell.
Blueprint rock() { return Blueprint::Rock{}; }

// A key has three characters: the first two choose what the cell is and the third its colour. Each
// case builds a design of a single key and inspects the cell it lands on.
TEST(InteriorDesign, KeysTable) {
    const Rectangle r = Rectangle::make(1000, 2000, 20, 10);
    const auto& pal = test::palette();
    // Compares colour, kind and key but leaves the material's variant out, so these cases do not
    // depend on which variant the room was given.
    auto build_key = [](const Cell& c, const char* key, CellColour colour) {
        return c.is_material() && c.colour == colour && c.material.kind() == MaterialKind::Build &&
               c.material.build_key() == *BuildKey::parse(key) && c.occasion.is_never();
    };
    // Whole-cell equality, so a mark must also have no occasion attached. The hue tells the marks
    // apart; the lightness stays at 0.6.
    auto glyph = [](const Cell& c, float hue, Glyph g) {
        return c == Cell::Material(CellColour::Custom(hue, 0.6f), Material::Glyph(g));
    };
    // The last three keys ask for a creature, an item and an inhabitant. This room has none of
    // them, so the rock laid before the design has to survive.
    const struct {
        const char* key;
        std::function<bool(const Cell&)> ok;
    } cases[] = {
        {"  c", [](const Cell& c) { return is_clear(c); }},
        {"  d", [&](const Cell& c) { return is_clear(c, pal[0]); }},
        {"__c", [](const Cell& c) { return is_rock(c); }},
        {"!*e", [&](const Cell& c) {
             return c == Cell::Material(pal[1], Material::BuildEmpty(), Occasion<Actor>::Always(Actor::Light{1}));
         }},
        {"##c", [&](const Cell& c) { return build_key(c, "##c", CellColour::Plain()); }},
        {"##C", [&](const Cell& c) { return build_key(c, "##C", CellColour::Plain()); }},
        {"==a", [&](const Cell& c) { return build_key(c, "==a", CellColour::Rock()); }},
        {" !b", [&](const Cell& c) { return build_key(c, " !b", CellColour::Growth()); }},
        {"!xb", [&](const Cell& c) { return build_key(c, "!xb", CellColour::Growth()); }},
        {"_xa", [&](const Cell& c) { return build_key(c, "_xa", CellColour::Rock()); }},
        {":)c", [&](const Cell& c) { return glyph(c, 120, Glyph::vx(1, 6)); }},
        {":(c", [&](const Cell& c) { return glyph(c, 0, Glyph::vx(1, 0)); }},
        {":?c", [&](const Cell& c) { return glyph(c, 240, Glyph::vx(1, 3)); }},
        {":xc", [](const Cell& c) { return c == Cell::Material(CellColour::Custom(300, 0.6f), Material::Decal(U'x')); }},
        {":Oc", [](const Cell& c) { return c == Cell::Material(CellColour::Custom(120, 0.6f), Material::Decal(U'O')); }},
        // Actors that this room does not have leave the cell as it was.
        {"!sc", [](const Cell& c) { return is_rock(c); }},
        {"!ic", [](const Cell& c) { return is_rock(c); }},
        {"!nc", [](const Cell& c) { return is_rock(c); }},
    };
    for (const auto& c : cases) {
        Interior in;
        // The returned log is dropped on purpose: this test judges the cells, and the capture just
        // keeps the output quiet.
        test::log_of([&] { in = build(room_at(r), {rock(), test::design({c.key})}); });
        // One key, margin 2: at (1002, 2002).
        EXPECT_TRUE(c.ok(at(in, 1002, 2002))) << c.key << ": " << at(in, 1002, 2002).to_string();
        // The neighbour shows that one key writes one cell and does not spill over.
        EXPECT_TRUE(is_rock(at(in, 1003, 2002))) << c.key;
        EXPECT_FALSE(in.npc.has_value());
    }
}

// The letters d to i pick palette entries 0 to 5, so g is 'g' - 'd' = 3. Upper case gives the same
// colour as lower case, and both punctuation letters give Dark.
TEST(InteriorDesign, ColourLetters) {
    const auto& pal = test::palette();
    const struct {
        char letter;
        CellColour colour;
    } cases[] = {{',', CellColour::Dark()},  {'.', CellColour::Dark()},   {'a', CellColour::Rock()},
                 {'A', CellColour::Rock()},  {'b', CellColour::Growth()}, {'c', CellColour::Plain()},
                 {'d', pal[0]},              {'e', pal[1]},               {'f', pal[2]},
                 {'g', pal[3]},              {'h', pal[4]},               {'i', pal[5]},
                 {'I', pal[5]}};
    for (const auto& c : cases) {
        const std::string key = std::string("  ") + c.letter;
        // Checked twice: directly on the key, and below through a built room, which shows that the
        // palette used by the interior is the one the test expects.
        EXPECT_EQ(interior_detail::key_colour(*BuildKey::parse(key), pal), c.colour) << c.letter;
        const Interior in = build(room_at(Rectangle::make(1000, 2000, 10, 10)), {test::design({key})});
        EXPECT_TRUE(is_clear(at(in, 1002, 2002), c.colour)) << c.letter;
    }
}

TEST(InteriorDesign, RowsFromTheTopKeysFromTheLeftCutToTheRoom) {
    // Split into threes, the first row has four keys, the second and third have three. The clear
    // keys carry different colours (a, b, c), so a row or column mix-up shows as a wrong colour.
    const std::vector<std::string> rows = {"  a##c##c##c", "##c  b##c", "##c##c  c"};
    auto is_block = [](const Cell& c) { return c.is_material() && c.material.kind() == MaterialKind::Build; };
    // 4 by 3 keys in a room 6 by 6, margin 2: columns 1002 to 1005, the first row on top (2004).
    const Interior in = build(room_at(Rectangle::make(1000, 2000, 6, 6)), {test::design(rows)});
    EXPECT_TRUE(is_clear(at(in, 1002, 2004), CellColour::Rock()));
    EXPECT_TRUE(is_block(at(in, 1005, 2004)));
    EXPECT_TRUE(is_clear(at(in, 1003, 2003), CellColour::Growth()));
    // The missing fourth key leaves its cell alone; short rows are not padded with clear cells.
    EXPECT_TRUE(is_retain(at(in, 1005, 2003)));  // a short row
    EXPECT_TRUE(is_clear(at(in, 1004, 2002), CellColour::Plain()));
    EXPECT_TRUE(is_retain(at(in, 1002, 2005)));
    // In a room 3 by 2 the design keeps its first key of its first two rows; nothing folds over.
    const Interior cut = build(room_at(Rectangle::make(1000, 2000, 3, 2)), {test::design(rows)});
    EXPECT_TRUE(is_clear(at(cut, 1002, 2001), CellColour::Rock()));
    EXPECT_TRUE(is_block(at(cut, 1002, 2000)));
    // If keys past the edge were folded by wrap_column, the second and third keys would land in
    // these two columns.
    for (const uint32_t x : {1000u, 1001u})
        for (const uint32_t y : {2000u, 2001u}) EXPECT_TRUE(is_retain(at(cut, x, y)));
}

// A clone takes the material from a cell to its left, the digit giving the distance, but keeps the
// colour of its own letter. Here +3a at 1005 and -4A at 1006 both point to the block at 1002; the
// minus form takes the opposite of its material. The source is Plain, yet both copies are Rock.
TEST(InteriorDesign, ClonesCopyTheirSourceAfterExpression) {
    const Rectangle r = Rectangle::make(1000, 2000, 20, 10);
    const Interior in = build(room_at(r), {test::design({"##c  ,  ,+3a-4A"})});
    const Cell& source = at(in, 1002, 2002);
    ASSERT_EQ(source.material.kind(), MaterialKind::Build);
    // Required for the test to mean anything: the source's variant is settled during expression,
    // and the equality below shows that the clone copied that settled variant rather than just the
    // key.
    ASSERT_TRUE(source.material.has_variant());
    EXPECT_EQ(at(in, 1005, 2002), Cell::Material(CellColour::Rock(), source.material));
    EXPECT_EQ(at(in, 1006, 2002), Cell::Material(CellColour::Rock(), source.material.opposite()));
    // Guards the minus case: if the opposite equalled the source, both forms of clone would pass
    // with the same cell.
    EXPECT_NE(source.material.opposite(), source.material);
}

// Clone keys that would stop the program (an offset that is no digit, a clone of itself, a source
// that is no material cell) are left out with a line in the log and the cell keeps Retain.
TEST(InteriorDesign, CloneFaultsAreSkipped) {
    // A skipped clone leaves Retain behind, and Retain is not a material cell. In the chain, the
    // first key looks at untouched column 1001 and is skipped, so the second finds Retain at 1002
    // and is skipped in turn. The distance is one base-36 digit; zero would make the cell its own
    // source.
    const struct {
        const char* name;
        uint32_t room_width;
        const char* row;
        std::vector<uint32_t> retained;  // columns past the design's start that stay Retain
        const char* log;
    } cases[] = {
        {"+0", 20, "+0a", {0}, "a clone of its own cell"},
        {"-0", 20, "-0a", {0}, "a clone of its own cell"},
        {"+ not base 36", 20, "+%a", {0}, "clone cell offset must match [0-9a-z]"},
        {"- not base 36", 20, "-!a", {0}, "clone cell offset must match [0-9a-z]"},
        {"source is Retain", 20, "+1a", {0}, "is no material cell"},
        // In a room 6 wide the first key's source, four to the left, folds onto the third key: a
        // clone not yet resolved. The third key's own source is the resolved block to its left.
        {"source is an unresolved clone", 6, "+4a##c+1a", {0}, "is no material cell"},
        {"chain through a skipped clone", 20, "+1a+1a", {0, 1}, "is no material cell"},
    };
    for (const auto& c : cases) {
        const Rectangle r = Rectangle::make(1000, 2000, c.room_width, 6);
        Interior in;
        const std::string log = test::log_of([&] { in = build(room_at(r), {test::design({c.row})}); });
        EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
        for (const uint32_t col : c.retained) EXPECT_TRUE(is_retain(at(in, 1002 + col, 2002))) << c.name << " " << col;
        // Whatever went wrong, no clone cell may remain in the finished interior.
        for (const Cell& cell : in.grid)
            EXPECT_FALSE(cell.is(Cell::Kind::Clone) || cell.is(Cell::Kind::CloneOpposite)) << c.name;
    }
    // The third key of the unresolved-clone case still resolves.
    const Interior in = build(room_at(Rectangle::make(1000, 2000, 6, 6)), {test::design({"+4a##c+1a"})});
    // Only the materials are compared, since the clone is Rock by its letter a while the block is
    // Plain by its c.
    EXPECT_EQ(at(in, 1004, 2002).material, at(in, 1003, 2002).material);
}

// An NpcMoved link reads differently by room: in the home itself it means that the inhabitant has
// left, and in another room that the inhabitant of the home named by the link now lives there. The
// three parts below cover staying, leaving and arriving.
TEST(InteriorDesign, InhabitantOfAHome) {
    const Rectangle r = Rectangle::make(1000, 2000, 20, 10);
    // The home's seed becomes its inhabitant's species, hence Species{1234} in the expected cell.
    const RoomInfo home = room_at(r, RoomStyle::Kind::Home, 0, 1234);
    const Lineage lineage{test::room_of_style(RoomStyle::Kind::Home, 1).address};
    const Interior in = build(home, {test::design({"  ,!n.  ,"})}, std::nullopt, {}, lineage);
    // The inhabitant's key is the second of the row, one column right of the margin. The position
    // is reported in `npc` as well as written into the grid.
    EXPECT_EQ(in.npc, (XY{1003, 2002}));
    EXPECT_EQ(at(in, 1003, 2002),
              Cell::Material(CellColour::Dark(), Material::Nest(),
                             Occasion<Actor>::Always(Actor::Npc::at(home.address, Species{1234}, lineage.address))));

    // Moved away: nothing is placed and there is no inhabitant here.
    const Links moved{{Link::NpcMoved, test::plain_room(1).address}};
    // Rock lies underneath, so a key that places nobody is seen to leave the cell as it was, not
    // to clear it.
    const Interior gone = build(home, {rock(), test::design({"  ,!n.  ,"})}, std::nullopt, moved);
    EXPECT_FALSE(gone.npc.has_value());
    EXPECT_TRUE(is_rock(at(gone, 1003, 2002)));

    // Moved in: another room holds the inhabitant of the home its link names.
    const RoomInfo elsewhere = test::room_of_style(RoomStyle::Kind::Home, 2);
    // The actor carries the address and seed of the home it came from, not those of the room it
    // stands in, and here it has no lineage.
    const Interior cabin =
        build(room_at(r), {test::design({"!nd"})}, std::nullopt, {{Link::NpcMoved, elsewhere.address}});
    EXPECT_EQ(cabin.npc, (XY{1002, 2002}));
    EXPECT_EQ(at(cabin, 1002, 2002),
              Cell::Material(test::palette()[0], Material::Nest(),
                             Occasion<Actor>::Always(Actor::Npc::at(elsewhere.address, Species{elsewhere.seed}))));
}

// The item follows from the style's tranche, 1, and the room's seed, 77, which also serves as the
// species. After an ItemMoved link the key writes nothing; with no rock beneath, that shows as
// Retain.
TEST(InteriorDesign, ItemOfAnItemRoom) {
    const Rectangle r = Rectangle::make(1000, 2000, 20, 10);
    const RoomInfo item_room = room_at(r, RoomStyle::item(1), 0, 77);
    const Interior in = build(item_room, {test::design({"!ia"})});
    EXPECT_EQ(at(in, 1002, 2002),
              Cell::Material(CellColour::Rock(), Material::BuildEmpty(),
                             Occasion<Actor>::Always(Actor::Item{Item::from_tranche(1, 77), Species{77}})));
    const Interior moved =
        build(item_room, {test::design({"!ia"})}, std::nullopt, {{Link::ItemMoved, test::plain_room(1).address}});
    EXPECT_TRUE(is_retain(at(moved, 1002, 2002)));
}

TEST(InteriorDesign, CreatureOfTheSpeciality) {
    const Rectangle r = Rectangle::make(1000, 2000, 20, 10);
    const Species s{0x5};
    // A botanist shows its species as a caged plant and a zoologist as three caged animals. No
    // creature is expected when the speciality has no species set, is of another kind, or is
    // absent; the key then leaves its cell alone.
    const struct {
        const char* name;
        std::optional<Speciality> speciality;
        std::optional<Actor> creature;
    } cases[] = {
        {"botanist", Speciality::Botanist{{}, {}, s, {}}, Actor(Actor::Forage{Captivity::Caged, s})},
        {"zoologist", Speciality::Zoologist{{}, {}, s}, Actor(Actor::Fauna{Captivity::Caged, s, 3})},
        {"botanist without species", Speciality::Botanist{}, std::nullopt},
        {"trader", Speciality::Trader{}, std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Interior in = build(room_at(r), {test::design({"!sb"})}, c.speciality);
        const Cell& cell = at(in, 1002, 2002);
        if (c.creature)
            EXPECT_EQ(cell, Cell::Material(CellColour::Growth(), Material::BuildEmpty(), Occasion<Actor>::Always(*c.creature)))
                << c.name;
        else
            EXPECT_TRUE(is_retain(cell)) << c.name;
    }
}

// The chart draws 30 bits, ten to a row, from right to left and downwards, each two cells high.
// Bit b has its upper cell at column 1015 - b % 10 and row 2012 - 2 * (b / 10), so bit 10 starts
// again at 1015 on row 2010, and bit 29 ends at column 1006 on row 2007.
TEST(InteriorMarks, BitChart) {
    // The mark at (1010, 2010); species s = bits 0 and 2, room number n = bits 1 and 2.
    const Rectangle r = Rectangle::make(1000, 2000, 30, 20);
    // The mark's key lands at margin 2 plus alignment 8, hence (1010, 2010); the other chart tests
    // use the same place.
    const Interior in = build(room_at(r, RoomStyle::Kind::Cabin, 0, 0b110), {test::design({":Bc"}, BuildAlign::start(8), BuildAlign::start(8))},
                              Speciality::Botanist{{}, {}, Species{0b101}, {}});
    auto glyph = [](CellColour c, Glyph g) { return Cell::Material(c, Material::Glyph(g)); };
    const CellColour both = CellColour::Custom(120, 0.6f), species_only = CellColour::Custom(0, 0.6f);
    // Colour shows where a bit is set: hue 0 for the species alone (bit 0), Plain for the room
    // number alone (bit 1), hue 120 for both (bit 2). A bit set in neither, such as 3, gets a
    // plain empty cell without a glyph.
    const struct {
        uint32_t x, y;
        Cell want;
    } cases[] = {
        {1015, 2012, glyph(species_only, Glyph::c(0))}, {1015, 2011, glyph(species_only, Glyph::vx(0, 1))},
        {1014, 2012, glyph(CellColour::Plain(), Glyph::c(1))}, {1014, 2011, glyph(CellColour::Plain(), Glyph::v(0))},
        {1013, 2012, glyph(both, Glyph::c(2))},               {1013, 2011, glyph(both, Glyph::vx(0, 3))},
        {1012, 2012, Cell::Material(CellColour::Plain(), Material::BuildEmpty())},
        {1006, 2012, Cell::Material(CellColour::Plain(), Material::BuildEmpty())},   // bit 9
        {1015, 2010, Cell::Material(CellColour::Plain(), Material::BuildEmpty())},   // bit 10
        {1006, 2007, Cell::Material(CellColour::Plain(), Material::BuildEmpty())},   // bit 29
    };
    for (const auto& c : cases) EXPECT_EQ(at(in, c.x, c.y), c.want) << c.x << "," << c.y;
    // One cell beyond each side of the 10 by 6 block, to show that the chart does not write
    // outside it.
    EXPECT_TRUE(is_retain(at(in, 1016, 2012)));
    EXPECT_TRUE(is_retain(at(in, 1005, 2012)));
    EXPECT_TRUE(is_retain(at(in, 1010, 2013)));
    EXPECT_TRUE(is_retain(at(in, 1010, 2006)));
}

// Spaces and hyphens are counted in a word's length but not drawn, so the expected cells are
// worked out from the remaining glyphs.
std::vector<Glyph> written(const Word& w) {
    std::vector<Glyph> out;
    for (const Glyph& g : w.glyphs)
        if (g.kind != Glyph::Kind::Space && g.kind != Glyph::Kind::Hyphen) out.push_back(g);
    return out;
}

TEST(InteriorMarks, HouseNumberInHomesOnly) {
    const Rectangle r = Rectangle::make(1000, 2000, 30, 20);
    const RoomInfo home = room_at(r, RoomStyle::Kind::Home);
    const Interior in = build(home, {test::design({":Cc"}, BuildAlign::start(8), BuildAlign::start(8))});
    // The number is the last six decimal digits of the room's path, turned into a word.
    const std::vector<Glyph> glyphs = written(Word::from_number(room_path(home.address) % 1000000));
    // Two glyphs share a column, the first above the second, so at least two are needed to
    // exercise the lower row. Glyph 3, for example, sits at column 1010 + 3 / 2 = 1011 on row 2010
    // - 1 = 2009.
    ASSERT_GE(glyphs.size(), 2u);
    for (size_t j = 0; j < glyphs.size(); ++j)
        EXPECT_EQ(at(in, 1010 + j / 2, 2010 - j % 2), Cell::Material(CellColour::Dark(), Material::Glyph(glyphs[j])))
            << j;

    // In a room that is not a home the same key clears its own cell and writes no number.
    const Interior cabin = build(room_at(r), {test::design({":Cc"}, BuildAlign::start(8), BuildAlign::start(8))});
    EXPECT_TRUE(is_clear(at(cabin, 1010, 2010)));
    EXPECT_TRUE(is_retain(at(cabin, 1010, 2009)));
}

TEST(InteriorPlacename, SettlementMarkWritesTheSettlementWord) {
    const Rectangle r = Rectangle::make(1000, 2000, 30, 20);
    const RoomInfo room = room_at(r);
    const Interior in = build(room, {test::design({":Sc"}, BuildAlign::start(8), BuildAlign::start(8))});
    const Word w = room.address.division_name(Division::Settlement);
    const std::vector<Glyph> glyphs = written(w);
    // The word is centred on the mark: half as many columns as glyphs, and half of those to the
    // left. Eight glyphs give 1011 - 11 / 4 = 1009. The full length is used here, undrawn glyphs
    // included.
    const int64_t n = 1010 + 1 - static_cast<int64_t>(w.glyphs.size() + 3) / 4;
    for (size_t j = 0; j < glyphs.size(); ++j)
        EXPECT_EQ(at(in, static_cast<uint32_t>(n + j / 2), 2010 - j % 2),
                  Cell::Material(CellColour::Custom(30, 0.5f), Material::Glyph(glyphs[j])))
            << j;
}

TEST(InteriorPlacename, WordsFollowOneAnotherWithAGap) {
    // An address whose Region word has five glyphs, none of them a space or hyphen.
    Address a = test::plain_room().address;
    bool found = false;
    // Tries values of the Region level until the word has the wanted length. Five is odd, so its
    // last column is half full, which is where the gap before the next word could go wrong.
    for (unsigned v = 2; v < 100000 && !found; ++v) {
        a.levels[2] = v;
        const Word w = a.division_name(Division::Region);
        found = w.glyphs.size() == 5 && written(w).size() == 5;
    }
    // Without a hit in the range the numbers below would not apply, so the test stops here.
    ASSERT_TRUE(found);
    const Word district = a.division_name(Division::District);
    const std::vector<Glyph> region = written(a.division_name(Division::Region));
    const std::vector<Glyph> second = written(district);
    ASSERT_FALSE(second.empty());

    const Rectangle r = Rectangle::make(1000, 2000, 60, 20);
    // Calls build_placename on a blank grid directly, so no design, margin or room style takes
    // part.
    CellGrid grid(Grid<Cell>::make(r, [](uint32_t, uint32_t) { return Cell::Retain(); }));
    Interior::build_placename(grid, 1030, 2010, a, Division::Region, Division::District, std::nullopt);
    // total = 8 + district glyphs + 3; the region word starts at N and the district word at N + 4.
    const int64_t total = 8 + static_cast<int64_t>(district.glyphs.size()) + 3;
    // The two words are centred as one. For a district of 8 glyphs the total is 19 and n = 1031 -
    // 4 = 1027. The five region glyphs then fill three columns, 1027 to 1029, column 1030 stays as
    // the gap, and the district starts at 1031, which is n + 4.
    const int64_t n = 1030 + 1 - total / 4;
    for (size_t j = 0; j < region.size(); ++j)
        EXPECT_EQ(*grid.get(static_cast<uint32_t>(n + j / 2), 2010 - j % 2),
                  Cell::Material(CellColour::Custom(120, 0.5f), Material::Glyph(region[j])));
    // The first glyph is enough to fix where the second word starts. Its own hue, 60 against the
    // region's 120, shows that it belongs to the district.
    EXPECT_EQ(*grid.get(static_cast<uint32_t>(n + 4), 2010),
              Cell::Material(CellColour::Custom(60, 0.5f), Material::Glyph(second[0])));
}

TEST(InteriorPlacename, GroveNameIsCentredTwelveRowsUp) {
    const Rectangle r = Rectangle::make(100, 200, 40, 30);
    const Interior in = build(room_at(r, RoomStyle::Kind::Grove), {Blueprint::Grove{}});
    // Start values beyond the possible range, so the first glyph found sets both ends.
    uint32_t lo = UINT32_MAX, hi = 0;
    size_t glyphs = 0;
    for (const auto [x, y] : r.xy_range()) {
        const Cell& c = at(in, x, y);
        if (!c.is_material() || c.material.kind() != MaterialKind::Glyph) continue;
        // The floor is row 200, so the name's upper glyphs are at 212 and the lower ones at 211.
        EXPECT_TRUE(y == 212 || y == 211) << y;
        EXPECT_EQ(c.colour, CellColour::Growth());
        lo = std::min(lo, x), hi = std::max(hi, x);
        ++glyphs;
    }
    // More than eight glyphs must have been found; with none, the middle computed from the start
    // values of lo and hi would be meaningless.
    EXPECT_GT(glyphs, 8u);
    // The room's centre column is 100 + 40 / 2 = 120. The tolerance of three columns allows for
    // rounding in the centring and for the name's undrawn glyphs.
    EXPECT_NEAR((lo + hi) / 2.0, 120.0, 3.0);
}

}  // namespace
}  // namespace brennic
