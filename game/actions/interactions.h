#pragma once
// Replies to an inhabitant's conversation script, and leaving it.
#include "engine/ecs/system.h"
#include "game/actions/actions.h"

namespace brennic::game::interactions {

// Takes response `index` of the current state (bounce, its actions, its next state), then sends
// the state's own action.
void on_reply(ecs::Ctx& c, const ReplyEvent& e);
// Moves the conversation to the state's `then` key and sends the state's own action.
void on_leave(ecs::Ctx& c, const LeaveEvent& e);

}  // namespace brennic::game::interactions
