/*
 * Keeps the physics clock paused outside the Running state: leaving Running sets the flag,
 * entering clears it, and clock_to_physics passes it on to the physics world.
 */
#include "game/pause/pause.h"

#include "engine/physics/plugin.h"
#include "game/base/pause.h"

namespace brennic::game {

void pause(ecs::Ctx& c) { c.res_mut<PhysicsClock>().paused = true; }

void unpause(ecs::Ctx& c) { c.res_mut<PhysicsClock>().paused = false; }

void really_pause(ecs::Ctx& c) { c.res_mut<PhysicsClock>().paused = true; }

// The physics world keeps the clock's time: a paused clock holds every step.
void clock_to_physics(ecs::Ctx& c) {
    if (auto* physics = c.try_res_mut<physics::Physics>()) physics->world.set_paused(c.res<PhysicsClock>().paused);
}

void PausePlugin::build(ecs::App& app) {
    app.init_resource<PhysicsClock>();
    app.init_state(PauseState::Running);
    app.on_enter(PauseState::Running, unpause, "unpause");
    app.on_exit(PauseState::Running, pause, "pause");
    // Sets the flag again on each update outside Running, so a clock released elsewhere does not
    // stay released.
    app.add_system(ecs::Schedule::PreUpdate, really_pause, "really_pause")
        .run_if(ecs::not_in_state(PauseState::Running));
    // Runs ahead of the step set, so the coming step already obeys the current flag.
    app.add_system(ecs::Schedule::FixedUpdate, clock_to_physics, "clock_to_physics").before(physics::kStepSet);
}

}  // namespace brennic::game
