#pragma once
// Every catalogue entry the game looks up, in one place: code that uses a new fixed key, action
// or obstacle adds it here, and a test checks that the catalogue file holds each one with no
// placeholder beyond the values its callers fill in.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "world/geography/action.h"

namespace brennic::catalogue {

// A fixed key and the number of values its callers put into "~1".."~n".
struct FixedKeyUse {
    std::string_view key;
    size_t values = 0;
};

// The fixed keys the game uses.
std::span<const FixedKeyUse> fixed_keys();

// Action texts get one value: the panel's title, or the "prompt:IndividualNamePlaceholder" text.
inline constexpr size_t kActionTextValues = 1;

// Every action value a menu can name: each variant, `Reply` and `ReturnToAddress` with the
// five numbers a menu has keys for, `AdoptProfession` with every profession and `UnlockPuzzle`
// with every letter.
std::vector<Action> used_actions();

// Every obstacle a menu can show, `SuitableItemNotStashed` with every profession. Obstacle texts
// are shown as they stand and take no values.
std::vector<ActionObstacle> used_obstacles();

// The one named value profession level texts may use ("<XP>": the number of known objects).
inline constexpr std::string_view kProfessionLevelValue = "XP";

}  // namespace brennic::catalogue
