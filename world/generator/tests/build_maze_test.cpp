/*
 * Checks what the maze builder writes into a cave grid: wind in levels and shafts, cleared
 * tunnels, room interiors and decals. Most small tests fill a grid with known cells, build one
 * room and compare each cell, often with a margin round the room to catch writes outside it. Wind
 * tests repeat the builder's random draws, so they depend on its seed and draw order. The wider
 * tests use the shipped places, loaded once and shared, to lay out pooled styles and to compare
 * neighbouring chunks with one cave made over both.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "world/cave/decal.h"
#include "world/cave/warp.h"
#include "world/generator/build_maze.h"
#include "world/generator/cave.h"
#include "world/generator/tests/interior_test_util.h"
#include "world/geography/geography.h"
#include "world/geography/pool.h"
#include "world/geography/secret_register.h"
#include "world/geography/template.h"
#include "world/util/rng.h"

namespace brennic {
namespace {

using test::room_at;

// A uniform grid makes any cell the builder touched stand out.
CellGrid filled(const Rectangle& r, const Cell& c) {
    return CellGrid(Grid<Cell>::make(r, [&](uint32_t, uint32_t) { return c; }));
}

// Null unless the cell is a material whose occasion is Always and whose actor is wind. The pointer
// leads into the cell, so it must not outlive it.
const Actor::Wind* wind_of(const Cell& c) {
    if (!c.is_material() || c.occasion.kind != Occasion<Actor>::Kind::Always) return nullptr;
    return c.occasion.value.get_if<Actor::Wind>();
}

// The world store with the distribution's places, loaded once.
const Geography& shipped() {
    static const Geography g = [] {
        Geography places;
        // A true result means that loading failed. The throw leaves the static uninitialised, so
        // the next test that asks for the store tries again instead of using a half-filled one.
        if (places.add_from_pathbuf(std::filesystem::path(BRENNIC_SOURCE_DIR) / "places"))
            throw std::runtime_error("the shipped places do not load");
        return places;
    }();
    return g;
}

const SecretRegister kNoSecrets{};

TEST(BuildMaze, LevelsBlowAlongTheFloorAndTheCeiling) {
    const Rectangle r = Rectangle::make(0x40000000, 0x40000100, 100, 30);
    const RoomInfo room = room_at(r, RoomStyle::Kind::Levels);
    // Three cells wider than the room on each side, so that wind blown past its edges would be
    // seen.
    CellGrid grid = filled(Rectangle::make(r.x - 3, r.y - 3, 106, 36), Cell::Cavern());
    const Geography places;
    maze_cells::build_room(grid, 9, room, places, kNoSecrets);

    // The builder's own seed for a room: y in the high 32 bits, x in the low, plus the world seed,
    // here 9. The first draw sets the room's base strength, 50 to 549; after that each windy cell
    // takes one draw of 0 to 9 on top.
    Rng g((uint64_t{r.y} << 32) + r.x + 9);
    const int32_t f = static_cast<int32_t>(g.below(500)) + 50;
    ASSERT_GE(f, 50);
    ASSERT_LE(f, 549);
    // Has to be the second draw from g, as it predicts the first cell of the bottom row.
    const int32_t first = static_cast<int32_t>(g.below(10)) + f;
    size_t bottom = 0, top = 0;
    for (const auto [x, y] : grid.rect().xy_range()) {
        const Cell& c = *grid.get(x, y);
        const Actor::Wind* w = wind_of(c);
        // The bands are the lowest and highest 8 rows. The 14 rows between them and the margin
        // outside the room must remain as filled.
        if (!r.contains(x, y) || (y >= r.y + 8 && y < r.y + r.h - 8)) {
            EXPECT_TRUE(c.is(Cell::Kind::Cavern)) << x << "," << y;
            continue;
        }
        ASSERT_TRUE(w) << c.to_string();
        EXPECT_EQ(c.colour, CellColour::Dark());
        EXPECT_EQ(c.material, Material::Empty());
        EXPECT_TRUE(w->flag);
        EXPECT_EQ(w->y, 0);
        // The floor blows towards greater x and the ceiling the other way, with the same base
        // strength.
        if (y < r.y + 8) {
            EXPECT_GE(w->x, f);
            EXPECT_LE(w->x, f + 9);
            ++bottom;
        } else {
            EXPECT_LE(w->x, -f);
            EXPECT_GE(w->x, -f - 9);
            ++top;
        }
    }
    // 8 rows of 100 columns in each band.
    EXPECT_EQ(bottom, 800u);
    EXPECT_EQ(top, 800u);
    EXPECT_EQ(wind_of(*grid.get(r.x, r.y))->x, first);  // the bottom row first, from the left
}

TEST(BuildMaze, WindDrawsFollowTheCellsTheGridCovers) {
    const Rectangle r = Rectangle::make(0x40000000, 0x40000100, 60, 40);
    const Geography places;
    // One band that the grid covers and the wind expected in its first cell; vertical tells which
    // component carries the strength, the other being 0.
    struct Case {
        const char* name;
        RoomStyle style;
        Rectangle grid;   // covers only the second band
        uint32_t x, y;    // its first cell
        bool vertical;
    };
    const Case cases[] = {
        {"shafts, left band outside the grid", RoomStyle::Kind::Shafts, Rectangle::make(r.x + 46, r.y, 14, 40),
         r.x + 46, r.y, true},
        {"levels, bottom band outside the grid", RoomStyle::Kind::Levels, Rectangle::make(r.x, r.y + 32, 60, 8), r.x,
         r.y + 32, false},
    };
    for (const Case& c : cases) {
        CellGrid grid = filled(c.grid, Cell::Cavern());
        maze_cells::build_room(grid, 4, room_at(r, c.style), places, kNoSecrets);
        // Cells of the uncovered band take no draws, so the first covered cell gets the draw right
        // after the base strength. If the builder drew for cells outside the grid, this value
        // would differ.
        Rng g((uint64_t{r.y} << 32) + r.x + 4);
        const int32_t f = static_cast<int32_t>(g.below(500)) + 50;
        const int32_t want = -(static_cast<int32_t>(g.below(10)) + f);  // the second output of G
        const Actor::Wind* w = wind_of(*grid.get(c.x, c.y));
        ASSERT_TRUE(w) << c.name;
        EXPECT_EQ(c.vertical ? w->y : w->x, want) << c.name;
        EXPECT_EQ(c.vertical ? w->x : w->y, 0) << c.name;
    }
}

TEST(BuildMaze, TunnelClearsEverythingInItsRectangle) {
    const Rectangle r = Rectangle::make(0x40000000, 0x40000100, 20, 10);
    // Spread along diagonals by (x + y) % 4, so each of the four kinds occurs both inside the
    // tunnel and in the margin.
    const Cell kinds[] = {Cell::Material(CellColour::Plain(), Material::Nest()),
                          Cell::Material(CellColour::Rock(), Material::VeinTolt(2)), Cell::Cavern(),
                          Cell::Material(CellColour::Rock(), Material::RkFull(1, 0))};
    CellGrid grid(Grid<Cell>::make(Rectangle::make(r.x - 2, r.y - 2, 24, 14),
                                   [&](uint32_t x, uint32_t y) { return kinds[(x + y) % 4]; }));
    // A copy from before the build, since the margin has no single expected cell.
    const CellGrid before = grid;
    const Geography places;
    maze_cells::build_room(grid, 1, room_at(r, RoomStyle::Kind::Tunnel), places, kNoSecrets);
    for (const auto [x, y] : grid.rect().xy_range()) {
        if (r.contains(x, y)) EXPECT_EQ(*grid.get(x, y), Cell::Empty()) << x << "," << y;
        else EXPECT_EQ(*grid.get(x, y), *before.get(x, y)) << x << "," << y;
    }
}

TEST(BuildMaze, InteriorCellsReplaceTheCaveExceptRetainAndDecalsAreStamped) {
    const Rectangle r = Rectangle::make(0x40000000, 0x40000100, 20, 12);
    const RoomInfo room = room_at(r, RoomStyle::Kind::Cabin);
    Geography places;
    Blueprint::Floored floor;
    // Ten columns wide; a height of 0 means the room's own. The floor is thus rock on the lowest
    // two rows of columns 0 to 9, clear of the grove, which starts at row 4.
    floor.size = {10, 0};
    floor.x = BuildAlign::start();
    places.set(room.address, [&](Place& p) {
        p.interior = {Blueprint::Grove{}, floor};
        p.decals[{r.x + 15, r.y + 20}] = Decal::Good{};                       // open space just above the room
        p.decals[{r.x + 1, r.y}] = Decal::Bad{};                              // on the floor: rock keeps it out
        p.decals[{r.x + 15, r.y + 21}] = Decal::SettlementName{room.address};  // spelled only by interiors
        p.decals[{r.x - 100, r.y}] = Decal::Mystery{};                        // outside the grid
    });
    // A rock cell to tell cave from interior: wherever the interior says Retain, this exact cell
    // must survive.
    const Cell marker = Cell::Material(CellColour::Rock(), Material::RkFull(1, 0));
    CellGrid grid = filled(Rectangle::make(r.x - 4, r.y - 4, 28, 30), marker);
    // Opens two cells above the room, within the grid's 30 rows, so that rock is not what decides
    // whether these decals appear.
    grid.get(r.x + 15, r.y + 20)->kind = Cell::Kind::Empty;
    grid.get(r.x + 15, r.y + 21)->kind = Cell::Kind::Empty;
    maze_cells::build_room(grid, 2, room, places, kNoSecrets);

    // Built with the same seed and store as the call above, so it gives the cells that build_room
    // should have copied.
    const Interior in = Interior::from_geography(2, room, places, kNoSecrets);
    size_t empty = 0;
    for (const auto [x, y] : r.xy_range()) {
        const Cell& want = *in.grid.get(x, y);
        const Cell& got = *grid.get(x, y);
        if (want.is(Cell::Kind::Retain)) EXPECT_EQ(got, marker) << x << "," << y;
        else EXPECT_EQ(got, want) << x << "," << y;
        empty += got.is(Cell::Kind::Empty);
    }
    EXPECT_GT(empty, 0u);  // the grove's open cells are written too
    // The decal at this floor cell must not have replaced the rock.
    EXPECT_TRUE(test::is_rock(*grid.get(r.x + 1, r.y)));
    EXPECT_EQ(*grid.get(r.x + 15, r.y + 20),
              Cell::Material(CellColour::Custom(120, 0.6f), Material::Glyph(Glyph::vx(1, 6))));
    // Still open, because this kind of decal is not stamped by the builder.
    EXPECT_EQ(*grid.get(r.x + 15, r.y + 21), Cell::Empty());
}

TEST(BuildMaze, DecalsOfOpenCaveRoomsToo) {
    const Rectangle r = Rectangle::make(0x40000000, 0x40000100, 20, 12);
    const RoomInfo room = room_at(r, RoomStyle::Kind::Outdoor);
    Geography places;
    places.set(room.address, [&](Place& p) { p.decals[{r.x + 3, r.y + 3}] = Decal::Char{U'x'}; });
    CellGrid grid = filled(r, Cell::Empty());
    maze_cells::build_room(grid, 2, room, places, kNoSecrets);
    EXPECT_EQ(*grid.get(r.x + 3, r.y + 3), Cell::Material(CellColour::Custom(300, 0.6f), Material::Decal(U'x')));
    // The room has 20 by 12 = 240 cells; all but the one with the decal stay empty.
    EXPECT_EQ(std::count(grid.begin(), grid.end(), Cell::Empty()), 239);
}

// The maze walk looks each settlement's lineage up once and colours rooms without asking the
// store again; both must give what the store's own look-ups give.
TEST(BuildMaze, LineagesAndPalettesAsTheStoreGivesThem) {
    const std::vector<RoomInfo>& rooms = test::sample_rooms();
    const RoomInfo monument = test::room_of_style(RoomStyle::Kind::Monument);
    Geography places;
    // One lineage is set on a settlement's monument, which its rooms share, and one on a single
    // ordinary room, so both ways of having a lineage occur.
    places.set(monument.address, [](Place& p) { p.lineage = Lineage{test::plain_room(2).address}; });
    places.set(test::plain_room().address, [](Place& p) { p.lineage = Lineage{test::plain_room(3).address}; });
    // Kept for the whole loop, so later rooms of a settlement are answered from what earlier ones
    // looked up.
    maze_cells::Lineages lineages{places, {}};
    size_t with_lineage = 0;
#ifdef NDEBUG
    const size_t stride = 1;
#else
    const size_t stride = 7;  // each look-up walks the maze, many times slower in the sanitizer build
#endif
    for (size_t i = 0; i < rooms.size(); i += stride) {
        const RoomInfo& room = rooms[i];
        const std::optional<Lineage> want = places.get_lineage(room.address);
        EXPECT_EQ(lineages.of(room.address), want) << room;
        EXPECT_EQ(interior_palette(room.address, want), interior_palette(places, room.address)) << room;
        with_lineage += want.has_value();
    }
    // Guards against a sample that proves little: some rooms must have a lineage and some must
    // not.
    EXPECT_GT(with_lineage, 1u);
    EXPECT_LT(with_lineage, rooms.size() / stride);
}

TEST(BuildMaze, StartAddressIsAStructure) {
    const char* start = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";
    const WarpTarget t = WarpTarget::from_str(start, false);
    ASSERT_EQ(t.kind, WarpTarget::Kind::Structure) << t.to_debug();
    EXPECT_EQ(t.address, *Address::from_latin(start));
    const std::optional<RoomInfo> room = Maze::locate_path(room_path(t.address), Division::Room);
    // Fatal on failure, because the lines below dereference the room.
    ASSERT_TRUE(room.has_value());
    EXPECT_TRUE(room->shape.rect.contains(t.point.first, t.point.second));
    // The game starts at the grove near that point; its interior lays out cleanly too.
    const std::optional<RoomInfo> grove = Cave::find_grove_for(t.point.first, t.point.second);
    ASSERT_TRUE(grove.has_value());
    EXPECT_EQ(grove->style, RoomStyle::Kind::Grove);
    // The interiors themselves are discarded; what matters is that laying them out logs no skipped
    // element.
    const std::string log = test::log_of([&] {
        (void)Interior::from_geography(0, *room, shipped(), kNoSecrets);
        (void)Interior::from_geography(0, *grove, shipped(), kNoSecrets);
    });
    EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
}

// Every pooled style, with each of the 16 door combinations and a spread of room sizes, lays out
// every choice its pool offers without a stop, a skipped element or a material the table lacks.
TEST(BuildMaze, EveryPooledRoomStyleWithEveryDoorCombination) {
    const RoomStyle styles[] = {RoomStyle::Kind::Home,     RoomStyle::Kind::Settlement, RoomStyle::Kind::Cabin,
                                RoomStyle::Kind::Monument, RoomStyle::Kind::Grove,      RoomStyle::relic(0),
                                RoomStyle::relic(1),       RoomStyle::item(0),          RoomStyle::item(1)};
#ifdef NDEBUG
    const std::vector<std::pair<uint32_t, uint32_t>> sizes = {{18, 20}, {30, 20}, {60, 40}, {119, 79}, {120, 120}};
#else
    const std::vector<std::pair<uint32_t, uint32_t>> sizes = {{18, 20}, {119, 79}};  // the sanitizer build is slow
#endif
    const Geography& places = shipped();
    size_t built = 0;
    // A failed ASSERT in here returns from this lambda, not from the test, so the log checks below
    // still run.
    const std::string log = test::log_of([&] {
        for (const RoomStyle& style : styles) {
            const Pool* pool = pool_for(style);
            ASSERT_TRUE(pool) << style;
            // Each of the four bits stands for one door, so 0 is a closed room and 15 has all
            // four.
            for (unsigned bits = 0; bits < 16; ++bits) {
                for (const auto& [w, h] : sizes) {
                    RoomInfo room = room_at(Rectangle::make(0x40000000, 0x40000100, w, h), style, bits, 1000 + bits);
                    // The address comes from a sampled Home room whatever the style, so the style,
                    // doors and size are what vary.
                    room.address = test::room_of_style(RoomStyle::Kind::Home).address;
                    const std::vector<Pool::Choice> choices = pool->candidates(Pool::door_bits(room.shape));
                    // A pool must offer something for each door combination, even for a room with
                    // no doors.
                    ASSERT_FALSE(choices.empty()) << style << " doors " << bits;
                    for (const Pool::Choice& choice : choices) {
                        // Goes straight to make with each choice in turn; the from_geography call
                        // after the loop covers the path where the pool itself chooses.
                        const Interior in = Interior::make(
                            room.seed, room, collect_these_blueprints(places, choice, room.address, kNoSecrets),
                            test::palette(), std::nullopt, std::nullopt, {});
                        EXPECT_EQ(in.grid.rect(), room.shape.rect);
                        ++built;
                    }
                    (void)Interior::from_geography(3, room, places, kNoSecrets);
                }
            }
        }
    });
    EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
    EXPECT_EQ(log.find("no props"), std::string::npos) << log;
    // Nine styles with 16 door sets in each size, and at least one choice each, make the minimum:
    // 288 for two sizes. Exceeding it shows that some pool offered more than one choice.
    EXPECT_GT(built, 16u * sizes.size() * 9);
}

bool interior_style(const RoomStyle& s) {
    return s.kind != RoomStyle::Kind::Outdoor && s.kind != RoomStyle::Kind::None;
}

// Cells equal; wind in rooms may differ in strength (its draws follow the cells a grid covers).
::testing::AssertionResult agree(const Cell& a, const Cell& b) {
    // Identical cells pass at once; the rest of the function deals with wind alone.
    if (a == b) return ::testing::AssertionSuccess();
    const Actor::Wind* wa = wind_of(a);
    const Actor::Wind* wb = wind_of(b);
    // Colour, material and axis must match. Winds of 60 and 85 along x agree, while 60 along x and
    // 60 along y do not.
    if (wa && wb && a.colour == b.colour && a.material == b.material && (wa->x == 0) == (wb->x == 0) &&
        (wa->y == 0) == (wb->y == 0))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.to_string() << " vs " << b.to_string();
}

// Two adjacent chunks generated separately agree with one cave generated over both.
TEST(BuildMaze, AdjacentChunksAgreeInsideSettlements) {
#ifdef NDEBUG
    const int pairs = 300;
#else
    const int pairs = 30;  // the unoptimised sanitizer build is many times slower
#endif
    const Geography& places = shipped();
    const CaveContext context{places, kNoSecrets};
    const Rectangle area{0xe7521508, 0x47f42e78, 0x1000, 0x400};
    // A fixed seed, so a failing pair turns up again on the next run.
    Rng rng(77);
    int done = 0, furnished = 0;
    while (done < pairs) {
        const uint32_t px = area.x + rng.below(area.w), py = area.y + rng.below(area.h);
        const std::optional<RoomInfo> room = Maze::find_division(px, py, Division::Room);
        // Points outside a furnished style are drawn again and not counted, so the loop runs until
        // it has compared the full number of pairs.
        if (!room || !interior_style(room->style)) continue;
        const uint32_t seed = rng.below(4);
        const bool right = rng.below(2) == 0;
        // Rounds the point down to a multiple of 32, so chunk a contains it and with it a part of
        // the room.
        const Rectangle a = Rectangle::make(px & ~31u, py & ~31u, 32, 32);
        // The neighbour lies to the right or above, and both is the exact union of the two.
        const Rectangle b = Rectangle::make(a.x + (right ? 32 : 0), a.y + (right ? 0 : 32), 32, 32);
        const Rectangle both = Rectangle::make(a.x, a.y, right ? 64 : 32, right ? 32 : 64);
        // All three share one seed; they differ in the rectangle alone, so any disagreement comes
        // from where the chunks were cut.
        Cave ca = Cave::make(seed, a), cb = Cave::make(seed, b), cu = Cave::make(seed, both);
        ca.finish(&context);
        cb.finish(&context);
        cu.finish(&context);
        for (const Cave* c : {&ca, &cb})
            for (const auto [x, y] : c->rect().xy_range())
                ASSERT_TRUE(agree(*c->cells.get(x, y), *cu.cells.get(x, y)))
                    << *room << " chunk " << c->rect() << " at " << x << "," << y;
        // The same chunk finished without the store. A difference from ca means that the context
        // added something.
        Cave plain = Cave::make(seed, a);
        plain.finish();
        furnished += !(plain.cells == ca.cells);
        ++done;
    }
    // Without this the comparison could pass on chunks where no interior was written at all.
    EXPECT_GT(furnished, pairs / 2);  // the rooms really are written
}

}  // namespace
}  // namespace brennic
