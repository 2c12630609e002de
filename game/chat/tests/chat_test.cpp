/*
 * These tests drive a Chat on a clock they set by hand and check how messages are capped, expired,
 * drawn and printed. Fixture owns both the time and the chat, whose clock callback reads that
 * time, so moving `now` ages every stored message at once. Most tests add messages, shift the
 * time, call expire() and compare the keys left in order. The drawing test builds a small
 * catalogue in place and turns the stored messages into markup, where keys are looked up for the
 * first time. The last test pins the exact debug text, which depends on the fixture's start time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fatal.h"
#include "core/log.h"
#include "game/chat/chat.h"

namespace brennic {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

const Voice kHint = Voice::of(Voice::Kind::Hint);
const Voice kSong = Voice::of(Voice::Kind::Song);

// A chat whose clock reads `now`, which the test moves.
struct Fixture {
    std::chrono::system_clock::time_point now{std::chrono::seconds(1'700'000'000)};
    Chat chat;
    Fixture() {
        // The callback holds a pointer to this Fixture, so a copied or moved one would still read
        // the time of the original. Each test keeps its Fixture as a local and never passes it on.
        chat.clock = [this] { return now; };
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const ChatMessage& m : chat.messages) out.push_back(m.key);
        return out;
    }
};

TEST(ChatTest, KeepsTheSixNewestInOrder) {
    Fixture f;
    for (int i = 1; i <= 7; ++i) {
        f.chat.add_message("k" + std::to_string(i), {std::to_string(i)}, kHint);
        // The step gives each message its own timestamp and leaves the clock 1 ms past the last
        // one, hence `now - 1ms` below.
        f.now += 1ms;
    }
    EXPECT_EQ(f.keys(), (std::vector<std::string>{"k2", "k3", "k4", "k5", "k6", "k7"}));
    const ChatMessage& last = f.chat.messages.back();
    EXPECT_FALSE(last.is_literal);
    EXPECT_EQ(last.vars, std::vector<std::string>{"7"});
    EXPECT_EQ(last.voice, kHint);
    EXPECT_EQ(last.timestamp, f.now - 1ms);
}

TEST(ChatTest, MessageLeavesOnceElevenWholeSecondsOld) {
    struct Case {
        std::chrono::milliseconds age;
        bool stays;
    };
    // Only whole seconds count: 10'999 ms is still 10 and stays, while 11'000 ms is 11 and goes.
    const std::vector<Case> cases = {
        {0ms, true}, {10'000ms, true}, {10'900ms, true}, {10'999ms, true}, {11'000ms, false}, {60'000ms, false},
        // The clock was set back: the age cannot be told, so the message stays.
        {-5'000ms, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.chat.add_message("song:Start", {}, kSong);
        f.now += c.age;
        EXPECT_EQ(f.chat.expire(), c.stays ? 0u : 1u) << c.age.count();
        EXPECT_EQ(f.chat.messages.size(), c.stays ? 1u : 0u) << c.age.count();
    }
}

TEST(ChatTest, ExpiresEveryOldMessageAtTheFrontInOneRun) {
    Fixture f;
    for (const char* key : {"a", "b", "c"}) f.chat.add_message(key, {}, kHint);
    f.now += 5s;
    f.chat.add_message("young", {}, kHint);
    // Now a, b and c are 5 + 6 = 11 s old and go, while "young" is 6 s old and stops the run.
    f.now += 6s;
    log::Capture capture;
    EXPECT_EQ(f.chat.expire(), 3u);
    EXPECT_EQ(f.keys(), std::vector<std::string>{"young"});
    size_t lines = 0;
    for (const std::string& line : capture.lines()) lines += line.find("Chat expired: ") != std::string::npos;
    EXPECT_EQ(lines, 3u);
    // The last captured line mentions a message that was kept, so it is not one of the three
    // expiry lines.
    EXPECT_THAT(capture.lines().back(), HasSubstr("key: \"young\""));
    // Nothing more to drop: no change.
    EXPECT_EQ(f.chat.expire(), 0u);
}

TEST(ChatTest, OnlyTheFrontIsTested) {
    Fixture f;
    f.chat.add_message("ahead", {}, kHint);
    f.now -= 30s;  // the clock is set back; the next message looks older than the first
    f.chat.add_message("behind", {}, kHint);
    // The clock is now 18 s before "ahead" was added and 12 s after "behind". The second is over
    // the limit, but the front one stays and so shields it.
    f.now += 12s;
    EXPECT_EQ(f.chat.expire(), 0u);
    EXPECT_EQ(f.keys(), (std::vector<std::string>{"ahead", "behind"}));
}

TEST(ChatTest, MarkupsFillValuesAsTypedText) {
    const Messages catalogue = Messages::from_str(R"((lang: "en", star_name: "", lineage_name: "",
        professions: {}, actions: {}, action_obstacles: {},
        fixed: { "song:Birth": "|s~1 is born.", "hint:Plain": "|hNo values here." }))");
    Fixture f;
    // The value holds both a voice mark and a placeholder, and neither is interpreted: the filled
    // text shows "|q~2" letter by letter.
    f.chat.add_message("song:Birth", {"|q~2"}, kHint);  // the voice is stored but not drawn
    f.chat.add_message("hint:Plain", {"ignored"}, kHint);
    // A literal message uses its key as the template itself, so this text needs no catalogue
    // entry. Its own voice is drawn, giving the "|s" checked below.
    f.chat.messages.push_back(ChatMessage{true, "Literal ~1", {"x"}, kSong, f.now});
    const std::vector<Markup> lines = f.chat.markups(catalogue);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].spans().at(1).text, "|q~2 is born.");
    EXPECT_EQ(lines[0].spans().at(1).voice, kSong);
    EXPECT_EQ(lines[1].to_string(), "|hNo values here.");
    EXPECT_EQ(lines[2].to_string(), "|sLiteral x");

    // A key the catalogue lacks stops when the chat is drawn, not when it is added.
    f.chat.add_message("hint:Missing", {}, kHint);
    try {
        (void)f.chat.markups(catalogue);
        ADD_FAILURE() << "a missing key did not stop";
    } catch (const Fatal& e) {
        EXPECT_EQ(std::string(e.what()), "Fixed key hint:Missing not found in messages file");
    }
}

TEST(ChatTest, DebugFormNamesEveryField) {
    Fixture f;
    f.chat.add_message("song:Birth", {"Ash \"A\""}, Voice::of(Division::Settlement));
    EXPECT_EQ(to_string(f.chat.messages),
              "[ChatMessage { is_literal: false, key: \"song:Birth\", vars: [\"Ash \\\"A\\\"\"], "
              "voice: Division(Settlement), timestamp: SystemTime { secs: 1700000000, nanos: 0 } }]");
}

}  // namespace
}  // namespace brennic
