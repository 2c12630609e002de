// A whole run: load both trees, edit through every edit, save, and load the result again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>

#include "world/geography/tests/geography_test_util.h"

namespace brennic {
namespace {

namespace fs = std::filesystem;
using test::latin;
using test::log_of;
using K = RoomStyle::Kind;

// One long test drives the world store through its whole life on two temporary trees, a
// distribution and a user's own. Text records go into both trees, are loaded user tree first, and
// are then edited through links, names, decals, claims and templates. A save follows, and a second
// store loads the same two trees in the same order. Snapshots taken before the edits show which
// files stayed alone, and comparing the two stores shows that the saved records win over the
// distribution's older ones.
std::string entry(const Address& a, const std::string& place) { return "\"" + a.to_latin() + "\": " + place + ", "; }

// Content and inode of every file under a tree, to show what was and was not rewritten.
std::map<std::string, std::pair<std::string, ino_t>> snapshot(const fs::path& dir) {
    std::map<std::string, std::pair<std::string, ino_t>> out;
    for (const std::string& rel : test::files_under(dir)) {
        // The inode is kept beside the text because a file replaced by an identical copy would
        // show no difference in its text.
        struct stat st {};
        ::stat((dir / rel).c_str(), &st);
        out[rel] = {test::read_text(dir / rel), st.st_ino};
    }
    return out;
}

TEST(GeographyRoundTrip, EditsReachOnlyTheUserTreeAndLoadBack) {
    const Address home0 = test::room_of_style(K::Home, 0).address;
    const Address home1 = test::room_of_style(K::Home, 1).address;
    const Address s1 = Geography::file_key(home0);
    Address cabin;
    // Walks the plain rooms until one shares home0's file key, so that edits to the cabin and to
    // the homes land in one file. The loop has no bound and relies on such a room existing.
    for (size_t n = 0;; ++n)
        if (Geography::file_key(cabin = test::plain_room(n).address) == s1) break;
    const Address s2 = latin("zagonga-dikewivaw-jmuldodow-femkanfiw-gowonjosfaw");
    const Address s2_room = latin("zagonga-dikewivaw-jmuldodow-femkanfiw-gowonjosfaw-plomfodey-zhulfodey");
    const Address region = latin("zagonga-dikewivaw-jmuldodow");
    const Address untouched = latin("val-vne");

    test::TempDir user, dist;
    test::write_text(dist / "one.ron",
                     test::world_file(entry(home0, "(name: \"Home\", links: {NpcMoved: \"" + home1.to_latin() + "\"})") +
                                      entry(home1, "(links: {NpcMoved: \"" + home0.to_latin() + "\"}, state: Visited)") +
                                      entry(cabin, "(name: \"dist cabin\", decals: {(1, 1): Good, (2, 2): Bad, (50, 50): Mystery})") +
                                      entry(s1, "(comment: \"the first town\", edit_policy: Password(\"pw\"))")));
    // Placed in a subdirectory, so loading the distribution has to descend below its top level.
    test::write_text(dist / "deeper/two.ron",
                     test::world_file(entry(s2, "(name: \"Second\")") + entry(s2_room, "(reject: \"hand-made mistake\")") +
                                      entry(region, "()") + entry(untouched, "(name: \"dist realm\")")));
    // The user's own tree from an earlier run: one key shadowing the distribution.
    test::write_text(user / "val/vnei.ron", test::world_file(entry(untouched, "(name: \"user realm\")")));
    const auto dist_before = snapshot(dist.path());
    const auto user_before = snapshot(user.path());

    Geography g(user.path());
    // A failed ASSERT inside the lambda leaves only the lambda, and the test body goes on from the
    // next statement.
    log_of([&] {
        ASSERT_FALSE(g.add_from_pathbuf(user.path()));
        ASSERT_FALSE(g.add_from_pathbuf(dist.path()));
    });
    // Both trees name this place. The user's record wins, and the final reload depends on the same
    // precedence.
    ASSERT_EQ(g.get_name(untouched), "user realm");

    const Lineage family{home0};
    log_of([&] {
        EXPECT_FALSE(g.set_name(cabin, "Cabin"));
        EXPECT_TRUE(g.claim(s2, home0, family));  // replaces home0's link to home1
        // The claim above gave s2 the lineage of home0, which is why this speciality is later
        // found in home0's knowledge under "tides", 0.
        EXPECT_TRUE(g.set_speciality(s2, Speciality::Storyteller{"tides", 0, std::nullopt}));
        // The single-link calls write one end at a time, so the two ends of this teleport are set
        // by two calls. The remove_link further down then clears both.
        g.set_single_link(home1, Link::TeleportsTo, cabin);
        g.set_single_link(cabin, Link::TeleportsFrom, home1);
        g.remove_single_link(home1, Link::NpcMoved);
        // Nothing stood in the way of this link, so no displaced address comes back. It also
        // writes the SuppliedBy end on s2_room, whose only loaded record was a rejected one.
        EXPECT_EQ(g.replace_link(cabin, Link::Supplies, s2_room), LinkReplacement::accepted_with(std::nullopt));
        EXPECT_EQ(g.remove_link(home1, Link::TeleportsTo), cabin);
        EXPECT_FALSE(g.place_decal(cabin, Decal::Char{U'ß'}, 7, 7));
        g.remove_decal(cabin, 1, 1);
        // Starting at 40, 40 and reaching 20 each way, the rectangle covers the decal at 50, 50
        // and misses those at 2, 2 and 7, 7.
        g.remove_decals(cabin, Rectangle{40, 40, 20, 20});
        EXPECT_TRUE(g.set(region, [](Place& p) { p.replace_template(Blueprint::Template{"hall"}); }) == false);
    });
    // The homes and the cabin fall under s1, s2_room falls under s2, and region is its own key.
    // The user's untouched place must not appear.
    EXPECT_EQ(g.dirty_files(), (std::unordered_set<Address>{s1, s2, region}));

    SaveResult saved;
    log_of([&] { saved = g.save(); });
    ASSERT_TRUE(saved.ok());
    std::set<fs::path> written(saved.written.begin(), saved.written.end());
    EXPECT_EQ(written, (std::set<fs::path>{user / Geography::relative_file_path(s1), user / Geography::relative_file_path(s2),
                                           user / Geography::relative_file_path(region)}));
    // The distribution is never written; the user's untouched file is neither rewritten nor replaced.
    EXPECT_EQ(snapshot(dist.path()), dist_before);
    const auto user_after = snapshot(user.path());
    EXPECT_EQ(user_after.at("val/vnei.ron"), user_before.at("val/vnei.ron"));
    // Three files written by the save plus the one that was there before, so the save leaves no
    // extra file behind.
    EXPECT_EQ(user_after.size(), 4u);

    Geography next(user.path());
    std::string err = log_of([&] {
        ASSERT_FALSE(next.add_from_pathbuf(user.path()));
        ASSERT_FALSE(next.add_from_pathbuf(dist.path()));
    });
    // Every place reads back as it was left, also those the run did not touch.
    for (const auto& [address, place] : g.live_places()) EXPECT_EQ(next.get(address), place) << address.to_debug();
    // The loop only proves that nothing was lost or altered. Equal counts rule out extra places in
    // the reloaded store.
    EXPECT_EQ(next.live_places().size(), g.live_places().size());
    EXPECT_EQ(next.rejected_places().size(), 1u);
    EXPECT_NE(err.find("Skipped " + s2_room.to_debug() + ": hand-made mistake"), std::string::npos);

    // A few records spelled out.
    const Place c = next.get(cabin);
    EXPECT_EQ(c.name, "Cabin");
    EXPECT_EQ(c.decals, (Decals{{{2, 2}, Decal::Bad{}}, {{7, 7}, Decal::Char{U'ß'}}}));
    EXPECT_EQ(c.links, (Links{{Link::Supplies, s2_room}}));  // the TeleportsFrom end went with remove_link
    EXPECT_EQ(next.get(home0).links, (Links{{Link::NpcMoved, s2}}));
    EXPECT_EQ(next.get(home1).links, Links{});
    // No edit touched this state. It came from the distribution and had to be carried into the
    // user's file along with home1's changed links.
    EXPECT_EQ(next.get(home1).state, PlaceState::Visited);
    EXPECT_EQ(next.get(s2).lineage, family);
    EXPECT_EQ(next.get(home0).knowledge->entries.at(Expertise::Storyteller{"tides", 0}), s2);
    // The record of s1 was not edited either, but its file was dirty, so its policy and comment
    // must survive the save too.
    EXPECT_EQ(next.get(s1).edit_policy, EditPolicy::password("pw"));
    EXPECT_EQ(next.get(s1).comment, "the first town");
    EXPECT_EQ(next.get(region).interior, (std::vector<Blueprint>{Blueprint::Template{"hall"}}));
    // The link made s2_room live in the user's file; the distribution's rejected record is still set aside.
    EXPECT_EQ(next.get(s2_room).links, (Links{{Link::SuppliedBy, cabin}}));
    // Live and rejected records are held apart, so one address can be in both at once.
    EXPECT_EQ(next.rejected_places().at(s2_room).reject, "hand-made mistake");
}

}  // namespace
}  // namespace brennic
