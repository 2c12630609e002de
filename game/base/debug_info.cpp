/*
 * Formats the light count and keeps the latest debug messages, logging each one before its text is
 * moved into the list.
 */
#include "game/base/debug_info.h"

#include "core/log.h"

namespace brennic::game {

std::string DebugMonitoring::to_debug() const {
    return "DebugMonitoring { n_lights: " + std::to_string(n_lights) + " }";
}

void DebugInfo::add_message(std::string message) {
    log::debug(message);
    messages.push_back(std::move(message));
    while (messages.size() > kMaxMessages) messages.pop_front();
}

}  // namespace brennic::game
