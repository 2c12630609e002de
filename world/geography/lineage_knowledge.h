#pragma once
// What a family knows, read from the knowledge map of its home place.
#include <cstdint>
#include <optional>
#include <string>

#include "world/base/address.h"
#include "world/geography/expertise.h"
#include "world/geography/lineage.h"
#include "world/geography/speciality.h"

namespace brennic {

class Geography;
struct KnowledgeRegister;

struct LineageKnowledge {
    // The home place's name, else the English word of its settlement.
    static std::string get_name(const Lineage& lineage, const Geography& geography);
    // Where the family knows the expertise to be found.
    static std::optional<Address> locate_knowledge(const Lineage& lineage, const Geography& geography,
                                                   const Expertise& expertise);
    // The speciality of the place where the family knows the expertise to be.
    static std::optional<Speciality> object_knowledge(const Lineage& lineage, const Expertise& expertise,
                                                      const Geography& geography);
    // The storyteller the family can introduce next: the place it knows for the first story of the
    // cycle that the player has not learned, if it knows one there.
    static std::optional<Speciality> unknown_story(const Lineage& lineage, const Geography& geography,
                                                   const std::string& cycle, const KnowledgeRegister& knowledge);
    // The first story index of the cycle the family knows no place for.
    static uint64_t new_story_index(const Lineage& lineage, const Geography& geography, const std::string& cycle);
};

}  // namespace brennic
