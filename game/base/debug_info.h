#pragma once
// The on-screen debug log every module can append progress lines to.
#include <cstddef>
#include <deque>
#include <string>

namespace brennic::game {

struct DebugMonitoring {
    std::size_t n_lights = 0;

    // "DebugMonitoring { n_lights: 0 }".
    std::string to_debug() const;
};

struct DebugInfo {
    static constexpr std::size_t kMaxMessages = 30;

    std::deque<std::string> messages{"Start"};  // oldest first, never more than kMaxMessages
    std::string monitor = "?";                  // the player block of the panel
    DebugMonitoring monitoring;
    bool debug_messages = false;  // the --debug-messages option

    // Logs the message at debug level and keeps it, dropping the oldest beyond kMaxMessages.
    void add_message(std::string message);
};

}  // namespace brennic::game
