/*
 * Finds the input components of entities for the overlay listeners and tells whether an action was
 * just pressed.
 */
#include "game/overlays/input.h"

#include "game/base/player.h"

namespace brennic::game::overlays {

bool pressed(const PlayerInput& input, const PlayerAction& action) { return input.just_pressed(action); }

const PlayerInput* player_input(ecs::Ctx& c) {
    auto one = c.query<const PlayerInput&, ecs::With<PlayerControlled>>().single();
    // Points at the entity's own component; nothing is copied.
    return one ? &std::get<0>(*one) : nullptr;
}

std::vector<const PlayerInput*> every_input(ecs::Ctx& c) {
    std::vector<const PlayerInput*> out;
    c.query<const PlayerInput&>().each([&](const PlayerInput& input) { out.push_back(&input); });
    return out;
}

}  // namespace brennic::game::overlays
