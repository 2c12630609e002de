#pragma once
// Stashing: the embodied character picks up the stashable forage and fauna it touches into its
// pouch, is told how rare the find is, and the actor leaves the world until the player leaves
// the character.
#include <optional>
#include <string_view>

#include "engine/ecs/ecs.h"
#include "world/base/actor.h"
#include "world/geography/expertise.h"
#include "world/geography/lineage.h"

namespace brennic::game {

struct StashEvent {
    Expertise expertise;
    std::optional<Lineage> lineage;
};

// The expertise an actor gives: Botanist for forage, Zoologist for fauna, none for the rest.
std::optional<Expertise> stash_expertise(const Actor& actor);
// 0 (ordinary) to 4 (legendary) from the number of set bits of the seed.
int rarity_index(Expertise::Kind kind, uint32_t set_bits);
// The chat key of a rarity index.
std::string_view rarity_key(int index);

void stash(ecs::Ctx& c);

}  // namespace brennic::game
