// The world store's bookkeeping and queries.
#include <gtest/gtest.h>

#include "world/geography/tests/geography_test_util.h"

namespace brennic {
namespace {

using test::latin;

// These tests pin down how the store files, names and relates places, mostly on small stores built
// in memory. Addresses are given as words, and the number of words sets the depth: five reach a
// settlement, seven a room. Edits go in through set, set_name or mark, and the queries then show
// which record answers, often one found further up the address or at the settlement's monument.
// Stores are not shared between tests, so each test that needs one starts empty.
const Address kRoom = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-gawitufowey");
// The first five of kRoom's seven words, and so the settlement that holds it. The file key and
// naming tests count on this relation.
const Address kSettlement = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige");

TEST(GeographyFileKey, SettlementAndShallowerAreTheirOwnKey) {
    for (const char* text : {"zagonga", "zagonga-dikewivaw", "zagonga-dikewivaw-jmuldodow-jrulkawud",
                             "zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige"})
        EXPECT_EQ(Geography::file_key(latin(text)), latin(text)) << text;
    EXPECT_EQ(Geography::file_key(kRoom), kSettlement);
    // A building has six words, one more than a settlement, and is already cut back to it.
    EXPECT_EQ(Geography::file_key(kRoom.ancestor(Division::Building)), kSettlement);
    const Address none = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-gawitufowey-val");
    // Guards the fixture: the eighth word must take the address below room depth, or the next
    // check would only repeat the room case.
    ASSERT_EQ(none.division, Division::None);
    EXPECT_EQ(Geography::file_key(none), kSettlement);
}

TEST(GeographyMark, QueuesTheFileKeyOnceAndTheAddressEveryTime) {
    Geography g;
    g.mark(kRoom);
    g.mark(kRoom);
    // The dirty set names files to save, so a second mark of the same room adds nothing to it.
    EXPECT_EQ(g.dirty_files(), (std::unordered_set<Address>{kSettlement}));
    // The carousel keeps the room itself, not its file key, and keeps repeats.
    EXPECT_EQ(g.carousel(), (std::vector<Address>{kRoom, kRoom}));
}

TEST(GeographyGet, UnknownAddressesReadAsTheDefaultRecordAndCopiesAreOwned) {
    Geography g;
    EXPECT_EQ(g.get(kRoom), Place{});
    EXPECT_FALSE(g.get_name(kRoom));
    EXPECT_FALSE(g.get_link(kRoom, Link::NpcMoved));
    g.set_name(kRoom, "Hall");
    // Changing this copy must leave the store alone. A change reaches the store through calls such
    // as set or set_name.
    Place copy = g.get(kRoom);
    copy.name = "Changed";
    EXPECT_EQ(g.get_name(kRoom), "Hall");
}

TEST(GeographyNames, FallBackToTheWordOfTheDivisionAsked) {
    Geography g;
    const std::vector<std::string> words = kRoom.to_latin_segments();
    // The optional is dereferenced unchecked, which holds because the words passed in are segments
    // of a valid address.
    auto english = [](const std::string& latin_word) { return Word::from_latin(latin_word)->to_english(); };
    // Words count from zero, so the settlement's is words[4], the building's words[5] and the
    // room's words[6].
    EXPECT_EQ(g.get_name_or_division(kSettlement, Division::Settlement), english(words[4]));
    EXPECT_EQ(g.get_name_or_division(kRoom, Division::Building), english(words[5]));
    EXPECT_EQ(g.get_name_or_division(kRoom, Division::Room), english(words[6]));
    g.set_name(kRoom, "Hall");
    // Once the room has a name, the division asked for no longer matters, even one above or below
    // the room.
    for (Division d : {Division::Expanse, Division::Settlement, Division::None})
        EXPECT_EQ(g.get_name_or_division(kRoom, d), "Hall");

    // Unnamed rooms: monuments after their settlement, groves after their district.
    const Address other = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-geksufowey");
    // The record is filled in by hand so that the style can be switched without looking for a
    // matching room in the maze. Only the last word of its address differs from kRoom, so words[3]
    // and words[4] serve for both, while the name "Hall" does not apply to it.
    RoomInfo room;
    room.address = other;
    room.style = RoomStyle::Kind::Monument;
    EXPECT_EQ(g.get_name_or_original(room), english(words[4]));
    room.style = RoomStyle::Kind::Grove;
    EXPECT_EQ(g.get_name_or_original(room), english(words[3]));
    room.style = RoomStyle::Kind::Home;
    // Of the three styles tried, only this one falls back to the room's own word, the seventh.
    EXPECT_EQ(g.get_name_or_original(room), english(other.to_latin_segments()[6]));
    g.set_name(other, "Named");
    EXPECT_EQ(g.get_name_or_original(room), "Named");
}

TEST(GeographyNames, FindNameIsExact) {
    Geography g;
    g.set_name(kRoom, "Hall");
    g.set_name(kSettlement, "");
    EXPECT_EQ(g.find_name("Hall"), kRoom);
    EXPECT_FALSE(g.find_name("hall"));
    EXPECT_EQ(g.find_name(""), kSettlement);
    // Passing nullopt takes the name away, so the search that found kSettlement just before now
    // finds nothing.
    g.set_name(kSettlement, std::nullopt);
    EXPECT_FALSE(g.find_name(""));
}

TEST(GeographyLineage, RoomsAnswerWithTheirMonumentsLineage) {
    const RoomInfo home = test::room_of_style(RoomStyle::Kind::Home);
    const RoomInfo monument = test::room_of_style(RoomStyle::Kind::Monument);
    // The lineage is looked up through the settlement, so the test means nothing unless both rooms
    // lie in the same one.
    ASSERT_EQ(home.address.ancestor(Division::Settlement), monument.address.ancestor(Division::Settlement));
    Geography g;
    EXPECT_FALSE(g.get_lineage(home.address));

    const Lineage family{latin("zagonga-dikewivaw")};
    g.set(monument.address, [&](Place& p) {
        p.lineage = family;
        p.name = "Obelisk";
    });
    EXPECT_EQ(g.get_lineage(home.address), family);
    EXPECT_EQ(g.get_lineage(home.address.ancestor(Division::Settlement)), family);
    ASSERT_TRUE(g.get_monument_for(home.address));
    EXPECT_EQ(g.get_monument_for(home.address)->name, "Obelisk");
    // The pair holds the place's own name first and its monument's name second. The home is
    // unnamed here, so only the second is filled.
    EXPECT_EQ(g.get_qualified_name(home.address), std::make_pair(std::optional<std::string>(), std::optional<std::string>("Obelisk")));

    // A lineage of its own comes first.
    const Lineage own{latin("zagonga")};
    g.set(home.address, [&](Place& p) { p.lineage = own; });
    EXPECT_EQ(g.get_lineage(home.address), own);
    EXPECT_EQ(g.get_lineage_name(own), g.get_name_or_division(own.address, Division::Settlement));
}

TEST(GeographyLineage, MonumentWithoutRecordGivesADefaultPlaceAndNoLineage) {
    const RoomInfo home = test::room_of_style(RoomStyle::Kind::Home);
    Geography g;
    g.set_name(home.address, "Home");
    const std::optional<Place> monument = g.get_monument_for(home.address);
    // The monument room exists in the maze, so a record is given even though the store has none.
    ASSERT_TRUE(monument.has_value());
    // The default record has no lineage, so the lineage query below still comes back empty
    // although a monument was found.
    EXPECT_EQ(*monument, Place{});
    EXPECT_FALSE(g.get_lineage(home.address));
    EXPECT_EQ(g.get_qualified_name(home.address).first, "Home");
}

TEST(GeographyLineage, PlacesAboveASettlementHaveNoMonumentAndNoLineageFromOne) {
    // Addresses whose own chain of last children does meet a monument in the maze: the store must
    // not take it for theirs.
    for (const char* text : {"vowidowepa-vhikispow-pijotiwus-jewulfomf", "vowidowepa"}) {
        SCOPED_TRACE(text);
        const Address above = latin(text);
        // The maze is asked directly, without the store, to prove that a monument does lie below
        // this address. Otherwise the refusals that follow would pass for the wrong reason.
        const std::optional<RoomInfo> chain = Maze::find_monument_for_address(above);
        ASSERT_TRUE(chain) << "the fixture needs a monument down the chain";
        Geography g;
        const Lineage family{latin("zagonga-dikewivaw")};
        // Name and lineage are set on that monument so that a wrong match would show up in the
        // queries below.
        g.set(chain->address, [&](Place& p) {
            p.lineage = family;
            p.name = "Obelisk";
        });
        EXPECT_FALSE(g.get_monument_for(above));
        EXPECT_FALSE(g.get_lineage(above));
        EXPECT_EQ(g.get_qualified_name(above), std::make_pair(std::optional<std::string>(), std::optional<std::string>()));

        // The settlement of that monument, and its rooms, still find it.
        const Address settlement = chain->address.ancestor(Division::Settlement);
        // The settlement itself is the highest place that still finds the monument, and the
        // building between it and the room finds it too.
        for (const Address& a : {settlement, chain->address, chain->address.ancestor(Division::Building)}) {
            SCOPED_TRACE(a.to_debug());
            ASSERT_TRUE(g.get_monument_for(a));
            EXPECT_EQ(g.get_monument_for(a)->name, "Obelisk");
            EXPECT_EQ(g.get_lineage(a), family);
        }

        // A lineage of the place's own still answers.
        const Lineage own{latin("zagonga")};
        g.set(above, [&](Place& p) {
            p.lineage = own;
            p.name = "Wilds";
        });
        EXPECT_EQ(g.get_lineage(above), own);
        // The place's own name fills the first half, while the second stays empty because there is
        // still no monument for it.
        EXPECT_EQ(g.get_qualified_name(above), std::make_pair(std::optional<std::string>("Wilds"), std::optional<std::string>()));
    }
}

}  // namespace
}  // namespace brennic
