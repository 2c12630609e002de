#include "world/geography/edit_check.h"

#include "world/geography/geography.h"

namespace brennic {

std::optional<std::string> edit_refusal(const Geography& geography, const Address& address) {
    if (const Place* place = geography.find(address); place && place->edit_policy.is_locked())
        return "The place " + address.to_latin() + " is locked against changes";
    // The settlement's owner can lock every room of it through the monument's record.
    if (const std::optional<Place> monument = geography.get_monument_for(address);
        monument && monument->edit_policy.is_locked())
        return "The settlement of " + address.to_latin() + " is locked against changes";
    return std::nullopt;
}

}  // namespace brennic
