#pragma once
// Birth: the player becomes the character standing in place of the room's inhabitant.
#include <cstdint>
#include <optional>

#include "engine/ecs/system.h"
#include "game/actions/actions.h"
#include "world/cave/room.h"
#include "world/generator/interior.h"
#include "world/util/rectangle.h"

namespace brennic {
class Geography;
struct SecretRegister;
}  // namespace brennic

namespace brennic::game {

// Where the inhabitant of a room stands (world number, room, store, secret register): by default
// where the room's laid-out interior places it. Without a function nobody is found.
struct InhabitantLocator {
    using Fn = std::optional<XY> (*)(uint32_t world, const RoomInfo& room, const Geography& places,
                                     const SecretRegister& secrets);
    Fn locate = &Interior::locate_npc;
};

}  // namespace brennic::game

namespace brennic::game::birth {

// Empties the inhabitant's cell, moves the origin and the birth cell onto it and asks for the
// character; the world is rebuilt in every case, also when nobody was found.
void on_birth(ecs::Ctx& c, const BirthEvent& e);

}  // namespace brennic::game::birth
