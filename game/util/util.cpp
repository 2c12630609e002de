/*
 * Picks a random cell below a room, repeatable for a given seed. The clock overload only supplies
 * a seed; the seeded one tests the room's top, then draws x and y in that order from one
 * generator.
 */
#include "game/util/util.h"

#include <algorithm>
#include <chrono>

#include "world/util/rng.h"

namespace brennic::game {

namespace {

constexpr uint32_t kFloor = 0x40000000;
constexpr uint32_t kCeiling = 0x60000000;
constexpr uint32_t kLeft = 0x10200000;
constexpr uint32_t kWidth = 0xDFC00000;

// Uniform below `limit` (> 0) without bias: draws whose low half would favour some results are
// rejected and redrawn.
uint32_t uniform_below(Rng& rng, uint32_t limit) {
    // For limit 3 this is 1, so only a draw of 0 is redrawn, and the other 2^32 - 1 draws split
    // evenly in three.
    const uint32_t threshold = static_cast<uint32_t>(-limit) % limit;  // (2^32 - limit) mod limit
    for (;;) {
        const uint64_t product = uint64_t{static_cast<uint32_t>(rng.next_u64())} * limit;
        if (static_cast<uint32_t>(product) >= threshold) return static_cast<uint32_t>(product >> 32);
    }
}

}  // namespace

std::optional<XY> random_location_beneath(const RoomInfo& room, uint64_t seed) {
    const uint32_t top = room.shape.rect.y + room.shape.rect.h;
    // Keeps the y span below at 1 or more; uniform_below takes a remainder by it.
    if (top <= kFloor) return std::nullopt;
    Rng rng(seed);
    const uint32_t x = kLeft + uniform_below(rng, kWidth);
    const uint32_t y = kFloor + uniform_below(rng, std::min(top, kCeiling) - kFloor);
    return XY{x, y};
}

std::optional<XY> random_location_beneath(const RoomInfo& room) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return random_location_beneath(room, static_cast<uint64_t>(seconds));
}

}  // namespace brennic::game
