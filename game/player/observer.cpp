/*
 * Spawns the star that the player steers when not embodied, and moves it across the world. spawn
 * gives it the input map, velocity and movement settings that movement reads in each fixed step.
 * The star has no physics body: movement writes its Transform directly, so nothing collides with
 * it or slows it. A jaunt shifts the shared camera origin instead of the star, and JauntEvent
 * announces the shift.
 */
#include "game/player/observer.h"

#include <cmath>

#include "engine/ecs/transform.h"
#include "engine/ecs/visibility.h"
#include "engine/render/look.h"
#include "engine/ecs/time.h"
#include "game/base/camera.h"
#include "game/cast/actors/actors.h"
#include "game/base/debug_info.h"
#include "game/indicator/indicator.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/chat/chat.h"
#include "game/player/abilities.h"

namespace brennic::game::observer {

using Map = platform::ActionMap<PlayerAction>;
using K = PlayerAction::Kind;

void spawn(ecs::Ctx& c) {
    Map map = standard_input_map();
    if (auto* debug = c.try_res_mut<DebugInfo>()) debug->add_message("+observer");
    if (auto* chat = c.try_res_mut<Chat>()) {
        chat->add_message("observer:Start", {}, Voice::of(Voice::Kind::Observer));
        chat->add_message("hint:ObserverMovementKeys",
                          {key_label(K::MoveUp), key_label(K::MoveLeft), key_label(K::MoveDown),
                           key_label(K::MoveRight), key_label(K::Jaunt)},
                          Voice::of(Voice::Kind::Hint));
        chat->add_message("hint:ObserverStart", {}, Voice::of(Voice::Kind::Hint));
        chat->add_message("hint:ObserverActionKeys", {key_label(K::Activate)}, Voice::of(Voice::Kind::Hint));
    }
    render::PointLight2d light;
    light.colour = kLight.colour.to_linear();
    light.intensity = kLight.intensity;
    light.range = kLight.range;
    light.inner_range = kLight.inner_range;
    light.falloff_intensity = kLight.falloff_intensity;
    const ecs::Entity observer =
        c.commands()
            .spawn(Observer{}, PlayerControlled{}, Named{std::nullopt, std::nullopt, "Star"}, WorldLocation{},
                   ecs::Transform::from_xyz(-0.5f, 0.0f, 0.0f), ecs::GlobalTransform{}, ecs::Visibility::Visible,
                   CameraFocus{}, LinearVelocity{}, EightDirectionMovement{6.0f, 150.0f}, light, std::move(map),
                   IndicatorLocations{})
            .id();
    // A white star of eight folds.
    Kaleidoscope form;
    // One layer is enough for the star; it is spawned as a form belonging to the observer entity,
    // so it needs that id first.
    form.layers.push_back(KaleidoscopeLayer{8, 30.0f, 0.0f, 0.4f, 8.0f, 0.0f, 1.0f});
    form.scale = 1.0f;
    spawn_kaleidoscope(c.commands(), observer, form, -1.0f);
}

void movement(ecs::Ctx& c) {
    const float dt = c.res<ecs::Time>().delta();
    // No Observer filter is needed to leave the character out, because spawn_body gives it no
    // EightDirectionMovement.
    c.query<ecs::Transform&, LinearVelocity&, const EightDirectionMovement&, const Map*, ecs::With<PlayerControlled>>()
        .each([&](ecs::Transform& t, LinearVelocity& velocity, const EightDirectionMovement& movement, const Map* map) {
            // An entity without an input map counts as holding no key and simply drifts on.
            auto held = [&](K k) { return map && map->pressed(k); };
            const glm::vec2 input{float(held(K::MoveRight)) - float(held(K::MoveLeft)),
                                  float(held(K::MoveUp)) - float(held(K::MoveDown))};
            // Speed does not fade by itself: with no key held the factor 1 keeps the velocity as
            // it is. Holding Stop cuts it each step, from 6 to 1.8 to 0.54.
            float factor = held(K::Stop) ? 0.3f : 1.0f;

            const glm::vec2 v = velocity.value;
            const float speed = std::hypot(v.x, v.y);
            // The speed test ensures a clear heading and keeps the division below away from zero.
            // A fresh press is required, so holding the key leaps once.
            if (map && map->just_pressed(K::Jaunt) && speed > 2.0f) {
                const glm::vec2 d = v / speed;
                CameraProps& props = c.res_mut<CameraProps>();
                // The star's local offset is first folded into the origin, then the leap is added
                // along the heading: a direction of (0.6, 0.8) moves it 1800 and 2400.
                props.origin_x = world_coordinate(world_coordinate(props.origin_x, t.translation.x), 3000.0f * d.x);
                props.origin_y = world_coordinate(world_coordinate(props.origin_y, t.translation.y), 3000.0f * d.y);
                c.commands().trigger(JauntEvent{});
                factor = 0.3f;
            }

            glm::vec2 next = factor * (movement.acceleration * input + v);
            const float length = std::hypot(next.x, next.y);
            // Shortens the vector without turning it, so diagonals are no faster: with a maximum
            // of 6, a length of 9 is scaled by two thirds. The test for a positive length avoids
            // dividing by zero.
            if (!(movement.max_speed > length) && length > 0.0f) next *= movement.max_speed / length;
            velocity.value = next;
            t.translation.x += dt * next.x;
            t.translation.y += dt * next.y;
        });
}

}  // namespace brennic::game::observer

namespace brennic::game {

void ObserverPlugin::build(ecs::App& app) const {
    // Both conditions must hold, so the star stands still during an overlay as well as a pause,
    // and its velocity is kept for when it resumes.
    app.add_system(ecs::Schedule::FixedUpdate, observer::movement, "observer::movement")
        .run_if(ecs::in_state(ModalState(ModalState::Kind::None)))
        .run_if(ecs::in_state(PauseState::Running));
}

}  // namespace brennic::game
