#include "world/cave/maze.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

#include "core/fatal.h"
#include "world/base/tests/address_test_util.h"

#if defined(__SANITIZE_ADDRESS__)
#define MAZE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define MAZE_TEST_SANITIZED 1
#endif
#endif

namespace brennic {
namespace {

using K = RoomStyle::Kind;

// The random search runs 100 000 rounds in an optimised build and fewer where every step is
// instrumented; BRENNIC_MAZE_ITERATIONS overrides both.
int search_rounds() {
    if (const char* v = std::getenv("BRENNIC_MAZE_ITERATIONS")) return std::atoi(v);
#if defined(MAZE_TEST_SANITIZED) || !defined(NDEBUG)
    return 4000;
#else
    return 100000;
#endif
}

bool closed_contains(const Rectangle& r, uint64_t x, uint64_t y) {
    return x >= r.x && x <= uint64_t{r.x} + r.w && y >= r.y && y <= uint64_t{r.y} + r.h;
}

bool overlaps(const Rectangle& a, const Rectangle& b) {
    return std::max(a.x, b.x) <= std::min(uint64_t{a.x} + a.w, uint64_t{b.x} + b.w) &&
           std::max(a.y, b.y) <= std::min(uint64_t{a.y} + a.h, uint64_t{b.y} + b.h);
}

using test::at;

// -- determinism ---------------------------------------------------------------------------

struct Pinned {
    uint32_t x, y;
    const char* address;  // empty: no room
    const char* style;
    Rectangle rect;
    uint32_t seed;
};

// Rooms at fixed points, as the maze has always laid them out.
const Pinned kPinned[] = {
    {0x80000000, 0x80000000, "psagusfiw-vomjusts-durxfnulxg-tsobnuht-zowimkmetiw-jovaznotew-jawumkmetiw", "Outdoor",
     {0x7fffffd4, 0x7fffff24, 210, 320}, 1388332681},
    {0x10200000, 0x10200000, "jawenvo-gujarxgaw-pifarxgaw-gohdiwuy-jedarxgaw-zawemvm-pifarxgaw", "Outdoor",
     {0x10200000, 0x10200000, 174, 200}, 856942021},
    {0x10000000, 0x80000000, "", "", {}, 0},
    {0xefffffff, 0xefffffff, "", "", {}, 0},
    {0xf0000000, 0xf0000000, "", "", {}, 0},
    {0x80000000, 0x50000000, "vmasgley-piwofakew-tivsogew-giwiljid-qjloyfe-bospmiy", "Outdoor",
     {0x7fffffe0, 0x4ffffff4, 34, 20}, 1982089114},
    {0x4e3dbb3f, 0x64dde49b, "drarpiwinp-despolbso-vekodezra-desvmidir-datnutuza-qtiwojiwomvy-kegnutuza", "Outdoor",
     {0x4e3db920, 0x64dde2ec, 642, 480}, 2975947921},
    {0x7270fe2c, 0x56c6c8f1, "breyzhi-jajitidaw-vagmatow-jaltyan-pipitawask-gilvowogawa", "Outdoor",
     {0x7270fe16, 0x56c6c8e0, 30, 20}, 3003043481},
    {0x7d5d12bb, 0x031fd066, "", "", {}, 0},
    {0xe64ba083, 0x39e07ecc, "zawomjl-gyalgoy-duygexgaw-vokhek-xvlamghafaw-zobuxfredaw-vifuxfredaw", "Outdoor",
     {0xe64ba05a, 0x39e07eb0, 166, 40}, 913531252},
    {0xa2167318, 0x5e74d18e, "pehfnenk-ziwebowiyk-beposvn-fruhviwes-zewozlixgaw", "Shafts",
     {0xa21672f8, 0x5e74c0c4, 80, 5780}, 707446987},
    {0x5d923383, 0x4153a75d, "gawoyfund-zedenkis-jnarfird-bewujowopaw-xfupopyo-giwifhihk-fewufhihk", "Outdoor",
     {0x5d923324, 0x4153a690, 232, 260}, 466972372},
    {0x5a7e05de, 0x4881452e, "dambewiyvey-zevandnal-flizawirza-gowudharza-xgowibmatowa", "Levels",
     {0x5a7dfdd6, 0x4881451c, 2128, 40}, 2724090044},
    {0xe7521d29, 0x47f43084, "zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-gawitufowey", "Home",
     {0xe7521d08, 0x47f43078, 34, 20}, 3158342330},
    {0x2d93aded, 0x476619f6, "barzmih-blembri-xzlabemfaw-kiwuvamfaw-posfseyjaw-birbleyjaw", "Passages",
     {0x2d93add0, 0x476619dc, 110, 60}, 2868507630},
    {0x5190b0e0, 0x4f17ed8c, "viwasgupaw-galbimtey-vofilbik-gilgajya-vaworklil-dolduziwa-khugugr", "Settlement",
     {0x5190b0b4, 0x4f17ed7c, 44, 20}, 3407542624},
    {0xc0cdbbd8, 0x4980377a, "dumfnerta-xtitemdawu-gaszrekr-tlodofefaw-vifhamdr-bivorfewu-ziwoqbamdr", "Item(1)",
     {0xc0cdbb90, 0x49803748, 98, 60}, 2928471583},
    {0xbf0bbe16, 0x560c9e29, "javogojew-kmomzuzy-vawolfahp-debewogem-zsibnumxgaw-jiwubnumxgaw-jukoyjat", "Cabin",
     {0xbf0bbdf8, 0x560c9e20, 34, 20}, 16036483},
    {0x42aead06, 0x41073457, "jawupyupew-brimdawotaw-jehdyibey-jimbewolf-vsihtafey-vurtiwafey-dhortafey", "Monument",
     {0x42aeacd8, 0x41073454, 62, 40}, 958713159},
    {0x1f97c2e5, 0x5fc52801, "kiskido-futyidiw-gitnidiw-juxbelvy-giwuypna-fenpika-tisjluk", "Relic(1)",
     {0x1f97c2c4, 0x5fc527fc, 48, 20}, 169059503},
    {0x625c56ed, 0x4ad48e4c, "jaweljolf-tretsopew-fiwentibey-ziwalzakow-pnelbsom", "Grove",
     {0x625c56d4, 0x4ad48e3c, 108, 80}, 230127572},
};

TEST(MazeDeterminism, FixedPointsKeepTheirRooms) {
    for (const Pinned& p : kPinned) {
        SCOPED_TRACE(testing::Message() << std::hex << p.x << "," << p.y);
        const auto room = Maze::find_division(p.x, p.y, Division::Room);
        if (std::string(p.address).empty()) {
            EXPECT_FALSE(room.has_value());
            continue;
        }
        ASSERT_TRUE(room.has_value());
        EXPECT_EQ(room->address.to_latin(), p.address);
        EXPECT_EQ(room->style.to_string(), p.style);
        EXPECT_EQ(room->shape.rect, p.rect);
        EXPECT_EQ(room->seed, p.seed);
        // The same room by its address.
        EXPECT_EQ(Maze::locate_path(room_path(room->address), Division::Room), room);
    }
}

// -- the queries against the tree they stand for ---------------------------------------------

TEST(MazeQueries, MatchTheExpandedTree) {
    const Rectangle area{0x7ffff000, 0x7ffff800, 0x900, 0x500};
    const Tree tree = Tree::subdivide(Maze::root_shape(), area, 0, Division::Room, Maze::kRootState,
                                      Rule::plain(0), Maze::root_address());
    const auto all = Maze::all_rooms(tree, tree.root());
    EXPECT_EQ(Maze::list_rooms(area, Division::Room), all);
    ASSERT_GT(all.size(), 20u);
    for (const RoomInfo& r : all) {
        EXPECT_TRUE(overlaps(r.shape.rect, area)) << r.to_string();
        EXPECT_NE(r.style, K::None);
    }

    const Tree point = Tree::subdivide(Maze::root_shape(), Rectangle{0x80000000, 0x80000000, 0, 0}, 0,
                                       Division::Room, Maze::kRootState, Rule::plain(0), Maze::root_address());
    const Partition* leaf = Maze::follow_path(point, point.root(), 0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(Maze::find_division(0x80000000, 0x80000000, Division::Room), leaf->info);
    EXPECT_EQ(leaf->path, room_path(leaf->info.address));

    // A path through the tree names a Split node on the way down.
    const Partition* inner = Maze::follow_path(point, point.root(), leaf->path >> 5);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->kind, Partition::Kind::Split);
    EXPECT_EQ(inner->info.style, K::None);
    EXPECT_EQ(inner->info.seed, 0u);
    EXPECT_EQ(Maze::locate_path(leaf->path >> 5, Division::Room), inner->info);
}

TEST(MazeQueries, RootAndOutside) {
    // The root is an inner node covering the whole maze.
    const auto root = Maze::locate_path(1, Division::Room);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->shape.rect, Maze::kRect);
    EXPECT_EQ(root->style, K::None);
    EXPECT_EQ(root->address, Address::root());

    EXPECT_FALSE(Maze::find_division(0, 0, Division::Room).has_value());
    EXPECT_FALSE(Maze::find_division(0x80000000, 0xffffffff, Division::Room).has_value());
    // The maze's far edge still touches its last rooms.
    EXPECT_TRUE(Maze::find_division(0xefe00000, 0x80000000, Division::Room).has_value());
    EXPECT_FALSE(Maze::find_division(0xefe00001, 0x80000000, Division::Room).has_value());
    EXPECT_TRUE(Maze::list_rooms(Rectangle{0, 0, 0x100, 0x100}, Division::Room).empty());
    // No path starts with a 0 bit.
    EXPECT_FALSE(Maze::locate_path(0, Division::Room).has_value());

    // A path running past a leaf names nothing.
    const auto room = Maze::find_division(0x80000000, 0x80000000, Division::Room);
    ASSERT_TRUE(room.has_value());
    EXPECT_FALSE(Maze::locate_path(room_path(room->address) << 1, Division::Room).has_value());
    EXPECT_FALSE(Maze::locate_path((room_path(room->address) << 1) | 1, Division::Room).has_value());
}

// A point on a vertical cut overlaps both halves and belongs to the left one; on a horizontal cut
// to the bottom one.
TEST(MazeQueries, PointOnACutBelongsToTheFirstChild) {
    std::mt19937_64 rnd(11);
    int checked = 0;
    for (int i = 0; i < 200; ++i) {
        const uint32_t x = 0x20000000 + static_cast<uint32_t>(rnd() % 0xC0000000u);
        const uint32_t y = 0x20000000 + static_cast<uint32_t>(rnd() % 0xC0000000u);
        const auto room = Maze::find_division(x, y, Division::Room);
        ASSERT_TRUE(room.has_value());
        const Rectangle r = room->shape.rect;
        if (r.w < 3 || r.h < 3) continue;
        const uint32_t mid_x = r.x + r.w / 2, mid_y = r.y + r.h / 2;

        const auto left = Maze::find_division(r.x, mid_y, Division::Room);
        ASSERT_TRUE(left.has_value());
        EXPECT_EQ(uint64_t{left->shape.rect.x} + left->shape.rect.w, r.x) << room->to_string();
        const auto below = Maze::find_division(mid_x, r.y, Division::Room);
        ASSERT_TRUE(below.has_value());
        EXPECT_EQ(uint64_t{below->shape.rect.y} + below->shape.rect.h, r.y) << room->to_string();
        // The right and top edges are the room's own.
        EXPECT_EQ(Maze::find_division(r.x + r.w, mid_y, Division::Room), room);
        EXPECT_EQ(Maze::find_division(mid_x, r.y + r.h, Division::Room), room);
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

// The node of a district: an inner node when the tree is expanded to rooms, a leaf with its own
// style and seed when it is expanded only to districts.
TEST(MazeQueries, LocatePathOfADistrict) {
    for (const auto& [x, y] : {std::pair{0x80000000u, 0x80000000u}, {0x30000000u, 0xc0000000u}}) {
        const auto district = Maze::find_division(x, y, Division::District);
        ASSERT_TRUE(district.has_value());
        EXPECT_EQ(district->address.division, Division::District);
        EXPECT_EQ(district->style, K::Outdoor);
        EXPECT_NE(district->seed, 0u);
        const auto path = room_path(district->address);

        EXPECT_EQ(Maze::locate_path(path, Division::District), district);

        const auto inner = Maze::locate_path(path, Division::Room);
        ASSERT_TRUE(inner.has_value());
        EXPECT_EQ(inner->style, K::None);
        EXPECT_EQ(inner->seed, 0u);
        EXPECT_EQ(inner->shape, district->shape);
        EXPECT_EQ(inner->address, district->address);

        // The room at the point lies inside its district and below its path.
        const auto room = Maze::find_division(x, y, Division::Room);
        ASSERT_TRUE(room.has_value());
        EXPECT_EQ(room->address.ancestor(Division::District), district->address);
    }
}

// -- monuments -----------------------------------------------------------------------------

Address latin(const char* text) {
    const std::optional<Address> a = Address::from_latin(text);
    if (!a) throw std::runtime_error(std::string("not an address: ") + text);
    return *a;
}

TEST(MazeMonument, SearchesDownTheLastChildrenFromTheSettlementOrTheShallowerAddressItself) {
    const char* const kSettlement = "zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige";
    const char* const kMonument = "zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-tsosbige-kazistum";
    const Address room = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-gawitufowey");
    struct Case {
        const char* name;
        Address address;
        const char* monument;  // empty: none
    };
    const Case cases[] = {
        {"a settlement", latin(kSettlement), kMonument},
        // Below Settlement the search starts from the settlement, not from the place itself.
        {"a room of it", room, kMonument},
        {"a building of it", room.ancestor(Division::Building), kMonument},
        {"a place inside one of its rooms", room.subdivide(Division::None, 1), kMonument},
        // Above it, from the address itself: whatever its chain of last children meets.
        {"a district whose chain ends in no monument", latin("zagonga-dikewivaw-jmuldodow-jrulkawud"), ""},
        {"a district whose chain meets one", latin("vowidowepa-vhikispow-pijotiwus-jewulfomf"),
         "vowidowepa-vhikispow-pijotiwus-jewulfomf-judyiljow-dowaybyutaw-bilkultiy"},
        {"an expanse whose chain meets one", latin("vowidowepa"),
         "vowidowepa-dezibakew-fowonplotaw-vebeyzley-bmoypepow-dutrifma-fyerpepow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RoomInfo> found = Maze::find_monument_for_address(c.address);
        if (std::string(c.monument).empty()) {
            EXPECT_FALSE(found) << found->address.to_latin();
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->address.to_latin(), c.monument);
        EXPECT_EQ(found->style, K::Monument);
        EXPECT_EQ(Maze::locate_path(room_path(found->address), Division::Room), found);
    }
}

// -- subdivision of single shapes -----------------------------------------------------------

Tree subdivide_shape(const Rectangle& rect, uint64_t state, RoomShape::Doors doors = {}) {
    // Parent state 2 steps to 3 for small shapes without a draw: style Outdoor, margins (30, 20).
    return Tree::subdivide(RoomShape{doors, rect}, rect, 0, Division::Room, state, Rule::plain(2),
                           at(Division::Region, 0b110));
}

// 59 is less than twice the margin 30: only a horizontal cut is possible.
TEST(MazeSubdivide, NarrowOutdoorShapeIsCutHorizontally) {
    const Rectangle rect{0x1000, 0x2000, 59, 200};
    for (uint64_t state = 1; state < 40; ++state) {
        const Tree tree = subdivide_shape(rect, state);
        const Partition& root = tree.root();
        ASSERT_EQ(root.kind, Partition::Kind::Split);
        EXPECT_FALSE(root.vertical);
        EXPECT_EQ(root.door.h, 0u);
        EXPECT_EQ((root.door.y - rect.y - 20) % 20, 0u);  // floors on a 20-cell grid above the margin
        const Partition& first = tree.first(root);
        const Partition& second = tree.second(root);
        EXPECT_EQ(first.info.shape.rect.h + second.info.shape.rect.h, rect.h);
        EXPECT_EQ(first.info.shape.top(), root.door);
        EXPECT_EQ(second.info.shape.bottom(), root.door);
        EXPECT_EQ(first.info.address.division, Division::District);
    }
}

// With w = 8 the hatch starts at the left edge and is 7 wide; the generator still advances a
// step for the offset it does not draw.
TEST(MazeSubdivide, EightWideShapeHasHatchAtItsLeftEdge) {
    const Rectangle rect{0x1000, 0x2000, 8, 200};
    int differs = 0;
    for (uint64_t state = 1; state < 40; ++state) {
        const Tree tree = subdivide_shape(rect, state);
        const Partition& root = tree.root();
        ASSERT_EQ(root.kind, Partition::Kind::Split);
        EXPECT_EQ(root.door, (Rectangle{rect.x, root.door.y, 7, 0}));

        Rng g(state);
        g.next_u64();  // seed
        g.next_u64();  // address bit
        Rng skipped = g;
        g.next_u64();  // the offset, not drawn
        const uint32_t ny = (200 - 40) / 2 + 1;
        auto floor_y = [&](Rng& r) { return rect.y + 20 + 20 * ((2 * r.below(ny)) / 20); };
        EXPECT_EQ(root.door.y, floor_y(g));
        differs += root.door.y != floor_y(skipped);
    }
    EXPECT_GT(differs, 0);
}

// Shapes the maze never makes, where the cut's door cannot be placed: the node stays a room
// rather than stopping the program.
TEST(MazeSubdivide, UncuttableShapesStayRooms) {
    for (uint64_t state = 1; state < 40; ++state) {
        // A hatch 7 wide does not fit strictly inside a shape 7 wide.
        const Tree narrow = subdivide_shape({0x1000, 0x2000, 7, 200}, state);
        EXPECT_EQ(narrow.root().kind, Partition::Kind::Room);
        EXPECT_EQ(narrow.root().info.style, K::Outdoor);

        // Avoiding the top hatch moves the wall to x + 26; the bottom hatch then sends it to the
        // other side, x + 40, where the left half would keep a hatch ending on its right edge.
        const Rectangle rect{0x1000, 0x2000, 60, 30};
        const RoomShape::Doors doors{Rectangle{0x1000 + 30, 0x2000 + 30, 7, 0}, std::nullopt,
                                     Rectangle{0x1000 + 20, 0x2000, 20, 0}, std::nullopt};
        Tree tree;
        ASSERT_NO_THROW(tree = subdivide_shape(rect, state, doors));
        const Partition& root = tree.root();
        if (root.kind == Partition::Kind::Split) {
            EXPECT_TRUE(root.vertical);
            EXPECT_EQ(root.door.x, 0x1000u + 26);
        } else {
            EXPECT_EQ(root.kind, Partition::Kind::Room);
        }
    }
}

// -- random search --------------------------------------------------------------------------

TEST(MazeSearch, RandomPointsAndRectangles) {
    const int rounds = search_rounds();
    std::mt19937_64 rnd(20261217);
    int inside = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto x = static_cast<uint32_t>(rnd()), y = static_cast<uint32_t>(rnd());
        std::optional<RoomInfo> room;
        ASSERT_NO_THROW(room = Maze::find_division(x, y, Division::Room)) << std::hex << x << "," << y;
        const bool in_maze = closed_contains(Maze::kRect, x, y);
        ASSERT_EQ(room.has_value(), in_maze) << std::hex << x << "," << y;
        if (!room) continue;
        ++inside;
        ASSERT_TRUE(closed_contains(room->shape.rect, x, y)) << room->to_string();
        ASSERT_NE(room->style, K::None);
        // Cuts keep walls 18 cells from the sides and floors 20 apart: hatches always fit.
        ASSERT_GE(room->shape.rect.w, 18u) << room->to_string();
        ASSERT_GE(room->shape.rect.h, 20u) << room->to_string();

        // Any rectangle holding the point lists the point's room.
        const uint32_t w = static_cast<uint32_t>(rnd() % 120), h = static_cast<uint32_t>(rnd() % 120);
        const uint32_t rx = x - std::min<uint32_t>(x, static_cast<uint32_t>(rnd() % (w + 1)));
        const uint32_t ry = y - std::min<uint32_t>(y, static_cast<uint32_t>(rnd() % (h + 1)));
        const Rectangle area{rx, ry, std::min<uint32_t>(w, 0xffffffffu - rx), std::min<uint32_t>(h, 0xffffffffu - ry)};
        std::vector<RoomInfo> rooms;
        ASSERT_NO_THROW(rooms = Maze::list_rooms(area, Division::Room));
        ASSERT_NE(std::find(rooms.begin(), rooms.end(), *room), rooms.end())
            << room->to_string() << " in " << area.to_string();
        for (const RoomInfo& r : rooms) ASSERT_TRUE(overlaps(r.shape.rect, area)) << r.to_string();

        // The room's address leads back to it.
        ASSERT_EQ(Maze::locate_path(room_path(room->address), Division::Room), room) << room->to_string();
    }
    EXPECT_GT(inside, rounds / 2);
}

}  // namespace
}  // namespace brennic
