/*
 * Moves the player to another room by changing two things together: the transform goes back to a
 * fixed spot near the local origin, and the camera's origin becomes a cell in the destination. One
 * handler follows the room's stored link, the other draws random places below the room until a
 * grove is found. Both settle on a destination first, so a failed teleport leaves the player and
 * the origin as they were.
 */
#include "game/actions/teleport.h"

#include <chrono>

#include "engine/ecs/transform.h"
#include "game/actions/common.h"
#include "game/base/camera.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "game/util/util.h"
#include "world/generator/cave.h"

namespace brennic::game::teleport {

namespace {

// The player arrives ten cells above the new origin.
ecs::Transform arrival_transform() { return ecs::Transform::from_xyz(0.0f, 10.0f, 0.0f); }

// Needs CameraProps to exist; both handlers check for it before they start.
void move_origin(ecs::Ctx& c, XY cell) {
    CameraProps& p = c.res_mut<CameraProps>();
    p.origin_x = cell.first;
    p.origin_y = cell.second;
}

}  // namespace

XY destination_cell(const RoomInfo& room) {
    const Rectangle& r = room.shape.rect;
    // Rooms lie well inside the cell space; saturate rather than wrap all the same.
    const uint64_t y = uint64_t{r.y} + 4;
    // A room at x = 100, y = 50 and 9 wide gives (104, 54). With y = 0xfffffffe the sum passes 32
    // bits and becomes 0xffffffff.
    return {r.x + r.w / 2, y > 0xffffffffu ? 0xffffffffu : uint32_t(y)};
}

RandomDraw draw_random_grove(const RoomInfo& room, uint64_t first_seed, uint32_t max_draws) {
    // Ends in one of three ways: a grove, below_world set, or neither once the draws are spent.
    // With max_draws at 0 it is the last, with no draws counted.
    RandomDraw out;
    for (uint32_t i = 0; i < max_draws; ++i) {
        const std::optional<XY> at = random_location_beneath(room, first_seed + i);
        // Counted before the result is looked at, so the draw that ends the search is included. If
        // seed 1000 is first and the third draw finds a grove, its seed is 1002 and draws is 3.
        ++out.draws;
        if (!at) {
            out.below_world = true;
            return out;
        }
        if ((out.grove = Cave::find_tutorial_grove_for(at->first, at->second))) return out;
    }
    return out;
}

void on_teleport(ecs::Ctx& c, const TeleportEvent&) {
    auto player = c.query<const InRoom&, ecs::Transform&, ecs::With<PlayerControlled>>().single();
    if (!player || !std::get<0>(*player).room || !c.try_res<CameraProps>()) return;
    const RoomInfo room = *std::get<0>(*player).room;
    actions::debug_line(c, "Teleport requested at " + room.address.to_debug());

    const auto* places = c.try_res<GeographyResource>();
    if (!places) return;
    std::optional<Address> target = places->get().get_link(room.address, Link::TeleportsTo);
    // Tried only when the first link is absent, so a room holding both goes by TeleportsTo. This
    // also lets a link stored in the other direction be followed.
    if (!target) target = places->get().get_link(room.address, Link::TeleportsFrom);
    if (!target) return;

    const std::optional<RoomInfo> destination = Cave::locate_address(*target);
    // An address may locate no room, or one without a style; both are refused before anything is
    // moved.
    if (!destination || destination->style == RoomStyle::Kind::None) {
        actions::debug_line(c, "Destination is not a room: " + target->to_debug());
        return;
    }
    std::get<1>(*player) = arrival_transform();
    const XY cell = destination_cell(*destination);
    actions::debug_line(c, "Teleported to " + actions::hex_cell(cell.first, cell.second) + " // " +
                               destination->to_string());
    move_origin(c, cell);
}

void on_teleport_random(ecs::Ctx& c, const TeleportRandomEvent&) {
    auto player = c.query<const InRoom&, ecs::Transform&, ecs::With<PlayerControlled>>().single();
    if (!player || !std::get<0>(*player).room || !c.try_res<CameraProps>()) return;
    const RoomInfo room = *std::get<0>(*player).room;

    // Distinct seeds from the clock's second on: each draw is a fresh place, and the number of
    // draws is bounded, so a frame never spins waiting for the clock to move on.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    const RandomDraw draw = draw_random_grove(room, static_cast<uint64_t>(seconds), kMaxRandomDraws);
    if (draw.below_world) {
        actions::debug_line(c, std::string(kOutsideBuildableWorld) + ": " + room.address.to_debug());
        return;
    }
    if (!draw.grove) {
        actions::debug_line(c, "No grove found below " + room.address.to_debug() + " in " +
                                   std::to_string(draw.draws) + " draws; staying put");
        return;
    }
    // The transform is relative to the origin, so it has to be reset along with it; otherwise the
    // player would keep the old offset around the new cell.
    std::get<1>(*player) = arrival_transform();
    const XY cell = destination_cell(*draw.grove);
    actions::debug_line(c, "Teleported to random location " + actions::hex_cell(cell.first, cell.second) + " // " +
                               draw.grove->to_string());
    move_origin(c, cell);
    // Requested only after a successful move. The linked teleport above leaves the control state
    // alone.
    c.set_state(ControlState::Observer);
}

}  // namespace brennic::game::teleport
