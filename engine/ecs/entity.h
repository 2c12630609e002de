#pragma once
#include <cstdint>
#include <functional>

namespace brennic::ecs {

// An entity id: a slot index plus the generation of that slot, so an id held
// after its entity was despawned never names the slot's next occupant.
struct Entity {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live entity

    constexpr bool is_null() const { return generation == 0; }
    constexpr std::uint64_t bits() const { return (std::uint64_t(generation) << 32) | index; }
    friend constexpr bool operator==(Entity, Entity) = default;
    friend constexpr auto operator<=>(Entity a, Entity b) { return a.bits() <=> b.bits(); }
};

// Change ticks: every system run, condition check and observer run takes a new tick.
using Tick = std::uint64_t;
using TypeId = std::uint32_t;

namespace detail {
TypeId next_query_id();
TypeId next_bundle_id();
TypeId next_event_id();
TypeId next_resource_id();
}  // namespace detail

// Dense per-type ids, assigned on first use.
template <class T>
TypeId resource_id() {
    static const TypeId id = detail::next_resource_id();
    return id;
}
template <class T>
TypeId event_id() {
    static const TypeId id = detail::next_event_id();
    return id;
}

}  // namespace brennic::ecs

template <>
struct std::hash<brennic::ecs::Entity> {
    std::size_t operator()(brennic::ecs::Entity e) const noexcept { return std::hash<std::uint64_t>{}(e.bits()); }
};
