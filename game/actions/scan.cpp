/*
 * Scans the square around the player's cell and writes what it finds into the player's indicators.
 * Settlements in the square are listed from the cave generator, their monuments are sorted into
 * claimed and unclaimed by what the geography stores, and the districts met on the way are then
 * searched for groves. Nothing happens without a player, a geography and a known cell.
 */
#include "game/actions/scan.h"

#include <set>

#include "game/actions/common.h"
#include "game/base/geography.h"
#include "game/indicator/indicator.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "world/generator/cave.h"

namespace brennic::game::scan {

namespace {

// [c - reach, c + reach] within [0, 0xffffffff]: the start and the width.
std::pair<uint32_t, uint32_t> clamped_span(uint32_t c) {
    // The test comes before the subtraction because the unsigned result would wrap below zero: c =
    // 100 starts at 0, c = 10000 at 4000.
    const uint32_t start = c >= kReach ? c - kReach : 0;
    // The sum is taken in 64 bits so that it can pass the top before being cut. For c = 100 the
    // width is 6100, for c = 10000 it is 12000.
    const uint64_t end = std::min<uint64_t>(uint64_t{c} + kReach, 0xffffffffu);
    return {start, static_cast<uint32_t>(end - start)};
}

XY centre(const RoomInfo& room) {
    const Rectangle& r = room.shape.rect;
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

Rectangle scan_rectangle(uint32_t x, uint32_t y) {
    const auto [rx, rw] = clamped_span(x);
    const auto [ry, rh] = clamped_span(y);
    return Rectangle{rx, ry, rw, rh};
}

void on_locate_settlement(ecs::Ctx& c, const LocateSettlementEvent&) {
    auto player = c.query<const WorldLocation&, IndicatorLocations&, ecs::With<PlayerControlled>>().single();
    const auto* places = c.try_res<GeographyResource>();
    if (!player || !places || !std::get<0>(*player).cell) return;
    const auto [x, y] = *std::get<0>(*player).cell;
    IndicatorLocations& indicators = std::get<1>(*player);
    const Geography& g = places->get();

    std::set<Address> districts;
    uint64_t claimed = 0;
    uint64_t fresh = 0;
    for (const RoomInfo& room : Cave::list_rooms(scan_rectangle(x, y), Division::Settlement)) {
        // Noted before the monument check, so a district counts even if its settlements have no
        // monument. The set keeps a district with several settlements from being searched twice.
        districts.insert(room.address.ancestor(Division::District));
        const std::optional<RoomInfo> monument = Cave::find_monument_for_address(room.address);
        if (!monument) continue;
        const WarpTarget target = WarpTarget::structure(centre(*monument), monument->address);
        // A stored lineage is what makes a monument claimed; the entry is keyed by the settlement,
        // not by the monument.
        if (g.get(monument->address).lineage) {
            indicators.set(IndicatorKey::claimed_monument(room.address), target);
            ++claimed;
        } else {
            indicators.set(IndicatorKey::unclaimed_monument(room.address), target);
            ++fresh;
        }
    }
    for (const Address& district : districts) {
        const std::optional<RoomInfo> grove = Cave::find_grove_for_address(district);
        // A district without a grove still gets its entry, with no target in it.
        indicators.set(IndicatorKey::district_grove(district),
                       grove ? std::optional(WarpTarget::structure(centre(*grove), grove->address)) : std::nullopt);
    }
    actions::debug_line(c, "Scanned for monuments: " + std::to_string(claimed) + " claimed, " + std::to_string(fresh) +
                               " new");
}

}  // namespace brennic::game::scan
