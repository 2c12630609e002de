/*
 * Returns the BRENNIC_VERSION macro, which the build has to define.
 */
#include "game/version.h"

namespace brennic {
const char* game_version() { return BRENNIC_VERSION; }
}
