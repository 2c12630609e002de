// Resolving the start of a run from --start-at.
#include <gtest/gtest.h>

#include <sstream>

#include "core/fatal.h"
#include "game/shell/start.h"
#include "world/generator/cave.h"

namespace brennic::game {
namespace {

// EXPECT_TRUE records a failure but does not stop, so the fallback to a default Address keeps a
// bad text from dereferencing an empty optional.
Address latin(std::string_view text) {
    std::optional<Address> a = Address::from_latin(text);
    EXPECT_TRUE(a) << text;
    return a.value_or(Address{});
}

// Writes cells the way the expected messages show them, without prefix or padding: {0x80000000,
// 0x7ffffff0} becomes "80000000,7ffffff0".
std::string hex(XY p) {
    std::ostringstream s;
    s << std::hex << p.first << "," << p.second;
    return s.str();
}

// The halves round down: x = 10 with w = 5 gives 12.
XY centre(const Rectangle& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// A room address whose path runs past the maze's leaves.
std::string unlocatable() { return latin(kStartAddress).subdivide(Division::Room, 1).to_latin(); }

TEST(StartTarget, WithoutStartAtTheBuiltInRoomLeadsToItsGrove) {
    std::ostringstream err;
    const StartPoint s = resolve_start(std::nullopt, false, Geography(), err);
    EXPECT_EQ(s.target.kind, WarpTarget::Kind::None);
    const RoomInfo room = *Cave::locate_address(latin(kStartAddress));
    EXPECT_EQ(s.requested, centre(room.shape.rect));
    const RoomInfo grove = *Cave::find_grove_for(s.requested.first, s.requested.second);
    // The start cell is the grove's centre (here the built-in room is itself a grove).
    EXPECT_EQ(s.cell, centre(grove.shape.rect));
    // The room reported is the one that holds the start cell, looked up afresh, not the one that
    // was requested.
    EXPECT_EQ(s.room, Cave::find_room(s.cell.first, s.cell.second));
    // The whole output is compared, so an extra line would fail here too.
    EXPECT_EQ(err.str(), "Requested target None at " + hex(s.requested) + "\nStarting at " + s.room->to_string() +
                             " at " + hex(s.cell) + "\n");
}

TEST(StartTarget, ANameComesBeforeTheAddressItSpells) {
    // A place named with the text of another place's address.
    const std::string other = "fupyotus-kaskawapow-jotowospow-pehkewibow-kepixgirdaw-dawerdhitaw-towundhitaw";
    Geography places;
    const Address named = latin(kStartAddress);
    places.set_name(named, other);
    std::ostringstream err;
    // The text can be read both as a name and as an address. Trying the address first would give
    // the place that `other` spells instead of `named`.
    const StartPoint s = resolve_start(other, false, places, err);
    EXPECT_EQ(s.target.kind, WarpTarget::Kind::Structure);
    EXPECT_EQ(s.target.address, named);
    EXPECT_EQ(s.requested, centre(Cave::locate_address(named)->shape.rect));
    // Only the first line is compared; the ones after it depend on the grove that was found.
    // Without any newline, find returns npos and substr keeps the whole text.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), "Starting at " + named.to_debug());

    // By its plain name too.
    places.set_name(named, std::string("Home Sweet"));
    std::ostringstream err2;
    EXPECT_EQ(resolve_start(std::string("Home Sweet"), false, places, err2).target.address, named);
}

TEST(StartTarget, LatinAddressesAndCoordinates) {
    std::ostringstream err;
    const StartPoint by_address = resolve_start(std::string(kStartAddress), false, Geography(), err);
    EXPECT_EQ(by_address.target.kind, WarpTarget::Kind::Structure);
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), "Starting at " + latin(kStartAddress).to_debug());

    std::ostringstream err2;
    // The true flag makes the text a pair of hexadecimal numbers. The target line below prints
    // them in decimal, 0x80000000 as 2147483648 and 0x7ffffff0 as 2147483632, while the requested
    // cell stays in hexadecimal.
    const StartPoint by_cell = resolve_start(std::string("80000000,7ffffff0"), true, Geography(), err2);
    EXPECT_EQ(by_cell.target, WarpTarget::position(0x80000000, 0x7ffffff0));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(by_cell.requested, (XY{0x80000000, 0x7ffffff0}));
    // The start cell is a grove's centre, never the requested point itself.
    const RoomInfo grove = *Cave::find_grove_for(0x80000000, 0x7ffffff0);
    EXPECT_EQ(grove.style, RoomStyle::Kind::Grove);
    EXPECT_EQ(by_cell.cell, centre(grove.shape.rect));
    EXPECT_NE(by_cell.cell, by_cell.requested);
    EXPECT_TRUE(err2.str().starts_with("Starting at 80000000,7ffffff0\nRequested target Position((2147483648, "
                                       "2147483632)) at 80000000,7ffffff0\nStarting at "))
        << err2.str();
}

TEST(StartTarget, TextsThatCannotBeUsedStopTheStart) {
    struct Row {
        std::string text;
        bool coordinates;
        std::string message;
    };
    // The rows fail at different stages. The first two pair a text with the wrong flag and, like
    // the empty text, are not recognized. The unlocatable address parses but has no path, and the
    // last two are valid cells for which the grove search finds nothing.
    const Row rows[] = {
        {"80000000,80000000", false, "Supplied destination \"80000000,80000000\" was not recognized"},
        {"somewhere nice", true, "Supplied destination \"somewhere nice\" was not recognized"},
        {"", false, "Supplied destination \"\" was not recognized"},
        {unlocatable(), false, "Couldn't derive a path from " + latin(unlocatable()).to_debug()},
        // Cells outside the maze have no grove near them, even at the very edges.
        {"0,0", true, "No suitable start point near the supplied location"},
        {"ffffffff,ffffffff", true, "No suitable start point near the supplied location"},
    };
    for (const Row& r : rows) {
        std::ostringstream err;
        try {
            // Returning normally reaches ADD_FAILURE, and an exception of another type is not
            // caught here and fails the test, so a row passes only through a Fatal with the exact
            // message.
            resolve_start(r.text, r.coordinates, Geography(), err);
            ADD_FAILURE() << r.text << " was accepted";
        } catch (const Fatal& e) {
            EXPECT_EQ(e.what(), r.message);
        }
    }
}

}  // namespace
}  // namespace brennic::game
