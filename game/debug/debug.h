#pragma once
// The debug panel's texts and the plugin that keeps DebugInfo.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/ecs/app.h"
#include "game/base/debug_info.h"
#include "game/base/location.h"
#include "world/base/time.h"
#include "world/cave/geology.h"
#include "world/cave/room.h"
#include "world/util/rectangle.h"

namespace brennic::game {

namespace debug {

// Floats as the panel shows them: `display` without an exponent and without a trailing ".0"
// ("50", "33.333332"); `debug` the same with ".0" on whole numbers and an exponent outside
// [1e-5, 1e16) ("10.0", "1e-7").
std::string float_display(float v);
std::string float_debug(float v);
// Fixed decimals, as "1.000" for 3.
std::string float_fixed(float v, int decimals);

// Section 0: the world time, the camera count and the share of cast members among entities.
std::string time_section(const Time& time, std::size_t cameras, std::size_t cast_members, std::size_t entities);
// Section 2: the chunk work rates, given in their debug form.
std::string workrate_section(std::string_view workrate);
// Section 3: every kept message, oldest first, one per line.
std::string messages_section(const std::deque<std::string>& messages);

// What the player block shows about the one player entity.
struct PlayerSnapshot {
    glm::vec2 translation{0.0f, 0.0f};
    glm::vec2 velocity{0.0f, 0.0f};
    uint32_t world = 1;
    std::string location;            // the entity's world location in its debug form
    std::optional<RoomInfo> room;        // the room it is in
    std::optional<RoomInfo> settlement;  // the monument room of that room's settlement
    std::optional<Geology> geology;      // the rock field at its cell
    DebugMonitoring monitoring;
};
// The player block (DebugInfo::monitor).
std::string player_monitor(const PlayerSnapshot& player);
// The rock field at a world cell, read from a 4 by 4 cave there (kept inside the cell space
// near its top edge).
std::optional<Geology> geology_under(uint32_t world, XY cell);

// A world location in its debug form: "WorldLocation { cell: Some((x, y)) }" or
// "WorldLocation { cell: None }".
std::string location_debug(const WorldLocation& location);

}  // namespace debug

// Marks the root node of the debug panel.
struct DebugComponent {};

// The chunk work rates come from the chunk module, which fills in this reader when it is built
// (DebugPlugin inserts it first). Without a reader the section keeps its text.
struct DebugSources {
    // The chunk work rates in debug form.
    std::function<std::string(const ecs::World&)> workrate;
};

namespace debug {

// Start-up (only with --debug-messages): the panel, a yellow caption-sized text at 5 % of the
// window's width and 10 % of its height, with four sections.
void setup_debug(ecs::Ctx& c);
// Every frame: the time and entity counts, the player block, the work rates and the messages.
void update_debug(ecs::Ctx& c);
// Every frame while the panel exists: rebuilds DebugInfo::monitor from the one PlayerControlled
// entity with a transform, a body and a WorldLocation (InRoom and InSettlement when it has them);
// with none or several it changes nothing.
void debug_player_position(ecs::Ctx& c);

}  // namespace debug

// Keeps DebugInfo from the moment it is built; `debug_messages` is the --debug-messages option,
// which also shows the panel.
struct DebugPlugin {
    bool debug_messages = false;
    void build(ecs::App& app);
};

}  // namespace brennic::game
