#include "game/cast/cast.h"

#include "game/cast/tracking.h"

namespace brennic::game {

void CastPlugin::build(ecs::App& app) const {
    // Unordered: a room change reaches the settlement in the same step or the next.
    app.add_system(ecs::Schedule::FixedUpdate, track_room, "track_room");
    app.add_system(ecs::Schedule::FixedUpdate, track_settlement, "track_settlement");
}

}  // namespace brennic::game
