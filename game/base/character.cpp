/*
 * Names the speciality a lineage knows, and hands out a room's supply sources one by one,
 * remembering the taken ones in the character.
 */
#include "game/base/character.h"

#include <vector>

#include "world/geography/lineage_knowledge.h"

namespace brennic::game {

std::optional<std::string> Named::object_name(const Expertise& expertise, const Geography& geography) const {
    if (!lineage) return std::nullopt;
    const std::optional<Speciality> known = LineageKnowledge::object_knowledge(*lineage, expertise, geography);
    if (!known) return std::nullopt;
    return known->name();
}

std::optional<std::pair<int32_t, int32_t>> Character::consume_source(const RoomInfo& room,
                                                                     const Speciality& speciality) {
    std::vector<std::pair<int32_t, int32_t>> candidates;
    if (const auto* botanist = std::get_if<Speciality::Botanist>(&speciality.value)) {
        for (const auto& [x, y] : botanist->sources) candidates.emplace_back(int32_t(x), int32_t(y));
    } else {
        candidates.emplace_back(int32_t(room.shape.rect.x), int32_t(room.shape.rect.y));
    }
    for (const auto& candidate : candidates) {
        // The insertion succeeds only for an unused cell. With sources (3, 7) and (5, 7),
        // successive calls return the first, the second, then none. Cells are remembered without
        // their speciality.
        if (used_sources.insert(candidate).second) return candidate;
    }
    return std::nullopt;
}

}  // namespace brennic::game
