/*
 * Picks a ready-made layout for a room from its style, its doors and its seed. The style leads to
 * a pool that is loaded once and kept, the doors narrow that pool to the choices that suit, and
 * the seed selects one of them. The selected choice is then expanded by collect_these_blueprints.
 * The result depends on the candidates' order and number, so adding or moving choices in a pool
 * can change the layout an existing room receives.
 */
#include "world/geography/pool.h"

#include "core/fatal.h"
#include "world/geography/geography.h"
#include "world/geography/template.h"
#include "world/util/asset.h"
#include "world/geography/secret_register.h"

namespace brennic {

uint64_t Pool::door_bits(const RoomShape& shape) {
    uint64_t bits = 0;
    // Slot 0 sets 8 and each later slot half of that, so doors in slots 0 and 2 give 8 + 2 = 10.
    for (size_t slot = 0; slot < 4; ++slot)
        if (shape.doors[slot]) bits |= uint64_t{8} >> slot;
    return bits;
}

std::vector<Pool::Choice> Pool::candidates(uint64_t doors) const {
    std::vector<Choice> out;
    // Walks the keys by number because the map's own order is unspecified, and the index chosen
    // later relies on a stable list.
    for (uint64_t key = 0; key < 16; ++key) {
        // Skips a key that lacks one of the room's doors. For doors 10, keys 10, 11, 14 and 15
        // remain; for doors 0, all sixteen do.
        if ((doors & ~key) != 0) continue;
        const auto it = choices.find(key);
        if (it == choices.end()) continue;
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

size_t pool_choice_index(uint32_t number, size_t n) {
    // Also guards the loop: with n at 0, `value >= n` would hold forever.
    if (n <= 1) return 0;
    uint32_t value = number;
    // Not a remainder: 13 with n = 5 stays 13 until the mask reaches 7, becomes 5, is still too
    // large, and becomes 1 under mask 3. A number already below n is returned unchanged.
    for (uint32_t mask = 0x7FFFFFFF; value >= n; mask >>= 1) value &= mask;
    return value;
}

const Pool& home_pool() {
    // A function-local static is initialised once, even with several threads calling. If loading
    // throws, the next call tries again. The other pools below work the same way.
    static const Pool pool = load_ron_asset<Pool>("pools/home.ron");
    return pool;
}
const Pool& domestic_pool() {
    static const Pool pool = load_ron_asset<Pool>("pools/domestic.ron");
    return pool;
}
const Pool& cabin_pool() {
    static const Pool pool = load_ron_asset<Pool>("pools/cabins.ron");
    return pool;
}
const Pool& monument_pool() {
    static const Pool pool = load_ron_asset<Pool>("pools/monuments.ron");
    return pool;
}
const Pool& grove_pool() {
    static const Pool pool = load_ron_asset<Pool>("pools/groves.ron");
    return pool;
}
const Pool& relic_pool() {
    static const Pool pool = load_ron_asset<Pool>("pools/relics.ron");
    return pool;
}
const Pool& item_pool() {
    static const Pool pool = load_ron_asset<Pool>("pools/items.ron");
    return pool;
}

const Pool* pool_for(RoomStyle style) {
    using K = RoomStyle::Kind;
    switch (style.kind) {
        case K::Home: return &home_pool();
        case K::Settlement: return &domestic_pool();
        case K::Cabin: return &cabin_pool();
        case K::Monument: return &monument_pool();
        case K::Grove: return &grove_pool();
        case K::Relic: return &relic_pool();
        case K::Item: return &item_pool();
        default: return nullptr;
    }
}

std::vector<Blueprint> get_pool_blueprints(const Geography& geography, const RoomInfo& room) {
    // Handled before the pool lookup, because pool_for returns nullptr for Passages and the room
    // would end up with nothing.
    if (room.style.kind == RoomStyle::Kind::Passages) return {Blueprint::Passages{}};
    const Pool* pool = pool_for(room.style);
    if (!pool) return {};
    return choose_from_pool(geography, room, *pool);
}

std::vector<Blueprint> choose_from_pool(const Geography& geography, const RoomInfo& room, const Pool& pool) {
    std::vector<Pool::Choice> candidates = pool.candidates(Pool::door_bits(room.shape));
    // Must precede the indexing: pool_choice_index answers 0 for an empty list too, which would
    // read past its end.
    if (candidates.empty()) throw Fatal("No pool choices available for " + room.to_string());
    const size_t index = pool_choice_index(room.seed, candidates.size());
    // Moving is fine here because `candidates` holds copies, so the shared pool keeps its choices.
    return collect_these_blueprints(geography, std::move(candidates[index]), room.address, SecretRegister{});
}

}  // namespace brennic
