/*
 * Turns an Expertise into its profession, its effect, debug text, a RON value and back, and a
 * hash. The profession, the text, the encoding and the hash dispatch on the variant with
 * std::visit, while decode goes the other way, from a written name to a Kind by way of the name
 * table. Encode and to_string take their names from that same table through name(). Table index,
 * Kind and variant alternative are therefore one number, and their three orders must change
 * together.
 */
#include "world/geography/expertise.h"

#include <array>
#include <bit>

#include "world/util/enum_text.h"
#include "world/util/overload.h"

namespace brennic {

namespace {
using K = Expertise::Kind;
// Decode casts the position found here straight to a Kind, so swapping two entries would make
// existing data load as the wrong variant. An entry left out would still compile, as an empty name
// at the end.
constexpr std::array<std::string_view, Expertise::kCount> kNames = {
    "Storyteller", "Botanist", "Zoologist", "Architect", "Maker", "SecretHolder",
};

// One ten-bit group's health factor: count * 0.01, negated when the group's third-lowest bit is
// set. Single precision, evaluated in the written order so the result is bit-for-bit repeatable.
float group_factor(uint32_t bits, int shift) {
    // The shift binds tighter than the mask: the group is moved down first, then cut to ten bits.
    const uint32_t group = bits >> shift & 0x3ff;
    const float sign = static_cast<float>(group >> 2 & 1);
    const float count = static_cast<float>(std::popcount(group));
    // The sign bit is counted too: 0b0111 has three bits with bit 2 set and gives -2 * 3 * 0.005 =
    // -0.03, while 0b1011 gives +0.03. The result thus lies between -0.10 and +0.09, and an empty
    // group gives zero.
    return (2.0f - 4.0f * sign) * count * 0.005f;
}
}  // namespace

// The visitor has no catch-all, so an alternative added to the variant does not compile until it
// is given a profession.
Profession Expertise::profession() const {
    // Each expertise belongs to the profession of the same name.
    return std::visit(Overload{
                          [](const Storyteller&) { return Profession::Storyteller; },
                          [](const Botanist&) { return Profession::Botanist; },
                          [](const Zoologist&) { return Profession::Zoologist; },
                          [](const Architect&) { return Profession::Architect; },
                          [](const Maker&) { return Profession::Maker; },
                          [](const SecretHolder&) { return Profession::SecretHolder; },
                      },
                      value);
}

std::optional<Effect> Expertise::effect() const {
    const auto* botanist = get_if<Botanist>();
    if (!botanist) return std::nullopt;
    const uint32_t b = botanist->species.value;
    Effect e;
    // The groups are not taken in bit order: bits 10 to 19 come first, then 0 to 9, then 20 to 29.
    // Bits 30 and 31 play no part in health.
    e.health = {group_factor(b, 10), group_factor(b, 0), group_factor(b, 20)};
    e.abilities = ability::from_species(botanist->species);
    return e;
}

// A Kind cast from a number past the table makes at() throw std::out_of_range instead of reading
// beyond it.
std::string_view Expertise::name(Kind k) { return kNames.at(static_cast<size_t>(k)); }

std::string Expertise::to_string() const {
    const std::string payload = std::visit(Overload{
                                               [](const Storyteller& x) {
                                                   return records::quoted(x.cycle) + ", " + std::to_string(x.index);
                                               },
                                               [](const Botanist& x) { return x.species.to_string(); },
                                               [](const Zoologist& x) { return x.species.to_string(); },
                                               [](const Architect& x) { return records::quoted(x.name); },
                                               [](const Maker& x) { return x.origin.to_debug(); },
                                               [](const SecretHolder& x) { return x.target.to_debug(); },
                                           },
                                           value);
    return std::string(name(kind())) + "(" + payload + ")";
}

namespace ron {

Expertise Codec<Expertise>::decode(const Value& v, const Ctx& ctx) {
    using E = Expertise;
    const VariantView vv = variant(v, "Expertise");
    // A negative index means the name is not in the table, so it has to be dealt with before the
    // cast to Kind.
    const int i = records::index_of(kNames, vv.name);
    if (i < 0) records::unknown(vv, "Expertise", kNames);
    const auto kind = static_cast<K>(i);
    // Storyteller is handled apart because it carries two values, cycle then index; the other
    // kinds carry one and share the newtype path below.
    if (kind == K::Storyteller) {
        constexpr std::string_view expected = "tuple variant Expertise::Storyteller with 2 elements";
        records::require_tuple(vv, expected);
        const auto& args = vv.args(2, expected);
        return E::Storyteller{ron::decode<std::string>(args[0], ctx), ron::decode<uint64_t>(args[1], ctx)};
    }
    const std::string expected = "newtype variant Expertise::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    switch (kind) {
        case K::Botanist: return E::Botanist{vv.single<Species>(ctx, expected)};
        case K::Zoologist: return E::Zoologist{vv.single<Species>(ctx, expected)};
        case K::Architect: return E::Architect{vv.single<std::string>(ctx, expected)};
        case K::Maker: return E::Maker{vv.single<Address>(ctx, expected)};
        // Only SecretHolder can get here, as Storyteller has returned above. A new kind needs its
        // own case, or it would be decoded as a SecretHolder.
        default: return E::SecretHolder{vv.single<Address>(ctx, expected)};
    }
}

Value Codec<Expertise>::encode(const Expertise& e) {
    using E = Expertise;
    // Each lambda builds the whole vector because std::visit needs one return type from all of
    // them. The order of the values must match the order decode reads them in.
    std::vector<Value> payload = std::visit(
        Overload{
            [](const E::Storyteller& x) { return std::vector<Value>{Value::string(x.cycle), ron::encode(x.index)}; },
            [](const E::Botanist& x) { return std::vector<Value>{ron::encode(x.species)}; },
            [](const E::Zoologist& x) { return std::vector<Value>{ron::encode(x.species)}; },
            [](const E::Architect& x) { return std::vector<Value>{Value::string(x.name)}; },
            [](const E::Maker& x) { return std::vector<Value>{ron::encode(x.origin)}; },
            [](const E::SecretHolder& x) { return std::vector<Value>{ron::encode(x.target)}; },
        },
        e.value);
    return Value::tuple_variant(std::string(Expertise::name(e.kind())), std::move(payload));
}

}  // namespace ron

}  // namespace brennic

// The variant and its whole payload, so that equal values hash alike.
size_t std::hash<brennic::Expertise>::operator()(const brennic::Expertise& e) const noexcept {
    using E = brennic::Expertise;
    const size_t h = std::visit(
        brennic::Overload{
            [](const E::Storyteller& x) {
                return std::hash<std::string>{}(x.cycle) ^ std::hash<uint64_t>{}(x.index) * 31;
            },
            [](const E::Botanist& x) { return std::hash<brennic::Species>{}(x.species); },
            [](const E::Zoologist& x) { return std::hash<brennic::Species>{}(x.species); },
            [](const E::Architect& x) { return std::hash<std::string>{}(x.name); },
            [](const E::Maker& x) { return std::hash<brennic::Address>{}(x.origin); },
            [](const E::SecretHolder& x) { return std::hash<brennic::Address>{}(x.target); },
        },
        e.value);
    // The index is added because payloads of different variants can hash alike: a Botanist and a
    // Zoologist of the same species share h and end up one apart.
    return h * 0x9e3779b97f4a7c15ULL + e.value.index();
}
