#pragma once
// What the overlay panels ask of the world around them: the player's room, the catalogue, and
// the view moved into a room.
#include <optional>

#include "core/fatal.h"
#include "engine/ecs/system.h"
#include "game/base/camera.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "game/messages/messages.h"
#include "game/overlays/overlays.h"
#include "world/cave/room.h"

namespace brennic::game::overlays {

// The room of the single player, or none (no player, several, or no room).
inline std::optional<RoomInfo> player_room(ecs::Ctx& c) {
    auto player = c.single<const InRoom&, ecs::With<PlayerControlled>>();
    if (!player) return std::nullopt;
    return std::get<0>(*player).room;
}

// A panel cannot be built without its texts.
inline const Messages& catalogue_or_stop(ecs::Ctx& c) {
    const Messages* catalogue = c.res<MessagesHandle>().get();
    if (!catalogue) throw Fatal("Messages not found");
    return *catalogue;
}

// Where the view lands in a room: half-way across, four cells up from its lower edge.
inline void centre_view_on(ecs::Ctx& c, const RoomInfo& room) {
    const Rectangle& r = room.shape.rect;
    auto& props = c.res_mut<CameraProps>();
    props.origin_x = r.x + r.w / 2;
    props.origin_y = r.y + 4;
}

}  // namespace brennic::game::overlays
