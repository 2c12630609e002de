/*
 * Turns the camera's position and its input actions into text.
 */
#include "game/base/camera.h"

#include <cstdio>

namespace brennic::game {

std::string CameraProps::to_debug() const {
    // The longest text fits: ten decimal digits, four groups of eight hexadecimal digits and 23
    // fixed characters make 65, plus the terminator.
    char buf[96];
    std::snprintf(buf, sizeof buf, "World %u at %x,%x, birth at %x,%x", world, origin_x, origin_y, birth_x, birth_y);
    return buf;
}

std::string_view to_string(CameraAction action) {
    switch (action) {
        case CameraAction::Pause: return "Pause";
        case CameraAction::WarpLeft: return "WarpLeft";
        case CameraAction::WarpRight: return "WarpRight";
        case CameraAction::WarpUp: return "WarpUp";
        case CameraAction::WarpDown: return "WarpDown";
        case CameraAction::WitchSpaceUp: return "WitchSpaceUp";
        case CameraAction::WitchSpaceDown: return "WitchSpaceDown";
        case CameraAction::More: return "More";
        case CameraAction::EvenMore: return "EvenMore";
        case CameraAction::FarMore: return "FarMore";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

}  // namespace brennic::game
