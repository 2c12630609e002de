/*
 * Tests a menu option's obstacles one by one against the room's place, the player's family and
 * pouch, and the configuration, then replaces the option's list with those that hold. The place is
 * fetched once at the start, while the settlement's lineage and the inhabitant check wait until an
 * obstacle needs them and are then reused. An obstacle whose case sets nothing is dropped, because
 * holds starts as false.
 */
#include "world/geography/obstacles.h"

#include <iostream>
#include <vector>

#include "core/log.h"
#include "world/geography/geography.h"
#include "world/geography/lineage_knowledge.h"
#include "world/geography/config.h"
#include "world/geography/pouch.h"

namespace brennic {

namespace {

// Whether a Botanist item in the pouch is one whose place the player's family does not know yet.
bool suitable_item_not_stashed(Profession profession, const std::optional<Lineage>& player_lineage,
                               const Pouch* pouch, const Geography& geography) {
    // True means the obstacle holds. One Botanist item without a known place is enough to lift it,
    // while a missing family or pouch keeps it; for other professions it does not hold.
    if (profession != Profession::Botanist) return false;
    if (!player_lineage || !pouch) return true;
    for (const Pouch::Entry& entry : pouch->contents()) {
        if (entry.expertise.profession() != profession) continue;
        if (!LineageKnowledge::locate_knowledge(*player_lineage, geography, entry.expertise)) return false;
    }
    return true;
}

// Password and Md5 places have no way in, so they refuse edits like Locked ones.
bool edit_blocked(const Place& place, const Geography& geography, const Address& address) {
    // The place's own policy is tested first, which spares the monument look-up; a locked monument
    // blocks the address even if the place itself is open.
    if (place.edit_policy.is_locked()) return true;
    const std::optional<Place> monument = geography.get_monument_for(address);
    return monument && monument->edit_policy.is_locked();
}

}  // namespace

void resolve_obstacles(ActionOption& option, const std::optional<Lineage>& player_lineage, const RoomInfo& room,
                       const Geography& geography, const Pouch* pouch, const Config& config,
                       const std::function<bool()>& room_has_inhabitant) {
    const Address& a = room.address;
    const Place place = geography.get(a);
    // Each costs maze look-ups or an interior layout: worked out once, when first needed.
    std::optional<std::optional<Lineage>> settlement_lineage;
    std::optional<bool> inhabitant;
    // The outer optional tells whether the look-up has run, the inner one whether it found a
    // lineage, so an unclaimed settlement is not looked up again.
    const auto settlement = [&]() -> const std::optional<Lineage>& {
        if (!settlement_lineage) settlement_lineage = geography.get_lineage(a);
        return *settlement_lineage;
    };

    std::vector<ActionObstacle> kept;
    for (const ActionObstacle& obstacle : option.obstacles) {
        bool holds = false;
        using K = ActionObstacle::Kind;
        switch (obstacle.kind) {
            case K::ClaimedSettlement: holds = settlement().has_value(); break;
            case K::UnclaimedSettlement: holds = !settlement().has_value(); break;
            case K::ForeignSettlement: {
                const std::optional<Lineage>& theirs = settlement();
                // An unclaimed settlement is foreign to nobody, whereas a claimed one is foreign
                // to a player without a family.
                if (!theirs) break;
                if (!player_lineage) {
                    holds = true;
                    break;
                }
                log::debug("My lineage is " + player_lineage->to_string() + ", this settlement has " +
                           theirs->to_string());
                holds = player_lineage->address != theirs->address;
                break;
            }
            case K::EmptyPouch: holds = !pouch || pouch->contents().empty(); break;
            case K::HasSpeciality: holds = place.speciality.has_value(); break;
            case K::NoSpeciality: holds = !place.speciality.has_value(); break;
            case K::SpecialityItemNotStashed:
                // A place without a speciality, or a player without a pouch, has nothing to match,
                // so the obstacle stays.
                holds = !place.speciality || !pouch || !pouch->find_speciality(*place.speciality);
                break;
            case K::SuitableItemNotStashed:
                holds = suitable_item_not_stashed(obstacle.profession, player_lineage, pouch, geography);
                break;
            case K::NoNPCAvailable:
                // An empty function counts as no inhabitant; calling it would throw.
                if (!inhabitant) inhabitant = room_has_inhabitant && room_has_inhabitant();
                holds = !*inhabitant;
                break;
            case K::NoRememberedAddresses: holds = config.addresses.empty(); break;
            case K::NoEditPermission: holds = edit_blocked(place, geography, a); break;
        }
        if (holds) kept.push_back(obstacle);
    }
    // Assigned after the loop, which still iterates over the old list.
    option.obstacles = std::move(kept);
}

}  // namespace brennic
