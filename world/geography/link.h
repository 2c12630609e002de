#pragma once
// The kind of a directed link from one place to another.
#include <cstdint>
#include <string_view>

#include "ron/codec.h"

namespace brennic {

enum class Link : uint8_t { Supplies, SuppliedBy, TeleportsFrom, TeleportsTo, ItemMoved, RelicMoved, NpcMoved };
inline constexpr size_t kLinkCount = 7;

// The kind the other end of a link holds back.
constexpr Link reverse(Link l) {
    switch (l) {
        case Link::Supplies: return Link::SuppliedBy;
        case Link::SuppliedBy: return Link::Supplies;
        case Link::TeleportsFrom: return Link::TeleportsTo;
        case Link::TeleportsTo: return Link::TeleportsFrom;
        default: return l;
    }
}

// Debug form: the variant name.
std::string_view to_string(Link l);

namespace ron {
template <>
struct Codec<Link> {
    static Link decode(const Value& v, const Ctx& ctx);
    static Value encode(Link l);
};
}  // namespace ron

}  // namespace brennic
