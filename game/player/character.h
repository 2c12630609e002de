#pragma once
// The character: the player's embodied form, a rolling ball born into a room, walking and
// jumping under gravity through the controller, with health, abilities, a name and a pouch.
#include <optional>
#include <set>
#include <utility>

#include "engine/ecs/app.h"
#include "engine/ecs/hierarchy.h"
#include "engine/ecs/transform.h"
#include "game/base/character.h"
#include "game/player/abilities.h"
#include <glm/gtc/quaternion.hpp>
#include "game/player/health.h"
#include "world/base/address.h"
#include "world/base/species.h"
#include "world/cave/kaleidoscope.h"
#include "world/cave/room.h"
#include "world/geography/speciality.h"

namespace brennic::game {

// Sent in every fixed step in which a grounded character with the Jump ability holds Jump.
struct JumpEvent {};

namespace character {

// The radius of a form: its scale times the largest inner plus size of its layers (not below 0).
float form_radius(const Kaleidoscope& form);

// Spawns the character entity at local (x, y) with its body, controller and the components of a
// new character; gives its id. The body is in the physics world at once.
ecs::Entity spawn_body(ecs::Ctx& c, Character character, Abilities abilities, float x = 0.0f, float y = 0.0f);

// On entering ControlState Character: finds the birth room at the origin and spawns the character
// there; outside any room it logs and returns to the observer.
void spawn(ecs::Ctx& c);
// Fixed step, while no overlay is open: reads Jump, Fall and the move keys and feeds the
// controller; writes AirStatus.
void movement(ecs::Ctx& c);
// Fixed step, while no overlay is open: names a nameless character after its room's place, or
// asks for a name when the place has none.
void name(ecs::Ctx& c);
// Fixed step, as a character: the hints once the character has its name.
void after_naming(ecs::Ctx& c);
// Releases the player from a character whose life level ran out.
void injured_observer(ecs::Ctx& c, const InjuredEvent& e);

// Fixed step: turns every child of the character that carries Form about z by the distance
// rolled, so the ball visibly rolls.
template <class Form>
void fake_rotation(ecs::Ctx& c) {
    auto player = c.query<const ecs::Transform&, const Character&, const ecs::Children&>().single();
    if (!player) return;
    const auto& [t, character, children] = *player;
    if (!(character.radius > 0.0f)) return;
    const float angle = -t.translation.x / character.radius;
    for (ecs::Entity child : children.entities) {
        if (!c.get<Form>(child)) continue;
        if (auto* ct = c.get_mut<ecs::Transform>(child)) ct->rotation = glm::angleAxis(angle, glm::vec3(0, 0, 1));
    }
}

}  // namespace character

struct CharacterPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
