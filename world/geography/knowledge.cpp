/*
 * Builds and extends the map from expertise to address so that the first address recorded for an
 * expertise stays, whatever later calls to set pass in.
 */
#include "world/geography/knowledge.h"

#include "core/fatal.h"

namespace brennic {

Knowledge Knowledge::from_speciality(const Speciality& speciality, const Address& address) {
    const auto expertise = speciality.expertise();
    if (!expertise) throw Fatal("Speciality " + speciality.to_string() + " doesn't have associated expertise");
    Knowledge k;
    k.entries.emplace(*expertise, address);
    return k;
}

bool Knowledge::set(const Expertise& expertise, const Address& address) {
    return entries.try_emplace(expertise, address).second;
}

}  // namespace brennic
