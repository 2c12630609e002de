#pragma once
// What the player controls: ControlState, the title figure, the observer and character bodies
// with their sub-plugins, and the systems that turn player input into overlay and state
// requests, keep the player near the local origin, report room entry and clean up when the
// embodiment changes.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "engine/ecs/app.h"
#include "engine/platform/clipboard.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "world/cave/room.h"
#include "world/geography/action.h"

namespace brennic::game {

// Marks the title-screen figure, which carries the player's inputs before any body exists.
struct TitleBot {};

// Sent when the player's room changes, with a copy of the new room's record.
struct RoomEnteredEvent {
    RoomInfo room;
};

// The system clipboard the copy-address key writes to; without it the key does nothing.
struct ClipboardResource {
    std::shared_ptr<platform::Clipboard> clipboard;
};

// How an entered room's action reaches the action dispatcher (set by the module that owns the
// action event); without it entering a room only sends RoomEnteredEvent.
struct RoomEntryAction {
    std::function<void(ecs::Commands&, const Action&)> trigger;
};

namespace player {

// Half the range of a float's whole numbers: beyond this many cells from the origin the player's
// local coordinates lose precision, so the origin moves to the player.
inline constexpr int64_t kFarFromOrigin = 8388608;  // 2^23

void spawn_title_bot(ecs::Ctx& c);
void activate(ecs::Ctx& c);
void copy_address(ecs::Ctx& c);
void take_screenshot(ecs::Ctx& c);
void emergency_exit(ecs::Ctx& c);
void check_enter_room(ecs::Ctx& c);
void reset_camera_when_far_from_origin(ecs::Ctx& c);
void recentre_player(ecs::Ctx& c);
void stop_player_movement(ecs::Ctx& c);
// Leaving the character: the birth cell moves to the origin (the cell overrides are cleared by
// the chunk module's own step on the same transition).
void reset_birth_cell(ecs::Ctx& c);

// The clue index after the paging keys: PageLeft wraps from the first clue to the last, then
// PageRight from the last to the first (unsigned wrapping, so an empty book stays at 0).
std::size_t page(std::size_t index, std::size_t count, bool left, bool right);

// Update, while no overlay is open: pages Book (a resource with `clues` and `index`).
template <class Book>
void page_clue_book(ecs::Ctx& c) {
    auto player = c.query<const platform::ActionMap<PlayerAction>&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    const auto& map = std::get<0>(*player);
    const bool left = map.just_pressed(PlayerAction::Kind::PageLeft);
    const bool right = map.just_pressed(PlayerAction::Kind::PageRight);
    if (!left && !right) return;
    Book& book = c.res_mut<Book>();
    book.index = page(book.index, book.clues.size(), left, right);
}

}  // namespace player

struct PlayerPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
