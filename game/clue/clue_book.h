#pragma once
// The clue book's state and what it shows, as plain values: the clues of the player's current
// puzzles, the page shown, and the offers of a solution that the player's doings make.
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/messages/markup.h"
#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/geography/puzzle.h"
#include "world/geography/solution.h"

namespace brennic::game {

// The clues of the current puzzles, in the secret register's order, and the one shown. The index
// is never reset: after the list shrinks it may lie beyond the end, and the panel stays hidden
// until paging brings it back.
struct ClueBook {
    struct Clue {
        Address address;  // the puzzle's place
        Puzzle puzzle;
        std::string text;  // voiced markup
        friend bool operator==(const Clue&, const Clue&) = default;
    };
    std::vector<Clue> clues;
    size_t index = 0;

    // Back one page, from the first to the last (unsigned wrapping: with no clues it lands on the
    // largest size).
    void page_left();
    // On one page, from the last (or beyond) to the first.
    void page_right();

    // The panel shows while the index names a clue.
    bool panel_shown() const { return index < clues.size(); }
    // The "n of m" line shows only with more than one clue.
    bool position_shown() const { return clues.size() > 1; }
    // The values of the "n of m" line: the page from 1, and the number of clues.
    std::vector<std::string> position_values() const;
    // The clue shown, as authored markup; past the end, "No more clues" in the hint voice.
    Markup clue_markup() const;

    // The book's clues from the register's current puzzles.
    static std::vector<Clue> from_current(const std::vector<std::tuple<Address, Puzzle, std::string>>& current);
};

// What the player offers as a puzzle solution, and the room where it was offered (none for a
// jaunt).
struct SolutionEvent {
    Solution solution;
    std::optional<RoomInfo> room;
};

// A puzzle that an offer unlocked.
struct SecretRevealedEvent {
    Address address;
    Puzzle puzzle;
};

namespace clue {

// The offers the player's doings make.
SolutionEvent jaunt_offer();
SolutionEvent room_entered_offer(const RoomInfo& room);
SolutionEvent room_interacted_offer(const RoomInfo& room);
SolutionEvent puzzle_attempted_offer(const std::optional<RoomInfo>& room, std::string text);

// The error line for a current puzzle whose recorded unlock proved incorrect.
std::string evicted_line(const Address& address, Puzzle puzzle);

}  // namespace clue

}  // namespace brennic::game
