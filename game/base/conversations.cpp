/*
 * Tracks which place's conversation is current and the script state reached at each place.
 * Starting selects the place, and later reads and moves go through that selection. States of other
 * places remain stored, so a conversation can be resumed.
 */
#include "game/base/conversations.h"

#include "core/log.h"

namespace brennic::game {

namespace {

std::string optional_debug(const std::optional<Address>& a) { return a ? "Some(" + a->to_debug() + ")" : "None"; }
std::string optional_debug(const std::optional<ScriptKey>& k) { return k ? "Some(" + k->to_string() + ")" : "None"; }

}  // namespace

ScriptKey Conversations::start(const Address& address, const ScriptKey& initial) {
    log::debug("Started conversation at " + address.to_debug() + " in state " + initial.to_string());
    current = address;
    // try_emplace leaves an existing entry alone: if the place already stands at key B, starting
    // with A returns B.
    return states.try_emplace(address, initial).first->second;
}

std::pair<std::optional<Address>, std::optional<ScriptKey>> Conversations::get_current() const {
    std::optional<ScriptKey> key;
    if (current)
        if (auto it = states.find(*current); it != states.end()) key = it->second;
    log::debug("getting current state at " + optional_debug(current) + ": " + optional_debug(key));
    return {current, key};
}

void Conversations::set_current(const ScriptKey& key) {
    log::debug("Moving to " + key.to_string() + " at " + optional_debug(current));
    if (!current) return;  // callers check first; a stray call must not invent a conversation
    states.insert_or_assign(*current, key);
}

std::string Conversations::to_debug() const {
    std::string out = "Conversations { current: " + optional_debug(current) + ", states: {";
    bool first = true;
    // The map is ordered by address, so equal contents print in the same order.
    for (const auto& [a, k] : states) {
        out += first ? "" : ", ";
        first = false;
        out += a.to_debug() + ": " + k.to_string();
    }
    return out + "} }";
}

}  // namespace brennic::game
