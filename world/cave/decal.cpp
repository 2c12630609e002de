#include "world/cave/decal.h"

#include <array>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
using K = Decal::Kind;
constexpr std::array<std::string_view, Decal::kCount> kNames = {
    "Good", "Bad", "Mystery", "Char", "Build", "SettlementName", "CharacterName", "Bitchart",
};
}  // namespace

Decal Decal::of_char(char32_t c) {
    Decal d(K::Char);
    d.ch = c;
    return d;
}
Decal Decal::build(BuildKey k) {
    Decal d(K::Build);
    d.key = k;
    return d;
}
Decal Decal::settlement_name(const Address& a) {
    Decal d(K::SettlementName);
    d.address = a;
    return d;
}
Decal Decal::character_name(const Address& a) {
    Decal d(K::CharacterName);
    d.address = a;
    return d;
}
Decal Decal::bitchart(uint32_t a, uint32_t b) {
    Decal d(K::Bitchart);
    d.bits = {a, b};
    return d;
}

std::string_view Decal::name(Kind k) { return kNames.at(static_cast<size_t>(k)); }

std::string Decal::to_string() const {
    std::string out(name(kind));
    switch (kind) {
        case K::Char: return out + "(" + ron::escape_char(ch) + ")";
        case K::Build: return out + "(" + key.to_string() + ")";
        case K::SettlementName:
        case K::CharacterName: return out + "(" + address.to_debug() + ")";
        case K::Bitchart: return out + "(" + std::to_string(bits.first) + ", " + std::to_string(bits.second) + ")";
        default: return out;
    }
}

bool operator==(const Decal& a, const Decal& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case K::Char: return a.ch == b.ch;
        case K::Build: return a.key == b.key;
        case K::SettlementName:
        case K::CharacterName: return a.address == b.address;
        case K::Bitchart: return a.bits == b.bits;
        default: return true;
    }
}

namespace ron {

Decal Codec<Decal>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "Decal");
    const int i = records::index_of(kNames, vv.name);
    if (i < 0) records::unknown(vv, "Decal", kNames);
    const auto kind = static_cast<K>(i);
    switch (kind) {
        case K::Good:
        case K::Bad:
        case K::Mystery:
            if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant Decal::" + std::string(vv.name));
            return Decal(kind);
        case K::Bitchart: {
            constexpr std::string_view expected = "tuple variant Decal::Bitchart with 2 elements";
            records::require_tuple(vv, expected);
            const auto& args = vv.args(2, expected);
            return Decal::bitchart(ron::decode<uint32_t>(args[0], ctx), ron::decode<uint32_t>(args[1], ctx));
        }
        default: break;
    }
    const std::string expected = "newtype variant Decal::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    switch (kind) {
        case K::Char: return Decal::of_char(vv.single<char32_t>(ctx, expected));
        case K::Build: return Decal::build(vv.single<BuildKey>(ctx, expected));
        case K::SettlementName: return Decal::settlement_name(vv.single<Address>(ctx, expected));
        default: return Decal::character_name(vv.single<Address>(ctx, expected));
    }
}

Value Codec<Decal>::encode(const Decal& d) {
    const std::string name(Decal::name(d.kind));
    switch (d.kind) {
        case K::Char: return Value::tuple_variant(name, {Value::character(d.ch)});
        case K::Build: return Value::tuple_variant(name, {ron::encode(d.key)});
        case K::SettlementName:
        case K::CharacterName: return Value::tuple_variant(name, {ron::encode(d.address)});
        case K::Bitchart: return Value::tuple_variant(name, {ron::encode(d.bits.first), ron::encode(d.bits.second)});
        default: return Value::unit_variant(name);
    }
}

}  // namespace ron

}  // namespace brennic
