#pragma once
// Where an entity stands in the world: its absolute cell, the room of that cell and the
// settlement of that room, kept up to date once per fixed step by the cast's tracking.
#include <cstdint>
#include <optional>

#include "game/base/camera.h"
#include "world/cave/room.h"
#include "world/util/rectangle.h"

namespace brennic::game {

// The entity's absolute world cell: the origin plus its translation in whole cells; empty until
// its first fixed step. Only entities carrying it are tracked.
struct WorldLocation {
    std::optional<XY> cell;
};

// The room record at the entity's cell, or none. Replaced only by a room with another address.
struct InRoom {
    std::optional<RoomInfo> room;
};

// The monument room of the settlement that the entity's room belongs to, or none.
struct InSettlement {
    std::optional<RoomInfo> settlement;
};

// One coordinate of a world cell: the origin plus the translation truncated toward zero (NaN is
// 0, the float saturating at the signed 32-bit limits), saturating at 0 and 4294967295.
uint32_t world_coordinate(uint32_t origin, float translation);

// The world cell of a local point.
inline XY world_cell(const CameraProps& props, float x, float y) {
    return {world_coordinate(props.origin_x, x), world_coordinate(props.origin_y, y)};
}

}  // namespace brennic::game
