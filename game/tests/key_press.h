#pragma once
// Keys for a game window on a test's X server, sent as the window's own key events.
#include <string>

namespace brennic::game::testing {

// Presses and releases the key named by an X keysym name ("Return", "F12") in the top-level window
// whose title is `title`, after giving it the keyboard focus. False when the display or the
// window cannot be found.
bool press_key(const std::string& display, const std::string& title, const std::string& key);

}  // namespace brennic::game::testing
