/*
 * Picks the cells that stand for every chunk under an edited rectangle.
 */
#include "game/base/chunk_requests.h"

#include <cstdint>

namespace brennic::game {

void ChunkDespawnQueue::mark_rect(const Rectangle& rect) {
    if (rect.w == 0 || rect.h == 0) return;
    const uint64_t right = uint64_t{rect.x} + rect.w;  // one past the last column
    const uint64_t top = uint64_t{rect.y} + rect.h;
    const auto last_x = static_cast<uint32_t>(right - 1);
    const auto last_y = static_cast<uint32_t>(top - 1);
    for (uint64_t y = rect.y; y < top; y += 32)
        for (uint64_t x = rect.x; x < right; x += 32) mark({uint32_t(x), uint32_t(y)});
    // Steps of 32 can miss the last chunk: x = 20 with w = 30 visits only column 20, yet column 49
    // lies in the next chunk, so the far edges are marked too.
    for (uint64_t x = rect.x; x < right; x += 32) mark({uint32_t(x), last_y});
    for (uint64_t y = rect.y; y < top; y += 32) mark({last_x, uint32_t(y)});
    mark({last_x, last_y});
}

}  // namespace brennic::game
