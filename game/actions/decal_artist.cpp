/*
 * Turns decal input into edits of the player's room. Each step finds the cell under the cursor,
 * picks one tool, and checks room style, distance and the store's lock before it writes. Changed
 * cells are then marked in the chunk despawn queue, so the edit and the mark must cover the same
 * cells.
 */
#include "game/actions/decal_artist.h"

#include <cmath>

#include "core/log.h"
#include "engine/ecs/condition.h"
#include "engine/ecs/transform.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/ui/plugin.h"
#include "game/actions/common.h"
#include "game/base/camera.h"
#include "game/base/conversations.h"
#include "game/chunk/chunk.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/chat/chat.h"
#include "ron/utf8.h"
#include "world/geography/edit_check.h"

namespace brennic::game {

namespace decal_artist {

// Depends on the order of the RoomStyle::Kind enumerators: moving one across Shafts changes which
// rooms can be marked.
bool buildable(RoomStyle style) { return style.kind > RoomStyle::Kind::Shafts; }

std::optional<std::string_view> refusal(Tool tool, RoomStyle style, float d) {
    if (!buildable(style)) return "character:RoomNotBuildable";
    // Written as a negated comparison so that a NaN distance is refused too. A distance of exactly
    // 20 is still accepted.
    if (!(d <= kMaxReach)) return "character:BuildTooFar";
    if (tool == Tool::Paint && d < kMinPaintDistance) return "character:BuildTooClose";
    return std::nullopt;
}

Rectangle removal_rect(uint32_t x, uint32_t y) {
    constexpr uint32_t kSize = 8;
    constexpr uint32_t kLast = 0xffffffffu - kSize;  // the last corner whose far edge stays in range
    // The test for small x keeps the unsigned subtraction from wrapping. A target at x 100 gives
    // columns 96 to 103, while x 0xffffffff is held at corner 0xfffffff7.
    const uint32_t rx = x < 4 ? 0 : std::min(x - 4, kLast);
    const uint32_t ry = y < 4 ? 2 : std::min(y - 2, kLast);
    return Rectangle{rx, ry, kSize, kSize};
}

// Works in double, which holds every 32-bit coordinate exactly where float would not. With origin
// 100, local 2.5 gives 103 and local -2.5 gives 98.
uint32_t target_coordinate(uint32_t origin, float local) {
    const double n = std::floor(double(local) + 0.5);  // NaN falls to the origin below
    const double sum = double(origin) + (std::isnan(n) ? 0.0 : n);
    // Both limits are tested before the cast, because converting an out-of-range double to an
    // unsigned integer is undefined. Origin 5 with local -10 gives 0.
    if (!(sum > 0.0)) return 0;
    if (sum >= 4294967295.0) return 0xffffffffu;
    return static_cast<uint32_t>(sum);
}

namespace {

std::string utf8(char32_t ch) {
    std::string s;
    ron::append_utf8(s, ch);
    return s;
}

struct Target {
    glm::vec2 point;  // local world units
    XY cell;
};

// The world point and cell under the cursor, when there is a cursor, a window and one camera.
std::optional<Target> cursor_target(ecs::Ctx& c) {
    const auto* input = c.try_res<platform::InputState>();
    const auto* viewport = c.try_res<ui::UiViewport>();
    const auto* props = c.try_res<CameraProps>();
    if (!input || !viewport || !props) return std::nullopt;
    const std::optional<glm::vec2> cursor = input->cursor_position();
    const glm::vec2 size = viewport->size;  // logical pixels, like the cursor
    if (!cursor || size.x <= 0.0f || size.y <= 0.0f) return std::nullopt;
    // The far edges are exclusive: in a window 800 wide, a cursor at x 800 is already outside.
    if (cursor->x < 0.0f || cursor->y < 0.0f || cursor->x >= size.x || cursor->y >= size.y) return std::nullopt;
    auto camera = c.query<const ecs::Transform&, const OrthographicProjection&, ecs::With<MainCamera>>().single();
    if (!camera) return std::nullopt;
    render::Camera2d view;
    view.position = glm::vec2(std::get<0>(*camera).translation);
    view.scale = std::get<1>(*camera).scale;
    view.scaling = std::get<1>(*camera).scaling;
    const glm::vec2 p = view.viewport_to_world(*cursor, size);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    // The point stays local for measuring distance to the player, while the cell has the origin
    // added for use as a world coordinate.
    return Target{p, {target_coordinate(props->origin_x, p.x), target_coordinate(props->origin_y, p.y)}};
}

void say(ecs::Ctx& c, std::string_view key) {
    if (Chat* chat = c.try_res_mut<Chat>()) chat->add_message(key, {}, Voice::of(Voice::Kind::Character));
}

}  // namespace

// Acts at most once per call, with a single tool. The player must be both a DecalArtist and under
// control, and have an action map and a known room.
void place_decal(ecs::Ctx& c) {
    using Map = platform::ActionMap<PlayerAction>;
    auto player = c.query<const ecs::Transform&, const InRoom&, const Map*, ecs::With<DecalArtist>,
                          ecs::With<PlayerControlled>>()
                      .single();
    if (!player) return;
    const auto& [transform, in_room, map] = *player;
    if (!map || !in_room.room) return;
    const std::optional<Target> target = cursor_target(c);
    if (!target) return;
    const RoomInfo room = *in_room.room;
    // Measured to the exact cursor point, not to the rounded cell.
    const float d = glm::length(glm::vec2(transform.translation) - target->point);
    const auto [x, y] = target->cell;

    // The first input that applies is the one handled, whatever its conditions give.
    std::optional<Tool> tool;
    char32_t ch = 0;
    if (map->just_pressed(PlayerAction::Kind::RemoveDecal)) {
        tool = Tool::Remove;
    } else {
        // When several characters are pressed in one step, the first in kDecalCharacters wins and
        // the others are ignored.
        for (char32_t candidate : kDecalCharacters) {
            if (map->just_pressed(PlayerAction::place_decal(candidate))) {
                tool = Tool::PlaceChar;
                ch = candidate;
                break;
            }
        }
    }
    // Erase and Paint test for a held button, so dragging keeps working across cells, while
    // removal and characters act once per press. Erase wins when both are held.
    if (!tool && map->pressed(PlayerAction::place_build(0))) tool = Tool::Erase;
    if (!tool && map->pressed(PlayerAction::place_build(1))) tool = Tool::Paint;
    if (!tool) return;

    if (const std::optional<std::string_view> key = refusal(*tool, room.style, d)) {
        say(c, *key);
        return;
    }
    auto* places = c.try_res_mut<GeographyResource>();
    if (!places) return;
    Geography& g = places->get();
    // A held button acts every step; a locked place answers only the step it was pressed in.
    const bool held_on = (*tool == Tool::Erase && !map->just_pressed(PlayerAction::place_build(0))) ||
                         (*tool == Tool::Paint && !map->just_pressed(PlayerAction::place_build(1)));
    // Both branches ask whether the room may be edited, but edit_refusal only answers, while
    // edit_allowed also reports to the chat. This keeps a held button from filling the chat with
    // the same reason.
    if (held_on ? edit_refusal(g, room.address).has_value() : !actions::edit_allowed(c, g, {room.address})) return;
    ChunkDespawnQueue& queue = c.world().init_resource<ChunkDespawnQueue>();
    switch (*tool) {
        case Tool::Remove: {
            actions::debug_line(c, "Decal: remove from " + room.to_string());
            // One rectangle serves both the removal and the marking, so chunks touched by any
            // cleared cell are queued, even across a chunk border.
            const Rectangle r = removal_rect(x, y);
            g.remove_decals(room.address, r);
            queue.mark_rect(r);
            break;
        }
        case Tool::PlaceChar:
            log::info("Placing decal '" + utf8(ch) + "' at " + actions::hex_cell(x, y));
            g.place_decal(room.address, Decal::Char{ch}, x, y);
            queue.mark(x, y);
            break;
        case Tool::Erase:
            log::info("Placing build key 0 at " + actions::hex_cell(x, y));
            g.remove_decal(room.address, x, y);
            queue.mark(x, y);
            break;
        case Tool::Paint:
            log::info("Placing build key 0 at " + actions::hex_cell(x, y));
            g.place_decal(room.address, Decal::Build{BuildKey::make(U'B', U'f', U'c')}, x, y);
            queue.mark(x, y);
            break;
    }
}

}  // namespace decal_artist

void DecalArtistPlugin::build(ecs::App& app) {
    // Limited to the time without an overlay, so keys pressed in one do not also mark the room.
    app.add_system(ecs::Schedule::FixedUpdate, decal_artist::place_decal, "place_decal")
        .run_if(ecs::in_state(ModalState(ModalState::Kind::None)));
}

}  // namespace brennic::game
