#pragma once
// The gallery of remembered addresses: one tile per entry of the address book that is not
// forgotten, with the screenshot taken there, the place's name, its district word and the note.
// One tile is highlighted (ConfigResource::selected_address); the movement keys step the highlight
// round the book, Activate jumps to the highlighted place and Discard forgets it.
//
// Opened from the title screen there is no player yet: the gallery then answers the title
// figure's keys, a jump enters the world as the observer at that place, and closing without a
// jump goes back to the title. Escape (the player's own escape handling) leaves it either way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/ecs/system.h"
#include "engine/ui/plugin.h"
#include "world/cave/room.h"
#include "world/geography/config.h"

namespace brennic::game {

// On each tile of the gallery: the index of its entry in the address book (forgotten entries
// counted too).
struct AddressHighlight {
    std::size_t index = 0;
};

namespace remembered_addresses {

// The width and height of a tile's picture.
inline constexpr float kThumbnailWidth = 320.0f;
inline constexpr float kThumbnailHeight = 180.0f;

// The four border colours of a tile: white when it is the highlighted one, clear otherwise.
ui::BorderColour border(bool highlighted);

// Where a jump puts the origin of the view: half-way across the room, four cells above its lower
// edge.
std::pair<uint32_t, uint32_t> jump_origin(const RoomInfo& room);

// Removes the entries whose address leads to no room, the later ones first. Returns how many went.
std::size_t prune(Config& config);

// Entering JumpToAddress: prunes the book and builds the gallery; closes at once while the
// catalogue is not loaded.
void spawn(ecs::Ctx& c);
// While JumpToAddress holds, in updates in which ConfigResource changed: moves the highlight to
// the tile of selected_address.
void update(ecs::Ctx& c);
// While JumpToAddress holds: Activate jumps, Discard forgets, the movement keys step.
void listener(ecs::Ctx& c);

}  // namespace remembered_addresses

}  // namespace brennic::game
