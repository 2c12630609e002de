#pragma once
// A kind of knowledge an inhabitant's speciality stands for; the key of the knowledge maps.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/geography/profession.h"
#include "world/base/ability.h"
#include "world/base/species.h"

namespace brennic {

struct Expertise {
    enum class Kind : uint8_t { Storyteller, Botanist, Zoologist, Architect, Maker, SecretHolder };
    static constexpr size_t kCount = 6;

    // Only the payload fields of `kind` are meaningful; the others stay at their defaults and take
    // no part in equality or hashing.
    Kind kind = Kind::Storyteller;
    std::string text;    // Storyteller: the story cycle; Architect: the template name
    uint64_t index = 0;  // Storyteller: the story's number within the cycle
    Species species{};   // Botanist, Zoologist
    Address address{};   // Maker, SecretHolder

    static Expertise storyteller(std::string cycle, uint64_t index);
    static Expertise botanist(Species s);
    static Expertise zoologist(Species s);
    static Expertise architect(std::string name);
    static Expertise maker(Address a);
    static Expertise secret_holder(Address a);

    // The profession of the same name.
    Profession profession() const;

    // What consuming it does: only a botanist's species have an effect.
    std::optional<Effect> effect() const;

    static std::string_view name(Kind k);
    // Debug form, e.g. Storyteller("cycle", 3), Maker(Room(val-vne)).
    std::string to_string() const;

    friend bool operator==(const Expertise& a, const Expertise& b);
};

namespace ron {
template <>
struct Codec<Expertise> {
    static Expertise decode(const Value& v, const Ctx& ctx);
    static Value encode(const Expertise& e);
};
}  // namespace ron

}  // namespace brennic

template <>
struct std::hash<brennic::Expertise> {
    size_t operator()(const brennic::Expertise& e) const noexcept;
};
