#pragma once
// A screenshot of a whole X server's screen, for the window tests.
#include <string>

#include "engine/render/image.h"

namespace brennic::game::testing {

// The root window of `display` as RGBA; an empty image when the display cannot be opened.
render::Image grab_screen(const std::string& display);

}  // namespace brennic::game::testing
