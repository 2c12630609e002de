#pragma once
// Where the destination indicator points: the targets kept on the player's body, and the
// initial target kept across bodies.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "world/base/address.h"
#include "world/cave/warp.h"

namespace brennic::game {

// What an indicator entry stands for.
struct IndicatorKey {
    enum class Kind : uint8_t { InitialTarget, NearestGrove, DistrictGrove, UnclaimedMonument, ClaimedMonument };
    Kind kind = Kind::InitialTarget;
    Address address{};  // DistrictGrove, UnclaimedMonument, ClaimedMonument

    static IndicatorKey district_grove(const Address& a) { return {Kind::DistrictGrove, a}; }
    static IndicatorKey unclaimed_monument(const Address& a) { return {Kind::UnclaimedMonument, a}; }
    static IndicatorKey claimed_monument(const Address& a) { return {Kind::ClaimedMonument, a}; }

    friend bool operator==(const IndicatorKey& a, const IndicatorKey& b) {
        if (a.kind != b.kind) return false;
        return a.kind == Kind::InitialTarget || a.kind == Kind::NearestGrove || a.address == b.address;
    }
};

// On the player's body: the indicator targets, oldest first.
struct IndicatorLocations {
    std::vector<std::pair<IndicatorKey, WarpTarget>> locations;
    std::size_t limit = 40;

    // None removes the key's entry; an equal target changes nothing; another target replaces the
    // entry's in place; a new key is appended, dropping the oldest entry beyond `limit`.
    void set(const IndicatorKey& key, const std::optional<WarpTarget>& target);
    const WarpTarget* find(const IndicatorKey& key) const;
};

// The initial target, kept across bodies.
struct InitialIndicator {
    IndicatorKey key{};
    WarpTarget target{};
};

}  // namespace brennic::game
