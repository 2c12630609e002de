#pragma once
// The teleport panel: the player types a place's address and goes there as the observer.
#include <optional>
#include <string>

#include "engine/ecs/system.h"
#include "world/cave/room.h"
#include "world/util/rectangle.h"

namespace brennic::platform {
class Clipboard;
}

namespace brennic::game {

namespace overlays {

// The system clipboard as the game holds it; none in apps built without one.
platform::Clipboard* system_clipboard(ecs::Ctx& c);

}  // namespace overlays

namespace teleport {

// What the input starts with: the clipboard's text when it is the address of a room, written
// anew in the address's own Latin form; empty for anything else or no clipboard.
std::string initial_text(platform::Clipboard* clipboard);

// Where a teleport to `room` points the indicator (half-way across, four cells up from the lower
// edge) and where the view's origin goes: the centre of the grove of the district around that
// cell, else the room's centre.
struct Destination {
    XY target;
    XY origin;
};
Destination destination_of(const RoomInfo& room);

// Entering Teleport: the address panel.
void spawn(ecs::Ctx& c);
// Each submission closes the panel and leaves the player as the observer; a text that is the
// address of a room moves the view there.
void listener(ecs::Ctx& c);

}  // namespace teleport

}  // namespace brennic::game
