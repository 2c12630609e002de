#pragma once
// The character's pouch and the three keys that act on it: Consume eats the top item, Examine
// opens the pouch (or, for the observer, the knowledge) overlay, Discard throws the top item away.
#include <string>

#include "engine/ecs/app.h"
#include "world/base/ability.h"
#include "game/base/character.h"
#include "world/geography/pouch.h"

namespace brennic::game {

namespace pouch {

// The chat key that reports one quality of an eaten effect.
std::string_view quality_key(const Quality& quality);
// "Effect { health: [-0.2, 0.0, 0.0], abilities: {Walk: 2.5} }".
std::string effect_to_string(const Effect& effect);

// Fixed step, while no overlay is open; each acts on a press of its key by the single player.
void consume(ecs::Ctx& c);
void examine(ecs::Ctx& c);
void discard(ecs::Ctx& c);

}  // namespace pouch

struct PouchPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
