#pragma once
// How overlay listeners read the player's keys: the one place that knows where the input lives.
// A key counts when its action went down in this frame and neither the action nor the entity's
// whole action state is disabled; holding a key down never repeats it.
#include <vector>

#include "engine/ecs/system.h"
#include "engine/platform/input.h"
#include "game/base/player_action.h"

namespace brennic::game::overlays {

using PlayerInput = platform::ActionMap<PlayerAction>;

// Whether `action` was just pressed in this frame.
bool pressed(const PlayerInput& input, const PlayerAction& action);

// The input of the single entity marked PlayerControlled; none when there is no such entity
// with an action state, or several.
const PlayerInput* player_input(ecs::Ctx& c);

// Every entity's input, in query order (on the title screen the one that carries it is the title
// figure, which is not PlayerControlled).
std::vector<const PlayerInput*> every_input(ecs::Ctx& c);

}  // namespace brennic::game::overlays
