#pragma once
// The recursive rock-field noise: a midpoint-displacement field over 29 levels whose randomness
// comes from world coordinates alone, so any rectangle agrees with every other that overlaps it.
#include <cstddef>
#include <cstdint>

#include "world/cave/geology.h"
#include "world/util/grid.h"
#include "world/util/rectangle.h"

namespace brennic::noise {

// The coarsest level: a flat field of zeros.
inline constexpr size_t kTopLevel = 28;

// The smallest start coordinate a rectangle may have at `level`: below it the odd-aligned
// widening of some coarser level would step below cell 0.
constexpr uint32_t min_start(size_t level) {
    return level >= kTopLevel ? 0u : (uint32_t{1} << (kTopLevel - level)) - 1u;
}

// The field at `level` over a grid that contains `rect` (odd-aligned below level 28, so it may
// reach one cell beyond the rectangle on each side). Stops the program when the level is above
// 28 or the rectangle starts below min_start(level).
Grid<Geology> make(uint32_t seed, size_t level, const Rectangle& rect);

}  // namespace brennic::noise
