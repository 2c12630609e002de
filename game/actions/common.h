#pragma once
// What the action handlers share: finding the player, debug lines, and the checked edit path.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/ecs/system.h"
#include "world/base/address.h"

namespace brennic {
class Geography;
}

namespace brennic::game::actions {

// "67,cc": a world cell in lower-case hexadecimal.
std::string hex_cell(uint32_t x, uint32_t y);

// Adds a line to the debug panel when there is one (and logs it at debug level either way).
void debug_line(ecs::Ctx& c, std::string line);

// Every handler's edit of the world store asks this first, for each place it would write. A
// locked place (its own policy or its settlement's is not Open) refuses: the store's reason goes
// to the chat and the debug panel, and the caller writes nothing.
bool edit_allowed(ecs::Ctx& c, const Geography& geography, std::initializer_list<Address> places);

}  // namespace brennic::game::actions
