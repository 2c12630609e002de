#pragma once
// Stands in for the chunk streamer in tests that need the rebuild cycle but not the chunks: it
// tiles at once, so each step of the cycle takes one frame.
#include "engine/ecs/ecs.h"
#include "game/base/pause.h"

namespace brennic::game::testing {

inline void fake_streamer(ecs::Ctx& c) {
    switch (c.state<PauseState>()) {
        case PauseState::RebuildNeeded: c.set_state(PauseState::RebuildStarted); break;
        case PauseState::RebuildStarted: c.set_state(PauseState::Rebuilding); break;
        case PauseState::Rebuilding: c.set_state(PauseState::Running); break;
        default: break;
    }
}

}  // namespace brennic::game::testing
