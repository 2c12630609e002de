/*
 * Checks how what a family knows, kept on its home place, is joined with the speciality stored at
 * the place that the knowledge points to. The fixture gives each test a new geography; the test
 * fills it through `set` and then asks LineageKnowledge. Calls whose log text matters run inside
 * `quiet`, which replaces `log`, so an expectation on `log` concerns the latest such call. Within
 * one test, state set earlier stays in force for the later steps.
 */
#include "core/log.h"
#include "world/geography/lineage_knowledge.h"

#include <gtest/gtest.h>

#include "world/geography/geography.h"
#include "world/geography/tests/geography_test_util.h"
#include "world/geography/config.h"

namespace brennic {
namespace {

using test::kSettlement;
// A function pointer, so room("frevumbow-dludupok") puts the settlement's five words in front and
// yields a seven-word address.
constexpr auto room = &test::settlement_room;

Speciality teller(const std::string& cycle, uint64_t index) {
    return Speciality::Storyteller{cycle, index, std::nullopt};
}

class LineageKnowledgeTest : public testing::Test {
protected:
    // f must return a value: it is held while the captured text is taken, then handed back.
    template <class F>
    auto quiet(F f) {
        log::start_capture();
        auto result = f();
        log = log::take_capture();
        return result;
    }
    // The family knows story i of the cycle at places[i].
    void knows_stories(const std::string& cycle, std::vector<uint64_t> indices) {
        // Knowledge already present is kept, so a second cycle adds to the first. Each index also
        // selects a place, so it must be below 4, or at() throws.
        geography.set(home, [&](Place& p) {
            if (!p.knowledge) p.knowledge = Knowledge{};
            for (uint64_t i : indices) {
                p.knowledge->set(Expertise::Storyteller{cycle, i}, places.at(i));
            }
        });
        // The other half of a known story: the place itself has to hold it. A later cycle using
        // the same index replaces the speciality set there before.
        for (uint64_t i : indices) geography.set(places.at(i), [&](Place& p) { p.speciality = teller(cycle, i); });
    }

    Geography geography;
    std::string log;
    // Members are built in the order of declaration and `family` is made from `home`, so `home`
    // must stay above it.
    const Address home = room("kiwiknapew-zamfazsey");
    const Lineage family{home};
    const std::vector<Address> places = {room("frevumbow-dludupok"), room("frevumbow-pyosfisf"),
                                         room("frevumbow-dehdolve"), room("frevumbow-vhaybibow")};
};

TEST_F(LineageKnowledgeTest, NoHomePlace) {
    const Expertise e = Expertise::Architect{"hall"};
    EXPECT_EQ(LineageKnowledge::locate_knowledge(family, geography, e), std::nullopt);
    EXPECT_EQ(quiet([&] { return LineageKnowledge::object_knowledge(family, e, geography); }), std::nullopt);
    // The search is logged even when it finds nothing; just the "Found" line is absent.
    EXPECT_EQ(log, "Looking for knowledge of " + e.to_string() + "\n");
    EXPECT_EQ(quiet([&] { return LineageKnowledge::unknown_story(family, geography, "moths", KnowledgeRegister{}); }),
              std::nullopt);
    EXPECT_EQ(log, "");
    EXPECT_EQ(LineageKnowledge::new_story_index(family, geography, "moths"), 0u);
    EXPECT_EQ(LineageKnowledge::get_name(family, geography),
              geography.get_name_or_division(home, Division::Settlement));
    geography.set(home, [](Place& p) { p.name = "The Moth Clan"; });
    EXPECT_EQ(LineageKnowledge::get_name(family, geography), "The Moth Clan");
}

TEST_F(LineageKnowledgeTest, ObjectKnowledge) {
    const Expertise e = Expertise::Architect{"hall"};
    geography.set(home, [&](Place& p) {
        p.knowledge = Knowledge{};
        p.knowledge->set(e, places[0]);
    });
    EXPECT_EQ(LineageKnowledge::locate_knowledge(family, geography, e), places[0]);
    // Knowing where the hall is does not suffice: places[0] holds no speciality yet, so there is
    // no object to return, although its location is found and logged.
    EXPECT_EQ(quiet([&] { return LineageKnowledge::object_knowledge(family, e, geography); }), std::nullopt);
    EXPECT_EQ(log, "Looking for knowledge of " + e.to_string() + "\nFound knowledge of " + e.to_string() + " at " +
                       places[0].to_debug() + "\n");
    geography.set(places[0], [](Place& p) { p.speciality = Speciality::Architect{"hall", std::nullopt, {}}; });
    EXPECT_TRUE(quiet([&] { return LineageKnowledge::object_knowledge(family, e, geography); }));
}

TEST_F(LineageKnowledgeTest, NewStoryIndex) {
    knows_stories("moths", {0, 1, 2});
    // The index is the first one the family lacks: 0, 1 and 2 are known and logged, so 3 is
    // returned.
    EXPECT_EQ(quiet([&] { return LineageKnowledge::new_story_index(family, geography, "moths"); }), 3u);
    EXPECT_EQ(log, "Already knew about Storyteller(\"moths\", 0)\nAlready knew about Storyteller(\"moths\", 1)\n"
                   "Already knew about Storyteller(\"moths\", 2)\n");
    knows_stories("bats", {1, 2});
    // A gap counts at once: 0 is free, so the search ends there without reaching 1 and 2, and logs
    // nothing.
    EXPECT_EQ(quiet([&] { return LineageKnowledge::new_story_index(family, geography, "bats"); }), 0u);
    EXPECT_EQ(log, "");
}

TEST_F(LineageKnowledgeTest, UnknownStory) {
    knows_stories("moths", {0, 1, 2, 3});
    KnowledgeRegister player;
    // Story 0 is registered under another lineage and place, story 1 under the family. Both count
    // as known to the player, which leaves 2 as the first candidate.
    player.add(Expertise::Storyteller{"moths", 0}, Lineage{places[3]}, places[3]);
    player.add(Expertise::Storyteller{"moths", 1}, family, places[1]);
    EXPECT_EQ(quiet([&] { return LineageKnowledge::unknown_story(family, geography, "moths", player); }),
              teller("moths", 2));
    EXPECT_EQ(log, "Don't know about Storyteller(\"moths\", 2)\n");

    // The family still has story 3, which the player lacks too, but the search halts at 2, where
    // the family now has nothing to tell.
    geography.set(home, [&](Place& p) { p.knowledge->entries.erase(Expertise::Storyteller{"moths", 2}); });
    EXPECT_EQ(quiet([&] { return LineageKnowledge::unknown_story(family, geography, "moths", player); }),
              std::nullopt)
        << "the search stops at the first story the player lacks";
}

}  // namespace
}  // namespace brennic
