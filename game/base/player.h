#pragma once
// What the player controls, and the markers of the player entity.
#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>

namespace brennic::game {

// None is the title screen; Observer the free-floating body; Character the embodied character.
enum class ControlState : uint8_t {
    None,
    Observer,
    Character,
};

// The variant name.
std::string_view to_string(ControlState s);

// Marks the one entity the player controls, observer or character.
struct PlayerControlled {};

// The player body's velocity in cells per second: the observer's own, the character's as its
// physics body last moved.
struct LinearVelocity {
    glm::vec2 value{0.0f, 0.0f};
};

// The character's air status, written by its movement every fixed step and read by the ghost
// platforms (a value above Grounded lets the character drop through them).
enum class AirStatus : uint8_t {
    Airborne = 0,
    Grounded = 1,
    Dropping = 2,  // the player holds Fall in this step
};

}  // namespace brennic::game
