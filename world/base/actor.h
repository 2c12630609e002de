#pragma once
// What a generated cave cell can hold: forage, fauna, plants, turrets, lights, items, relics,
// inhabitants, wind, numina or a room background.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "world/base/address.h"
#include "world/base/item.h"
#include "world/base/species.h"

namespace brennic {

enum class Captivity : uint8_t { Wild, Caged };
enum class PlantKind : uint8_t { Red, Green, Blue, Mushroom, Giant };

std::string to_string(Captivity c);
std::string to_string(PlantKind k);

struct Actor {
    // The discriminant picks the actor's components in the game's cast.
    enum class Kind : uint8_t { Forage, Fauna, Plant, Turret, Light, Item, Relic, Npc, Wind, Numen, RoomBackground };

    Kind kind = Kind::RoomBackground;
    Captivity captivity = Captivity::Wild;  // Forage, Fauna, Relic
    PlantKind plant = PlantKind::Red;       // Plant
    bool flag = false;                      // Wind
    int32_t x = 0;                          // Wind: first number; Numen: its number
    int32_t y = 0;                          // Wind: second number
    uint32_t value = 0;                     // Plant, Light
    Species species;                        // Forage, Fauna, Turret, Item, Relic, Npc, Numen
    uint64_t count = 0;                     // Fauna
    brennic::Item item;                     // Item, Relic
    // Npc: the home address. Shared and immutable, so that the many actors of a cave stay small.
    std::shared_ptr<const brennic::Address> home;

    static Actor Forage(Captivity c, Species s);
    static Actor Fauna(Captivity c, Species s, uint64_t count);
    static Actor Plant(PlantKind k, uint32_t value);
    static Actor Turret(Species s);
    static Actor Light(uint32_t value);
    static Actor Item(brennic::Item item, Species s);
    static Actor Relic(Captivity c, brennic::Item item, Species s);
    static Actor Npc(const std::optional<brennic::Address>& home, Species s);
    static Actor Wind(int32_t x, int32_t y, bool flag);
    static Actor Numen(Species s, int32_t number);
    static Actor RoomBackground();

    uint32_t discriminant() const { return static_cast<uint32_t>(kind); }
    std::optional<brennic::Address> address() const {
        return home ? std::optional<brennic::Address>(*home) : std::nullopt;
    }

    std::string to_string() const;
    friend bool operator==(const Actor& a, const Actor& b);
};

}  // namespace brennic
