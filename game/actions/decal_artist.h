#pragma once
// The decal artist: the character marks cells of its room under the mouse cursor.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/app.h"
#include "world/cave/room.h"
#include "world/util/rectangle.h"

namespace brennic::game {

namespace decal_artist {

// How far from the player (in cells) a decal can be placed or removed.
inline constexpr float kMaxReach = 20.0f;
// How close to the player a build key may be painted.
inline constexpr float kMinPaintDistance = 3.0f;

enum class Tool : uint8_t { Remove, PlaceChar, Erase, Paint };

// Rooms with a style after Shafts can be marked.
bool buildable(RoomStyle style);
// The chat key that refuses the tool at distance d in a room of this style, or none when it may
// act: "character:RoomNotBuildable", "character:BuildTooFar", "character:BuildTooClose".
std::optional<std::string_view> refusal(Tool tool, RoomStyle style, float d);
// The cells RemoveDecal clears around the target cell: 8 by 8 from (x - 4, y - 2), the corner
// held at x 0 and y 2 near the low edges and kept inside the cell space near the high ones.
Rectangle removal_rect(uint32_t x, uint32_t y);
// A world coordinate: the origin plus the local coordinate rounded half up, within 0..4294967295.
uint32_t target_coordinate(uint32_t origin, float local);

// Each fixed step: the first decal input pressed acts on the cell under the cursor.
void place_decal(ecs::Ctx& c);

}  // namespace decal_artist

// Adds place_decal to the fixed-step update while no overlay is open.
struct DecalArtistPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
