/*
 * Answers the player's reply to, or departure from, a conversation. Both handlers first look up
 * the script state from the player's stored address and key, then move the conversation to its
 * next key and queue the resulting actions as ActionEvents. When the player, a resource, the
 * address, the key or the state is missing, they return without changing anything.
 */
#include "game/actions/interactions.h"

#include "core/log.h"
#include "game/actions/common.h"
#include "game/base/conversations.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "world/geography/template.h"

namespace brennic::game::interactions {

namespace {

struct Current {
    // Points into the player's own component, so it is meant for use within the handler that
    // fetched it.
    Conversations* conversations;
    ScriptState state;
};

// The player's conversation and the script state it stands at, when both exist.
std::optional<Current> current_state(ecs::Ctx& c) {
    auto player = c.query<Conversations&, ecs::With<PlayerControlled>>().single();
    const auto* places = c.try_res<GeographyResource>();
    const auto* config = c.try_res<ConfigResource>();
    if (!player || !places || !config) return std::nullopt;
    Conversations& conversations = std::get<0>(*player);
    const auto [address, key] = conversations.get_current();
    if (!address || !key) return std::nullopt;
    std::optional<ScriptState> state = get_script_state(places->get(), *address, config->config.secrets, *key);
    if (!state) return std::nullopt;
    return Current{&conversations, std::move(*state)};
}

}  // namespace

void on_reply(ecs::Ctx& c, const ReplyEvent& e) {
    std::optional<Current> now = current_state(c);
    if (!now) return;
    // An index past the last response runs no response and leaves the key where it is, but the
    // state's own action below is still sent.
    if (e.index < now->state.responses.size()) {
        const ScriptResponse& response = now->state.responses[e.index];
        // Actions queued below come later and may open another overlay over the bounce.
        if (response.bounce) c.set_state(ModalState(ModalState::Kind::Bounce));
        for (const Action& action : response.actions) {
            actions::debug_line(c, "Their action: " + action.to_string());
            c.commands().trigger(ActionEvent{action});
        }
        // `now` was read before the key moves, so the action sent below is still that of the state
        // being left.
        now->conversations->set_current(response.then);
    }
    if (now->state.action) c.commands().trigger(ActionEvent{*now->state.action});
}

void on_leave(ecs::Ctx& c, const LeaveEvent&) {
    std::optional<Current> now = current_state(c);
    if (!now) return;
    now->conversations->set_current(now->state.then);
    log::debug("State on leave: " + now->conversations->to_debug());
    if (now->state.action) c.commands().trigger(ActionEvent{*now->state.action});
}

}  // namespace brennic::game::interactions
