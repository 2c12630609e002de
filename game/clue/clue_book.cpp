/*
 * Moves one wrapping index through the clue list, turns it into the panel's texts, and builds the
 * solution offers that the player's actions raise. The list can be replaced without touching the
 * index, so code that reads a clue through it must check the range first, as clue_markup does.
 */
#include "game/clue/clue_book.h"

namespace brennic::game {

void ClueBook::page_left() { index = index == 0 ? clues.size() - 1 : index - 1; }

// The >= also catches an index left beyond the end: with 3 clues, 7 goes straight to 0.
void ClueBook::page_right() { index = index >= clues.size() - 1 ? 0 : index + 1; }

std::vector<std::string> ClueBook::position_values() const {
    return {std::to_string(index + 1), std::to_string(clues.size())};
}

Markup ClueBook::clue_markup() const {
    if (index < clues.size()) return Markup(clues[index].text);
    return Markup("|hNo more clues");
}

// Keeps the given order, on which the meaning of the index depends.
std::vector<ClueBook::Clue> ClueBook::from_current(
    const std::vector<std::tuple<Address, Puzzle, std::string>>& current) {
    std::vector<Clue> out;
    out.reserve(current.size());
    for (const auto& [address, puzzle, text] : current) out.push_back({address, puzzle, text});
    return out;
}

namespace clue {

SolutionEvent jaunt_offer() { return {Solution::Jaunt{}, std::nullopt}; }

SolutionEvent room_entered_offer(const RoomInfo& room) {
    return {Solution::EnterRoom{RoomCondition::Any{}}, room};
}

SolutionEvent room_interacted_offer(const RoomInfo& room) {
    return {Solution::InteractWithRoom{RoomCondition::Any{}}, room};
}

SolutionEvent puzzle_attempted_offer(const std::optional<RoomInfo>& room, std::string text) {
    return {Solution::ProvideSecret{std::move(text)}, room};
}

std::string evicted_line(const Address& address, Puzzle puzzle) {
    return "Evicted an incorrect solution for puzzle " + std::string(to_string(puzzle)) + " at " + address.to_debug();
}

}  // namespace clue

}  // namespace brennic::game
