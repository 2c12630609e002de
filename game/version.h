#pragma once

namespace brennic {
// The version printed by --version.
const char* game_version();
}
