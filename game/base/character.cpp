#include "game/base/character.h"

#include "world/geography/lineage_knowledge.h"

namespace brennic::game {

std::optional<std::string> Named::object_name(const Expertise& expertise, const Geography& geography) const {
    if (!lineage) return std::nullopt;
    const std::optional<Speciality> known = LineageKnowledge::object_knowledge(*lineage, expertise, geography);
    if (!known) return std::nullopt;
    return known->name();
}

}  // namespace brennic::game
