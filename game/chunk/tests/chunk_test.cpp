// The chunk records and the pure rules of the chunk stages: cell views, the work rate, stage
// limits, spawn order, collider merging and ghost platform states.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <stdexcept>

#include "core/fatal.h"
#include "game/chunk/chunk.h"
#include "game/chunk/workers.h"

namespace brennic::game {
namespace {

// ---- cell views

class CellView : public ::testing::Test {
protected:
    // Both origins are multiples of 32, so the caves are aligned like one chunk and the offsets 0
    // to 31 stay inside them.
    static constexpr uint32_t kX = 0x80000000, kY = 0x80000000;
    // The two caves are generated once for the whole suite, and the tests only read them. Seed 1
    // takes the geology branch of the tint and seed 2 the single-tint branch. finish() has to run
    // before any cell is viewed.
    static void SetUpTestSuite() {
        world1 = new Cave(Cave::make(1, Rectangle{kX, kY, 32, 32}));
        world1->finish();
        world2 = new Cave(Cave::make(2, Rectangle{kX, kY, 32, 32}));
        world2->finish();
    }
    static void TearDownTestSuite() {
        delete world1;
        delete world2;
    }
    // Puts the given cell over the generated one at offset (3, 4) and views that spot. The kind
    // comes from the argument, but world 1 tints still come from the geology at this point, so
    // expected colours must be read at the same offset.
    static ChunkCell view(const Cave& cave, const Cell& cell) {
        CellOverrides o;
        o.insert({kX + 3, kY + 4}, cell);
        return ChunkCell::from_cave(cave, kX + 3, kY + 4, o);
    }
    static inline Cave* world1 = nullptr;
    static inline Cave* world2 = nullptr;
};

TEST_F(CellView, OverridesReplaceTheGeneratedCellUntilCleared) {
    // Taken with no overrides as the baseline that the view must return to after clear().
    const ChunkCell generated = ChunkCell::from_cave(*world1, kX + 3, kY + 4, CellOverrides{});
    CellOverrides o;
    o.insert({kX + 3, kY + 4}, Cell::Clone(1, 0, CellColour::Rock()));
    EXPECT_EQ(ChunkCell::from_cave(*world1, kX + 3, kY + 4, o).tile, 176u);
    // Only that cell.
    EXPECT_EQ(ChunkCell::from_cave(*world1, kX + 4, kY + 4, o).tile,
              ChunkCell::from_cave(*world1, kX + 4, kY + 4, CellOverrides{}).tile);
    // The override has to be gone for good: the checks below ask for an empty map and for the
    // generated tile and colour again.
    o.clear();
    EXPECT_TRUE(o.cells.empty());
    const ChunkCell again = ChunkCell::from_cave(*world1, kX + 3, kY + 4, o);
    EXPECT_EQ(again.tile, generated.tile);
    EXPECT_EQ(again.colour, generated.colour);
}

TEST_F(CellView, KindsAndColoursByWorld) {
    const ChunkCell empty = view(*world1, Cell::Empty());
    EXPECT_EQ(empty.tile, 0u);
    EXPECT_EQ(empty.colour, TileColour::linear(0, 0, 0));
    EXPECT_EQ(empty.physics, MaterialPhysics::None);
    // The arguments of the two clone kinds make no difference to the view.
    for (const Cell& c : {Cell::Cavern(), Cell::Retain(), Cell::Clone(1, 2, CellColour::Rock()),
                          Cell::CloneOpposite(-1, 0, CellColour::Growth())}) {
        const ChunkCell v = view(*world1, c);
        EXPECT_EQ(v.tile, 176u) << c.to_string();
        EXPECT_EQ(v.colour, TileColour::linear(1, 1, 1)) << c.to_string();
        EXPECT_FALSE(v.fall_through);
    }
    const Cell plain = Cell::Material(CellColour::Plain(), Material::RkFull(0, 0));
    // Colour equality compares the space as well as the numbers, so the same grey given in sRGB
    // would fail here.
    EXPECT_EQ(view(*world1, plain).colour, TileColour::hsl(0, 0, 0.75f));
    EXPECT_EQ(view(*world2, plain).colour, TileColour::linear(1, 1, 1));
    EXPECT_EQ(view(*world1, Cell::Material(CellColour::Custom(120, 0.3f), Material::RkFull(0, 0))).colour,
              TileColour::hsl(120, 1, 0.3f));

    // World 1 rock takes the rock field's colour; in world 2 one dim tint for every cell.
    const Elements e = world1->geology_at(kX + 3, kY + 4)->elements();
    EXPECT_EQ(view(*world1, Cell::Material(CellColour::Rock(), Material::RkFull(0, 0))).colour,
              TileColour::srgb(e.e0, e.e1, e.e2));
    EXPECT_EQ(view(*world1, Cell::Material(CellColour::Growth(), Material::RkFull(0, 0))).colour,
              TileColour::srgb(e.e3, e.e4, e.e5));
    const TileColour rock2 = view(*world2, Cell::Material(CellColour::Rock(), Material::RkFull(0, 0))).colour;
    EXPECT_EQ(rock2.space, TileColour::Space::Srgb);
    // Each channel is 0.2 times a random draw, which bounds it to a fifth of full strength.
    for (float ch : {rock2.c0, rock2.c1, rock2.c2}) {
        EXPECT_GE(ch, 0.0f);
        EXPECT_LE(ch, 0.2f);
    }
    CellOverrides far;
    // A second rock cell far from the first, in the same cave, must get the identical tint, as the
    // position plays no part outside world 1.
    far.insert({kX + 30, kY + 1}, Cell::Material(CellColour::Rock(), Material::RkFull(0, 0)));
    EXPECT_EQ(ChunkCell::from_cave(*world2, kX + 30, kY + 1, far).colour, rock2);
    const TileColour growth2 = view(*world2, Cell::Material(CellColour::Growth(), Material::RkFull(0, 0))).colour;
    // Growth and rock repeat the same three draws, so scaling the growth channel by 0.2 gives the
    // rock channel. The comparison allows for a rounding difference of a few units in the last
    // place.
    EXPECT_FLOAT_EQ(growth2.c0 * 0.2f, rock2.c0);
    EXPECT_EQ(view(*world1, plain).colour.alpha, 1.0f);
}

TEST_F(CellView, FinalAndTruchetRockNeverCollide) {
    // 77 and the flip are stored in the material, so they must come through unchanged instead of
    // the table's values.
    const ChunkCell final_rock = view(*world1, Cell::Material(CellColour::Rock(), Material::RkFinal(77, Flip::H())));
    EXPECT_EQ(final_rock.tile, 77u);
    EXPECT_EQ(final_rock.flip, Flip::H());
    EXPECT_EQ(final_rock.physics, MaterialPhysics::None);
    EXPECT_FALSE(final_rock.fall_through);
    const ChunkCell truchet =
        view(*world1, Cell::Material(CellColour::Rock(), Material::RkTruchet(TruchetPattern{0, 0})));
    // Truchet rock keeps its table tile but loses its physics, so it is drawn without a collider.
    EXPECT_EQ(truchet.physics, MaterialPhysics::None);
    EXPECT_FALSE(truchet.fall_through);
    // Plain rock does collide, with the table's tile.
    const ChunkCell rock = view(*world1, Cell::Material(CellColour::Rock(), Material::RkFull(0, 0)));
    EXPECT_EQ(rock.physics, Material::RkFull(0, 0).props().physics);
    EXPECT_EQ(rock.tile, Material::RkFull(0, 0).props().tile);
}

// ---- indices, queue, limits

TEST(ChunkIndex, LocalPointsTruncateTowardZeroThenShift) {
    struct Case {
        float x, y;
        ChunkIndex index;
    };
    // -40.2 truncates to -40, and -40 / 32 = -1.25 rounds down to -2. 3e10 saturates to
    // 2147483647, which shifts to 67108863; -3e10 saturates to -2147483648, which shifts to
    // -67108864.
    const Case cases[] = {{-0.5f, 10.0f, {0, 0}},     {-32.5f, 10.0f, {-1, 0}},  {-40.2f, 31.9f, {-2, 0}},
                          {32.0f, -33.0f, {1, -2}},   {std::nanf(""), 64.0f, {0, 2}},
                          {3e10f, -3e10f, {67108863, -67108864}}};
    for (const Case& k : cases) EXPECT_EQ(chunk_index_of(k.x, k.y), k.index) << k.x << ", " << k.y;
    ChunksExtant extant;
    EXPECT_FALSE(extant.includes_point(0.0f, 0.0f));
    // The lookup only tests whether the index is there, so a default entity is enough.
    extant.chunks[{0, 0}] = ecs::Entity{};
    EXPECT_TRUE(extant.includes_point(-0.5f, 10.0f));
    EXPECT_FALSE(extant.includes_point(-32.5f, 10.0f));
}

TEST(ChunkDespawnQueue, MarkRectTouchesEveryOverlappedChunk) {
    ChunkDespawnQueue q;
    // The rectangle is smaller than one step, so the grid gives only (100, 100). The other three
    // corners come from the edge passes, and the last cell is 109, since 110 is already outside.
    q.mark_rect(Rectangle{100, 100, 10, 10});
    EXPECT_EQ(q.cells, (std::set<XY>{{100, 100}, {100, 109}, {109, 100}, {109, 109}}));
    // A rectangle spanning three chunks across: the corner points and the 32-step grid.
    ChunkDespawnQueue wide;
    wide.mark_rect(Rectangle{30, 0, 40, 1});
    std::set<int> chunks;
    // Cell coordinates are never negative, so plain division gives the chunk column. The rectangle
    // covers x from 30 to 69, and the set drops the repeats.
    for (const XY& c : wide.cells) chunks.insert(int(c.first / 32));
    EXPECT_EQ(chunks, (std::set<int>{0, 1, 2}));
}

TEST(ChunkWorkrate, DebugText) {
    ChunkWorkrate r;
    r.maximum = 4.95f;
    r.spawned = 2;
    r.spawn_rate = 2.475f;
    r.prepare_rate = r.tile_rate = r.despawn_rate = 1.0f;
    // The count of existing chunks has no place in the text, so 77 must not show up in it.
    r.extant = 77;
    EXPECT_EQ(r.debug_text(), "4.950 s 002/2.475 p 000/1.000 t 000/1.000 d 000/1.000");
}

TEST(ChunkWorkrate, AdaptsToRunsOfSlowAndFastFrames) {
    struct Case {
        const char* what;
        int slow, fast;          // slow frames first, then fast ones
        std::size_t spawned;     // work counted before each frame (the other stages did none)
        float maximum, spawn_rate, prepare_rate;
    };
    // A fresh record has a maximum of 0, which the first frame turns into 5. One slow frame lowers
    // it to 4.95 and sets each rate to half, 2.475. With work done on three fast frames the spawn
    // rate goes 0.05, raised to the floor of 1, then 1.05, then 1.1. Eighty slow frames take 80
    // times 0.05 = 4 off the maximum, leaving 1, and fast frames never raise it.
    const Case cases[] = {
        {"first fast frame", 0, 1, 0, 5.0f, 1.0f, 1.0f},
        {"a stage that worked grows", 0, 3, 1, 5.0f, 1.1f, 1.0f},
        {"growth stops at the maximum", 0, 200, 1, 5.0f, 5.0f, 1.0f},
        {"one slow frame", 1, 0, 0, 4.95f, 2.475f, 2.475f},
        {"a slow frame then a fast one", 1, 1, 1, 4.95f, 2.525f, 2.475f},
        {"80 slow frames reach the floor", 80, 0, 0, 1.0f, 1.0f, 1.0f},
        {"and it never rises again", 100, 50, 3, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& k : cases) {
        ChunkWorkrate r;
        for (int i = 0; i < k.slow; ++i) adapt(r, 0.02f);  // exactly 20 ms counts as slow
        for (int i = 0; i < k.fast; ++i) {
            // Only whether a count is zero matters, not its size: 1 and 3 both add a single step
            // of 0.05.
            r.spawned = k.spawned;
            adapt(r, 0.016f);
        }
        // The steps of 0.05 have no exact float form and their errors add up, so the results are
        // compared with a tolerance.
        EXPECT_NEAR(r.maximum, k.maximum, 1e-4f) << k.what;
        EXPECT_NEAR(r.spawn_rate, k.spawn_rate, 1e-4f) << k.what;
        EXPECT_NEAR(r.prepare_rate, k.prepare_rate, 1e-4f) << k.what;
        // Tiling did no work in any case, yet its rate is still held at the floor, so a stage can
        // handle at least one candidate a frame.
        EXPECT_GE(r.tile_rate, 1.0f) << k.what;
    }
}

TEST(StageLimit, AllAtOnceFromTheThresholdElseTheRate) {
    struct Case {
        std::size_t count, threshold;
        float rate;
        std::size_t limit;
    };
    // One candidate below the threshold the rate counts, so 2.9 truncates to 2; at the threshold
    // all 42 go through. 42, 54 and 48 repeat the spawn, prepare and despawn thresholds of
    // streaming.cpp, which are private there, so a change there does not reach this table. Three
    // candidates at a rate of 5 give 3.
    const Case cases[] = {
        {41, 42, 2.9f, 2},  {42, 42, 2.9f, 42}, {53, 54, 1.0f, 1}, {54, 54, 1.0f, 54}, {61, 62, 5.0f, 5},
        {62, 62, 5.0f, 62}, {47, 48, 1.5f, 1},  {48, 48, 1.5f, 48}, {3, 42, 5.0f, 3},  {3, 42, std::nanf(""), 0},
        {3, 42, -2.0f, 0},  {0, 42, 1.0f, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(stage_limit(k.count, k.threshold, k.rate), k.limit) << k.count << " of " << k.threshold;
}

TEST(SpawnOrder, ColumnsLeftToRightWithinTheRadius) {
    const std::vector<ChunkIndex> around = indices_around({0, 0});
    // Counted by column: 11 for dx = 0, 9 for each of the six columns up to 3 away, 7 for each at
    // 4 and 1 for each at 5, so 11 + 54 + 14 + 2 = 81.
    ASSERT_EQ(around.size(), 81u);
    const std::vector<ChunkIndex> first(around.begin(), around.begin() + 4);
    // At dx = -5 only dy = 0 fits within 25. At dx = -4 there are 9 left, so dy starts at -3.
    EXPECT_EQ(first, (std::vector<ChunkIndex>{{-5, 0}, {-4, -3}, {-4, -2}, {-4, -1}}));
    EXPECT_EQ(around.back(), (ChunkIndex{5, 0}));
    const std::vector<ChunkIndex> moved = indices_around({10, -3});
    // The order is relative to the camera: the first index is the centre moved five to the left.
    EXPECT_EQ(moved.front(), (ChunkIndex{5, -3}));
}

// ---- colliders

Chunk chunk_of(const std::vector<std::string>& rows) {
    // rows[0] is the top row (y = 31 when 32 rows are given; fewer rows fill from the bottom up).
    Chunk c;
    // Cells not drawn in the rows keep the default physics of None, so a test only needs to give
    // the rows it cares about.
    c.cells.resize(kChunkCells);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const uint32_t y = uint32_t(rows.size() - 1 - r);
        for (uint32_t x = 0; x < rows[r].size(); ++x) {
            // The same row-major layout as Chunk::at(), with 32 cells to a row however short the
            // given text is.
            ChunkCell& cell = c.cells[y * 32 + x];
            switch (rows[r][x]) {
                case '#': cell.physics = MaterialPhysics::Solid; break;
                // '=' and '-' are the fall-through forms of '#' and '_'.
                case '=': cell.physics = MaterialPhysics::Solid; cell.fall_through = true; break;
                case '_': cell.physics = MaterialPhysics::BottomHalf; break;
                case '-': cell.physics = MaterialPhysics::BottomHalf; cell.fall_through = true; break;
                case '/': cell.physics = MaterialPhysics::RightSlope; break;
                case '\\': cell.physics = MaterialPhysics::LeftSlope; break;
                case '^': cell.physics = MaterialPhysics::Bump; break;
                default: break;
            }
        }
    }
    return c;
}

// Builds the expected collider for a merged run or a single ghost cell. The tests compare whole
// records, so the debug colour matters too: yellow for ghosts, white for runs. The offset stays
// zero because a run's centre is already the middle of its box.
ChunkCollider box(float cx, float cy, float w, float h, bool ghost = false) {
    ChunkCollider k;
    k.centre = {cx, cy};
    k.size = {w, h};
    k.ghost = ghost;
    k.debug_colour = ghost ? TileColour::srgb(1, 1, 0) : TileColour::linear(1, 1, 1);
    return k;
}

TEST(ChunkColliders, RunsMergeByColumnsThatStartAndEndTogether) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<ChunkCollider> colliders;
    };
    const std::string full(32, '#');
    // Cell 0 is centred on the origin, so n cells starting at a have their middle at 32a + 16(n -
    // 1). A full side gives 16 * 31 = 496 with size 1024. The three columns from x = 1 give 32 +
    // 32 = 64 with width 96, and the pair from x = 3 gives 96 + 16 = 112. In the last case the
    // ghost cell comes first, because single cells are listed before runs.
    const Case cases[] = {
        {"nothing solid", {"...."}, {}},
        {"a full chunk is one box", std::vector<std::string>(32, full), {box(496, 496, 1024, 1024)}},
        {"one column", {"#", "#", "#"}, {box(0, 32, 32, 96)}},
        {"a floor row", {full}, {box(496, 0, 1024, 32)}},
        {"a 3 by 2 block", {".###", ".###"}, {box(64, 16, 96, 64)}},
        {"same start, different heights stay apart", {"#.", "##"}, {box(0, 16, 32, 64), box(32, 0, 32, 32)}},
        {"a gap between two blocks", {"##.##"}, {box(16, 0, 64, 32), box(112, 0, 64, 32)}},
        {"a fall-through cell splits its column", {"#", "=", "#"},
         {box(0, 32, 32, 32, true), box(0, 0, 32, 32), box(0, 64, 32, 32)}},
    };
    // The lists are compared element by element, so the order of the colliders is part of the
    // result.
    for (const Case& k : cases) EXPECT_EQ(chunk_colliders(chunk_of(k.rows)), k.colliders) << k.what;
}

TEST(ChunkColliders, SingleCellShapes) {
    // From the bottom: a half block, a slope each way and a bump; the platform is fall-through.
    const std::vector<ChunkCollider> got = chunk_colliders(chunk_of({"_/\\^-"}));
    ASSERT_EQ(got.size(), 5u);
    const TileColour plain = TileColour::srgb(0, 1, 1);
    EXPECT_EQ(got[0].kind, ChunkCollider::Kind::Box);
    EXPECT_EQ(got[0].size, glm::vec2(32, 16));
    // The half block is 16 high, so its middle lies 8 below the cell centre. Only the sum is
    // checked, which leaves open how it is split between centre and offset.
    EXPECT_EQ(got[0].centre + got[0].offset, glm::vec2(0, -8));
    EXPECT_EQ(got[0].debug_colour, plain);
    using C = std::array<glm::vec2, 3>;
    // The corners are relative to the cell centre: for this cell in column 1, (-16, -16) is the
    // chunk pixel (16, -16). The full-height side is on the right here and on the left in the next
    // shape.
    EXPECT_EQ(got[1].corners, (C{glm::vec2{-16, -16}, glm::vec2{16, -16}, glm::vec2{16, 16}}));
    EXPECT_EQ(got[1].centre, glm::vec2(32, 0));
    EXPECT_EQ(got[2].corners, (C{glm::vec2{-16, -16}, glm::vec2{16, -16}, glm::vec2{-16, 16}}));
    // The bump's tip is the cell centre itself, so it rises only half a cell.
    EXPECT_EQ(got[3].corners, (C{glm::vec2{-16, -16}, glm::vec2{16, -16}, glm::vec2{0, 0}}));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(got[i].ghost) << i;
    EXPECT_TRUE(got[4].ghost);
    EXPECT_EQ(got[4].debug_colour, TileColour::srgb(1, 1, 0));
    // The platform is in column 4, so its centre is at 4 * 32 = 128, and it sits in the lower half
    // like the plain half block.
    EXPECT_EQ(got[4].centre + got[4].offset, glm::vec2(128, -8));
}

TEST(GhostPlatforms, StateByOffsetAndAirStatus) {
    struct Case {
        // Platform minus player, in cells: a positive y means the platform is above the player.
        glm::vec2 d;
        uint8_t air;
        GhostState state;
    };
    // On a boundary the state is kept, which stops a platform from flickering when the player
    // stands right at the limit. The offset (1, -5) appears with two air states to show that
    // dropping overrides the position.
    const Case cases[] = {
        {{1, 2}, 1, GhostState::Passable},   // above, within the cone
        {{1, -5}, 1, GhostState::Solid},     // well below
        {{0, -2}, 1, GhostState::Keep},      // just below
        {{0, -3}, 0, GhostState::Keep},      // on the edge of solid
        {{0.5f, -3.6f}, 0, GhostState::Solid},
        {{2, 2}, 1, GhostState::Keep},       // on the cone's edge
        {{1, -5}, 2, GhostState::Passable},  // dropping passes anything
        {{-7, 2}, 0, GhostState::Solid},     // far to the side counts as below the cone
    };
    for (const Case& k : cases)
        EXPECT_EQ(ghost_state(k.d, k.air), k.state) << k.d.x << ", " << k.d.y << " air " << int(k.air);
}

// ---- the worker pool

TEST(WorkerPool, RunsEveryIndexOnceAndRethrowsTheLowestFailure) {
    // With 0 threads the calling thread has to do all the jobs itself; with 3 it shares them. Both
    // must give the same results.
    for (unsigned threads : {0u, 3u}) {
        WorkerPool pool(threads);
        std::vector<int> hits(200, 0);
        // Each job writes only its own element, so no lock is needed. This holds for int elements
        // but would not for a vector of bool, whose neighbours share storage.
        pool.run(hits.size(), [&](std::size_t i) { ++hits[i]; });
        EXPECT_EQ(hits, std::vector<int>(200, 1));
        try {
            pool.run(50, [](std::size_t i) {
                // Jobs 7, 17, 27, 37 and 47 throw. Whichever of them fails first in time, the
                // caller must get the one with the lowest index, so the reported error does not
                // depend on thread timing.
                if (i % 10 == 7) throw std::runtime_error("job " + std::to_string(i));
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "job 7");
        }
        // Still usable afterwards.
        int sum = 0;
        // All the jobs add to one sum, so they need the lock. The read after run() does not, since
        // the jobs have finished by then: 0 + 1 + ... + 9 = 45.
        std::mutex m;
        pool.run(10, [&](std::size_t i) {
            std::lock_guard lock(m);
            sum += int(i);
        });
        EXPECT_EQ(sum, 45);
    }
}

}  // namespace
}  // namespace brennic::game
