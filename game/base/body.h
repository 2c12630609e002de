#pragma once
// The components of the player's bodies that other modules read: the name, the pouch, the health
// and the abilities of the character, and the observer body's marker.
#include <optional>
#include <string>

#include "world/base/ability.h"
#include "world/base/address.h"
#include "world/base/health.h"
#include "world/geography/lineage.h"
#include "world/geography/pouch.h"

namespace brennic::game {

// On player bodies: the room the name belongs to, the family the character belongs to, and the
// name shown. The observer carries {none, none, "Star"}.
struct Named {
    std::optional<Address> address;
    std::optional<Lineage> lineage;
    std::string name;
};

// The character's pouch.
struct HasPouch {
    Pouch pouch{100};
};

// The character's abilities, each with its level.
struct Abilities {
    brennic::Abilities levels;
};

namespace health {
// The character's layered health.
struct Health {
    brennic::Health value = brennic::Health::character_like();
};
}  // namespace health

namespace observer {
// Marks the observer body.
struct Observer {};
}  // namespace observer

}  // namespace brennic::game
