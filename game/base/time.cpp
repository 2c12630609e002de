/*
 * Stores one clock reading per frame, seeded at build so the resource exists before the first
 * update.
 */
#include "game/base/time.h"

namespace brennic::game {

void set_time(ecs::Ctx& c) { c.res_mut<CurrentTimeResource>().time = Time::now(); }

void TimePlugin::build(ecs::App& app) {
    app.insert_resource(CurrentTimeResource{Time::now()});
    app.add_system(ecs::Schedule::PreUpdate, set_time, "set_time");
}

}  // namespace brennic::game
