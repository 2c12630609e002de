/*
 * Turns plain numbers into Actor variants and fixes the parts a caller cannot choose: forage and
 * fauna start out wild, and wind has its third field set.
 */
#include "world/cave/cave_actors.h"

namespace brennic::cave_actors {

Actor forage(uint32_t species) { return Actor::Forage{Captivity::Wild, Species(species)}; }
Actor fauna(uint32_t species, uint64_t layers) { return Actor::Fauna{Captivity::Wild, Species(species), layers}; }
Actor plant(PlantKind kind, uint32_t seed) { return Actor::Plant{kind, seed}; }
Actor turret(uint32_t species) { return Actor::Turret{Species(species)}; }
Actor wind(int32_t x, int32_t y) { return Actor::Wind{x, y, true}; }
Actor numen(uint32_t seed, int32_t spin) { return Actor::Numen{Species(seed), spin}; }

}  // namespace brennic::cave_actors
