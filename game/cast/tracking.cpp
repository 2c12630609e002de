#include "game/cast/tracking.h"

#include "engine/ecs/transform.h"
#include "world/generator/cave.h"

namespace brennic::game {

namespace {

bool same_place(const std::optional<RoomInfo>& a, const std::optional<RoomInfo>& b) {
    return a && b && a->address == b->address;
}

// Writes `found` into a present component's slot by the tracking rule: a none is always
// rewritten (so it counts as changed), a room only by a room of another address.
template <class C, class Slot>
void update(ecs::Ctx& c, ecs::Entity e, const C* present, Slot C::*slot, std::optional<RoomInfo> found) {
    if (!present) {
        C fresh;
        fresh.*slot = std::move(found);
        c.commands().entity(e).insert(std::move(fresh));
        return;
    }
    if (same_place(present->*slot, found)) return;
    c.get_mut<C>(e)->*slot = std::move(found);
}

}  // namespace

void track_room(ecs::Ctx& c) {
    const CameraProps& props = c.res<CameraProps>();
    c.query<ecs::Entity, const ecs::Transform&, WorldLocation&>().each(
        [&](ecs::Entity e, const ecs::Transform& t, WorldLocation& location) {
            const XY cell = world_cell(props, t.translation.x, t.translation.y);
            location.cell = cell;
            update(c, e, c.get<InRoom>(e), &InRoom::room, Cave::find_room(cell.first, cell.second));
        });
}

void track_settlement(ecs::Ctx& c) {
    c.query<ecs::Entity, const InRoom&, ecs::Changed<InRoom>>().each([&](ecs::Entity e, const InRoom& in) {
        std::optional<RoomInfo> settlement;
        if (in.room) settlement = Cave::find_monument_for_address(in.room->address);
        update(c, e, c.get<InSettlement>(e), &InSettlement::settlement, std::move(settlement));
    });
}

}  // namespace brennic::game
