#include "world/geography/expertise.h"

#include <array>
#include <bit>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
using K = Expertise::Kind;
constexpr std::array<std::string_view, Expertise::kCount> kNames = {
    "Storyteller", "Botanist", "Zoologist", "Architect", "Maker", "SecretHolder",
};

// One ten-bit group's health factor: count * 0.01, negated when the group's third-lowest bit is
// set. Single precision, evaluated in the written order so the result is bit-for-bit repeatable.
float group_factor(uint32_t bits, int shift) {
    const uint32_t group = bits >> shift & 0x3ff;
    const float sign = static_cast<float>(group >> 2 & 1);
    const float count = static_cast<float>(std::popcount(group));
    return (2.0f - 4.0f * sign) * count * 0.005f;
}
}  // namespace

Expertise Expertise::storyteller(std::string cycle, uint64_t index) {
    Expertise e;
    e.kind = K::Storyteller;
    e.text = std::move(cycle);
    e.index = index;
    return e;
}
Expertise Expertise::botanist(Species s) {
    Expertise e;
    e.kind = K::Botanist;
    e.species = s;
    return e;
}
Expertise Expertise::zoologist(Species s) {
    Expertise e;
    e.kind = K::Zoologist;
    e.species = s;
    return e;
}
Expertise Expertise::architect(std::string name) {
    Expertise e;
    e.kind = K::Architect;
    e.text = std::move(name);
    return e;
}
Expertise Expertise::maker(Address a) {
    Expertise e;
    e.kind = K::Maker;
    e.address = a;
    return e;
}
Expertise Expertise::secret_holder(Address a) {
    Expertise e;
    e.kind = K::SecretHolder;
    e.address = a;
    return e;
}

Profession Expertise::profession() const {
    switch (kind) {
        case K::Storyteller: return Profession::Storyteller;
        case K::Botanist: return Profession::Botanist;
        case K::Zoologist: return Profession::Zoologist;
        case K::Architect: return Profession::Architect;
        case K::Maker: return Profession::Maker;
        case K::SecretHolder: return Profession::SecretHolder;
    }
    return Profession::Default;
}

std::optional<Effect> Expertise::effect() const {
    if (kind != K::Botanist) return std::nullopt;
    const uint32_t b = species.value;
    Effect e;
    e.health = {group_factor(b, 10), group_factor(b, 0), group_factor(b, 20)};
    e.abilities = ability::from_species(species);
    return e;
}

std::string_view Expertise::name(Kind k) { return kNames.at(static_cast<size_t>(k)); }

std::string Expertise::to_string() const {
    std::string out(name(kind));
    out += "(";
    switch (kind) {
        case K::Storyteller: out += records::quoted(text) + ", " + std::to_string(index); break;
        case K::Botanist:
        case K::Zoologist: out += species.to_string(); break;
        case K::Architect: out += records::quoted(text); break;
        case K::Maker:
        case K::SecretHolder: out += address.to_debug(); break;
    }
    return out + ")";
}

bool operator==(const Expertise& a, const Expertise& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case K::Storyteller: return a.index == b.index && a.text == b.text;
        case K::Botanist:
        case K::Zoologist: return a.species == b.species;
        case K::Architect: return a.text == b.text;
        case K::Maker:
        case K::SecretHolder: return a.address == b.address;
    }
    return false;
}

namespace ron {

Expertise Codec<Expertise>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "Expertise");
    const int i = records::index_of(kNames, vv.name);
    if (i < 0) records::unknown(vv, "Expertise", kNames);
    const auto kind = static_cast<K>(i);
    if (kind == K::Storyteller) {
        constexpr std::string_view expected = "tuple variant Expertise::Storyteller with 2 elements";
        records::require_tuple(vv, expected);
        const auto& args = vv.args(2, expected);
        return Expertise::storyteller(ron::decode<std::string>(args[0], ctx), ron::decode<uint64_t>(args[1], ctx));
    }
    const std::string expected = "newtype variant Expertise::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    switch (kind) {
        case K::Botanist: return Expertise::botanist(vv.single<Species>(ctx, expected));
        case K::Zoologist: return Expertise::zoologist(vv.single<Species>(ctx, expected));
        case K::Architect: return Expertise::architect(vv.single<std::string>(ctx, expected));
        case K::Maker: return Expertise::maker(vv.single<Address>(ctx, expected));
        default: return Expertise::secret_holder(vv.single<Address>(ctx, expected));
    }
}

Value Codec<Expertise>::encode(const Expertise& e) {
    const std::string name(Expertise::name(e.kind));
    switch (e.kind) {
        case K::Storyteller: return Value::tuple_variant(name, {Value::string(e.text), ron::encode(e.index)});
        case K::Botanist:
        case K::Zoologist: return Value::tuple_variant(name, {ron::encode(e.species)});
        case K::Architect: return Value::tuple_variant(name, {Value::string(e.text)});
        case K::Maker:
        case K::SecretHolder: return Value::tuple_variant(name, {ron::encode(e.address)});
    }
    return Value::unit_variant(name);
}

}  // namespace ron

}  // namespace brennic

size_t std::hash<brennic::Expertise>::operator()(const brennic::Expertise& e) const noexcept {
    using K = brennic::Expertise::Kind;
    size_t h = 0;
    switch (e.kind) {
        case K::Storyteller: h = std::hash<std::string>{}(e.text) ^ std::hash<uint64_t>{}(e.index) * 31; break;
        case K::Botanist:
        case K::Zoologist: h = std::hash<brennic::Species>{}(e.species); break;
        case K::Architect: h = std::hash<std::string>{}(e.text); break;
        case K::Maker:
        case K::SecretHolder: h = std::hash<brennic::Address>{}(e.address); break;
    }
    return h * 0x9e3779b97f4a7c15ULL + static_cast<size_t>(e.kind);
}
