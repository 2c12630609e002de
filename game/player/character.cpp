/*
 * Brings the player's character into a room, drives it from the keys, names it and releases it
 * when it dies. spawn chooses the room and builds the Character, and spawn_body turns it into an
 * entity with a physics body and a controller. In a fixed step, movement feeds the controller,
 * apply_controller acts on the body before the physics step, and sense_ground reads the ground
 * after it for the next step. name retries until the room and its name are known, and after_naming
 * answers the new Named component with hints. injured_observer hands control back to the observer
 * state.
 */
#include "game/player/character.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "core/log.h"
#include "engine/ecs/time.h"
#include "engine/ecs/visibility.h"
#include "engine/physics/plugin.h"
#include "game/base/camera.h"
#include "game/base/conversations.h"
#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/indicator/indicator.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/cast/actors/actors.h"
#include "game/cast/collisions.h"
#include "game/chat/chat.h"
#include "game/player/controller.h"
#include "game/player/pouch.h"
#include "world/generator/cave.h"
#include "world/util/rng.h"

namespace brennic::game {

using Map = platform::ActionMap<PlayerAction>;
using K = PlayerAction::Kind;

namespace character {

// Layers that reach 0.4 and 0.7 at scale 2 give 1.4; a form without layers gives 0, which makes
// fake_rotation skip the character.
float form_radius(const Kaleidoscope& form) {
    float largest = 0.0f;
    for (const KaleidoscopeLayer& layer : form.layers) largest = std::max(largest, layer.inner + layer.size);
    return form.scale * largest;
}

ecs::Entity spawn_body(ecs::Ctx& c, Character character, Abilities abilities, float x, float y) {
    // These two values are copied out first because character is moved into the entity below,
    // while the collider, the controller and the visible form still need them.
    const float collider_radius = character.collider_radius;
    const Kaleidoscope form = character.form;
    // Copies the birth levels before abilities is moved away; tick_abilities restores from this
    // copy when an effect ends.
    Buffable buffable{std::nullopt, abilities.levels};
    ecs::Entity e = c.commands()
                        .spawn(PlayerControlled{}, standard_input_map(), WorldLocation{}, health::Health{},
                               HasPouch{Pouch(100)}, CameraFocus{}, std::move(buffable), std::move(abilities),
                               std::move(character))
                        .id();
    physics::Physics& physics = c.res_mut<physics::Physics>();
    physics::BodyDesc body;
    body.kind = physics::BodyKind::Dynamic;
    body.position = {x, y};
    // Equals the default linear_damping of ControlSchemeConfig, from which the controller computes
    // walking force and take-off speed. Changing only one of the two would make walking speed and
    // jump height miss their targets.
    body.linear_damping = 1.0f;
    body.angular_damping = 0.0f;
    const physics::RigidBody rigid = physics.attach(e, body);
    physics::ColliderDesc collider;
    collider.shape = physics::Circle{collider_radius, {}};
    collider.density = 1.0f;
    collider.restitution = 0.0f;
    physics.world.add_collider(rigid.id, collider);
    CharacterController controller;
    controller.config = ControlSchemeConfig::for_radius(collider_radius);
    // AirStatus starts as Airborne to agree with the controller's own default. Until sense_ground
    // has found ground once, a held Jump cannot start a jump.
    c.commands().entity(e).insert(rigid, ecs::Transform::from_xyz(x, y, 0.0f), ecs::GlobalTransform{},
                                  ecs::Visibility::Visible, std::move(controller), AirStatus::Airborne,
                                  LinearVelocity{}, IndicatorLocations{}, Conversations{}, DecalArtist{},
                                  CollidingEntities{});
    // The visible ball: a form child that fake_rotation turns as the body rolls.
    spawn_kaleidoscope(c.commands(), e, form, -1.0f);
    return e;
}

void spawn(ecs::Ctx& c) {
    const CameraProps props = c.res<CameraProps>();
    const std::optional<RoomInfo> found = Cave::find_room(props.origin_x, props.origin_y);
    if (!found) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Couldn't spawn a character outside room at %x,%x", props.origin_x,
                      props.origin_y);
        log::warn(buf);
        c.set_state(ControlState::Observer);
        return;
    }
    const Geography& geography = c.res<GeographyResource>().get();
    RoomInfo room = *found;
    // A link moves the birth to another room only when its address can be located; otherwise the
    // room at the origin stays. The lineage, form, home and species below all derive from the room
    // settled here.
    if (auto moved = geography.get_link(room.address, Link::NpcMoved)) {
        if (auto there = Cave::locate_address(*moved)) room = *there;
    }
    const std::optional<Lineage> lineage = geography.get_lineage(room.address);

    Character character;
    character.form = Kaleidoscope::character_like(
        room.seed, room.address, lineage ? std::optional<Address>(lineage->address) : std::nullopt);
    character.home = room.address;
    character.radius = form_radius(character.form);
    // The collider is smaller than the visible ball: a form radius of 0.5 gives a collider of 0.4,
    // and for_radius then floats the centre at 0.41.
    character.collider_radius = 0.8f * character.radius;
    // Seeded from the room alone, so the same room gives the same draw each time. The lineage draw
    // below uses 478 in place of 477, which keeps the two generators apart even when both rooms
    // have the same seed.
    Rng rng(477ull * 4294967296ull + 1ull + room.seed);
    character.species = Species::commoner_species(Species(room.seed), rng, 1.5f);
    if (lineage) {
        if (auto home = Cave::locate_address(lineage->address)) {
            Rng lineage_rng(478ull * 4294967296ull + 1ull + home->seed);
            character.lineage_species = Species::commoner_species(Species(home->seed), lineage_rng, 1.5f);
        }
    }

    if (auto* chat = c.try_res_mut<Chat>()) chat->add_message("character:Start", {}, Voice::of(Voice::Kind::Character));
    // The bitwise OR joins the character's own species with that of its lineage, so abilities can
    // come from either: bits 0101 and 0010 become 0111.
    Abilities abilities = Abilities::from_seed(Species(character.species.value | character.lineage_species.value));
    auto* debug = c.try_res_mut<DebugInfo>();
    // Must come before spawn_body, which takes the abilities by move.
    if (debug) debug->add_message("Birthing with abilities " + abilities.to_string());
    spawn_body(c, std::move(character), std::move(abilities));
    if (debug) {
        std::ostringstream text;
        text << "+character in room " << room;
        debug->add_message(text.str());
    }
}

void movement(ecs::Ctx& c) {
    auto player = c.query<ecs::Entity, CharacterController&, AirStatus&, health::Health&, const Abilities&,
                          const Map*, ecs::With<Character>>()
                      .single();
    if (!player) return;
    auto& [e, controller, status, health, abilities, map] = *player;
    if (!map) return;
    // This is what sense_ground found after an earlier physics step, so a jump fed now takes
    // effect in apply_controller only if the body was standing then.
    const bool airborne = controller.airborne;
    status = airborne ? AirStatus::Airborne : AirStatus::Grounded;
    auto held = [&](K k) { return map->pressed(k); };

    float input = 0.0f;
    if (held(K::Jump)) {
        // Tests the held key, not a fresh press, so keeping Jump down jumps again on each landing.
        // HealthPlugin listens to JumpEvent and charges health for it.
        if (!airborne && abilities.has(Ability::Jump)) {
            c.commands().trigger(JumpEvent{});
            controller.jump = true;
        } else if (airborne) {
            if (auto fly = abilities.level(Ability::Fly)) {
                // Flying wears life down; running out of it releases the character like any other
                // fatal injury.
                if (!health.value.injure(0, 0.0001f)) c.commands().trigger(InjuredEvent{false, 0.0001f, e});
                // Computed after this step's injury, so the factor already reflects it. Fly level
                // 2 gives 500 times the factor; a result of 0 feeds no flight and the character
                // falls.
                const float strength = *fly * 250.0f * health.value.nerf_factor(1);
                if (strength > 0.0f) controller.fly = FlyFeed{strength, 10.0f};
            }
        }
    }
    // Opposite keys held together cancel to 0.
    input = float(held(K::MoveRight)) - float(held(K::MoveLeft));
    // Fall only lets the character drop through ghost platforms; it never jumps.
    if (held(K::Fall)) status = AirStatus::Dropping;

    // The factors multiply: Walk 2 gives 30 on the ground, and Fly 1 doubles that to 60 in the
    // air. Without either ability the speed stays 15.
    float speed = 15.0f;
    if (auto walk = abilities.level(Ability::Walk)) speed *= *walk;
    if (airborne) {
        if (auto fly = abilities.level(Ability::Fly)) speed *= *fly + 1.0f;
    }
    // Written even when no move key is held, because apply_controller does not clear this field;
    // the 0 is what brings the body to a stop.
    controller.desired_velocity = speed * float((input > 0.0f) - (input < 0.0f));
}

void name(ecs::Ctx& c) {
    auto nameless = c.query<ecs::Entity, const InRoom&, ecs::With<Character>, ecs::Without<Named>>().single();
    if (!nameless) return;
    const auto& [e, in] = *nameless;
    // The room may still be unset; the query matches again in a later step because the character
    // remains without Named.
    if (!in.room) return;
    const Geography& geography = c.res<GeographyResource>().get();
    const Place place = geography.get(in.room->address);
    // Opening the overlay also stops this system, which runs only without one. Once it closes, the
    // place is looked up again, and a name given meanwhile is picked up then.
    if (!place.name) {
        c.set_state(ModalState(ModalState::Kind::RenameCharacter));
        return;
    }
    c.commands().entity(e).insert(Named{in.room->address, geography.get_lineage(in.room->address), *place.name});
}

void after_naming(ecs::Ctx& c) {
    // The Added filter lets the hints through once per naming, although the system runs in each
    // fixed step.
    auto named = c.query<const Named&, ecs::With<Character>, ecs::Added<Named>>().single();
    if (!named) return;
    const std::string& who = std::get<0>(*named).name;
    if (auto* chat = c.try_res_mut<Chat>()) {
        const Voice hint = Voice::of(Voice::Kind::Hint);
        chat->add_message("hint:CharacterMovementKeys", {who, key_label(K::MoveLeft), key_label(K::MoveRight), key_label(K::Jump)},
                          hint);
        chat->add_message("hint:CharacterActionKeys", {who, key_label(K::Examine)}, hint);
        chat->add_message("hint:CharacterReleaseKeys", {who, key_label(K::Escape)}, hint);
    }
}

void injured_observer(ecs::Ctx& c, const InjuredEvent& e) {
    if (e.alive) return;
    auto player = c.query<ecs::Entity, const Named*, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    const auto& [entity, named] = *player;
    // Injuries to other entities raise the same event through injure_entity, and their deaths must
    // not end the player's character.
    if (entity != e.entity) return;
    // A character hurt to death before it had a name is released too.
    c.set_state(ControlState::Observer);
    if (auto* chat = c.try_res_mut<Chat>())
        chat->add_message("song:ReleaseCharacter", {named ? named->name : std::string("?")},
                          Voice::of(Voice::Kind::Song));
}

}  // namespace character

void CharacterPlugin::build(ecs::App& app) const {
    const ecs::Condition no_overlay = ecs::in_state(ModalState(ModalState::Kind::None));
    app.add_observer<InjuredEvent>(character::injured_observer, "character::injured_observer");
    app.add_system(ecs::Schedule::FixedUpdate, character::movement, "character::movement")
        .run_if(no_overlay)
        .before(physics::kStepSet);
    // Runs with an overlay open too, unlike movement, so a leftover jump or fly feed is still
    // cleared and the spring keeps holding the body while the world runs.
    app.add_system(ecs::Schedule::FixedUpdate, apply_controller, "character::apply_controller")
        .after(character::movement)
        .before(physics::kStepSet);
    app.add_system(ecs::Schedule::FixedUpdate, sense_ground, "character::sense_ground").after(physics::kStepSet);
    app.add_system(ecs::Schedule::FixedUpdate, character::name, "character::name").run_if(no_overlay);
    app.add_system(ecs::Schedule::FixedUpdate, character::after_naming, "character::after_naming")
        .run_if(ecs::in_state(ControlState::Character));
    app.add_system(ecs::Schedule::FixedUpdate, character::fake_rotation<KaleidoscopeForm>, "character::fake_rotation");
}

}  // namespace brennic::game
