// The edits the game makes to places, and the disclosure of an inhabitant's speciality.
#include <gtest/gtest.h>

#include <map>

#include "world/geography/tests/geography_test_util.h"
#include "world/geography/config.h"

namespace brennic {
namespace {

using test::latin;
using test::log_of;
using K = RoomStyle::Kind;

// Addresses of three words each have a file of their own, so marking one of these does not make
// the others look marked.
const Address kA = latin("val-vne-val");
const Address kB = latin("val-vne-kda");
const Address kC = latin("val-vne-tda");

// Marks are kept per file key, not per address, so this is also true when another place in the
// same file was changed.
bool dirty(const Geography& g, const Address& a) { return g.dirty_files().count(Geography::file_key(a)) > 0; }

TEST(GeographySetName, CreatesMarksAndClears) {
    Geography g;
    EXPECT_TRUE(g.set_name(kA, "Hall"));
    Place expected;
    expected.name = "Hall";
    EXPECT_EQ(g.get(kA), expected);
    EXPECT_TRUE(dirty(g, kA));
    EXPECT_FALSE(g.set_name(kA, std::nullopt));
    EXPECT_EQ(g.get(kA), Place{});
    EXPECT_TRUE(g.live_places().count(kA));  // the emptied record stays, and is saved
    // The queue does not drop duplicates: two edits of one place leave two entries for it.
    EXPECT_EQ(g.carousel(), (std::vector<Address>{kA, kA}));
}

TEST(GeographyClaim, LinksBothWaysAndLeavesReplacedEndsAlone) {
    const Address settlement = latin("val-vne-val-vne-kda");
    const Address home = latin("kda-val");
    // The home starts in a complete pair with this place, so that the claim has an existing link
    // to replace.
    const Address earlier = latin("tda-val-vne-val-vne");
    const Lineage family{home};
    Geography g;
    g.set_single_link(home, Link::NpcMoved, earlier);
    g.set_single_link(earlier, Link::NpcMoved, home);
    EXPECT_TRUE(g.claim(settlement, home, family));
    EXPECT_EQ(g.get(settlement).lineage, family);
    EXPECT_EQ(g.get_link(settlement, Link::NpcMoved), home);
    // The home holds one NpcMoved link at a time, so the claim overwrites the one to `earlier`.
    EXPECT_EQ(g.get_link(home, Link::NpcMoved), settlement);
    // The lineage goes to the claimed settlement only; the home receives nothing but the link.
    EXPECT_FALSE(g.get(home).lineage);
    EXPECT_EQ(g.get_link(earlier, Link::NpcMoved), home);  // left one-sided
    EXPECT_TRUE(dirty(g, settlement));
    EXPECT_TRUE(dirty(g, home));
}

TEST(GeographyClaim, AClaimedSettlementIsLeftAsItIs) {
    const Address settlement = latin("val-vne-val-vne-kda");
    Geography g;
    g.claim(settlement, kA, Lineage{kA});
    // A snapshot of the record and the queue length together show that a refusal writes nothing
    // and schedules no check.
    const Place before = g.get(settlement);
    const size_t queued = g.carousel().size();
    std::string err;
    err = log_of([&] { EXPECT_FALSE(g.claim(settlement, kB, Lineage{kB})); });
    EXPECT_EQ(g.get(settlement), before);
    // The refusal comes before either end is touched, so the second home gets no link that would
    // point at a settlement it does not own.
    EXPECT_EQ(g.get_link(kB, Link::NpcMoved), std::nullopt);
    EXPECT_EQ(g.carousel().size(), queued);
    EXPECT_NE(err.find("Not claiming " + settlement.to_debug()), std::string::npos) << err;
}

TEST(GeographySetSpeciality, StorytellersBringKnowledgeOnceToTheirLineage) {
    // Two homes of one settlement whose monument room records the lineage.
    const Address room = test::room_of_style(K::Home, 0).address;
    const Address room2 = test::room_of_style(K::Home, 1).address;
    const Address monument = test::room_of_style(K::Monument, 0).address;
    const Lineage family{latin("kda-val-vne")};
    Geography g;
    // Only the monument gets the lineage. The homes have none in their own records, so
    // `set_speciality` has to find it through their settlement.
    g.set(monument, [&](Place& p) { p.lineage = family; });
    const Speciality story = Speciality::Storyteller{"tides", 2, std::nullopt};

    std::string err = log_of([&] { EXPECT_TRUE(g.set_speciality(room, story)); });
    // The whole log text is compared, so exactly one line may be written. The story's third field
    // is not part of the expertise.
    EXPECT_EQ(err, "Added knowledge of " + Expertise(Expertise::Storyteller{"tides", 2}).to_string() + " to " + family.to_string() + "\n");
    EXPECT_EQ(g.get(room).speciality, story);
    // The lineage's address had no record before; adding the knowledge creates it. The assertion
    // guards the dereference that follows.
    ASSERT_TRUE(g.get(family.address).knowledge);
    // Knowledge maps each expertise to the room that brought it, which is how a repeated story can
    // be recognised.
    EXPECT_EQ(g.get(family.address).knowledge->entries,
              (std::unordered_map<Expertise, Address>{{Expertise::Storyteller{"tides", 2}, room}}));
    EXPECT_TRUE(dirty(g, room));
    EXPECT_TRUE(dirty(g, family.address));

    // The same story again, elsewhere: refused, and the room stays without a speciality.
    EXPECT_FALSE(g.set_speciality(room2, story));
    // The test is made against the lineage's knowledge, not against the room, so a second home is
    // refused although it is still free.
    EXPECT_FALSE(g.get(room2).speciality);
    // Another index of the cycle is new knowledge.
    log_of([&] { EXPECT_TRUE(g.set_speciality(room2, Speciality::Storyteller{"tides", 3, std::nullopt})); });
    // Cycle and index together form the key: "tides" 2 and "tides" 3 are two entries.
    EXPECT_EQ(g.get(family.address).knowledge->entries.size(), 2u);
    // A place that has a speciality keeps it.
    const size_t queued = g.carousel().size();
    // A trader brings no expertise, so lineage and knowledge cannot be the cause here; the room is
    // refused because it already has a speciality.
    EXPECT_FALSE(g.set_speciality(room, Speciality::Trader{}));
    EXPECT_EQ(g.get(room).speciality, story);
    EXPECT_EQ(g.carousel().size(), queued);
}

TEST(GeographySetSpeciality, WithoutLineageOnlySpecialitiesWithoutExpertiseAreStored) {
    const Address cabin = test::plain_room(0).address;
    const Address cabin2 = test::plain_room(1).address;
    Geography g;
    // A trader adds no knowledge, so no lineage is looked for and the missing one does not matter.
    EXPECT_TRUE(g.set_speciality(cabin, Speciality::Trader{}));
    EXPECT_EQ(g.get(cabin).speciality, Speciality(Speciality::Trader{}));
    Speciality::Botanist botanist;
    botanist.species = Species(5);
    // A botanist does bring expertise, and without a lineage there is nowhere to put it, so the
    // speciality is not stored either.
    std::string err = log_of([&] { EXPECT_FALSE(g.set_speciality(cabin2, botanist)); });
    EXPECT_EQ(err, "No lineage for " + cabin2.to_debug() + ", not adding knowledge\n");
    // The refusal must not leave an empty record behind, nor a queue entry for it.
    EXPECT_FALSE(g.find(cabin2));
    EXPECT_EQ(std::count(g.carousel().begin(), g.carousel().end(), cabin2), 0);
}

TEST(GeographyLinks, ReplaceLinkMovesTheReverseLink) {
    Geography g;
    g.set_single_link(kA, Link::NpcMoved, kC);
    g.set_single_link(kC, Link::NpcMoved, kA);
    // NpcMoved is its own reverse kind. Moving kA from kC to kB therefore takes three changes:
    // kA's link, kC's link back removed, and kB's link back added. The result names the former
    // end, kC.
    EXPECT_EQ(g.replace_link(kA, Link::NpcMoved, kB), LinkReplacement::accepted_with(kC));
    EXPECT_EQ(g.get_link(kA, Link::NpcMoved), kB);
    EXPECT_EQ(g.get_link(kB, Link::NpcMoved), kA);
    EXPECT_FALSE(g.get_link(kC, Link::NpcMoved));

    // Supplies has a different reverse, SuppliedBy. kA held no such link before, so the
    // replacement is accepted with no former end.
    EXPECT_EQ(g.replace_link(kA, Link::Supplies, kC), LinkReplacement::accepted_with(std::nullopt));
    EXPECT_EQ(g.get_link(kC, Link::SuppliedBy), kA);
}

TEST(GeographyLinks, ReplaceLinkIsRefusedWhenTheNewEndHoldsTheReverseKind) {
    Geography g;
    g.set_single_link(kA, Link::NpcMoved, kB);
    g.set_single_link(kB, Link::NpcMoved, kA);
    const size_t queued = g.carousel().size();
    const Place a = g.get(kA), b = g.get(kB);
    // kB already holds NpcMoved, so it cannot take another one. This applies even though that link
    // leads back to kA, which makes the request a repeat of the existing pair.
    EXPECT_EQ(g.replace_link(kA, Link::NpcMoved, kB), LinkReplacement::refused());
    EXPECT_EQ(g.get(kA), a);
    EXPECT_EQ(g.get(kB), b);
    EXPECT_EQ(g.carousel().size(), queued);
}

TEST(GeographyLinks, RemoveLink) {
    Geography g;
    // Removing from an unknown address returns nothing but still creates an empty record and marks
    // it, unlike `remove_decal`, which leaves unknown places alone.
    EXPECT_EQ(g.remove_link(kA, Link::NpcMoved), std::nullopt);
    EXPECT_TRUE(g.find(kA));
    EXPECT_EQ(g.get(kA), Place{});
    EXPECT_TRUE(dirty(g, kA));

    g.set_single_link(kA, Link::TeleportsTo, kB);
    g.set_single_link(kB, Link::TeleportsFrom, kA);
    // The result is the end that was linked. Both halves go, the other one being looked up under
    // the reverse kind, TeleportsFrom.
    EXPECT_EQ(g.remove_link(kA, Link::TeleportsTo), kB);
    EXPECT_TRUE(g.get(kA).links.empty());
    EXPECT_TRUE(g.get(kB).links.empty());
}

TEST(GeographyLinks, OneSidedLinksAreReportedAndTheOtherPlaceKept) {
    struct Case {
        const char* name;
        std::optional<Address> back;  // what kB holds as NpcMoved
        std::string line;
    };
    // Both log lines start with the link as kA sees it and then say what kB holds instead.
    const std::string head = kA.to_debug() + " NpcMoved " + kB.to_debug() + " but " + kB.to_debug();
    const Case cases[] = {
        {"no reverse link", std::nullopt, head + " has no NpcMoved\n"},
        {"reverse link to a third place", kC, head + " NpcMoved " + kC.to_debug() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing and replacing both have to detach the old end, so each case runs through both
        // and must give the same log line.
        for (bool replace : {false, true}) {
            Geography g;
            g.set_single_link(kA, Link::NpcMoved, kB);
            if (c.back) g.set_single_link(kB, Link::NpcMoved, *c.back);
            // kB's link, if it has one, does not lead back to kA and may belong to another pair,
            // so it has to stay as it was.
            const Place b = g.get(kB);
            // This address has no links, so the replacement cannot be refused for lack of room at
            // the new end.
            const Address fresh = latin("val-vne-fda");
            const std::string err = log_of([&] {
                if (replace) EXPECT_TRUE(g.replace_link(kA, Link::NpcMoved, fresh).accepted);
                else EXPECT_EQ(g.remove_link(kA, Link::NpcMoved), kB);
            });
            EXPECT_EQ(err, c.line);
            EXPECT_EQ(g.get(kB), b);
            // The mismatch on the other side is reported but does not stop the edit of kA's own
            // link.
            EXPECT_EQ(g.get_link(kA, Link::NpcMoved), replace ? std::optional<Address>(fresh) : std::nullopt);
        }
    }
}

TEST(GeographyDecals, PlaceAndRemove) {
    Geography g;
    EXPECT_TRUE(g.place_decal(kA, Decal::Good{}, 3, 4));
    // A cell holds one decal, so the second call replaces the first, and the result is false
    // instead of true.
    EXPECT_FALSE(g.place_decal(kA, Decal::Char{U'x'}, 3, 4));
    EXPECT_EQ(g.get(kA).decals, (Decals{{{3, 4}, Decal::Char{U'x'}}}));

    // Nothing happens for a place without a record.
    g.remove_decal(kB, 3, 4);
    EXPECT_FALSE(g.find(kB));
    EXPECT_FALSE(dirty(g, kB));
    // A known place is marked even when the cell was empty.
    const size_t queued = g.carousel().size();
    g.remove_decal(kA, 9, 9);
    EXPECT_EQ(g.carousel().size(), queued + 1);
    g.remove_decal(kA, 3, 4);
    EXPECT_TRUE(g.get(kA).decals.empty());
}

TEST(GeographyDecals, RemoveDecalsInsideARectangle) {
    Geography g;
    // The cells at 9 and 15 lie just outside the rectangle used below, and those at 10 and 14 are
    // its first and last columns.
    for (uint32_t x : {9u, 10u, 14u, 15u}) g.place_decal(kA, Decal::Bad{}, x, 0);
    g.place_decal(kA, Decal::Bad{}, 0xfffffffe, 0);
    const size_t queued = g.carousel().size();
    // From x 10 with width 5 the rectangle covers 10 to 14, its far edge 15 being excluded.
    g.remove_decals(kA, Rectangle{10, 0, 5, 1});
    EXPECT_EQ(g.get(kA).decals, (Decals{{{9, 0}, Decal::Bad{}}, {{15, 0}, Decal::Bad{}}, {{0xfffffffe, 0}, Decal::Bad{}}}));
    // Two decals went, but the place is queued once for the call, not once for each decal.
    EXPECT_EQ(g.carousel().size(), queued + 1);
    // None inside: not marked.
    g.remove_decals(kA, Rectangle{100, 0, 5, 5});
    EXPECT_EQ(g.carousel().size(), queued + 1);
    // A rectangle reaching the far edge of the cell space.
    g.remove_decals(kA, Rectangle{0xfffffff0, 0, 0xf, 1});
    // The rectangle ends before 0xfffffff0 + 0xf = 0xffffffff, so its last column is 0xfffffffe
    // and that decal goes. Those at 9 and 15 remain.
    EXPECT_EQ(g.get(kA).decals.size(), 2u);
    // No record: nothing.
    g.remove_decals(kB, Rectangle{0, 0, 100, 100});
    EXPECT_FALSE(g.find(kB));
}

TEST(GeographySet, TemplateReplacement) {
    Geography g;
    const auto replace = [](Place& p) { p.replace_template(Blueprint::Template{"new"}); };
    // The lambda returns nothing, so the result is the store's own: true here, where kA had no
    // record, and false below for kB, which had one.
    EXPECT_TRUE(g.set(kA, replace));
    EXPECT_EQ(g.get(kA).interior, (std::vector<Blueprint>{Blueprint::Template{"new"}}));
    g.set(kB, [](Place& p) { p.interior = {Blueprint::Template{"a"}, Blueprint::Template{"b"}}; });
    EXPECT_FALSE(g.set(kB, replace));
    // Only the first of the two templates is exchanged; the one after it keeps its place. With an
    // empty interior the template is added instead.
    EXPECT_EQ(g.get(kB).interior, (std::vector<Blueprint>{Blueprint::Template{"new"}, Blueprint::Template{"b"}}));
    EXPECT_TRUE(dirty(g, kB));
}

// Two homes of one lineage know stories 0 and 1 of the same cycle, while `reg` stands for what the
// player has learned. Tests fill `reg` first and then ask a home.
class GeographyDisclose : public testing::Test {
protected:
    // The lineage must be stored before the specialities, since a storyteller without a lineage
    // would be refused.
    void SetUp() override {
        g.set(home0, [&](Place& p) { p.lineage = family; });
        g.set(home1, [&](Place& p) { p.lineage = family; });
        log_of([&] {
            ASSERT_TRUE(g.set_speciality(home0, Speciality::Storyteller{"tides", 0, std::nullopt}));
            ASSERT_TRUE(g.set_speciality(home1, Speciality::Storyteller{"tides", 1, std::nullopt}));
        });
    }
    const Address home0 = test::room_of_style(K::Home, 0).address;
    const Address home1 = test::room_of_style(K::Home, 1).address;
    const Lineage family{latin("kda-val-vne")};
    Geography g;
    // This starts empty and is separate from the lineage's knowledge inside the store; telling a
    // story writes here.
    KnowledgeRegister reg;
};

TEST_F(GeographyDisclose, TellsTheNextStoryThePlayerLacksAndRecordsIt) {
    reg.add(Expertise::Storyteller{"tides", 0}, Lineage{kC}, kC);  // heard elsewhere
    std::optional<Speciality> told;
    // `log_of` returns the logged text, so the lambda hands the disclosed speciality out through a
    // captured variable.
    const std::string err = log_of([&] { told = g.disclose_speciality(home0, reg); });
    // The home's own story is number 0, but the player has heard it from another lineage, so the
    // choice falls on number 1 from the same family.
    EXPECT_EQ(told, Speciality(Speciality::Storyteller{"tides", 1, std::nullopt}));
    EXPECT_NE(err.find("Don't know about " + Expertise(Expertise::Storyteller{"tides", 1}).to_string()), std::string::npos) << err;
    EXPECT_NE(err.find("Disclosing based on "), std::string::npos);
    // The story is recorded under the home that was asked, home0, and not under home1, whose own
    // story it is.
    EXPECT_EQ(reg.learned_from(Profession::Storyteller, family, home0), (Expertise::Storyteller{"tides", 1}));

    // Asked again at the same place, it tells the story heard there before.
    told = std::nullopt;
    // Both stories are known by now. The answer stays number 1 because the register remembers what
    // this home told, and that comes before the home's own number 0.
    log_of([&] { told = g.disclose_speciality(home0, reg); });
    EXPECT_EQ(told, Speciality(Speciality::Storyteller{"tides", 1, std::nullopt}));
}

TEST_F(GeographyDisclose, AllStoriesHeardGivesThePlacesOwn) {
    reg.add(Expertise::Storyteller{"tides", 0}, Lineage{kC}, kC);
    reg.add(Expertise::Storyteller{"tides", 1}, Lineage{kC}, kC);
    std::optional<Speciality> told;
    // Neither story was heard from this family, yet the player knows both, so there is nothing new
    // to choose and home1 falls back on its own story, number 1.
    log_of([&] { told = g.disclose_speciality(home1, reg); });
    EXPECT_EQ(told, Speciality(Speciality::Storyteller{"tides", 1, std::nullopt}));
    EXPECT_EQ(reg.learned_from(Profession::Storyteller, family, home1), (Expertise::Storyteller{"tides", 1}));
}

TEST_F(GeographyDisclose, NothingWithoutSpecialityOrLineage) {
    const Address cabin = test::plain_room(0).address;
    log_of([&] { g.set_speciality(cabin, Speciality::Trader{}); });
    // The cabin has a speciality but no lineage; the second place has no record at all. Both give
    // nothing and leave the register empty.
    EXPECT_FALSE(g.disclose_speciality(cabin, reg));
    EXPECT_FALSE(g.disclose_speciality(test::plain_room(1).address, reg));
    EXPECT_TRUE(reg.empty());
    // The store is only read.
    const size_t queued = g.carousel().size();
    // This call does disclose a story, but the record of it goes to the register, so no place is
    // queued.
    log_of([&] { g.disclose_speciality(home0, reg); });
    EXPECT_EQ(g.carousel().size(), queued);
}

}  // namespace
}  // namespace brennic
