/*
 * Finds the inhabitant of the controlled player's room, clears its cell, recentres the world there
 * and hands control to the character. Changes of state are requested, not carried out here.
 */
#include "game/actions/birth.h"

#include "game/base/camera.h"
#include "game/base/cell_overrides.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/pause.h"
#include "game/base/player.h"

namespace brennic::game::birth {

void on_birth(ecs::Ctx& c, const BirthEvent&) {
    auto player = c.query<const InRoom&, ecs::With<PlayerControlled>>().single();
    if (!player || !std::get<0>(*player).room) return;
    const RoomInfo room = *std::get<0>(*player).room;

    // Stays empty when a resource or the locate function is missing, just as when nobody is found.
    std::optional<XY> cell;
    const auto* locator = c.try_res<InhabitantLocator>();
    const auto* places = c.try_res<GeographyResource>();
    const auto* config = c.try_res<ConfigResource>();
    const auto* props = c.try_res<CameraProps>();
    if (locator && locator->locate && places && config && props)
        cell = locator->locate(props->world, room, places->get(), config->config.secrets);

    if (cell) {
        // The rebuilt world has no inhabitant there: the player stands in its place.
        c.world().init_resource<CellOverrides>();
        // The resource has to be initialised first, since res_mut needs it to exist.
        c.res_mut<CellOverrides>().set(*cell, Cell::Empty());
        CameraProps& p = c.res_mut<CameraProps>();
        // Local coordinates count from the origin, so the inhabitant's cell becomes local zero.
        p.origin_x = p.birth_x = cell->first;
        p.origin_y = p.birth_y = cell->second;
        c.set_state(ControlState::Character);
    }
    c.set_state(PauseState::RebuildNeeded);
}

}  // namespace brennic::game::birth
