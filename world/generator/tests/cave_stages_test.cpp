/*
 * Runs caves through their stages and checks the resulting grids: their rectangles, where
 * out-of-bounds cells appear, agreement between overlapping caves, and pinned digests. `finished`
 * makes a cave from a seed and rectangle and takes it to the last stage, after which the tests
 * read `cells` and `noise`. `Digest` folds a finished grid into 64 bits, so that GoldenChunks can
 * compare whole chunks with a table of numbers. The order in which `Digest` takes in fields is
 * part of those numbers: adding, dropping or moving a field there changes the pinned values
 * although the generator stayed the same.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "world/generator/cave.h"
#include "world/geography/geography.h"
#include "world/geography/secret_register.h"
#include "world/util/rng.h"

namespace brennic {
namespace {

// Compares the whole cell with a fresh Oob cell, so a cell of that kind with other fields set
// would not pass.
bool is_oob(const Cell& c) { return c == Cell::Oob(); }

// A stable 64-bit digest of finished cells: every field a cell variant uses, floats by their bits.
struct Digest {
    // Start value of 64-bit FNV-1a; `bytes` applies its xor-then-multiply step. Both constants are
    // part of the pinned digests.
    uint64_t h = 0xcbf29ce484222325ull;
    // Bytes go in as they lie in memory, so digests of integers agree only between machines of the
    // same byte order.
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    }
    // Narrower values are widened to eight bytes first, so a field takes the same room in the
    // stream whatever its type, and neighbouring fields cannot run together.
    void u64(uint64_t v) { bytes(&v, sizeof v); }
    // Hashing the bits makes the digest stricter than ==: 0.0f and -0.0f compare equal but give
    // different digests.
    void f32(float v) { u64(std::bit_cast<uint32_t>(v)); }
    // Every actor as one flat record (kind, captivity, plant, flag, x, y, value, species, count),
    // fields it lacks at their zero, so the pinned digests stay those of the generator's output.
    void actor(const Actor& a) {
        // A holding place only: its members are passed to u64 one by one below, so padding bytes
        // between them do not reach the hash.
        struct Flat {
            Captivity captivity = Captivity::Wild;
            PlantKind plant = PlantKind::Red;
            bool flag = false;
            int32_t x = 0, y = 0;
            uint32_t value = 0;
            Species species;
            uint64_t count = 0;
        } f;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Captivity and species are picked up from whichever variant has a member of that
                // name, so a new variant with such a member is covered without a change here. The
                // fields after them are tied to named types and need a line of their own. A caged
                // Fauna of species 5 and count 3 leaves plant, flag, x, y and value at their
                // defaults.
                if constexpr (requires { v.captivity; }) f.captivity = v.captivity;
                if constexpr (requires { v.species; }) f.species = v.species;
                if constexpr (std::is_same_v<T, Actor::Fauna>) f.count = v.count;
                if constexpr (std::is_same_v<T, Actor::Plant>) f.plant = v.kind, f.value = v.value;
                if constexpr (std::is_same_v<T, Actor::Light>) f.value = v.value;
                if constexpr (std::is_same_v<T, Actor::Wind>) f.x = v.x, f.y = v.y, f.flag = v.flag;
                // Numen has no position here; its number borrows the x slot, which its
                // discriminant keeps apart from a Wind's x.
                if constexpr (std::is_same_v<T, Actor::Numen>) f.x = v.number;
            },
            a.value);
        // The variant's index goes first, so two actors whose flat fields are equal still differ
        // by kind.
        u64(a.discriminant());
        u64(static_cast<uint64_t>(f.captivity));
        u64(static_cast<uint64_t>(f.plant));
        u64(f.flag);
        // Going through uint32_t stops sign extension: -1 enters as 0x00000000ffffffff, not as
        // eight bytes of ff.
        u64(static_cast<uint32_t>(f.x));
        u64(static_cast<uint32_t>(f.y));
        u64(f.value);
        u64(f.species.value);
        u64(f.count);
        // What only room interiors place: the item, and an inhabitant's home and lineage.
        if (const auto* i = a.get_if<Actor::Item>()) u64(i->item.sprite_index);
        // A room path has 128 bits and is fed as low half, then high half. A missing address
        // counts as path 0, so an Npc adds four words after the nine common ones whether or not it
        // has a lineage.
        if (const auto* n = a.get_if<Actor::Npc>()) {
            for (const std::optional<Address>& ad : {n->address(), n->lineage_address()}) {
                const unsigned __int128 p = ad ? room_path(*ad) : 0;
                u64(static_cast<uint64_t>(p)), u64(static_cast<uint64_t>(p >> 64));
            }
        }
    }
    // The kind goes in first and decides which fields follow, so fields a kind does not use cannot
    // disturb the digest.
    void cell(const Cell& c) {
        u64(static_cast<uint64_t>(c.kind));
        switch (c.kind) {
            case Cell::Kind::Clone:
            case Cell::Kind::CloneOpposite:
                u64(static_cast<uint32_t>(c.dx)), u64(static_cast<uint32_t>(c.dy));
                break;
            case Cell::Kind::Material: {
                u64(static_cast<uint64_t>(c.colour.kind));
                f32(c.colour.hue), f32(c.colour.lightness);
                u64(c.material.packed_low()), u64(c.material.packed_high());
                const auto& o = c.occasion;
                u64(static_cast<uint64_t>(o.kind));
                // With no occasion the odds, season and actor carry no meaning, so whatever they
                // hold stays out. This break leaves the switch, not a loop.
                if (o.kind == Occasion<Actor>::Kind::Never) break;
                f32(o.odds);
                u64(o.season);
                actor(o.value);
                break;
            }
            default: break;
        }
    }
};

// The rectangle is hashed before the cells, so equal cells at another place, or the same number of
// cells in another shape, give another digest.
uint64_t digest(const CellGrid& g) {
    Digest d;
    d.u64(g.rect().x), d.u64(g.rect().y), d.u64(g.rect().w), d.u64(g.rect().h);
    for (const Cell& c : g) d.cell(c);
    return d.h;
}

// Without a context the cave gets no places or secrets to work with, and stage one then changes
// nothing, as the staging test below shows.
Cave finished(uint32_t seed, const Rectangle& r, const CaveContext* context = nullptr) {
    Cave c = Cave::make(seed, r);
    c.finish(context);
    return c;
}

// One cell is the extreme case for the margin a cave works with: everything generated around it
// has to be trimmed away again, leaving exactly the rectangle asked for.
TEST(CaveStages, OneByOneFinishesWithOneCell) {
    const Rectangle r = Rectangle::make(0x40000123, 0x50000456, 1, 1);
    const Cave c = finished(12, r);
    EXPECT_EQ(c.stage, 4);
    EXPECT_EQ(c.cells.rect(), r);
    EXPECT_EQ(c.cells.size(), 1u);
}

TEST(CaveStages, StagesInOrderAndStageOneIsANoOpWithoutContext) {
    Cave c = Cave::make(3, Rectangle::make(0x40000000, 0x40000000, 32, 32));
    EXPECT_EQ(c.stage, 0);
    // The working grid starts six cells larger on each side: 32 + 2 * 6 = 44. The later steps use
    // up this margin.
    EXPECT_EQ(c.cells.rect(), Rectangle::make(0x40000000 - 6, 0x40000000 - 6, 44, 44));
    // A copy of the initial fill, taken before the first advance, to compare against after stage
    // two.
    const CellGrid first = c.cells;
    c.advance();
    EXPECT_EQ(c.stage, 1);
    c.advance();
    EXPECT_EQ(c.stage, 2);
    // Checked after two advances, so neither of them may have touched a cell.
    EXPECT_TRUE(c.cells == first);
    c.advance();
    EXPECT_EQ(c.stage, 3);
    // This step consumes five of the six margin cells, leaving one on each side: 32 + 2 = 34.
    EXPECT_EQ(c.cells.rect(), Rectangle::make(0x40000000 - 1, 0x40000000 - 1, 34, 34));
    c.advance();
    EXPECT_EQ(c.stage, 4);
    // The last step trims the remaining margin cell, which brings the grid down to the requested
    // rectangle.
    EXPECT_EQ(c.cells.rect(), Rectangle::make(0x40000000, 0x40000000, 32, 32));
    const uint64_t done = digest(c.cells);
    // Advancing a finished cave must change neither the stage nor a cell.
    c.advance();
    EXPECT_EQ(c.stage, 4);
    EXPECT_EQ(digest(c.cells), done);
}

// Results are compared exactly, without a tolerance. Hot spots repeat every 4608 cells on both
// axes with their centres at 2304, so (34560, 16128) gives the same 160 + 0.05 as (2304, 2304).
// One cell off the centre the 160 is halved. At (0, 0) it must have shrunk below 0.001, a divisor
// above 160000, which fits growth with the squared distance (2 * 2304 * 2304 = 10616832) and not
// with the plain distance.
TEST(CaveStages, FirstFillHotSpotTerm) {
    EXPECT_EQ(hot_spot_term(4608 * 7 + 2304, 4608 * 3 + 2304), 160.05f);
    EXPECT_EQ(hot_spot_term(2304, 2304), 160.05f);
    EXPECT_EQ(hot_spot_term(2305, 2304), 160.0f / 2.0f + 0.05f);
    EXPECT_LT(hot_spot_term(0, 0), 0.051f);
}

TEST(CaveStages, RockFieldCoversTheWorkingGridWithinTheBand) {
    const Cave c = Cave::make(1, Rectangle::make(0x30000000, 0x30000000, 32, 32));
    ASSERT_TRUE(c.noise.has_value());
    // The rock field spans the padded grid, so its last row is 6 + 37 = 43 rows above its first.
    // The two lookups below take a corner inside it and a column just outside.
    EXPECT_EQ(c.noise->rect(), Rectangle::make(0x30000000 - 6, 0x30000000 - 6, 44, 44));
    EXPECT_TRUE(c.geology_at(0x30000000 - 6, 0x30000000 + 37).has_value());
    EXPECT_FALSE(c.geology_at(0x30000000 - 7, 0x30000000).has_value());
}

TEST(CaveStages, BandEdgesGiveOutOfBoundsCells) {
    // The padded start lies below the band on x: cells left of it are Oob, cells inside generate.
    const Rectangle r = Rectangle::make(Cave::kBandStart - 16, 0x30000000, 32, 32);
    const Cave c = finished(5, r);
    ASSERT_EQ(c.cells.rect(), r);
    // Counts generated cells right of the edge. Oob cells there are tolerated, so the test asks
    // for at least one generated cell rather than for a full half.
    int inside_generated = 0;
    for (const auto [x, y] : r.xy_range()) {
        const Cell& cell = *c.cells.get(x, y);
        if (x < Cave::kBandStart) {
            EXPECT_TRUE(is_oob(cell)) << x << "," << y << " " << cell.to_string();
        } else if (!is_oob(cell)) {
            ++inside_generated;
        }
    }
    EXPECT_GT(inside_generated, 0);
    // The band's start is inclusive: the column before it has no geology, the start column has.
    EXPECT_FALSE(c.geology_at(Cave::kBandStart - 1, 0x30000000).has_value());
    EXPECT_TRUE(c.geology_at(Cave::kBandStart, 0x30000000).has_value());

    // The rectangle reaches eight rows past the upper edge. The band's end is exclusive, so row
    // kBandEnd itself must already be Oob.
    const Cave top = finished(5, Rectangle::make(0x30000000, Cave::kBandEnd - 8, 16, 16));
    for (const auto [x, y] : top.cells.rect().xy_range()) {
        if (y >= Cave::kBandEnd) {
            EXPECT_TRUE(is_oob(*top.cells.get(x, y)));
        }
    }
}

TEST(CaveStages, RectanglesAtTheEdgesOfTheCellSpaceFinishOutOfBounds) {
    // These rectangles lie so close to 0 or to the top of the 32-bit range that a six-cell margin
    // would wrap: a start at 3 would need column -3, and 0xffffffe0 + 0x1f already ends at
    // 0xffffffff. The last one has no width and so no cells, which leaves only its rectangle and
    // missing noise to check.
    const Rectangle rects[] = {
        Rectangle::make(0, 0, 32, 32),
        Rectangle::make(3, 0x40000000, 32, 32),
        Rectangle::make(0x40000000, 5, 1, 1),
        Rectangle::make(0xffffffe0, 0xffffffe0, 0x1f, 0x1f),
        Rectangle::make(0xfffffff0, 0x40000000, 0xf, 2),
        Rectangle::make(0, 0x40000000, 40, 3),
        Rectangle::make(2, 2, 0, 5),
    };
    for (const Rectangle& r : rects) {
        Cave c = Cave::make(9, r);
        c.finish();
        EXPECT_EQ(c.cells.rect(), r);
        EXPECT_FALSE(c.noise.has_value());
        for (const Cell& cell : c.cells) ASSERT_TRUE(is_oob(cell)) << r;
    }
}

// Neighbouring chunks are generated separately, so a cell may depend on the seed and its own
// coordinates but not on the rectangle it was generated in. Without that, seams would show
// wherever chunks meet.
TEST(CaveStages, OverlappingCavesAgreeCellForCell) {
#ifdef NDEBUG
    const int pairs = 200;
#else
    const int pairs = 50;  // the unoptimised sanitizer build is many times slower
#endif
    // The seed is fixed, so a failing pair turns up again on the next run of the same build.
    Rng rng(2024);
    int shared_cells = 0;
    for (int i = 0; i < pairs; ++i) {
        const uint32_t seed = static_cast<uint32_t>(rng.next_u64());
        // Mostly inside the band, now and then across its lower edge.
        const uint32_t base = rng.below(8) == 0 ? Cave::kBandStart - 20 : 0x10200000 + rng.below(0xDF000000);
        const uint32_t by = 0x10200000 + rng.below(0xDF000000);
        const Rectangle a = Rectangle::make(base + rng.below(10), by + rng.below(10), 1 + rng.below(40), 1 + rng.below(40));
        // b's corner is drawn from inside a, so a pair shares at least that one cell. The check on
        // shared_cells at the end relies on this.
        const Rectangle b = Rectangle::make(a.x + rng.below(a.w), a.y + rng.below(a.h), 1 + rng.below(40), 1 + rng.below(40));
        const Cave ca = finished(seed, a);
        const Cave cb = finished(seed, b);
        for (const auto [x, y] : b.xy_range()) {
            const Cell* p = ca.cells.get(x, y);
            // A null pointer means that the position lies in b but outside a, where there is
            // nothing to compare.
            if (!p) continue;
            ++shared_cells;
            ASSERT_EQ(*p, *cb.cells.get(x, y)) << a << " / " << b << " at " << x << "," << y;
        }
    }
    EXPECT_GE(shared_cells, pairs);
}

TEST(CaveStages, StagedCaveEqualsThePassesOneByOne) {
    // The cave runs its passes in place; the grid-by-grid passes must give the same cells.
    for (const Rectangle r : {Rectangle::make(0x40000000, 0x40000000, 32, 32), Rectangle::make(0x10100000 - 3, 0x7000001f, 9, 5),
                              Rectangle::make(0x20000000 + 2304 - 4, 0x20000000 + 2304 - 4, 9, 9)}) {
        // The copy is taken at stage 0, with the padding still on. The cave itself must stay
        // unfinished until g is done, because g starts from its initial fill and borrows its
        // noise.
        Cave c = Cave::make(77, r);
        CellGrid g = c.cells;
        // Each pass reads the grid the previous one returned, so the order of the five passes is
        // part of the result and has to follow the cave's own.
        g = g.evolve(4, evolvers::build)
                .evolve(1, evolvers::growth_pass1)
                .evolve(1, evolvers::growth_pass2)
                .evolve(2, evolvers::rock)
                .evolve(8, evolvers::walls);
        // A cave without a rock field passes null here. Finalise comes last and brings the grid to
        // the size that finish leaves.
        g = g.express(c.noise ? &*c.noise : nullptr).finalise();
        c.finish();
        EXPECT_TRUE(g == c.cells) << r;
    }
}

TEST(CaveStages, OpenCaveHasTheUsualMixOfCells) {
    // Over a few chunks: rock, open space and actors all occur.
    int empty = 0, rock = 0, actors = 0;
    // Eight chunks side by side, 256 columns in all, so the test does not hang on what a single
    // chunk happens to contain.
    for (uint32_t i = 0; i < 8; ++i) {
        const Cave c = finished(1, Rectangle::make(0x50000000 + 32 * i, 0x48000000, 32, 32));
        for (const Cell& cell : c.cells) {
            if (cell.is(Cell::Kind::Empty)) ++empty;
            if (cell.is_material() && cell.colour == CellColour::Rock()) ++rock;
            // The counters overlap: a rock-coloured cell that also holds an actor raises both.
            if (cell.is_material() && !cell.occasion.is_never()) ++actors;
        }
    }
    EXPECT_GT(empty, 0);
    EXPECT_GT(rock, 0);
    EXPECT_GT(actors, 0);
}

// Finished cells of fixed chunks, pinned: any change to the generator's results shows here, and
// the normal and sanitizer builds must agree. Chunks marked `rooms` are built with an empty world
// store, so their rooms take the shipped pools.
TEST(CaveStages, GoldenChunks) {
    // The member order is the column order of the included rows; `rooms` comes last with a default
    // so that rows without rooms can leave it out.
    struct Golden {
        uint32_t seed, x, y;
        uint64_t digest;
        bool rooms = false;
    };
    const Golden golden[] = {
#include "cave_golden.inc"
    };
    const Geography places;
    const SecretRegister secrets;
    const CaveContext context{places, secrets};
    // Collects a fresh table row for each chunk, matching or not, so a failing run prints the
    // complete table in the format of the included file.
    std::string report;
    for (const Golden& g : golden) {
        const Cave c = finished(g.seed, Rectangle::make(g.x, g.y, 32, 32), g.rooms ? &context : nullptr);
        const uint64_t d = digest(c.cells);
        char line[112];
        // The longest row has 71 characters (ten-digit seed, rooms set), well within the buffer.
        std::snprintf(line, sizeof line, "    {%u, 0x%08x, 0x%08x, 0x%016llxull%s},\n", g.seed, g.x, g.y,
                      static_cast<unsigned long long>(d), g.rooms ? ", true" : "");
        report += line;
        // EXPECT rather than ASSERT, so the loop goes on and the report covers the remaining
        // chunks too.
        EXPECT_EQ(d, g.digest) << line;
    }
    if (HasFailure()) std::printf("%s", report.c_str());
}

}  // namespace
}  // namespace brennic
