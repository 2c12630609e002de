/*
 * Checks how text becomes a warp target, mostly without walking the real maze. FakeMaze supplies
 * the lookup: it returns one preset answer and records the calls, so a test can tell whether the
 * text was taken as an address. The coordinate table runs its texts with coordinates allowed and
 * forbidden. The last test uses the overload tied to the world's maze and goes from a position to
 * a room and back through its address.
 */
#include "world/cave/warp.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/cave/maze.h"

namespace brennic {
namespace {

using u128 = unsigned __int128;

struct Call {
    u128 path;
    Division division;
};

// A maze stand-in that records its questions and answers with one fixed room (or none).
struct FakeMaze {
    std::optional<RoomInfo> answer;
    std::vector<Call> calls;

    // The lambda holds a pointer to this object, so the FakeMaze must outlive the locator and stay
    // where it is.
    WarpTarget::Locator locator() {
        return [this](u128 path, Division d) {
            calls.push_back({path, d});
            return answer;
        };
    }
};

// Fills in what from_str reads, the rectangle and the address; the style does not affect the
// result.
RoomInfo room_at(const Rectangle& rect, const Address& address) {
    RoomInfo info;
    info.style = RoomStyle::Kind::Home;
    info.shape.rect = rect;
    info.address = address;
    return info;
}

// The centre rounds down: 10 + 5 / 2 = 12 and 20 + 8 / 2 = 24. The target carries the address of
// the room found, which is longer than the one typed.
TEST(WarpTarget, AddressOfARoomGivesTheCentreAndTheRoomsAddress) {
    const Address read = *Address::from_latin("jyak-zeh-val");
    const Address found = read.subdivide(Division::Room, 1);
    FakeMaze maze{room_at(Rectangle{10, 20, 5, 8}, found), {}};
    const WarpTarget t = WarpTarget::from_str("jyak-zeh-val", false, maze.locator());
    EXPECT_EQ(t, WarpTarget::structure({12, 24}, found));
    ASSERT_EQ(maze.calls.size(), 1u);
    // Standard streams have no output for a 128-bit integer, so the comparison is made inside
    // EXPECT_TRUE.
    EXPECT_TRUE(maze.calls[0].path == 50);
    EXPECT_EQ(maze.calls[0].division, Division::Room);
    EXPECT_EQ(t.to_debug(), "Structure((12, 24), Room(jyak-zeh-val--val--zeh))");
}

// Even with coordinates allowed, a failed lookup ends here and does not fall back to reading
// coordinates.
TEST(WarpTarget, AddressWithoutARoomGivesNoPathWithTheAddressRead) {
    FakeMaze maze;
    const WarpTarget t = WarpTarget::from_str("val-vne", true, maze.locator());
    EXPECT_EQ(t, WarpTarget::no_path(*Address::from_latin("val-vne")));
    EXPECT_EQ(t.to_debug(), "NoPath(Realm(val-vne))");
}

TEST(WarpTarget, AnAddressWinsOverCoordinates) {
    // "b" reads both as an address word and as a hexadecimal number; "ab,cd" would be coordinates.
    FakeMaze maze;
    EXPECT_EQ(WarpTarget::from_str("dad", true, maze.locator()).kind, WarpTarget::Kind::NoPath);
    // The recorded call shows that the text was read as an address.
    EXPECT_EQ(maze.calls.size(), 1u);
}

TEST(WarpTarget, Coordinates) {
    struct Case {
        const char* text;
        WarpTarget allowed;
    };
    // The limit is on the value, not the digit count: 000000001 passes with nine digits, while
    // 100000000 is 2^32, one above the largest value.
    const Case cases[] = {
        {"10200000,10200000", WarpTarget::position(0x10200000, 0x10200000)},
        {"+ff,+0", WarpTarget::position(255, 0)},
        {"000000001,0", WarpTarget::position(1, 0)},
        {"FfFfFfFf,aB", WarpTarget::position(0xffffffff, 0xab)},
        {"ff, 10", WarpTarget::bad_format()},
        {" ff,10", WarpTarget::bad_format()},
        {"1,2,3", WarpTarget::bad_format()},
        {"1,", WarpTarget::bad_format()},
        {",1", WarpTarget::bad_format()},
        {",", WarpTarget::bad_format()},
        {"", WarpTarget::bad_format()},
        {"-1,2", WarpTarget::bad_format()},
        {"+,2", WarpTarget::bad_format()},
        {"-,2", WarpTarget::bad_format()},
        {"++1,2", WarpTarget::bad_format()},
        {"0x1,2", WarpTarget::bad_format()},
        {"100000000,0", WarpTarget::bad_format()},
        {"0,1000000000000000000000", WarpTarget::bad_format()},
        {"12", WarpTarget::bad_format()},
        {"1g,2", WarpTarget::bad_format()},
        // Not addresses: nine words, a repeated word, an unknown letter.
        {"val-vne-val-vne-val-vne-val-vne-val", WarpTarget::bad_format()},
        {"val-val", WarpTarget::bad_format()},
        {"vaI", WarpTarget::bad_format()},
    };
    for (const Case& c : cases) {
        // A fresh maze for each text keeps the check for no calls independent of earlier rows.
        FakeMaze maze;
        EXPECT_EQ(WarpTarget::from_str(c.text, true, maze.locator()), c.allowed) << '"' << c.text << '"';
        EXPECT_EQ(WarpTarget::from_str(c.text, false, maze.locator()), WarpTarget::bad_format())
            << '"' << c.text << '"';
        EXPECT_TRUE(maze.calls.empty()) << '"' << c.text << '"';
    }
    EXPECT_EQ(WarpTarget::position(255, 0).to_debug(), "Position((255, 0))");
    EXPECT_EQ(WarpTarget::bad_format().to_debug(), "BadFormat");
}

TEST(WarpTarget, RoomOfTheWorldMaze) {
    // A room found by position; its own address leads back to it.
    const std::optional<RoomInfo> room = Maze::find_division(0x80000000, 0x80000000, Division::Room);
    // Must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(room);
    const Rectangle& r = room->shape.rect;
    const WarpTarget t = WarpTarget::from_str(room->address.to_latin(), false);
    EXPECT_EQ(t, WarpTarget::structure({r.x + r.w / 2, r.y + r.h / 2}, room->address)) << room->to_string();
}

}  // namespace
}  // namespace brennic
