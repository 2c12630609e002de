/*
 * Turns the player's key presses into overlay and state requests, and wires up what happens when
 * the embodiment changes. The build method at the end attaches the functions to state transitions
 * and schedules; apart from the shared helper that moves an entity, they meet only through the
 * states, the camera origin and the player's body. A system that needs a controlled body looks up
 * the single PlayerControlled entity and does nothing without one, while screenshot, Escape and
 * Quit listen to any entity with an action map.
 */
#include "game/player/player.h"

#include <cstdio>
#include <cstdlib>

#include "core/log.h"
#include "engine/ecs/time.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "game/base/camera.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/util.h"
#include "game/player/abilities.h"
#include "game/player/character.h"
#include "game/player/health.h"
#include "game/player/observer.h"
#include "game/player/pouch.h"

namespace brennic::game {

using Map = platform::ActionMap<PlayerAction>;
using K = PlayerAction::Kind;

namespace player {

namespace {

// Moves an entity's local place; a body that carries it moves along, or the next step would put
// the transform back where the body is.
void move_to(ecs::Ctx& c, ecs::Entity e, ecs::Transform& t, float x, float y) {
    t.translation.x = x;
    t.translation.y = y;
    // Physics is optional here: without the resource only the transform moves. An entity whose
    // body the world doesn't contain is likewise left at that, and the present rotation is handed
    // back so that only the position changes.
    if (auto* physics = c.try_res_mut<physics::Physics>()) {
        const physics::BodyId body = physics->body_of(e);
        if (physics->world.contains(body)) physics->world.set_transform(body, {x, y}, physics->world.rotation(body));
    }
}

// False for three styles. In such rooms activate ignores both of its keys, Build as well as
// Activate.
bool interactive(const RoomStyle& style) {
    return style != RoomStyle::Kind::Outdoor && style != RoomStyle::Kind::Levels &&
           style != RoomStyle::Kind::Shafts;
}

}  // namespace

// Spawned without PlayerControlled, so systems that ask for that marker pass the figure by, while
// emergency_exit, which takes any action map, still hears its keys.
void spawn_title_bot(ecs::Ctx& c) {
    c.commands().spawn(TitleBot{}, WorldLocation{}, ecs::Transform{}, ecs::GlobalTransform{}, CameraFocus{},
                       standard_input_map());
}

void activate(ecs::Ctx& c) {
    auto player = c.query<const Map&, const InRoom&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    // Repeats the run condition set in build, so a direct call under an open overlay also does
    // nothing.
    if (!(c.state<ModalState>() == ModalState(ModalState::Kind::None))) return;
    const auto& [map, in] = *player;
    if (!in.room || !interactive(in.room->style)) return;
    // Returning here gives Activate precedence: with both keys pressed in one frame, Build can't
    // replace the Room request.
    if (map.just_pressed(K::Activate)) {
        c.set_state(ModalState(ModalState::Kind::Room));
        return;
    }
    // Only the character may build; the observer can open the Room overlay but not this one.
    if (map.just_pressed(K::Build) && c.state<ControlState>() == ControlState::Character)
        c.set_state(ModalState(ModalState::Kind::Build));
}

void copy_address(ecs::Ctx& c) {
    auto player = c.query<const Map&, const InRoom&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    const auto& [map, in] = *player;
    if (!in.room || !map.just_pressed(K::CopyAddress)) return;
    // Either the resource or the pointer inside it may be absent; then the key does nothing and
    // even the log line is skipped.
    const auto* resource = c.try_res<ClipboardResource>();
    if (!resource || !resource->clipboard) return;
    const std::string text = in.room->address.to_latin();
    log::info("Copied address to clipboard: " + text);
    // A clipboard that refuses the text is no error: the log line shows the attempt.
    (void)resource->clipboard->set_text(text);
}

void take_screenshot(ecs::Ctx& c) {
    bool pressed = false;
    // The presses of all maps are gathered first, so the state is requested once however many
    // entities carry a map.
    c.query<const Map&>().each([&](const Map& map) { pressed = pressed || map.just_pressed(K::TakeScreenshot); });
    if (pressed) c.set_state(ModalState(ModalState::Kind::TakeScreenshot));
}

// Escape steps outward one embodiment at a time. A character becomes an observer with any overlay
// closed; from Observer or None it goes to None with the Title overlay, so a character needs two
// presses to reach the title. Quit counts only when Escape wasn't pressed on the same map.
void emergency_exit(ecs::Ctx& c) {
    // Read once before the loop, so each map decides from the same starting state.
    const ControlState control = c.state<ControlState>();
    c.query<const Map&>().each([&](const Map& map) {
        if (map.just_pressed(K::Escape)) {
            if (control == ControlState::Character) {
                c.set_state(ControlState::Observer);
                c.set_state(ModalState(ModalState::Kind::None));
            } else {
                c.set_state(ControlState::None);
                c.set_state(ModalState(ModalState::Kind::Title));
            }
        } else if (map.just_pressed(K::Quit)) {
            c.request_exit();
            log::debug("quit pressed in " + std::string(to_string(control)) + " " +
                       c.state<ModalState>().to_string());
        }
    });
}

void check_enter_room(ecs::Ctx& c) {
    // The Changed filter keeps this quiet while the player stays in one room. A change that leaves
    // no room also sends nothing.
    auto entered = c.query<const InRoom&, ecs::With<PlayerControlled>, ecs::Changed<InRoom>>().single();
    if (!entered) return;
    const InRoom& in = std::get<0>(*entered);
    if (!in.room) return;
    c.commands().trigger(RoomEnteredEvent{*in.room});
    const auto* geography = c.try_res<GeographyResource>();
    const auto* hook = c.try_res<RoomEntryAction>();
    // The event above has already been triggered, so a missing geography or hook costs only the
    // room's own action. The test of the function matters too: calling an empty std::function
    // throws.
    if (!geography || !hook || !hook->trigger) return;
    if (const std::optional<Action> action = geography->get().get(in.room->address).on_enter)
        hook->trigger(c.commands(), *action);
}

void reset_camera_when_far_from_origin(ecs::Ctx& c) {
    auto player = c.query<ecs::Entity, const WorldLocation&, ecs::Transform&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    auto& [e, location, t] = *player;
    if (!location.cell) return;
    const auto [x, y] = *location.cell;
    const CameraProps& props = c.res<CameraProps>();
    // Widened before the subtraction, because two distant cells of opposite sign can differ by
    // more than 32 bits hold: 2000000000 minus -2000000000 is 4000000000.
    const int64_t dx = int64_t(x) - int64_t(props.origin_x);
    const int64_t dy = int64_t(y) - int64_t(props.origin_y);
    // The origin stays while both distances are within the limit. With the origin at 100, cell
    // 8388708 is exactly 8388608 away and changes nothing; cell 8388709 moves the origin, on both
    // axes at once.
    if (std::llabs(dx) <= kFarFromOrigin && std::llabs(dy) <= kFarFromOrigin) return;
    char buf[160];
    // Formatted before the origin is written, since props refers to the resource about to change.
    std::snprintf(buf, sizeof buf, "Reached unsafe distance from spawn point! resetting world offset %x,%x -> %x,%x",
                  props.origin_x, props.origin_y, x, y);
    log::warn(buf);
    CameraProps& writable = c.res_mut<CameraProps>();
    writable.origin_x = x;
    writable.origin_y = y;
    // Takes off the distance by which the origin moved, so origin plus local place is unchanged:
    // with dx 9000000, a local x of 9000000 becomes 0. Shifting only the origin would throw the
    // player that far across the world.
    move_to(c, e, t, t.translation.x - float(dx), t.translation.y - float(dy));
}

void recentre_player(ecs::Ctx& c) {
    auto player = c.query<ecs::Entity, ecs::Transform&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    auto& [e, t] = *player;
    // CameraProps is left alone, so this changes the local place only, to 0,0.
    move_to(c, e, t, 0.0f, 0.0f);
}

void stop_player_movement(ecs::Ctx& c) {
    auto player = c.query<ecs::Entity, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    const ecs::Entity e = std::get<0>(*player);
    // Velocity is held twice, in the component and in the physics body. Both are zeroed, or the
    // one left out would keep the old speed.
    if (auto* velocity = c.get_mut<LinearVelocity>(e)) velocity->value = {0.0f, 0.0f};
    if (auto* physics = c.try_res_mut<physics::Physics>()) {
        const physics::BodyId body = physics->body_of(e);
        if (physics->world.contains(body)) physics->world.set_linear_velocity(body, {0.0f, 0.0f});
    }
}

void reset_birth_cell(ecs::Ctx& c) {
    CameraProps& props = c.res_mut<CameraProps>();
    props.birth_x = props.origin_x;
    props.birth_y = props.origin_y;
}

std::size_t page(std::size_t index, std::size_t count, bool left, bool right) {
    // Without this return, count - 1 would wrap to a huge index.
    if (count == 0) return 0;
    if (left) index = index == 0 ? count - 1 : index - 1;
    // Left has been applied by now, so both keys together cancel out: with five clues, 0 goes to 4
    // and back to 0. The comparison is >= so that an index beyond the last clue also returns to 0.
    if (right) index = index >= count - 1 ? 0 : index + 1;
    return index;
}

}  // namespace player

void PlayerPlugin::build(ecs::App& app) const {
    app.init_state(ControlState::None);
    app.add_plugin(HealthPlugin{})
        .add_plugin(AbilitiesPlugin{})
        .add_plugin(CharacterPlugin{})
        .add_plugin(ObserverPlugin{})
        .add_plugin(PouchPlugin{});

    const ModalState none(ModalState::Kind::None);
    app.on_enter(ControlState::None, player::spawn_title_bot, "player::spawn_title_bot");
    app.on_exit(ControlState::None, despawn<TitleBot>, "despawn TitleBot");
    app.on_enter(ControlState::Observer, observer::spawn, "observer::spawn");
    app.on_exit(ControlState::Observer, despawn<PlayerControlled>, "despawn PlayerControlled");
    app.on_enter(ControlState::Character, character::spawn, "character::spawn");
    app.on_exit(ControlState::Character, player::reset_birth_cell, "player::reset_birth_cell");
    app.on_exit(ControlState::Character, despawn<PlayerControlled>, "despawn PlayerControlled");
    app.on_enter(PauseState::Rebuilding, player::recentre_player, "player::recentre_player");
    // Leaving the None overlay state means that some overlay opens, so the player doesn't drift on
    // behind it.
    app.on_exit(none, player::stop_player_movement, "player::stop_player_movement");
    app.add_system(ecs::Schedule::PreUpdate, player::reset_camera_when_far_from_origin,
                   "player::reset_camera_when_far_from_origin");
    app.add_system(ecs::Schedule::Update, player::activate, "player::activate").run_if(ecs::in_state(none));
    app.add_system(ecs::Schedule::Update, player::copy_address, "player::copy_address").run_if(ecs::in_state(none));
    app.add_system(ecs::Schedule::Update, player::take_screenshot, "player::take_screenshot")
        .run_if(ecs::in_state(none));
    // Has no run condition, unlike the three systems above, so Escape and Quit also work while an
    // overlay is open.
    app.add_system(ecs::Schedule::Update, player::emergency_exit, "player::emergency_exit");
    app.add_system(ecs::Schedule::FixedUpdate, player::check_enter_room, "player::check_enter_room");
}

}  // namespace brennic::game
