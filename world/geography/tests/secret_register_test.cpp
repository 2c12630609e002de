/*
 * Drives the register that keeps current puzzles and stored unlocks, against a geography that
 * holds the solutions. A puzzle is pushed with an origin and a text; an attempt then tries the
 * current puzzles and those of the given room, and success moves a puzzle from current to
 * unlocked. A stored unlock counts only if it fits its place, so tests set the solution before
 * they attempt or query. Outcomes list the revealed and evicted keys, and the captured log shows
 * which path was taken.
 */
#include "core/log.h"
#include "world/geography/secret_register.h"

#include <gtest/gtest.h>

#include "world/geography/geography.h"
#include "world/geography/tests/geography_test_util.h"

namespace brennic {
namespace {

using test::kSettlement;
constexpr auto room = &test::settlement_room;

// The seed and shape stay at their defaults; these tests depend on address and style.
RoomInfo info(const Address& a, RoomStyle style = RoomStyle::Kind::Home) {
    RoomInfo r;
    r.address = a;
    r.style = style;
    return r;
}

class SecretRegisterTest : public testing::Test {
protected:
    // Stores the solution in the geography, not in the register, which is why attempts and queries
    // are given the geography.
    void solve(const Address& a, Puzzle p, Solution s) {
        geography.set(a, [&](Place& place) { place.solutions[p] = s; });
    }
    // Runs an attempt, returning its outcome and what it printed.
    std::pair<SecretRegister::Outcome, std::string> attempt(const std::optional<RoomInfo>& where, const Solution& s) {
        // Capturing around the single call keeps earlier output out of the result. The outcome is
        // stored first so that the capture is taken once the attempt has finished.
        log::start_capture();
        auto outcome = secrets.unlock_current(geography, where, s);
        return {outcome, log::take_capture()};
    }
    void push(const Address& a, Puzzle p, const Address& origin, const std::string& text) {
        // The captured line is dropped, which keeps the message about adding a puzzle out of the
        // test output.
        log::start_capture();
        secrets.push(a, p, origin, text);
        log::take_capture();
    }

    Geography geography;
    SecretRegister secrets;
    // Three different rooms: most tests put the puzzle in `puzzle_place`, take it on at `holder`,
    // and use `elsewhere` for a place unrelated to it.
    const Address holder = room("frevumbow-dludupok");
    const Address puzzle_place = room("zawugnapew-taveszsey");
    const Address elsewhere = room("glandhitaw-knojipok");
};

TEST_F(SecretRegisterTest, PushKeepsPositionAndReplacesValues) {
    log::start_capture();
    secrets.push(puzzle_place, Puzzle::A, holder, "one");
    const std::string line = log::take_capture();
    EXPECT_EQ(line, "Adding " + puzzle_place.to_debug() + "/A to the list.\n");
    push(elsewhere, Puzzle::B, holder, "two");
    // Same address and puzzle as the first push, so text and origin are replaced while the entry
    // keeps its place before "two".
    push(puzzle_place, Puzzle::A, elsewhere, "three");
    const auto current = secrets.get_current();
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(current[0], std::make_tuple(puzzle_place, Puzzle::A, std::string("three")));
    EXPECT_EQ(current[1], std::make_tuple(elsewhere, Puzzle::B, std::string("two")));
    // The stored pair is origin and text, so `first` shows that the origin was replaced as well.
    EXPECT_EQ(secrets.current.at(PuzzleKey{puzzle_place, Puzzle::A}).first, elsewhere);
}

TEST_F(SecretRegisterTest, SuccessfulUnlockMovesThePuzzleFromCurrentToUnlocked) {
    solve(puzzle_place, Puzzle::A, Solution::Jaunt{});
    // The solvable puzzle sits between two without a solution. This shows that a failure does not
    // end the attempt and that removing the middle entry keeps the others in order.
    push(elsewhere, Puzzle::C, holder, "first");
    push(puzzle_place, Puzzle::A, holder, "second");
    push(elsewhere, Puzzle::D, holder, "third");
    // A stored solution alone does not unlock anything.
    EXPECT_FALSE(secrets.is_unlocked(geography, puzzle_place, Puzzle::A));

    // Without a room, just the current puzzles are tried.
    const auto [outcome, out] = attempt(std::nullopt, Solution::Jaunt{});
    ASSERT_EQ(outcome.revealed, std::vector<PuzzleKey>{PuzzleKey(puzzle_place, Puzzle::A)});
    EXPECT_TRUE(outcome.evicted.empty());
    EXPECT_NE(out.find("We've got an unlock!\n"), std::string::npos);
    EXPECT_NE(out.find("Unlock successed!\n"), std::string::npos);
    EXPECT_NE(out.find("No solution.\n"), std::string::npos);
    EXPECT_TRUE(secrets.is_unlocked(geography, puzzle_place, Puzzle::A));
    const auto current = secrets.get_current();
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(std::get<2>(current[0]), "first");
    EXPECT_EQ(std::get<2>(current[1]), "third");
}

TEST_F(SecretRegisterTest, CurrentPuzzleWithAStoredUnlockIsEvictedAndNotTried) {
    solve(puzzle_place, Puzzle::A, Solution::Jaunt{});
    const Unlock u = Solution(Solution::Jaunt{}).get_unlock(puzzle_place, Puzzle::A, holder);
    // Writing to the map directly puts the key in both places at once, a state that a successful
    // attempt does not leave behind.
    secrets.unlocked[PuzzleKey{puzzle_place, Puzzle::A}] = u;
    push(puzzle_place, Puzzle::A, holder, "again");

    const auto [outcome, out] = attempt(std::nullopt, Solution::Jaunt{});
    // Eviction removes the stored unlock and keeps the current entry. The puzzle is skipped for
    // the rest of this attempt although the solution would fit.
    EXPECT_EQ(outcome.evicted, std::vector<PuzzleKey>{PuzzleKey(puzzle_place, Puzzle::A)});
    EXPECT_TRUE(outcome.revealed.empty());
    EXPECT_TRUE(secrets.unlocked.empty());
    EXPECT_EQ(secrets.current.size(), 1u);
    EXPECT_EQ(out.find("Looking at puzzle"), std::string::npos) << out;

    // The next attempt tries it again.
    const auto [second, out2] = attempt(std::nullopt, Solution::Jaunt{});
    EXPECT_EQ(second.revealed.size(), 1u);
    EXPECT_TRUE(secrets.current.empty());
}

TEST_F(SecretRegisterTest, RoomPuzzlesAreTriedUnlessAlreadyUnlocked) {
    // Nothing is pushed here; the puzzle is found through the room's own place.
    solve(puzzle_place, Puzzle::B, Solution::EnterRoom{RoomCondition::Any{}});
    const auto [outcome, out] = attempt(info(puzzle_place), Solution::EnterRoom{RoomCondition::Any{}});
    EXPECT_EQ(outcome.revealed, std::vector<PuzzleKey>{PuzzleKey(puzzle_place, Puzzle::B)});
    EXPECT_NE(out.find("Solution for this room/B is EnterRoom(Any)\n"), std::string::npos) << out;

    // The first attempt stored an unlock, so the same room now reveals nothing and its puzzle is
    // not looked at again.
    const auto [again, out2] = attempt(info(puzzle_place), Solution::EnterRoom{RoomCondition::Any{}});
    EXPECT_TRUE(again.revealed.empty());
    EXPECT_EQ(out2.find("Having another look"), std::string::npos) << out2;
}

TEST_F(SecretRegisterTest, InteractingOpensEnterRoomButEnteringNeverOpensInteract) {
    const RoomCondition cond = RoomCondition::Style{RoomStyle::Kind::Home};
    solve(puzzle_place, Puzzle::A, Solution::EnterRoom{cond});
    solve(elsewhere, Puzzle::A, Solution::InteractWithRoom{cond});

    // The room has the right style, so the refusal comes from the kind of action: entering does
    // not satisfy a puzzle that asks for interaction.
    auto [entered, o1] = attempt(info(elsewhere), Solution::EnterRoom{RoomCondition::Any{}});
    EXPECT_TRUE(entered.revealed.empty());
    EXPECT_NE(o1.find("No unlock.\n"), std::string::npos);

    // The attempt brings `Any`, but the stored style condition is the one tested, and this room is
    // a home.
    auto [interacted, o2] = attempt(info(puzzle_place), Solution::InteractWithRoom{RoomCondition::Any{}});
    EXPECT_EQ(interacted.revealed, std::vector<PuzzleKey>{PuzzleKey(puzzle_place, Puzzle::A)});

    // The stored condition decides: a room of another style does not fit.
    solve(holder, Puzzle::A, Solution::EnterRoom{cond});
    // The offered solution equals the stored one, yet it fails because the room is a cabin and the
    // condition asks for a home.
    auto [wrong, o3] = attempt(info(holder, RoomStyle::Kind::Cabin), Solution::EnterRoom{cond});
    EXPECT_TRUE(wrong.revealed.empty());
}

TEST_F(SecretRegisterTest, SecretsCountOnlyAtThePuzzleOrWhereItWasTakenOn) {
    solve(puzzle_place, Puzzle::C, Solution::ProvideSecret{"moth"});
    push(puzzle_place, Puzzle::C, holder, "What flies at night?");

    // The word is right but the room is neither the puzzle's nor the one where it was taken on.
    auto [away, o1] = attempt(info(elsewhere), Solution::ProvideSecret{"moth"});
    EXPECT_TRUE(away.revealed.empty());
    EXPECT_NE(o1.find("No unlock.\n"), std::string::npos);

    // At `holder` the place is accepted and the word is wrong, so a different message appears and
    // the puzzle stays current for another try.
    auto [wrong, o2] = attempt(info(holder), Solution::ProvideSecret{"bat"});
    EXPECT_TRUE(wrong.revealed.empty());
    EXPECT_NE(o2.find("It's good, it's not right!\n"), std::string::npos);
    EXPECT_NE(o2.find("Unlock failed.\n"), std::string::npos);
    EXPECT_EQ(secrets.current.size(), 1u);

    auto [right, o3] = attempt(info(holder), Solution::ProvideSecret{"moth"});
    EXPECT_EQ(right.revealed.size(), 1u);
    EXPECT_TRUE(secrets.is_unlocked(geography, puzzle_place, Puzzle::C));
}

TEST_F(SecretRegisterTest, QuietCases) {
    log::start_capture();
    // The place has no solution for this puzzle, so the unlock fails without printing.
    EXPECT_FALSE(secrets.unlock(geography, puzzle_place, Puzzle::H, Unlock{}));
    EXPECT_EQ(log::take_capture(), "");

    // No current puzzle and no room leave nothing to try, and that must be silent as well.
    const auto [outcome, out] = attempt(std::nullopt, Solution::Jaunt{});
    EXPECT_TRUE(outcome.revealed.empty());
    EXPECT_TRUE(outcome.evicted.empty());
    EXPECT_EQ(out, "");

    // An unlock read from a file that does not fit its place opens nothing.
    solve(puzzle_place, Puzzle::A, Solution::Jaunt{});
    // The unlock was made for `elsewhere` but is filed under `puzzle_place`. Having an entry in
    // the map is not enough; it is checked against the address.
    secrets.unlocked[PuzzleKey{puzzle_place, Puzzle::A}] =
        Solution(Solution::Jaunt{}).get_unlock(elsewhere, Puzzle::A, elsewhere);
    EXPECT_FALSE(secrets.is_unlocked(geography, puzzle_place, Puzzle::A));
}

TEST_F(SecretRegisterTest, StoredForm) {
    // Empty maps are left out of the text, like other default fields.
    EXPECT_EQ(ron::to_string_pretty(SecretRegister{}), "#![enable(implicit_some)]\n()");
    push(puzzle_place, Puzzle::A, holder, "one");
    push(elsewhere, Puzzle::B, holder, "two");
    secrets.unlocked[PuzzleKey{holder, Puzzle::C}] = Solution(Solution::Jaunt{}).get_unlock(holder, Puzzle::C, holder);
    const std::string text = ron::to_string_pretty(secrets);
    // A map key is the pair of address and puzzle, and its value is the origin with the text.
    EXPECT_NE(text.find("(\"" + puzzle_place.to_latin() + "\", A): (\"" + holder.to_latin() + "\", \"one\")"),
              std::string::npos)
        << text;
    const SecretRegister back = ron::from_str<SecretRegister>(text);
    EXPECT_EQ(back, secrets);
    // Equality alone might not reveal a changed order, so the first entry is checked after
    // reading.
    EXPECT_EQ(std::get<2>(back.get_current()[0]), "one");

    // A key with three parts is refused; the extra puzzle is not ignored.
    EXPECT_THROW(ron::from_str<SecretRegister>("(current: {(\"" + holder.to_latin() + "\", A, B): (\"" +
                                               holder.to_latin() + "\", \"x\")})"),
                 ron::Error);
    // Repeating a field is an error even when both maps are empty.
    EXPECT_THROW(ron::from_str<SecretRegister>("(current: {}, current: {})"), ron::Error);
}

}  // namespace
}  // namespace brennic
