/*
 * Converts decals to debug text and to and from the value tree of the ron codec. One name table
 * serves all three directions: a kind indexes it to get its name, and decoding looks a name up to
 * get the kind back. The payload is then handled per variant, with Good, Bad and Mystery as bare
 * names and the others carrying one or two arguments.
 */
#include "world/cave/decal.h"

#include <array>

#include "world/util/enum_text.h"
#include "world/util/overload.h"

namespace brennic {

namespace {
using K = Decal::Kind;
// The order has to follow Decal::Kind, because positions are cast to kinds and back; swapping two
// names would silently change which decal a text decodes to.
constexpr std::array<std::string_view, Decal::kCount> kNames = {
    "Good", "Bad", "Mystery", "Char", "Build", "SettlementName", "CharacterName", "Bitchart",
};
}  // namespace

// at() throws for a kind beyond the table instead of reading past its end.
std::string_view Decal::name(Kind k) { return kNames.at(static_cast<size_t>(k)); }

std::string Decal::to_string() const {
    const std::string out(name(kind()));
    // The typed lambdas win over the generic one for their own types. A new variant with a payload
    // needs its own lambda here and in encode, or only its name would come out.
    return std::visit(Overload{
                          [&](const Char& d) { return out + "(" + ron::escape_char(d.ch) + ")"; },
                          [&](const Build& d) { return out + "(" + d.key.to_string() + ")"; },
                          [&](const SettlementName& d) { return out + "(" + d.address.to_debug() + ")"; },
                          [&](const CharacterName& d) { return out + "(" + d.address.to_debug() + ")"; },
                          [&](const Bitchart& d) {
                              return out + "(" + std::to_string(d.first) + ", " + std::to_string(d.second) + ")";
                          },
                          [&](const auto&) { return out; },  // Good, Bad, Mystery
                      },
                      value);
}

namespace ron {

// Works in two stages: the first switch finishes the kinds with no argument or two, and what is
// left shares the check for exactly one.
Decal Codec<Decal>::decode(const Value& v, const Ctx& ctx) {
    using D = Decal;
    const VariantView vv = variant(v, "Decal");
    const int i = records::index_of(kNames, vv.name);
    if (i < 0) records::unknown(vv, "Decal", kNames);
    const auto kind = static_cast<K>(i);
    switch (kind) {
        case K::Good:
        case K::Bad:
        case K::Mystery:
            // A name such as Good written with arguments is rejected here, not accepted with its
            // arguments ignored.
            if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant Decal::" + std::string(vv.name));
            if (kind == K::Good) return D::Good{};
            if (kind == K::Bad) return D::Bad{};
            return D::Mystery{};
        case K::Bitchart: {
            constexpr std::string_view expected = "tuple variant Decal::Bitchart with 2 elements";
            records::require_tuple(vv, expected);
            const auto& args = vv.args(2, expected);
            // The order of arguments is the order of the fields: Bitchart(3, 4) gives first 3 and
            // second 4, matching encode.
            return D::Bitchart{ron::decode<uint32_t>(args[0], ctx), ron::decode<uint32_t>(args[1], ctx)};
        }
        default: break;
    }
    const std::string expected = "newtype variant Decal::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    switch (kind) {
        case K::Char: return D::Char{vv.single<char32_t>(ctx, expected)};
        case K::Build: return D::Build{vv.single<BuildKey>(ctx, expected)};
        case K::SettlementName: return D::SettlementName{vv.single<Address>(ctx, expected)};
        // Only CharacterName can arrive here, since the first switch has returned for the other
        // kinds not listed above.
        default: return D::CharacterName{vv.single<Address>(ctx, expected)};
    }
}

// Mirrors decode: the same names, one argument for the newtype kinds, two for Bitchart and a unit
// variant for the rest, so the shapes written are those decode demands.
Value Codec<Decal>::encode(const Decal& d) {
    using D = Decal;
    const std::string name(Decal::name(d.kind()));
    return std::visit(Overload{
                          [&](const D::Char& x) { return Value::tuple_variant(name, {Value::character(x.ch)}); },
                          [&](const D::Build& x) { return Value::tuple_variant(name, {ron::encode(x.key)}); },
                          [&](const D::SettlementName& x) { return Value::tuple_variant(name, {ron::encode(x.address)}); },
                          [&](const D::CharacterName& x) { return Value::tuple_variant(name, {ron::encode(x.address)}); },
                          [&](const D::Bitchart& x) {
                              return Value::tuple_variant(name, {ron::encode(x.first), ron::encode(x.second)});
                          },
                          [&](const auto&) { return Value::unit_variant(name); },  // Good, Bad, Mystery
                      },
                      d.value);
}

}  // namespace ron

}  // namespace brennic
