#include "world/base/actor.h"

#include <cstdio>

namespace brennic {

std::string to_string(Captivity c) { return c == Captivity::Wild ? "Wild" : "Caged"; }

std::string to_string(PlantKind k) {
    switch (k) {
        case PlantKind::Red: return "Red";
        case PlantKind::Green: return "Green";
        case PlantKind::Blue: return "Blue";
        case PlantKind::Mushroom: return "Mushroom";
        case PlantKind::Giant: return "Giant";
    }
    return "?";
}

Actor Actor::Forage(Captivity c, Species s) {
    Actor a;
    a.kind = Kind::Forage;
    a.captivity = c;
    a.species = s;
    return a;
}

Actor Actor::Fauna(Captivity c, Species s, uint64_t count) {
    Actor a;
    a.kind = Kind::Fauna;
    a.captivity = c;
    a.species = s;
    a.count = count;
    return a;
}

Actor Actor::Plant(PlantKind k, uint32_t value) {
    Actor a;
    a.kind = Kind::Plant;
    a.plant = k;
    a.value = value;
    return a;
}

Actor Actor::Turret(Species s) {
    Actor a;
    a.kind = Kind::Turret;
    a.species = s;
    return a;
}

Actor Actor::Light(uint32_t value) {
    Actor a;
    a.kind = Kind::Light;
    a.value = value;
    return a;
}

Actor Actor::Item(brennic::Item item, Species s) {
    Actor a;
    a.kind = Kind::Item;
    a.item = item;
    a.species = s;
    return a;
}

Actor Actor::Relic(Captivity c, brennic::Item item, Species s) {
    Actor a;
    a.kind = Kind::Relic;
    a.captivity = c;
    a.item = item;
    a.species = s;
    return a;
}

Actor Actor::Npc(const std::optional<brennic::Address>& home, Species s) {
    Actor a;
    a.kind = Kind::Npc;
    if (home) a.home = std::make_shared<const brennic::Address>(*home);
    a.species = s;
    return a;
}

Actor Actor::Wind(int32_t x, int32_t y, bool flag) {
    Actor a;
    a.kind = Kind::Wind;
    a.x = x;
    a.y = y;
    a.flag = flag;
    return a;
}

Actor Actor::Numen(Species s, int32_t number) {
    Actor a;
    a.kind = Kind::Numen;
    a.species = s;
    a.x = number;
    return a;
}

Actor Actor::RoomBackground() { return Actor{}; }

std::string Actor::to_string() const {
    const std::string sp = species.to_string();
    switch (kind) {
        case Kind::Forage: return brennic::to_string(captivity) + " forage " + sp;
        case Kind::Fauna: return brennic::to_string(captivity) + " fauna " + sp + " s" + std::to_string(count);
        case Kind::Plant: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%08x", value);
            return "plant " + brennic::to_string(plant) + " v" + buf;
        }
        case Kind::Turret: return "turret " + sp;
        case Kind::Light: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%x", value);
            return std::string("light ") + buf;
        }
        case Kind::Item: return "item " + item.to_string() + " " + sp;
        case Kind::Relic: return brennic::to_string(captivity) + " relic " + item.to_string() + " " + sp;
        case Kind::Npc:
            return "Npc " + (home ? "Some(" + home->to_debug() + ")" : std::string("None")) + " " + sp;
        case Kind::Wind:
            return "Wind " + std::to_string(x) + "," + std::to_string(y) + " (" + (flag ? "true" : "false") + ")";
        case Kind::Numen: return "Numen " + sp + " (" + std::to_string(x) + ")";
        case Kind::RoomBackground: return "RoomBackground";
    }
    return "?";
}

bool operator==(const Actor& a, const Actor& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Actor::Kind::Forage: return a.captivity == b.captivity && a.species == b.species;
        case Actor::Kind::Fauna: return a.captivity == b.captivity && a.species == b.species && a.count == b.count;
        case Actor::Kind::Plant: return a.plant == b.plant && a.value == b.value;
        case Actor::Kind::Turret: return a.species == b.species;
        case Actor::Kind::Light: return a.value == b.value;
        case Actor::Kind::Item: return a.item == b.item && a.species == b.species;
        case Actor::Kind::Relic: return a.captivity == b.captivity && a.item == b.item && a.species == b.species;
        case Actor::Kind::Npc:
            return a.species == b.species && a.address() == b.address();
        case Actor::Kind::Wind: return a.x == b.x && a.y == b.y && a.flag == b.flag;
        case Actor::Kind::Numen: return a.species == b.species && a.x == b.x;
        case Actor::Kind::RoomBackground: return true;
    }
    return false;
}

}  // namespace brennic
