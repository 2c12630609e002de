#pragma once
// The modal overlays. Registers ModalState, starting with the title.
#include "engine/ecs/app.h"
#include "game/base/modal.h"

namespace brennic::game {

struct OverlaysPlugin {
    void build(ecs::App& app) { app.init_state(ModalState(ModalState::Kind::Title)); }
};

}  // namespace brennic::game
