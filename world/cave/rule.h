#pragma once
// The subdivision rule: a small state machine stepped once per maze node, from the parent's rule.
// Its state decides the division of the node's children, when splitting stops and the room style.
#include <cstdint>
#include <string>

#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/util/rng.h"

namespace brennic {

struct Rule {
    // The twenty states. Their numbers are fixed: the debug form and the generated maze depend on
    // them. A name says what a node in that state becomes; rule.cpp has each state's transitions.
    enum State : uint8_t {
        // Open cave, split by size alone: each holds until the node is small enough for the next.
        kExpanse = 0,
        kRealm = 1,
        kRegion = 2,
        kDistrict = 3,  // picks the kind of its districts: town, narrow, or by a draw 6, 8 or 9
        // Districts, whose children split at Settlement.
        kTown = 4,            // the first district: a village first, a hamlet last, open cave between
        kNarrowDistrict = 5,  // a side under 2000: groves, open cave, a rare relic cabin
        kWoodland = 6,        // groves, open cave, outskirts, cabins with relics or items
        kWarren = 8,          // a village first; shafts and levels, passage and open settlements
        kQuarter = 9,         // villages, built settlements, shafts and levels, outskirts, cabins
        // Settlements, whose children split at Building.
        kOpenSettlement = 10,     // open cave with a very rare cabin
        kPassageSettlement = 11,  // stops as Passages; item cabins, dwellings, passage rooms
        kBuiltSettlement = 12,    // relic rooms, dwellings, passage rooms, passages
        // Buildings, whose children split at Room.
        kCabin = 7,         // carries its style (Cabin, Relic or Item) and stops as Cabin
        kHamlet = 13,       // a landmark at the last, dwellings elsewhere
        kVillage = 14,      // a grove at the first, a landmark at the last, dwellings between
        kDwellings = 15,    // settlement rooms, an item room, passages or homes by their doors
        kPassageRooms = 16, // a landmark at the last, passages elsewhere
        kOutskirts = 17,    // a landmark at the last, settlement rooms elsewhere
        kStyled = 18,       // splits once more, into leaves of the style it carries
        kLeaf = 19,         // a room of the style it carries, beyond Room; never changes
    };
    static constexpr uint8_t kStateCount = 20;

    // Depth of the division handed to the children of a kLeaf node: deeper than Room.
    static constexpr uint8_t kBeyondRoom = 8;

    uint8_t state = kExpanse;  // a State
    float odds = 0.0f;         // kNarrowDistrict, kWoodland, kWarren and kQuarter only; 0 otherwise
    RoomStyle style;           // kCabin, kStyled and kLeaf only; None otherwise

    static constexpr Rule plain(uint8_t s) { return Rule{s, 0.0f, {}}; }
    static constexpr Rule with_odds(uint8_t s, float u) { return Rule{s, u, {}}; }
    static constexpr Rule with_style(uint8_t s, RoomStyle st) { return Rule{s, 0.0f, st}; }

    // The rule of a new node with this shape and address, stepped from its parent's rule.
    // Draws from g only where a transition asks for one. Fatal for a shape with both sides 0.
    static Rule step(const Rule& parent, const RoomShape& shape, const Address& address, Rng& g);

    // The division given to the node's children, as a depth (Expanse 0 ... Room 6, kBeyondRoom).
    uint8_t child_depth() const;
    // The style of a node that stops in this state.
    RoomStyle stop_style() const;

    // Debug form, e.g. "Rule5(23)", "Rule19(Relic(1))", "Rule0".
    std::string to_string() const;

    friend bool operator==(const Rule&, const Rule&) = default;
};

}  // namespace brennic
