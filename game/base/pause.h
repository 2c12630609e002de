#pragma once
// Whether the world runs, and where a world rebuild stands.
#include <cstdint>
#include <string_view>

namespace brennic::game {

// Physics time runs only in Running. A rebuild goes RebuildNeeded (one frame) -> RebuildStarted
// -> Rebuilding -> Running, moved on by the chunk streamer.
enum class PauseState : uint8_t {
    Running,
    PausedByUser,
    RebuildNeeded,
    RebuildStarted,
    Rebuilding,
};

// The variant name.
std::string_view to_string(PauseState s);

// Whether a rebuild is under way.
constexpr bool rebuilding(PauseState s) {
    return s == PauseState::RebuildNeeded || s == PauseState::RebuildStarted || s == PauseState::Rebuilding;
}

// The physics clock: while paused no physics step advances. The pause module and the overlays
// set and clear it; the physics stepping reads it.
struct PhysicsClock {
    bool paused = false;
};

}  // namespace brennic::game
