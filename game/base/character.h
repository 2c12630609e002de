#pragma once
// The parts of the embodied character that the cast reads: its marker, its pouch and its name.
#include <optional>
#include <string>

#include "world/base/address.h"
#include "world/geography/expertise.h"
#include "world/geography/lineage.h"
#include "world/geography/pouch.h"

namespace brennic {
class Geography;
}

namespace brennic::game {

// Marks the embodied character (at most one while the player is a character).
struct Character {};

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
