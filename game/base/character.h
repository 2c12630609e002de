#pragma once
// The embodied character, its pouch and its name: read by the player's systems and the cast.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "world/base/address.h"
#include "world/base/species.h"
#include "world/cave/kaleidoscope.h"
#include "world/cave/room.h"
#include "world/geography/expertise.h"
#include "world/geography/lineage.h"
#include "world/geography/pouch.h"
#include "world/geography/speciality.h"

namespace brennic {
class Geography;
}

namespace brennic::game {

// The embodied character (at most one while the player is a character).
struct Character {
    Kaleidoscope form;
    Address home;
    std::set<std::pair<int32_t, int32_t>> used_sources;
    Species species;
    Species lineage_species;
    float radius = 0.5f;
    float collider_radius = 0.4f;

    // The next supply source of the room not yet taken: a Botanist's sources in order, any other
    // speciality the room's corner. None once every candidate is used.
    std::optional<std::pair<int32_t, int32_t>> consume_source(const RoomInfo& room, const Speciality& speciality);
};

// The character's pouch.
struct HasPouch {
    Pouch pouch{100};
};

// A name given to the character (or the observer), with the room and lineage it was born into.
struct Named {
    std::optional<Address> address;
    std::optional<Lineage> lineage;
    std::string name;

    // The name of the speciality that the lineage knows for the expertise, if any.
    std::optional<std::string> object_name(const Expertise& expertise, const Geography& geography) const;
};

}  // namespace brennic::game
