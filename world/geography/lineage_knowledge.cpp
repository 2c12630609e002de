/*
 * Answers questions about a lineage from the knowledge map at its home place and, where a
 * speciality is wanted, goes on to the place the map names. Nothing is written here:
 * Geography::set_speciality fills the map and disclose_speciality draws on it. A home without a
 * map counts as knowing nothing.
 */
#include "world/geography/lineage_knowledge.h"

#include <iostream>

#include "core/log.h"
#include "world/geography/geography.h"
#include "world/geography/config.h"

namespace brennic {

std::string LineageKnowledge::get_name(const Lineage& lineage, const Geography& geography) {
    return geography.get_name_or_division(lineage.address, Division::Settlement);
}

std::optional<Address> LineageKnowledge::locate_knowledge(const Lineage& lineage, const Geography& geography,
                                                          const Expertise& expertise) {
    const Place home = geography.get(lineage.address);
    if (!home.knowledge) return std::nullopt;
    const Address* at = home.knowledge->get(expertise);
    // Copied out, since the pointer leads into the local home.
    return at ? std::optional<Address>(*at) : std::nullopt;
}

std::optional<Speciality> LineageKnowledge::object_knowledge(const Lineage& lineage, const Expertise& expertise,
                                                             const Geography& geography) {
    log::debug("Looking for knowledge of " + expertise.to_string());
    const std::optional<Address> at = locate_knowledge(lineage, geography, expertise);
    if (!at) return std::nullopt;
    log::debug("Found knowledge of " + expertise.to_string() + " at " + at->to_debug());
    // Can still be empty: the map names a place, and the speciality is read from that place's
    // present record.
    return geography.get(*at).speciality;
}

// With stories 0 and 1 in the register it asks for 2. If the family has no place for 2 the result
// is empty, even if it knows one for 3.
std::optional<Speciality> LineageKnowledge::unknown_story(const Lineage& lineage, const Geography& geography,
                                                          const std::string& cycle,
                                                          const KnowledgeRegister& knowledge) {
    const Place home = geography.get(lineage.address);
    if (!home.knowledge) return std::nullopt;
    uint64_t i = 0;
    // The register holds finitely many stories, so the walk ends at the first one it lacks.
    while (knowledge.contains(Expertise::Storyteller{cycle, i})) ++i;
    const Expertise story = Expertise::Storyteller{cycle, i};
    log::debug("Don't know about " + story.to_string());
    const Address* at = home.knowledge->get(story);
    if (!at) return std::nullopt;
    return geography.get(*at).speciality;
}

// Finds the first gap, not the count: with places known for 0, 1 and 3 it returns 2.
uint64_t LineageKnowledge::new_story_index(const Lineage& lineage, const Geography& geography,
                                           const std::string& cycle) {
    const Place home = geography.get(lineage.address);
    if (!home.knowledge) return 0;
    uint64_t i = 0;
    for (;; ++i) {
        const Expertise story = Expertise::Storyteller{cycle, i};
        if (!home.knowledge->get(story)) return i;
        log::debug("Already knew about " + story.to_string());
    }
}

}  // namespace brennic
