#pragma once
// A kind of knowledge an inhabitant's speciality stands for; the key of the knowledge maps.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/geography/profession.h"
#include "world/base/ability.h"
#include "world/base/species.h"

namespace brennic {

struct Expertise {
    struct Storyteller {
        std::string cycle;
        uint64_t index = 0;  // the story's number within the cycle
        friend bool operator==(const Storyteller&, const Storyteller&) = default;
    };
    struct Botanist {
        Species species;
        friend bool operator==(const Botanist&, const Botanist&) = default;
    };
    struct Zoologist {
        Species species;
        friend bool operator==(const Zoologist&, const Zoologist&) = default;
    };
    struct Architect {
        std::string name;  // the template's name
        friend bool operator==(const Architect&, const Architect&) = default;
    };
    struct Maker {
        Address origin;
        friend bool operator==(const Maker&, const Maker&) = default;
    };
    struct SecretHolder {
        Address target;  // where the secret is
        friend bool operator==(const SecretHolder&, const SecretHolder&) = default;
    };

    // In declaration order: Kind(i) is the i-th alternative.
    enum class Kind : uint8_t { Storyteller, Botanist, Zoologist, Architect, Maker, SecretHolder };
    static constexpr size_t kCount = 6;
    using Value = std::variant<Storyteller, Botanist, Zoologist, Architect, Maker, SecretHolder>;
    static_assert(std::variant_size_v<Value> == kCount);

    Value value;

    Expertise() = default;
    template <class T, class = std::enable_if_t<std::is_constructible_v<Value, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, Expertise>>>
    Expertise(T&& v) : value(std::forward<T>(v)) {}  // implicit: `Expertise e = Expertise::Architect{"hall"}`

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }
    template <class T>
    T* get_if() { return std::get_if<T>(&value); }

    // The profession of the same name.
    Profession profession() const;

    // What consuming it does: only a botanist's species have an effect.
    std::optional<Effect> effect() const;

    static std::string_view name(Kind k);
    // Debug form, e.g. Storyteller("cycle", 3), Maker(Room(val-vne)).
    std::string to_string() const;

    // Same variant and same payload.
    friend bool operator==(const Expertise&, const Expertise&) = default;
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
