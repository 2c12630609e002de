#pragma once
// Which address holds which kind of expertise: kept at a lineage's home place.
#include <unordered_map>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/geography/expertise.h"
#include "world/geography/speciality.h"

namespace brennic {

struct Knowledge {
    // A hash map: written in no defined order.
    std::unordered_map<Expertise, Address> entries;

    // A map with the one entry (the speciality's expertise, address). The speciality must stand
    // for an expertise; one that does not stops the program.
    static Knowledge from_speciality(const Speciality& speciality, const Address& address);

    // Adds (expertise, address) when the expertise has no entry yet; an existing entry is kept
    // whatever its address. Returns whether it added.
    bool set(const Expertise& expertise, const Address& address);

    // The address recorded for the expertise, or nullptr.
    const Address* get(const Expertise& expertise) const {
        const auto it = entries.find(expertise);
        return it == entries.end() ? nullptr : &it->second;
    }

    friend bool operator==(const Knowledge&, const Knowledge&) = default;
};

namespace ron {
// The map itself, with no wrapper.
template <>
struct Codec<Knowledge> {
    static Knowledge decode(const Value& v, const Ctx& ctx) {
        return Knowledge{ron::decode<std::unordered_map<Expertise, Address>>(v, ctx)};
    }
    static Value encode(const Knowledge& k) { return ron::encode(k.entries); }
};
}  // namespace ron

}  // namespace brennic
