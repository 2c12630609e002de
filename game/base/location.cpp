/*
 * Adds a float translation to an unsigned origin, saturating instead of wrapping: origin 10 with
 * -12.7 gives 10 - 12 = -2, so 0.
 */
#include "game/base/location.h"

#include <cmath>
#include <cstdint>

namespace brennic::game {

uint32_t world_coordinate(uint32_t origin, float translation) {
    int32_t offset = 0;
    // Casting NaN or an out-of-range float would be undefined.
    if (std::isnan(translation)) offset = 0;
    else if (translation >= 2147483648.0f) offset = INT32_MAX;
    else if (translation < -2147483648.0f) offset = INT32_MIN;
    else offset = static_cast<int32_t>(translation);  // truncates toward zero
    const int64_t cell = int64_t(origin) + offset;
    if (cell < 0) return 0;
    if (cell > int64_t(UINT32_MAX)) return UINT32_MAX;
    return uint32_t(cell);
}

}  // namespace brennic::game
