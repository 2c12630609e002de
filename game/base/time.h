#pragma once
// The world time of the current frame.
#include "engine/ecs/app.h"
#include "world/base/time.h"

namespace brennic::game {

struct CurrentTimeResource {
    Time time;
};

// Refreshes CurrentTimeResource (pre-update, every frame; it counts as changed every frame).
void set_time(ecs::Ctx& c);

struct TimePlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
