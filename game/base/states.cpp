/*
 * Turns the pause, control and modal states into their variant names, by switch for the two plain
 * enums and by table for the modal kind, which may add a payload.
 */
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"

namespace brennic::game {

std::string_view to_string(PauseState s) {
    switch (s) {
        case PauseState::Running: return "Running";
        case PauseState::PausedByUser: return "PausedByUser";
        case PauseState::RebuildNeeded: return "RebuildNeeded";
        case PauseState::RebuildStarted: return "RebuildStarted";
        case PauseState::Rebuilding: return "Rebuilding";
    }
    // Reached only by a value outside the enum; without a `default`, compilers can warn about an
    // enumerator that has no case.
    return "?";
}

std::string_view to_string(ControlState s) {
    switch (s) {
        case ControlState::None: return "None";
        case ControlState::Observer: return "Observer";
        case ControlState::Character: return "Character";
    }
    return "?";
}

std::string ModalState::to_string() const {
    // The order must match `ModalState::Kind`. The index is not range-checked, so `kind` has to be
    // a declared enumerator.
    static constexpr std::string_view kNames[] = {
        "None",          "Title",           "Room",          "Pouch",         "Knowledge",  "Bounce",
        "Build",         "RenameRoom",      "RenameCharacter", "ClaimSettlement", "ReplaceTemplate",
        "RememberAddress", "JumpToAddress", "Teleport",      "AttemptPuzzle", "TakeScreenshot",
        "SelectSpeciality"};
    std::string out(kNames[static_cast<size_t>(kind)]);
    if (kind == Kind::SelectSpeciality) out += "(" + std::string(brennic::to_string(profession)) + ")";
    return out;
}

}  // namespace brennic::game
