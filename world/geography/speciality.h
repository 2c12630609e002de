#pragma once
// What the inhabitant of a place offers: nine trades, each with its own fields.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/geography/blueprint.h"
#include "world/geography/expertise.h"
#include "world/geography/puzzle.h"
#include "world/geography/solution.h"
#include "world/base/species.h"

namespace brennic {

struct Speciality {
    using Point = std::pair<uint32_t, uint32_t>;
    using Quest = std::vector<std::pair<Puzzle, std::string>>;

    struct Botanist {
        std::optional<std::string> name;
        std::optional<std::string> lore;
        std::optional<Species> species;
        std::vector<Point> sources;  // where its items are supplied from
        friend bool operator==(const Botanist&, const Botanist&) = default;
    };
    struct Zoologist {
        std::optional<std::string> name;
        std::optional<std::string> lore;
        std::optional<Species> species;
        friend bool operator==(const Zoologist&, const Zoologist&) = default;
    };
    struct Storyteller {
        std::optional<std::string> cycle;
        uint64_t index = 0;  // the story's number within the cycle
        std::optional<std::string> lore;
        friend bool operator==(const Storyteller&, const Storyteller&) = default;
    };
    struct Architect {
        std::optional<std::string> name;
        std::optional<std::string> lore;
        std::vector<Blueprint> template_;  // stored as `template`
        friend bool operator==(const Architect&, const Architect&) = default;
    };
    struct Maker {
        std::optional<Address> origin;
        std::optional<std::string> name;
        std::optional<std::string> lore;
        std::optional<uint32_t> weight;  // of one item in the pouch
        friend bool operator==(const Maker&, const Maker&) = default;
    };
    struct Trader {
        std::optional<Expertise> wants;
        std::optional<Expertise> provides;
        friend bool operator==(const Trader&, const Trader&) = default;
    };
    struct SecretHolder {
        std::optional<Address> target;
        Solutions solutions;
        std::vector<Quest> quests;
        friend bool operator==(const SecretHolder&, const SecretHolder&) = default;
    };
    struct Mixologist {
        std::optional<std::string> name;
        std::optional<std::string> lore;
        std::unordered_map<Expertise, uint64_t> ingredients;
        friend bool operator==(const Mixologist&, const Mixologist&) = default;
    };
    struct Navigator {
        std::optional<std::string> name;
        std::optional<std::string> lore;
        std::vector<Point> waypoints;
        friend bool operator==(const Navigator&, const Navigator&) = default;
    };

    // In declaration order: Kind(i) is the i-th alternative.
    enum class Kind : uint8_t { Botanist, Zoologist, Storyteller, Architect, Maker, Trader, SecretHolder, Mixologist, Navigator };
    static constexpr size_t kCount = 9;
    using Value = std::variant<Botanist, Zoologist, Storyteller, Architect, Maker, Trader, SecretHolder, Mixologist, Navigator>;
    static_assert(std::variant_size_v<Value> == kCount);

    Value value;

    Speciality() = default;
    template <class T, class = std::enable_if_t<std::is_constructible_v<Value, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, Speciality>>>
    Speciality(T&& v) : value(std::forward<T>(v)) {}  // implicit: `Speciality s = Speciality::Trader{}`

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }
    template <class T>
    T* get_if() { return std::get_if<T>(&value); }

    // The expertise it stands for: the first five trades, when their source field is present.
    std::optional<Expertise> expertise() const;
    // Display name: Botanist, Zoologist and Maker their name; Storyteller "cycle (index)"; else none.
    std::optional<std::string> name() const;
    // Lore shown with it: Botanist, Zoologist, Storyteller and Maker only.
    std::optional<std::string> lore() const;
    // Weight of one item in the pouch; none means it cannot be carried.
    std::optional<uint32_t> weight() const;

    static std::string_view kind_name(Kind k);
    // Debug form: Name { field: value, ... } with optionals as None or Some(...).
    std::string to_string() const;

    friend bool operator==(const Speciality&, const Speciality&) = default;
};

namespace ron {
template <>
struct Codec<Speciality> {
    static Speciality decode(const Value& v, const Ctx& ctx);
    static Value encode(const Speciality& s);
};
}  // namespace ron

}  // namespace brennic
