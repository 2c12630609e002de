/*
 * Checks lookups, level limits, document parsing and file loading against a small document built
 * in memory, not the shipped catalogue. The first tests parse that document with from_str, while
 * the file tests write it to a directory of their own and read it through load and try_load.
 * Expected stops are compared by their wording, which stop_message takes out of the Fatal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/fatal.h"
#include "core/log.h"
#include "game/messages/messages.h"
#include "ron/error.h"

namespace brennic {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The required fields; `extra` is spliced in before the closing parenthesis.
std::string catalogue(const std::string& name = "Messages", const std::string& extra = "") {
    // The raw string needs its own delimiter because the Seed-picker text contains a parenthesis
    // followed by a quote, which would end a plain one. An empty name gives an unnamed structure.
    // `extra` follows a comma, so it starts with a field and not with a separator.
    return name + R"ron((
        lang: "en_GB",
        star_name: "Star",
        lineage_name: "Line",
        professions: {
            Botanist: { Beginner: "Seed-picker (<XP>)", Initiate: "Leaf-reader" },
            Maker: { Master: "Master maker" },
        },
        actions: { Reply(0): "Answer", Leave: "Leave", Leave: "Go away", UnlockPuzzle(C): "Try C" },
        action_obstacles: { SuitableItemNotStashed(Botanist): "No plant", EmptyPouch: "Empty" },
        fixed: { "title:ExaminePouch": "In the pouch", "ui:Broken": "~x marks" },
        )ron" + extra + ")";
}

// Catches Fatal alone; an exception of another type, such as ron::Error, leaves the function and
// fails the test.
std::string stop_message(const std::function<void()>& f) {
    try {
        f();
    } catch (const Fatal& e) {
        return e.what();
    }
    // Differs from every expected message, so a call that returns normally fails the comparison.
    return "(no stop)";
}

TEST(MessagesTest, LooksUpByKeyActionAndObstacle) {
    const Messages m = Messages::from_str(catalogue());
    EXPECT_EQ(m.lang, "en_GB");
    EXPECT_EQ(m.get_fixed("title:ExaminePouch").to_string(), "In the pouch");
    // The argument is part of the key: Reply(0) is found here, while Reply(1) is missing in the
    // next test.
    EXPECT_EQ(m.get_action(Action::reply(0)).to_string(), "Answer");
    EXPECT_EQ(m.get_action(Action::unlock_puzzle(Puzzle::C)).to_string(), "Try C");
    // A key written twice keeps the later text.
    EXPECT_EQ(m.get_action(Action::Kind::Leave).to_string(), "Go away");
    EXPECT_EQ(m.get_action_obstacle(ActionObstacle::suitable_item_not_stashed(Profession::Botanist)).to_string(),
              "No plant");
}

TEST(MessagesTest, MissingEntriesStopWithTheirMessages) {
    const Messages m = Messages::from_str(catalogue());
    struct Case {
        // Held as a function so that the lookup throws inside stop_message and not while the list
        // is being built.
        std::function<void()> lookup;
        std::string message;
    };
    const std::vector<Case> cases = {
        // Case counts.
        {[&] { (void)m.get_fixed("Title:ExaminePouch"); },
         "Fixed key Title:ExaminePouch not found in messages file"},
        {[&] { (void)m.get_action(Action::reply(1)); }, "Action Reply(1) not found in messages file"},
        {[&] { (void)m.get_action(Action::adopt_profession(Profession::Maker)); },
         "Action AdoptProfession(Maker) not found in messages file"},
        {[&] { (void)m.get_action(Action::unlock_puzzle(Puzzle::A)); },
         "Action UnlockPuzzle(A) not found in messages file"},
        {[&] { (void)m.get_action_obstacle(ActionObstacle::suitable_item_not_stashed(Profession::Maker)); },
         "Action obstacle SuitableItemNotStashed(Maker) not found in messages file"},
        {[&] { (void)m.get_action_obstacle(ActionObstacle::Kind::NoEditPermission); },
         "Action obstacle NoEditPermission not found in messages file"},
        // Broken markup in a catalogue text stops where it is filled.
        {[&] { (void)m.get_fixed("ui:Broken").with_vars(std::vector<std::string>{}); },
         "variable substitution must be ~0 to ~9"},
    };
    for (const Case& c : cases) EXPECT_EQ(stop_message(c.lookup), c.message);
}

TEST(MessagesTest, ProfessionLevelFollowsTheCount) {
    // The counts stand on both sides of each limit, such as 499 for Adept and 500 for Master, and
    // the largest uint64_t shows that Elder has no upper end.
    const std::vector<std::pair<uint64_t, ProfessionLevel>> levels = {
        {0, ProfessionLevel::Default},     {1, ProfessionLevel::Beginner},     {9, ProfessionLevel::Beginner},
        {10, ProfessionLevel::Initiate},   {19, ProfessionLevel::Initiate},    {20, ProfessionLevel::Apprentice},
        {49, ProfessionLevel::Apprentice}, {50, ProfessionLevel::Journeyman},  {99, ProfessionLevel::Journeyman},
        {100, ProfessionLevel::Adept},     {499, ProfessionLevel::Adept},      {500, ProfessionLevel::Master},
        {1999, ProfessionLevel::Master},   {2000, ProfessionLevel::Elder},     {UINT64_MAX, ProfessionLevel::Elder},
    };
    for (const auto& [count, level] : levels) EXPECT_EQ(Messages::level_for_count(count), level) << count;

    const Messages m = Messages::from_str(catalogue());
    // A count of 3 selects Beginner, but the number is not filled in by the lookup: the text still
    // holds "<XP>" until with_values puts the 3 there.
    EXPECT_EQ(m.get_profession_level(Profession::Botanist, 3)->with_values({{"XP", "3"}}).to_string(),
              "Seed-picker (3)");
    EXPECT_EQ(m.get_profession_level(Profession::Botanist, 10)->to_string(), "Leaf-reader");
    // A level the map lacks gives nothing, even with lower levels present; so does a profession
    // without an entry.
    EXPECT_FALSE(m.get_profession_level(Profession::Botanist, 0));
    EXPECT_FALSE(m.get_profession_level(Profession::Botanist, 20));
    // 499 is still Adept and Maker has a name for Master alone, so one more object makes the
    // difference.
    EXPECT_FALSE(m.get_profession_level(Profession::Maker, 499));
    EXPECT_TRUE(m.get_profession_level(Profession::Maker, 500));
    EXPECT_FALSE(m.get_profession_level(Profession::Zoologist, 5));
}

TEST(MessagesTest, DocumentShape) {
    struct Case {
        std::string text;
        bool loads;
    };
    std::string without_star = catalogue();
    // The erased length comes from a second spelling of the field, which must match the one in
    // catalogue() character for character, or the cut leaves a broken document that fails for the
    // wrong reason.
    without_star.erase(without_star.find("star_name"), std::string("star_name: \"Star\",").size());
    // Each case departs from a valid document in one way. An unknown field is ignored, but another
    // structure name, a missing or repeated field, text after the end and an unknown action or
    // level are all refused.
    const std::vector<Case> cases = {
        {catalogue(), true},
        {catalogue(""), true},  // no structure name
        {catalogue("Messages", "comment: [1, (a: 2)],"), true},
        {catalogue("Catalogue"), false},
        {without_star, false},
        {catalogue("Messages", "fixed: {},"), false},
        {catalogue("Messages", "") + " trailing", false},
        {R"(Messages(lang: "en", star_name: "", lineage_name: "", professions: {}, action_obstacles: {},
            fixed: {}, actions: { Dance: "x" }))", false},
        {R"(Messages(lang: "en", star_name: "", lineage_name: "", professions: { Botanist: { Novice: "x" } },
            action_obstacles: {}, fixed: {}, actions: {}))", false},
    };
    for (const Case& c : cases) {
        // Only ron::Error counts as a refusal; any other exception ends the test as a failure.
        bool loaded = true;
        try {
            (void)Messages::from_str(c.text);
        } catch (const ron::Error&) {
            loaded = false;
        }
        EXPECT_EQ(loaded, c.loads) << c.text;
    }
}

class MessagesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time from sharing, and
        // then deleting, one directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("brennic-messages-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // Also runs after a failed assertion in the test body, so the files do not pile up.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir_ / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned and read.
        std::ofstream(p) << text;
        return p;
    }
    std::filesystem::path dir_;
};

TEST_F(MessagesFileTest, LoadsAFile) {
    const Messages m = Messages::load(write("en_GB.messages.ron", catalogue()));
    EXPECT_EQ(m.get_fixed("title:ExaminePouch").to_string(), "In the pouch");
}

TEST_F(MessagesFileTest, MissingOrBrokenFilesStopOrStayUnavailable) {
    // Nothing writes this file in this test, so the path stays missing inside a directory that
    // exists.
    const std::filesystem::path missing = dir_ / "en_GB.messages.ron";
    EXPECT_THAT(stop_message([&] { (void)Messages::load(missing); }),
                StartsWith("Could not find \"" + missing.string() + "\""));
    // The document is well formed but has the wrong structure name, so the error points at its
    // very start, 1:1.
    const std::filesystem::path broken = write("broken.messages.ron", catalogue("Catalogue"));
    EXPECT_THAT(stop_message([&] { (void)Messages::load(broken); }),
                StartsWith("Could not read \"" + broken.string() + "\": 1:1"));
    // The directory exists, so the search for the path succeeds and the stop comes from reading
    // it.
    EXPECT_THAT(stop_message([&] { (void)Messages::load(dir_); }), StartsWith("Could not read"));

    // The catalogue never becomes available; the failure is in the log.
    log::Capture capture;
    // try_load turns the Fatal into an empty result and a log entry. The capture has to exist
    // before these calls, and it collects both failures, so the two checks below search the same
    // text.
    EXPECT_FALSE(Messages::try_load(missing));
    EXPECT_FALSE(Messages::try_load(broken));
    EXPECT_THAT(capture.text(), HasSubstr("Could not find"));
    EXPECT_THAT(capture.text(), HasSubstr("Could not read"));
}

}  // namespace
}  // namespace brennic
