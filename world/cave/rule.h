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
    // Depth of the division handed to the children of a state-19 node: deeper than Room.
    static constexpr uint8_t kBeyondRoom = 8;

    uint8_t state = 0;  // 0 to 19
    float odds = 0.0f;  // states 5, 6, 8 and 9 only; 0 otherwise
    RoomStyle style;    // states 7, 18 and 19 only; None otherwise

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
