#pragma once
// The pause state and the physics clock it drives.
#include "engine/ecs/app.h"

namespace brennic::game {

// Stops the physics clock (on leaving Running).
void pause(ecs::Ctx& c);
// Restarts it (on entering Running).
void unpause(ecs::Ctx& c);
// Holds it stopped at every pre-update while not Running, so a closing overlay cannot restart
// it during a rebuild or a user pause.
void really_pause(ecs::Ctx& c);
// Fixed update, before the physics step: the physics world follows PhysicsClock.
void clock_to_physics(ecs::Ctx& c);

// Registers PauseState (initially Running) and PhysicsClock, and ties the clock to the state.
struct PausePlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
