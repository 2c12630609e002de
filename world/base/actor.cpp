/*
 * Turns the contents of a cave cell into short debug text and builds the shared origin of an
 * inhabitant. Actor::to_string visits the held alternative, and the small enum and hex helpers
 * supply its pieces. The text is a summary: an Npc shows its home but not its lineage, so two
 * unequal actors can print alike.
 */
#include "world/base/actor.h"

#include <cstdio>

#include "world/util/overload.h"

namespace brennic {

namespace {
std::string hex(uint32_t value, const char* format) {
    // Sixteen bytes hold the eight hex digits of a 32-bit value and the terminator; a longer
    // format would be cut short by snprintf.
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}
}  // namespace

std::string to_string(Captivity c) { return c == Captivity::Wild ? "Wild" : "Caged"; }

std::string to_string(PlantKind k) {
    switch (k) {
        case PlantKind::Red: return "Red";
        case PlantKind::Green: return "Green";
        case PlantKind::Blue: return "Blue";
        case PlantKind::Mushroom: return "Mushroom";
        case PlantKind::Giant: return "Giant";
    }
    // Reached only by a value outside the enumerators, for instance one cast from a number.
    return "?";
}

Actor::Npc Actor::Npc::at(const std::optional<Address>& home, Species s, const std::optional<Address>& lineage) {
    // With neither address no Origin is allocated. The accessors read a null origin as two empty
    // addresses, so equality still works.
    if (!home && !lineage) return Npc{nullptr, s};
    return Npc{std::make_shared<const Origin>(Origin{home, lineage}), s};
}

// The member to_string hides the namespace functions of the same name, so the using declaration is
// needed for the enum calls in the lambdas. A new alternative needs its own lambda here, or the
// visit does not compile.
std::string Actor::to_string() const {
    using brennic::to_string;
    return std::visit(
        Overload{
            [](const Forage& a) { return to_string(a.captivity) + " forage " + a.species.to_string(); },
            [](const Fauna& a) {
                return to_string(a.captivity) + " fauna " + a.species.to_string() + " s" + std::to_string(a.count);
            },
            [](const Plant& a) { return "plant " + to_string(a.kind) + " v" + hex(a.value, "%08x"); },
            [](const Turret& a) { return "turret " + a.species.to_string(); },
            [](const Light& a) { return "light " + hex(a.value, "%x"); },
            [](const Item& a) { return "item " + a.item.to_string() + " " + a.species.to_string(); },
            [](const Relic& a) {
                return to_string(a.captivity) + " relic " + a.item.to_string() + " " + a.species.to_string();
            },
            [](const Npc& a) {
                const std::optional<Address> home = a.address();
                return "Npc " + (home ? "Some(" + home->to_debug() + ")" : std::string("None")) + " " +
                       a.species.to_string();
            },
            [](const Wind& a) {
                return "Wind " + std::to_string(a.x) + "," + std::to_string(a.y) + " (" + (a.flag ? "true" : "false") +
                       ")";
            },
            [](const Numen& a) { return "Numen " + a.species.to_string() + " (" + std::to_string(a.number) + ")"; },
            [](const RoomBackground&) { return std::string("RoomBackground"); },
        },
        value);
}

}  // namespace brennic
