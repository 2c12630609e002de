#pragma once
// The player's puzzle progress: the puzzles being worked on and the unlocks earned.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/geography/puzzle.h"
#include "world/geography/solution.h"

namespace brennic {

class Geography;

// One puzzle of one place.
using PuzzleKey = std::pair<Address, Puzzle>;

struct PuzzleKeyHash {
    size_t operator()(const PuzzleKey& k) const noexcept {
        return std::hash<Address>{}(k.first) * 31 + static_cast<size_t>(k.second);
    }
};

struct SecretRegister {
    // Where the puzzle was taken on (the secret holder's room) and the text that came with it.
    using Origin = std::pair<Address, std::string>;
    // Insertion-ordered: the clue book lists puzzles in the order they were set.
    using Current = tsl::ordered_map<PuzzleKey, Origin, PuzzleKeyHash>;
    using Unlocked = std::unordered_map<PuzzleKey, Unlock, PuzzleKeyHash>;

    Current current;
    Unlocked unlocked;

    bool empty() const { return current.empty() && unlocked.empty(); }

    // The current puzzles with their texts, in the order they were set.
    std::vector<std::tuple<Address, Puzzle, std::string>> get_current() const;
    // Sets the player a puzzle; one already current keeps its position and takes the new values.
    void push(const Address& address, Puzzle puzzle, const Address& origin, std::string text);
    // Whether a stored unlock opens the place's solution for the letter.
    bool is_unlocked(const Geography& geography, const Address& address, Puzzle puzzle) const;
    // Keeps the unlock when it opens the place's solution.
    bool unlock(const Geography& geography, const Address& address, Puzzle puzzle, const Unlock& unlock);

    struct Outcome {
        std::vector<PuzzleKey> revealed;
        std::vector<PuzzleKey> evicted;
    };
    // Tries an offered solution against the puzzles of `room` (the room the player stood in when
    // offering it) and every current puzzle.
    Outcome unlock_current(const Geography& geography, const std::optional<RoomInfo>& room, const Solution& offered);

    friend bool operator==(const SecretRegister& a, const SecretRegister& b) {
        return a.current == b.current && a.unlocked == b.unlocked;
    }
};

namespace ron {
template <>
struct Codec<SecretRegister> {
    static SecretRegister decode(const Value& v, const Ctx& ctx);
    static Value encode(const SecretRegister& r);
};
}  // namespace ron

}  // namespace brennic
