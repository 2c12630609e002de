#pragma once
// A family of characters, identified by the address of its home place.
#include <functional>
#include <string>

#include "ron/codec.h"
#include "world/base/address.h"

namespace brennic {

struct Lineage {
    Address address{};

    // Debug form: "Lineage(" and the address's debug form, ")".
    std::string to_string() const { return "Lineage(" + address.to_debug() + ")"; }

    friend bool operator==(const Lineage&, const Lineage&) = default;
    friend auto operator<=>(const Lineage& a, const Lineage& b) { return a.address <=> b.address; }
};

namespace ron {
// The address's Latin text; a text that is no address fails with
// "String value could not be parsed as a lineage".
template <>
struct Codec<Lineage> {
    static Lineage decode(const Value& v, const Ctx& ctx);
    static Value encode(const Lineage& l);
};
}  // namespace ron

}  // namespace brennic

template <>
struct std::hash<brennic::Lineage> {
    size_t operator()(const brennic::Lineage& l) const noexcept { return std::hash<brennic::Address>{}(l.address); }
};
