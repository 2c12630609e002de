#pragma once
// The actors the cave generator places, built in one spot.
#include <cstdint>

#include "world/base/actor.h"

namespace brennic::cave_actors {

Actor forage(uint32_t species);                  // wild forage
Actor fauna(uint32_t species, uint64_t layers);  // wild fauna
Actor plant(PlantKind kind, uint32_t seed);
Actor turret(uint32_t species);
Actor wind(int32_t x, int32_t y);                // with particles
Actor numen(uint32_t seed, int32_t spin);

}  // namespace brennic::cave_actors
