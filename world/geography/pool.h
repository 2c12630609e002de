#pragma once
// Blueprint pools: ready-made layouts for rooms that have none of their own, one file per room
// style, each choice filed under the set of door slots it suits.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ron/codec.h"
#include "world/cave/room.h"
#include "world/geography/blueprint.h"

namespace brennic {

class Geography;

struct Pool {
    using Choice = std::vector<Blueprint>;
    // Key: door bits, 8 for the first slot (top), 4 the second (right), 2 the third (bottom), 1
    // the fourth (left). A choice suits a room whose every door is among its key's bits. Keys
    // above 15 are read and never used.
    std::unordered_map<uint64_t, std::vector<Choice>> choices;

    // The door bits of a room.
    static uint64_t door_bits(const RoomShape& shape);
    // Every choice that suits a room with these doors, by rising key, in file order within a key.
    std::vector<Choice> candidates(uint64_t doors) const;

    friend bool operator==(const Pool&, const Pool&) = default;
};

// Which of n candidates a room's number picks: the number with its top bits cleared one at a
// time until it is below n. n must not be 0.
size_t pool_choice_index(uint32_t number, size_t n);

// The seven pools, each read from its asset file on first use and shared read-only afterwards.
const Pool& home_pool();       // "pools/home.ron", Home rooms
const Pool& domestic_pool();   // "pools/domestic.ron", Settlement rooms
const Pool& cabin_pool();      // "pools/cabins.ron", Cabin rooms
const Pool& monument_pool();   // "pools/monuments.ron", Monument rooms
const Pool& grove_pool();      // "pools/groves.ron", Grove rooms
const Pool& relic_pool();      // "pools/relics.ron", Relic rooms
const Pool& item_pool();       // "pools/items.ron", Item rooms
// The pool of a room style, or nullptr for styles without one.
const Pool* pool_for(RoomStyle style);

// The blueprints of a room without any of its own: a single Passages for Passages rooms, a
// choice of its style's pool (templates and clones expanded, never a secret interior), or
// nothing for the other styles. A pooled room that no choice suits throws brennic::Fatal.
std::vector<Blueprint> get_pool_blueprints(const Geography& geography, const RoomInfo& room);
// The choice of `pool` for the room, expanded as above.
std::vector<Blueprint> choose_from_pool(const Geography& geography, const RoomInfo& room, const Pool& pool);

namespace ron {
template <>
struct Codec<Pool> {
    static Pool decode(const Value& v, const Ctx& ctx) {
        return Pool{ron::decode<std::unordered_map<uint64_t, std::vector<Pool::Choice>>>(v, ctx)};
    }
    static Value encode(const Pool& p) { return ron::encode(p.choices); }
};
}  // namespace ron

}  // namespace brennic
