#pragma once
// The parts of the player's bodies that the world actions read and write: the character's home
// and used supply sources, its pouch, its conversations and its decal tool.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/geography/pouch.h"
#include "world/geography/script.h"
#include "world/geography/speciality.h"
#include "world/util/rectangle.h"

namespace brennic::game {

// The embodied character: the room it was born in and the supply sources it has taken.
struct Character {
    Address home;
    // Cells as the world stores them (unsigned), so rooms beyond row 2^31 keep their sources apart.
    std::set<XY> used_sources;

    // The first source of the speciality in the room that is not used yet, now marked used: a
    // Botanist's listed sources in order, any other speciality the room's corner. None when every
    // candidate is used or there is none.
    std::optional<XY> consume_source(const RoomInfo& room, const Speciality& speciality);
};

// The character's pouch.
struct HasPouch {
    Pouch pouch{100};
};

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
