// The consistency check: rooms, NpcMoved links and the conversion of secret answers.
#include <gtest/gtest.h>

#include "world/geography/template.h"
#include "world/geography/tests/geography_test_util.h"

namespace brennic {
namespace {

using test::latin;
using K = RoomStyle::Kind;

// A step returns true when it refills the queue and false when it checks an address. With no live
// places a refill yields nothing, so each step here is another refill.
TEST(GeographyCarousel, AnEmptyStoreRefillsEveryStep) {
    Geography g;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(g.advance_carousel());
        EXPECT_EQ(g.carousel_size(), 0u);
    }
}

// The carousel works as a stack: edits push at the back and a step pops from the back, so `bad`,
// marked second, is checked first.
TEST(GeographyCarousel, ChecksTheLastMarkedAddressFirstAndRefillsWhenEmpty) {
    const Address a = test::plain_room(0).address;
    const Address bad = test::no_room_address();
    Geography g;
    g.set_name(a, "a");
    g.set_name(bad, "bad");
    ASSERT_EQ(g.carousel(), (std::vector<Address>{a, bad}));
    EXPECT_FALSE(g.advance_carousel());  // checks `bad`
    EXPECT_EQ(g.get(bad).reject, "Address does not correspond to a room");
    EXPECT_EQ(g.carousel(), (std::vector<Address>{a}));  // a failing address is not pushed back
    EXPECT_FALSE(g.advance_carousel());
    // The passing address has left the queue as well, so the next step finds it empty and refills.
    EXPECT_FALSE(g.get(a).reject);
    EXPECT_TRUE(g.advance_carousel());
    // The refill takes in both live places, including `bad`, whose record stays live although it
    // now carries a reject message.
    EXPECT_EQ(g.carousel_size(), 2u);
    EXPECT_EQ(g.carousel().size(), 2u);
}

TEST(GeographyCarousel, AFailingPlaceIsSavedWithItsMessageAndSkippedAtTheNextStart) {
    test::TempDir user, dist;
    const Address bad = test::no_room_address();
    test::write_text(dist / "d.ron", test::world_file("\"" + bad.to_latin() + "\": (name: \"lost\")"));
    Geography g(user.path());
    test::log_of([&] { ASSERT_FALSE(g.add_from_pathbuf(dist.path())); });
    // Loading queues nothing, so the first step can only refill; the second then checks the place
    // and sets its message.
    EXPECT_TRUE(g.advance_carousel());
    EXPECT_FALSE(g.advance_carousel());
    // No edit was made to the place: the failed check alone marks its file, and that is what gets
    // the message saved.
    EXPECT_TRUE(g.dirty_files().count(Geography::file_key(bad)));
    test::log_of([&] { EXPECT_TRUE(g.save().ok()); });
    Geography next;
    const std::string err = test::log_of([&] {
        // The order matters. The user's record comes first, is set aside because of its message,
        // and so leaves the address free for the distribution's record.
        ASSERT_FALSE(next.add_from_pathbuf(user.path()));
        ASSERT_FALSE(next.add_from_pathbuf(dist.path()));
    });
    EXPECT_NE(err.find("Skipped " + bad.to_debug() + ": Address does not correspond to a room"), std::string::npos) << err;
    EXPECT_EQ(next.get_name(bad), "lost");  // the distribution's record is live again
    EXPECT_EQ(next.rejected_places().count(bad), 1u);
}

TEST(GeographyCheck, TheFallbackTemplatePlaceIsKeptThoughNoRoomIsThere) {
    const Address fallback = no_source_template();
    // This confirms the premise: the fallback address really has no room, so passing the check
    // must come from an exception for it and not from the maze.
    ASSERT_FALSE(Maze::locate_path(room_path(fallback), fallback.division));
    Geography g;
    g.set_name(fallback, "fallback");
    g.set_name(test::no_room_address(), "bad");
    EXPECT_EQ(g.check_address(fallback), std::nullopt);
    EXPECT_EQ(g.check_address(test::no_room_address()), "Address does not correspond to a room");
}

TEST(GeographyCheck, NpcMovedLinks) {
    const Address home = test::room_of_style(K::Home, 0).address;
    const Address home2 = test::room_of_style(K::Home, 1).address;
    const Address cabin = test::plain_room(0).address;
    const Address cabin2 = test::plain_room(1).address;
    const Address nowhere = test::no_room_address();
    // This home never gets a record, which separates "no associated data" from `nowhere`, which
    // gets a record but has no room.
    const Address unknown = test::room_of_style(K::Home, 2).address;

    struct Case {
        const char* name;
        Address from;
        Address to;
        // An empty value still gives `to` a record, just one without the link. That is what sets
        // the one-sided case apart from the one with no record.
        std::optional<Address> back;  // the NpcMoved link of `to`, if any
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"home and cabin", home, cabin, home, std::nullopt},
        {"cabin and home", cabin, home, cabin, std::nullopt},
        {"two homes", home, home2, home, "NpcMoved destination from Home should not also be Home"},
        {"no home", cabin, cabin2, cabin, "NpcMoved destination from Cabin should be Home, not Cabin"},
        {"no record", home, unknown, std::nullopt, "NpcMoved link to room with no associated data"},
        {"no room", home, nowhere, home, "NpcMoved link to address that does not correspond to a room"},
        {"one-sided", home, cabin, std::nullopt, "NpcMoved link to room with no reciprocal NpcMoved link"},
        {"to a third", home, cabin, cabin2,
         "NpcMoved link should be reciprocal, but linked room has NpcMoved link to " + cabin2.to_debug()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Geography g;
        // Only the `from` side is written here, so that each case can choose the other side
        // freely.
        g.set_single_link(c.from, Link::NpcMoved, c.to);
        if (c.to != unknown) g.set(c.to, [&](Place& p) {
            if (c.back) p.links[Link::NpcMoved] = *c.back;
        });
        // The check is asked directly and its message compared, without going through the
        // carousel.
        EXPECT_EQ(g.check_address(c.from), c.expected);
    }
}

TEST(GeographyCheck, AFixedLinkClearsTheEarlierMessage) {
    const Address home = test::room_of_style(K::Home, 0).address;
    const Address cabin = test::plain_room(0).address;
    Geography g;
    g.set_single_link(home, Link::NpcMoved, cabin);
    // The name gives the cabin a record. Without one, the message below would be the one about
    // missing associated data.
    g.set_name(cabin, "cabin");
    while (!g.carousel().empty()) g.advance_carousel();
    EXPECT_EQ(g.get(home).reject, "NpcMoved link to room with no reciprocal NpcMoved link");
    g.set_single_link(cabin, Link::NpcMoved, home);
    // The repair edits the cabin's record, but the message sits on the home, so the home is queued
    // by hand to be checked again.
    g.mark(home);
    while (!g.carousel().empty()) g.advance_carousel();
    EXPECT_FALSE(g.get(home).reject);
    EXPECT_FALSE(g.get(cabin).reject);
    // An address without a live record passes and creates nothing.
    EXPECT_FALSE(g.check_address(test::plain_room(1).address));
    EXPECT_FALSE(g.find(test::plain_room(1).address));
}

TEST(GeographyCheck, SecretAnswersBecomeProofsOfThePlacesAddress) {
    const Address room = test::plain_room(0).address;
    const Address target = test::plain_room(1).address;
    test::TempDir user;
    Geography g(user.path());
    g.set(room, [&](Place& p) {
        p.solutions[Puzzle::A] = Solution::ProvideSecret{"open sesame"};
        p.solutions[Puzzle::B] = Solution::Jaunt{};
        Speciality::SecretHolder holder;
        // The target differs from the room on purpose: it shows below which of the two addresses
        // the holder's proof is made with.
        holder.target = target;
        holder.solutions[Puzzle::C] = Solution::ProvideSecret{"shibboleth"};
        p.speciality = holder;
    });
    while (!g.carousel().empty()) g.advance_carousel();

    const Place p = g.get(room);
    EXPECT_EQ(p.solutions.at(Puzzle::A), (Solution::ProvideProof{Proof::xps(room, Puzzle::A, "open sesame")}));
    EXPECT_EQ(p.solutions.at(Puzzle::B), Solution::Jaunt{});
    // The holder's proof is built from the address of the place that stores it, not from
    // `holder.target`, and with its own puzzle key.
    EXPECT_EQ(p.speciality->get_if<Speciality::SecretHolder>()->solutions.at(Puzzle::C),
              Solution::ProvideProof{Proof::xps(room, Puzzle::C, "shibboleth")});
    EXPECT_FALSE(p.reject);

    test::log_of([&] { g.save(); });
    Geography back;
    test::log_of([&] { ASSERT_FALSE(back.add_from_pathbuf(user.path())); });
    // The whole record survives the round trip, so proofs are read back as they were written and
    // are not converted a second time.
    EXPECT_EQ(back.get(room), p);
    EXPECT_EQ(test::read_text(user / Geography::relative_file_path(Geography::file_key(room))).find("open sesame"),
              std::string::npos);
}

TEST(GeographyCheck, ConversionMarksAndPushesTheAddressAgain) {
    const Address room = test::plain_room(0).address;
    Geography g;
    g.set(room, [&](Place& p) { p.solutions[Puzzle::A] = Solution::ProvideSecret{"x"}; });
    ASSERT_EQ(g.carousel().size(), 1u);
    // This step pops the room, turns the secret into a proof and, because the record changed,
    // pushes the room again.
    EXPECT_FALSE(g.advance_carousel());
    EXPECT_EQ(g.carousel(), (std::vector<Address>{room}));
    // The second check finds a proof and changes nothing, so the room is not pushed. This is what
    // lets loops that drain the carousel come to an end.
    EXPECT_FALSE(g.advance_carousel());
    EXPECT_TRUE(g.carousel().empty());
}

}  // namespace
}  // namespace brennic
