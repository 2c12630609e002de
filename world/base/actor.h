#pragma once
// What a generated cave cell can hold: forage, fauna, plants, turrets, lights, items, relics,
// inhabitants, wind, numina or a room background.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "world/base/address.h"
#include "world/base/item.h"
#include "world/base/species.h"

namespace brennic {

enum class Captivity : uint8_t { Wild, Caged };
enum class PlantKind : uint8_t { Red, Green, Blue, Mushroom, Giant };

std::string to_string(Captivity c);
std::string to_string(PlantKind k);

struct Actor {
    struct Forage {
        Captivity captivity = Captivity::Wild;
        Species species;
        friend bool operator==(const Forage&, const Forage&) = default;
    };
    struct Fauna {
        Captivity captivity = Captivity::Wild;
        Species species;
        uint64_t count = 0;
        friend bool operator==(const Fauna&, const Fauna&) = default;
    };
    struct Plant {
        PlantKind kind = PlantKind::Red;
        uint32_t value = 0;
        friend bool operator==(const Plant&, const Plant&) = default;
    };
    struct Turret {
        Species species;
        friend bool operator==(const Turret&, const Turret&) = default;
    };
    struct Light {
        uint32_t value = 0;
        friend bool operator==(const Light&, const Light&) = default;
    };
    struct Item {
        brennic::Item item;
        Species species;
        friend bool operator==(const Item&, const Item&) = default;
    };
    struct Relic {
        Captivity captivity = Captivity::Wild;
        brennic::Item item;
        Species species;
        friend bool operator==(const Relic&, const Relic&) = default;
    };
    struct Npc {
        // Where it lives and the lineage of its place, shared and immutable so that the many
        // actors of a cave stay small.
        struct Origin {
            std::optional<Address> home;
            std::optional<Address> lineage;
        };
        std::shared_ptr<const Origin> origin;
        Species species;

        static Npc at(const std::optional<Address>& home, Species s,
                      const std::optional<Address>& lineage = std::nullopt);
        std::optional<Address> address() const { return origin ? origin->home : std::nullopt; }
        std::optional<Address> lineage_address() const { return origin ? origin->lineage : std::nullopt; }
        // Addresses compare by value, not by the shared copy.
        friend bool operator==(const Npc& a, const Npc& b) {
            return a.species == b.species && a.address() == b.address() && a.lineage_address() == b.lineage_address();
        }
    };
    struct Wind {
        int32_t x = 0;
        int32_t y = 0;
        bool flag = false;
        friend bool operator==(const Wind&, const Wind&) = default;
    };
    struct Numen {
        Species species;
        int32_t number = 0;
        friend bool operator==(const Numen&, const Numen&) = default;
    };
    struct RoomBackground {
        friend bool operator==(const RoomBackground&, const RoomBackground&) = default;
    };

    // In declaration order: Kind(i) is the i-th alternative, and the discriminant the game's cast
    // picks the actor's components by.
    enum class Kind : uint8_t { Forage, Fauna, Plant, Turret, Light, Item, Relic, Npc, Wind, Numen, RoomBackground };
    static constexpr size_t kCount = 11;
    using Value = std::variant<Forage, Fauna, Plant, Turret, Light, Item, Relic, Npc, Wind, Numen, RoomBackground>;
    static_assert(std::variant_size_v<Value> == kCount);

    Value value = RoomBackground{};

    Actor() = default;
    template <class T, class = std::enable_if_t<std::is_constructible_v<Value, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, Actor>>>
    Actor(T&& v) : value(std::forward<T>(v)) {}  // implicit: `Actor a = Actor::Light{3}`

    Kind kind() const { return static_cast<Kind>(value.index()); }
    uint32_t discriminant() const { return static_cast<uint32_t>(value.index()); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }
    template <class T>
    T* get_if() { return std::get_if<T>(&value); }

    // Debug form, e.g. "Wild fauna 0x... s3", "plant Giant v000000ab", "Wind -1,2 (true)".
    std::string to_string() const;
    friend bool operator==(const Actor&, const Actor&) = default;
};

}  // namespace brennic
