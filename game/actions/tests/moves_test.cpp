// Birth, the teleports and the settlement scan: where the origin goes, what is asked of the
// states, and the bounded and clamped forms of the random draw and the scan.
#include "core/fatal.h"
#include "game/actions/birth.h"
#include "game/actions/scan.h"
#include "game/actions/teleport.h"
#include "game/actions/tests/actions_fixture.h"
#include "game/base/cell_overrides.h"

namespace brennic::game {
namespace {

class Moves : public testing::ActionsApp {};

// A stand-in for the room interiors: every inhabitant stands two cells right of its room's corner.
std::optional<XY> corner_inhabitant(uint32_t, const RoomInfo& room, const Geography&, const SecretRegister&) {
    // For a room whose corner is (100, 200) this gives (102, 200), so expected cells can be worked
    // out without generating an interior.
    return XY{room.shape.rect.x + 2, room.shape.rect.y};
}

TEST_F(Moves, BirthTakesTheInhabitantsCellAsOriginAndBirthCell) {
    app.insert_resource(InhabitantLocator{corner_inhabitant});
    const RoomInfo r = room(0);
    spawn_player(r);
    // Both forms of birth must give the same result when the inhabitant is found in the current
    // room.
    for (Action a : {Action(Action::Kind::Birth), Action(Action::Kind::BirthAnywhere)}) {
        SCOPED_TRACE(a.to_string());
        // Moves the origin away before each pass, so the second action cannot pass on the values
        // the first one left behind.
        app.world().insert_resource(CameraProps::at(5, 6));
        act(a);
        const XY cell{r.shape.rect.x + 2, r.shape.rect.y};
        // Origin and birth cell both become the inhabitant's cell, unlike a teleport, which leaves
        // the birth cell as it was.
        EXPECT_EQ(props(), (CameraProps{cell.first, cell.second, cell.first, cell.second, 1}));
        const CellOverrides& overrides = app.world().resource<CellOverrides>();
        // Still one entry on the second pass, because both actions clear the same cell.
        ASSERT_EQ(overrides.cells.size(), 1u);
        EXPECT_EQ(overrides.cells.begin()->first, cell);
        EXPECT_EQ(overrides.cells.begin()->second.kind, Cell::Kind::Empty);
        EXPECT_EQ(requested<ControlState>(), ControlState::Character);
        EXPECT_EQ(requested<PauseState>(), PauseState::RebuildNeeded);
    }
}

std::optional<XY> nobody(uint32_t, const RoomInfo&, const Geography&, const SecretRegister&) { return std::nullopt; }

TEST_F(Moves, BirthFindsTheInhabitantWhereTheRoomsInteriorPlacesIt) {
    std::optional<RoomInfo> home;
    std::optional<XY> npc;
    // Takes the first Home room in which an inhabitant can be placed. `home` is set only on
    // success, so the assertion after the loop covers both `home` and `npc`.
    for (const RoomInfo& r : rooms()) {
        if (r.style != RoomStyle(RoomStyle::Kind::Home)) continue;
        // Assigns and tests in one step; a room without an inhabitant leaves `npc` empty and the
        // search goes on.
        if ((npc = Interior::locate_npc(1, r, places(), config().secrets))) {
            home = r;
            break;
        }
    }
    ASSERT_TRUE(home);
    spawn_player(home);
    act(Action::Kind::Birth);
    // No locator is inserted in this test, so the action has to arrive at the same cell as the
    // direct call to locate_npc.
    EXPECT_EQ(props(), (CameraProps{npc->first, npc->second, npc->first, npc->second, 1}));
    EXPECT_EQ(requested<ControlState>(), ControlState::Character);
}

TEST_F(Moves, BirthWithoutAnInhabitantOnlyRebuilds) {
    app.insert_resource(InhabitantLocator{nobody});
    spawn_player(room(0));
    act(Action::Kind::Birth);
    // The origin keeps its starting value and no control state is requested, but the rebuild is
    // asked for all the same.
    EXPECT_EQ(props(), CameraProps::at(0x80000000u, 0x80000000u));
    EXPECT_EQ(requested<ControlState>(), std::nullopt);
    EXPECT_EQ(requested<PauseState>(), PauseState::RebuildNeeded);

    // Outside any room nothing happens at all.
    app.world().resource_mut<ecs::NextState<PauseState>>().pending.reset();
    // The pending pause request was cleared just before, so an empty request at the end shows that
    // this second birth asked for nothing.
    app.world().get_mut<InRoom>(player)->room.reset();
    act(Action::Kind::Birth);
    EXPECT_EQ(requested<PauseState>(), std::nullopt);
}

TEST(TeleportCell, HalfwayAcrossAndFourUp) {
    RoomInfo r;
    r.shape.rect = Rectangle{100, 200, 7, 5};
    // Half the width is rounded down: 100 + 7 / 2 = 103, and 200 + 4 = 204.
    EXPECT_EQ(teleport::destination_cell(r), (XY{103, 204}));
    r.shape.rect = Rectangle{0xfffffff0u, 0xfffffffdu, 8, 2};
    // Across, 0xfffffff0 + 4 still fits. Upwards, 0xfffffffd + 4 would wrap round to 1, so it
    // stops at 0xffffffff.
    EXPECT_EQ(teleport::destination_cell(r), (XY{0xfffffff4u, 0xffffffffu})) << "saturates, never wraps";
}

TEST_F(Moves, TeleportFollowsTeleportsToBeforeTeleportsFrom) {
    // Three different rooms, so the resulting origin tells which of the two links was followed.
    const RoomInfo from = room(0), to = room(1), back = room(2);
    places().set_single_link(from.address, Link::TeleportsFrom, back.address);
    places().set_single_link(from.address, Link::TeleportsTo, to.address);
    spawn_player(from);
    act(Action::Kind::Teleport);
    const XY cell = teleport::destination_cell(to);
    EXPECT_EQ(props().origin_x, cell.first);
    EXPECT_EQ(props().origin_y, cell.second);
    EXPECT_EQ(props().birth_x, 0x80000000u) << "the birth cell stays";
    const ecs::Transform& t = part<ecs::Transform>();
    // Arriving resets the body's offset to this fixed position; a teleport that stays put leaves
    // it at (3, -2, 0.5).
    EXPECT_EQ(t.translation, glm::vec3(0.0f, 10.0f, 0.0f));
    EXPECT_TRUE(has_debug_line("Teleport requested at " + from.address.to_debug()));
    EXPECT_TRUE(has_debug_line("Teleported to " + testing::hex(cell) + " // " + to.to_string()));
    EXPECT_EQ(requested<ControlState>(), std::nullopt) << "a character stays a character";

    // Only a TeleportsFrom link: that one is taken.
    places().remove_single_link(from.address, Link::TeleportsTo);
    // The source is still the first room, so with TeleportsTo gone its TeleportsFrom link leads to
    // `back`.
    act(Action::Kind::Teleport);
    EXPECT_EQ(props().origin_x, teleport::destination_cell(back).first);
}

TEST_F(Moves, TeleportToANonRoomOrWithoutALinkStaysPut) {
    const RoomInfo from = room(0);
    spawn_player(from);
    // With no link set there is no destination, and the origin does not move.
    act(Action::Kind::Teleport);
    EXPECT_EQ(props(), CameraProps::at(0x80000000u, 0x80000000u));

    // One step below a leaf of the maze is no room.
    const Address below = from.address.subdivide(Division::Room, 0);
    ASSERT_FALSE(Cave::locate_address(below));
    places().set_single_link(from.address, Link::TeleportsTo, below);
    act(Action::Kind::Teleport);
    EXPECT_EQ(props(), CameraProps::at(0x80000000u, 0x80000000u));
    EXPECT_TRUE(has_debug_line("Destination is not a room: " + below.to_debug()));
    EXPECT_EQ(part<ecs::Transform>().translation, glm::vec3(3.0f, -2.0f, 0.5f));
}

TEST_F(Moves, RandomTeleportLandsInAGroveBelowAsTheObserver) {
    const RoomInfo from = room(0);
    spawn_player(from);
    act(Action::Kind::TeleportRandom);
    // An unchanged origin means that no grove was drawn; the last debug line then gives the reason
    // in the failure message.
    ASSERT_NE(props().origin_y, 0x80000000u) << debug_lines().back();
    EXPECT_LT(props().origin_y, from.shape.rect.y + from.shape.rect.h);
    // Looks the landing cell up again rather than relying on the action's own report, and expects
    // the room there to be a grove.
    const std::optional<RoomInfo> grove = Cave::find_room(props().origin_x, props().origin_y);
    ASSERT_TRUE(grove);
    EXPECT_EQ(grove->style, RoomStyle(RoomStyle::Kind::Grove));
    // A random teleport switches to Observer, whereas one that follows a link requests no control
    // state.
    EXPECT_EQ(requested<ControlState>(), ControlState::Observer);
    EXPECT_EQ(part<ecs::Transform>().translation, glm::vec3(0.0f, 10.0f, 0.0f));
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(debug_lines().back().rfind("Teleported to random location ", 0), 0u);
}

TEST_F(Moves, RandomTeleportDrawsABoundedNumberOfTimesThenSaysSo) {
    const RoomInfo from = room(0);
    // No draws allowed: nothing is found, and the caller is told how many were made.
    const teleport::RandomDraw none = teleport::draw_random_grove(from, 7, 0);
    EXPECT_FALSE(none.grove);
    EXPECT_EQ(none.draws, 0u);
    // Success is not guaranteed within the limit, so what is checked is the number of draws, not
    // whether a grove was found.
    const teleport::RandomDraw some = teleport::draw_random_grove(from, 7, teleport::kMaxRandomDraws);
    EXPECT_LE(some.draws, teleport::kMaxRandomDraws);

    // A room too low to draw beneath: one line, no move.
    RoomInfo low = from;
    // Only the copy's height in the world changes; its address is still the real one and appears
    // in the message.
    low.shape.rect.y = 0x100;
    spawn_player(low);
    act(Action::Kind::TeleportRandom);
    EXPECT_EQ(props(), CameraProps::at(0x80000000u, 0x80000000u));
    EXPECT_EQ(requested<ControlState>(), std::nullopt);
    EXPECT_EQ(debug_lines().back(), "Source room was outside the buildable world: " + low.address.to_debug());
}

TEST(ScanRectangle, ClampedToTheCellSpace) {
    // Across, the scan reaches 6000 cells to both sides, 12000 in all. Downwards, 0x1000 is 4096,
    // less than 6000, so the bottom is cut at 0 and the height is 4096 + 6000 = 10096.
    EXPECT_EQ(scan::scan_rectangle(0x80000000u, 0x1000), (Rectangle{0x80000000u - 6000, 0, 12000, 0x1000 + 6000}));
    // At the origin both lower halves are cut away, which leaves 6000 by 6000.
    EXPECT_EQ(scan::scan_rectangle(0, 0), (Rectangle{0, 0, 6000, 6000}));
    const Rectangle top = scan::scan_rectangle(0xffffffffu, 0xfffffff0u);
    // There is no room to the right of the last column, so the width is 6000. Above 0xfffffff0
    // there are 0xf cells left, so the height is 6000 + 15 = 6015.
    EXPECT_EQ(top, (Rectangle{0xffffffffu - 6000, 0xfffffff0u - 6000, 6000, 6000 + 0xf}));
    // The far edges come to exactly 0xffffffff, so position plus size does not overflow.
    EXPECT_TRUE(top.is_valid());
}

TEST_F(Moves, ScanMarksMonumentsAndGrovesAround) {
    spawn_player(room(0));
    const XY at{kPatch.first + 0x800, kPatch.second + 0x800};
    // The scan is centred on this cell, not on the room the player was spawned in.
    part<WorldLocation>().cell = at;
    // Give one monument a lineage, so both kinds show.
    const auto listed = Cave::list_rooms(scan::scan_rectangle(at.first, at.second), Division::Settlement);
    ASSERT_FALSE(listed.empty());
    std::optional<RoomInfo> claimed;
    // Stops at the first listed settlement that has a monument. The assignment inside the
    // condition keeps that monument in `claimed`.
    for (const RoomInfo& r : listed)
        if ((claimed = Cave::find_monument_for_address(r.address))) break;
    ASSERT_TRUE(claimed);
    // Having a lineage is what makes the scan count a monument as claimed; it has to be stored
    // before the action runs.
    places().set(claimed->address, [&](Place& p) { p.lineage = Lineage{claimed->address}; });

    part<IndicatorLocations>().limit = 1000;  // keep every entry, to count them
    act(Action::Kind::LocateSettlement);
    const IndicatorLocations& marks = part<IndicatorLocations>();
    size_t claimed_entries = 0, new_entries = 0, groves = 0;
    // Counts the stored marks by kind, to be compared with the totals the scan wrote to the debug
    // line.
    for (const auto& [key, target] : marks.locations) {
        EXPECT_EQ(target.kind, WarpTarget::Kind::Structure);
        if (key.kind == IndicatorKey::Kind::ClaimedMonument) ++claimed_entries;
        if (key.kind == IndicatorKey::Kind::UnclaimedMonument) ++new_entries;
        if (key.kind == IndicatorKey::Kind::DistrictGrove) ++groves;
    }
    // One entry per listed room with a monument, as counted on the line.
    EXPECT_GE(claimed_entries, 1u);
    EXPECT_GE(groves, 1u);
    // The totals must equal the marks held: a mark dropped by the limit would make the two differ.
    EXPECT_EQ(debug_lines().back(), "Scanned for monuments: " + std::to_string(claimed_entries) + " claimed, " +
                                        std::to_string(new_entries) + " new");
}

TEST_F(Moves, ScanAtTheEdgesOfTheCellSpaceFindsNothingAndNeverFails) {
    spawn_player(room(0));
    // Corners and near-corners, where adding or subtracting the scan's reach would leave the
    // 32-bit range without clamping.
    for (XY at : {XY{0, 0}, XY{0xffffffffu, 0xffffffffu}, XY{0xffffffffu, 0}, XY{3, 0xfffffffeu}}) {
        part<WorldLocation>().cell = at;
        EXPECT_NO_THROW(act(Action::Kind::LocateSettlement));
        EXPECT_EQ(debug_lines().back(), "Scanned for monuments: 0 claimed, 0 new");
    }
    // Checked once after all four scans; the marks are not cleared in between, so none of them may
    // have added one.
    EXPECT_TRUE(part<IndicatorLocations>().locations.empty());
}

}  // namespace
}  // namespace brennic::game
