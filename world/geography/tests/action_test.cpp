/*
 * Checks how actions, their obstacles and the options built from them behave, and how they are
 * stored as RON text. One helper produces an action of each kind, and the obstacle and round-trip
 * tests both run over its result. Obstacles are compared with a hand-written table, while stored
 * forms are written, read back and compared with the original value. The remaining cases feed the
 * reader malformed text and use actions and obstacles as hash set elements.
 */
#include "world/geography/action.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace brennic {
namespace {

using A = Action::Kind;
using O = ActionObstacle::Kind;

// Casts each index below kCount to a kind, so it relies on the kinds being numbered from 0 without
// gaps.
std::vector<Action> every_action() {
    std::vector<Action> out;
    for (size_t i = 0; i < Action::kCount; ++i) out.emplace_back(static_cast<A>(i));
    return out;
}

TEST(Action, ObstacleTable) {
    // Bare kinds convert implicitly to Action and ActionObstacle here. The obstacles are compared
    // as vectors, so their order matters as well as their presence.
    const std::vector<std::pair<Action, std::vector<ActionObstacle>>> table = {
        {A::Birth, {O::NoNPCAvailable}},
        {A::ClaimSettlement, {O::ForeignSettlement, O::ClaimedSettlement}},
        {A::JumpToAddress, {O::NoRememberedAddresses}},
        {A::RenameRoom, {O::NoEditPermission, O::UnclaimedSettlement, O::ForeignSettlement}},
        {A::DescribeRoom, {O::NoEditPermission, O::UnclaimedSettlement, O::ForeignSettlement}},
        {A::ReplaceTemplate, {O::NoEditPermission, O::UnclaimedSettlement, O::ForeignSettlement}},
        {A::ReplaceScriptLine, {O::NoEditPermission, O::UnclaimedSettlement, O::ForeignSettlement}},
        {A::ChangeRoomInterior, {O::NoEditPermission, O::UnclaimedSettlement, O::ForeignSettlement}},
        {A::ExaminePouch, {O::EmptyPouch}},
        {Action::adopt_profession(Profession::Maker),
         {O::HasSpeciality, ActionObstacle::suitable_item_not_stashed(Profession::Maker)}},
        {A::AdoptSpeciality, {O::NoSpeciality}},
        {A::AcceptSpeciality, {O::SpecialityItemNotStashed}},
    };
    // Holds kinds rather than whole actions, so the single Maker row covers AdoptProfession
    // whatever its payload.
    std::unordered_set<A> listed;
    for (const auto& [action, obstacles] : table) {
        EXPECT_EQ(action.get_obstacles(), obstacles) << action.to_string();
        listed.insert(action.kind);
    }
    // A kind missing from the table must have no obstacles, so giving a kind its first obstacle
    // means adding a row above.
    for (const Action& a : every_action())
        if (!listed.count(a.kind)) {
            EXPECT_TRUE(a.get_obstacles().empty()) << a.to_string();
        }
    // The profession travels into the obstacle.
    EXPECT_NE(Action::adopt_profession(Profession::Maker).get_obstacles(),
              Action::adopt_profession(Profession::Botanist).get_obstacles());
}

TEST(ActionOption, Building) {
    const Voice v = Voice::of(Voice::Kind::Prompt);
    const ActionOption leave = ActionOption::make(A::Leave, v);
    EXPECT_TRUE(leave.obstacles.empty());
    EXPECT_FALSE(leave.message);
    EXPECT_EQ(leave.voice, v);

    const ActionOption claim = ActionOption::make(A::ClaimSettlement, v).with_message("first").with_message("second");
    EXPECT_EQ(claim.message, "second");
    // Passing the option its own two obstacles gives four: with_obstacles appends and keeps
    // duplicates, whereas with_message replaces the earlier text.
    const ActionOption twice = claim.with_obstacles(claim.obstacles);
    EXPECT_EQ(twice.obstacles, (std::vector<ActionObstacle>{O::ForeignSettlement, O::ClaimedSettlement,
                                                            O::ForeignSettlement, O::ClaimedSettlement}));
    EXPECT_EQ(claim.obstacles.size(), 2u);  // the original is untouched
}

TEST(Action, StoredFormsRoundTrip) {
    std::vector<Action> all = every_action();
    // This is 2^64 - 1, the largest 64-bit unsigned value, which would not survive a detour
    // through a signed or floating-point type.
    all.push_back(Action::reply(18446744073709551615ull));
    all.push_back(Action::return_to_address(3));
    all.push_back(Action::adopt_profession(Profession::Portal));
    all.push_back(Action::unlock_puzzle(Puzzle::H));
    for (const Action& a : all) {
        const std::string text = ron::write_pretty_body(ron::encode(a));
        EXPECT_EQ(text, a.to_string());  // stored and debug forms agree for these payloads
        EXPECT_EQ(ron::from_str<Action>(text), a) << text;
    }
    // Literal texts pin the spelling itself; a round trip alone would still pass if writer and
    // reader changed together.
    EXPECT_EQ(ron::from_str<Action>("AdoptProfession(Botanist)"), Action::adopt_profession(Profession::Botanist));
    EXPECT_EQ(ron::from_str<Action>("UnlockPuzzle(C)"), Action::unlock_puzzle(Puzzle::C));
    EXPECT_EQ(Action::reply(2).to_string(), "Reply(2)");
}

TEST(Action, ReaderErrors) {
    // In order: a payload of the wrong type, a missing payload, a puzzle letter in the wrong case,
    // an unknown profession, and a payload on a kind that takes none.
    for (const char* bad : {"Reply(\"one\")", "Reply", "UnlockPuzzle(c)", "AdoptProfession(Baker)", "Leave(1)"})
        EXPECT_THROW(ron::from_str<Action>(bad), ron::Error) << bad;
    // Caught by hand because the error's kind and message are inspected; ADD_FAILURE covers the
    // case where nothing is thrown.
    try {
        ron::from_str<Action>("Fly");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
        EXPECT_NE(e.message().find("`LocateSettlement`"), std::string::npos);
        // Needs these two names to stand next to each other in the message, joined by "or", so it
        // is sensitive to the order in which kinds are listed.
        EXPECT_NE(e.message().find("`TeleportByInput` or `Leave`"), std::string::npos) << e.message();
    }
}

TEST(ActionObstacle, StoredForms) {
    EXPECT_EQ(ron::from_str<ActionObstacle>("SuitableItemNotStashed(Maker)"),
              ActionObstacle::suitable_item_not_stashed(Profession::Maker));
    EXPECT_EQ(ron::from_str<ActionObstacle>("NoNPCAvailable"), ActionObstacle(O::NoNPCAvailable));
    EXPECT_EQ(ActionObstacle::suitable_item_not_stashed(Profession::Maker).to_string(),
              "SuitableItemNotStashed(Maker)");
    EXPECT_THROW(ron::from_str<ActionObstacle>("SuitableItemNotStashed"), ron::Error);
    EXPECT_THROW(ron::from_str<ActionObstacle>("Blocked"), ron::Error);
    // Catalogue keys: usable in a hash map with payloads told apart.
    std::unordered_set<ActionObstacle> keys = {ActionObstacle::suitable_item_not_stashed(Profession::Maker),
                                               ActionObstacle::suitable_item_not_stashed(Profession::Botanist),
                                               O::EmptyPouch};
    // Equality decides the size: were payloads ignored, the two SuitableItemNotStashed entries
    // would merge and leave 2.
    EXPECT_EQ(keys.size(), 3u);
    std::unordered_set<Action> actions = {Action::reply(1), Action::reply(2), A::Leave};
    EXPECT_EQ(actions.size(), 3u);
}

}  // namespace
}  // namespace brennic
