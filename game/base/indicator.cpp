/*
 * Holds a short insertion-ordered list of keyed warp targets, searched linearly from the oldest.
 */
#include "game/base/indicator.h"

#include <algorithm>

namespace brennic::game {

void IndicatorLocations::set(const IndicatorKey& key, const std::optional<WarpTarget>& target) {
    auto it = std::find_if(locations.begin(), locations.end(), [&](const auto& e) { return e.first == key; });
    if (!target) {
        if (it != locations.end()) locations.erase(it);
        return;
    }
    if (it != locations.end()) {
        if (!(it->second == *target)) it->second = *target;
        return;
    }
    locations.emplace_back(key, *target);
    // A call adds at most one entry, so one removal suffices; updating a key in place does not
    // renew its age.
    if (locations.size() > limit) locations.erase(locations.begin());
}

const WarpTarget* IndicatorLocations::find(const IndicatorKey& key) const {
    for (const auto& [k, t] : locations)
        if (k == key) return &t;
    return nullptr;
}

}  // namespace brennic::game
