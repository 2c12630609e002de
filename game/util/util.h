#pragma once
// Generic show and hide systems, and a random cell beneath a room.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/system.h"
#include "engine/ecs/visibility.h"
#include "world/cave/room.h"
#include "world/util/rectangle.h"

namespace brennic::game {

// Makes every entity bearing T visible; writes in every run, whatever the current value.
template <class T>
void show(ecs::Ctx& c) {
    c.query<ecs::Visibility&, ecs::With<T>>().each([](ecs::Visibility& v) { v = ecs::Visibility::Visible; });
}

// Hides every entity bearing T (and with it their children).
template <class T>
void hide(ecs::Ctx& c) {
    c.query<ecs::Visibility&, ecs::With<T>>().each([](ecs::Visibility& v) { v = ecs::Visibility::Hidden; });
}

// Said when a room gives no cell for random_location_beneath.
inline constexpr std::string_view kOutsideBuildableWorld = "Source room was outside the buildable world";

// A random cell below the room, for the random teleport: x anywhere across the maze, y between
// row 0x40000000 and the room's top (at most 0x60000000). None when the room's top is not above
// row 0x40000000. Draws from a generator seeded with `seed`; see the overload for the clock.
std::optional<XY> random_location_beneath(const RoomInfo& room, uint64_t seed);
// Seeded with the whole seconds since the UNIX epoch: two calls within a second agree.
std::optional<XY> random_location_beneath(const RoomInfo& room);

}  // namespace brennic::game
