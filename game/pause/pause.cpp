#include "game/pause/pause.h"

#include "game/base/pause.h"

namespace brennic::game {

void pause(ecs::Ctx& c) { c.res_mut<PhysicsClock>().paused = true; }

void unpause(ecs::Ctx& c) { c.res_mut<PhysicsClock>().paused = false; }

void really_pause(ecs::Ctx& c) { c.res_mut<PhysicsClock>().paused = true; }

void PausePlugin::build(ecs::App& app) {
    app.init_resource<PhysicsClock>();
    app.init_state(PauseState::Running);
    app.on_enter(PauseState::Running, unpause, "unpause");
    app.on_exit(PauseState::Running, pause, "pause");
    app.add_system(ecs::Schedule::PreUpdate, really_pause, "really_pause")
        .run_if(ecs::not_in_state(PauseState::Running));
}

}  // namespace brennic::game
