#pragma once
// What the character keeps of its conversations, and the marker of the body that places decals.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "world/base/address.h"
#include "world/geography/script.h"

namespace brennic::game {

// On the character: which state each conversation script has reached, per place.
struct Conversations {
    std::optional<Address> current;    // the place whose conversation is going on
    std::map<Address, ScriptKey> states;  // holds `current` whenever it is set

    // Makes the place's conversation current; a conversation already under way there resumes and
    // `initial` is ignored. Returns the key now stored for the place.
    ScriptKey start(const Address& address, const ScriptKey& initial);
    // The current place and, when there is one, its key.
    std::pair<std::optional<Address>, std::optional<ScriptKey>> get_current() const;
    // Moves the current conversation to `key`; needs a current conversation.
    void set_current(const ScriptKey& key);

    // "Conversations { current: ..., states: {...} }".
    std::string to_debug() const;
};

// Marks the body that can place decals (the character).
struct DecalArtist {};

}  // namespace brennic::game
