#pragma once
// Taking up a profession, becoming the room's inhabitant and giving it up, and taking supplies.
#include "engine/ecs/system.h"
#include "game/actions/actions.h"

namespace brennic::game::speciality {

// In a room without a speciality: opens the choice of the profession's specialities.
void on_adopt_profession(ecs::Ctx& c, const AdoptProfessionEvent& e);
// The character's home moves into the room; the player becomes the observer there.
void on_adopt_speciality(ecs::Ctx& c, const AdoptSpecialityEvent& e);
// The character's home gives up the room it had moved into.
void on_quit_speciality(ecs::Ctx& c, const QuitSpecialityEvent& e);
// Puts one good of the room's speciality into the pouch, from a source not used yet.
void on_supply_speciality(ecs::Ctx& c, const SupplySpecialityEvent& e);
// Accepting has no effect yet; the event is taken and dropped.
void on_accept_speciality(ecs::Ctx& c, const AcceptSpecialityEvent& e);

}  // namespace brennic::game::speciality
