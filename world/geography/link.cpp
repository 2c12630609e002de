/*
 * Converts link kinds to and from their names through one table indexed by the enum value, so its
 * order must match the enumerators: ItemMoved is 4 and reads kNames[4].
 */
#include "world/geography/link.h"

#include <array>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
constexpr std::array<std::string_view, kLinkCount> kNames = {
    "Supplies", "SuppliedBy", "TeleportsFrom", "TeleportsTo", "ItemMoved", "RelicMoved", "NpcMoved",
};
}

std::string_view to_string(Link l) { return kNames.at(static_cast<size_t>(l)); }

namespace ron {
Link Codec<Link>::decode(const Value& v, const Ctx&) { return records::decode_unit<Link>(v, kNames, "Link"); }
Value Codec<Link>::encode(Link l) { return Value::ident(std::string(to_string(l))); }
}  // namespace ron

}  // namespace brennic
