/*
 * Places actors at their home cells, readies them for play and takes them away once they stray
 * from the streamed area. A CastSpawnEvent goes through on_cast_spawn to Cast::spawn, which
 * registers a bare entity; enter_stage later finds it by its missing Onstage and adds the
 * components of its kind. exit_stage hands actors back through Cast::despawn, which frees the home
 * at once while the entity is only marked OutOfBounds. Entities and their home_map entries have to
 * go together, as they do on a rebuild.
 */
#include "game/cast/cast.h"

#include <cstdio>

#include "core/fatal.h"
#include "engine/ecs/transform.h"
#include "engine/ecs/visibility.h"
#include "game/base/cell_overrides.h"
#include "game/base/debug_info.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/util.h"
#include "game/cast/actors/actors.h"
#include "game/cast/behaviours.h"
#include "game/cast/collisions.h"
#include "game/cast/stash.h"
#include "game/cast/tracking.h"

namespace brennic::game {

namespace {

std::string cell_debug(const XY& c) { return "(" + std::to_string(c.first) + ", " + std::to_string(c.second) + ")"; }
// Index 12 of generation 3 reads "12v3", which tells apart two entities that held the same index
// in turn.
std::string entity_debug(ecs::Entity e) { return std::to_string(e.index) + "v" + std::to_string(e.generation); }

}  // namespace

// The home is taken here, before enter_stage gives the entity anything of its kind, so a second
// request for the same cell is refused at once.
std::optional<ecs::Entity> Cast::spawn(ecs::Commands& commands, const CastMember& member) {
    if (home_map.contains(member.home)) return std::nullopt;
    if (vetoed.contains(member.home)) return std::nullopt;
    const ecs::Entity e = commands
                              .spawn(member, ecs::Transform::from_xyz(member.home_position.x, member.home_position.y, 10.0f),
                                     ecs::GlobalTransform{}, ecs::Visibility::Inherited)
                              .id();
    // Consistency: the two checks above keep both from ever holding.
    if (home_map.contains(member.home)) throw Fatal("home_mapxy " + cell_debug(member.home) + " is already occupied");
    if (vetoed.contains(member.home)) throw Fatal("vetoed " + entity_debug(e) + " at " + cell_debug(member.home));
    home_map.emplace(member.home, Entry{e, member.home_position});
    return e;
}

// Goes by the home cell alone: whichever entity is registered there is released. Erasing the entry
// opens the home to a new spawn straight away.
void Cast::despawn(ecs::Commands& commands, const CastMember& member) {
    auto it = home_map.find(member.home);
    if (it == home_map.end()) return;
    commands.entity(it->second.entity).insert(OutOfBounds{});
    home_map.erase(it);
}

// The state steps by an odd constant modulo 2^64, so it runs through all 2^64 values before
// repeating, and a zero seed (home cell 0, 0) needs no special case.
uint64_t Random::next_u64() {
    state += 0xa0761d6478bd642full;
    const unsigned __int128 t = static_cast<unsigned __int128>(state) * (state ^ 0xe7037ed1a0b428dbull);
    return static_cast<uint64_t>(t >> 64) ^ static_cast<uint64_t>(t);
}

// The upper end is reachable: draws from 4294967168 up round to 1.0f.
float Random::unit() { return static_cast<float>(static_cast<double>(next_u32()) * 0x1p-32); }

uint32_t Random::below(uint32_t n) {
    uint64_t m = uint64_t(next_u32()) * n;
    if (uint32_t(m) < n) {
        // For n = 6 the threshold is 2^32 mod 6 = 4, so products whose low half is 0 to 3 are
        // drawn again; otherwise some results would come up slightly more often. The outer test
        // spares the division, as the threshold is below n.
        const uint32_t threshold = uint32_t(-n) % n;
        while (uint32_t(m) < threshold) m = uint64_t(next_u32()) * n;
    }
    return uint32_t(m >> 32);
}

void on_cast_spawn(ecs::Ctx& c, const CastSpawnEvent& e) {
    c.res_mut<Cast>().spawn(c.commands(), CastMember::from(e));
}

void setup_texture_atlas(ecs::Ctx& c) {
    CastHandles& h = c.res_mut<CastHandles>();
    h.texture = "actors.png";
    // 16 times 48 makes 768 cells; CastDraw skips a sprite whose index is 768 or more.
    h.layout = render::AtlasLayout{{64, 64}, 16, 48};
}

// The home is in hexadecimal: cell (26, 43) ends the line with " (()) @1a,2b".
std::string stage_line(const CastMember& m) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " (()) @%x,%x", m.home.first, m.home.second);
    return "+" + m.actor.to_string() + buf;
}

void enter_stage(ecs::Ctx& c) {
    // The stage lines are for the debug panel alone: a wind cavern would build tens of thousands.
    DebugInfo* debug = c.try_res_mut<DebugInfo>();
    if (debug && !debug->debug_messages) debug = nullptr;
    c.query<ecs::Entity, const CastMember&, ecs::Without<Onstage>>().each([&](ecs::Entity e, const CastMember& m) {
        auto entity = c.commands().entity(e);
        // Onstage travels in the same insert and ends the match with this query. The seed packs
        // the home cell, x in the low half and y in the high, so an actor respawned at its home
        // starts from the same random state.
        insert_actor_components(entity, m.actor, m.colour, Onstage{},
                                Random{uint64_t(m.home.first) + (uint64_t(m.home.second) << 32)});
        if (debug && m.actor.kind() != Actor::Kind::Forage) debug->add_message(stage_line(m));
    });
}

void exit_stage(ecs::Ctx& c) {
    const CastExtent* extent = c.try_res<CastExtent>();
    if (!extent || !extent->includes_point) return;
    Cast& cast = c.res_mut<Cast>();
    const ecs::World& world = c.world();
    c.query<const CastMember&, const ecs::GlobalTransform&, ecs::With<ecs::Transform>, ecs::With<Onstage>>().each(
        [&](const CastMember& m, const ecs::GlobalTransform& g) {
            // The actor's present place counts, not its home, because actors can be pushed about.
            const glm::vec3 p = g.translation();
            if (extent->includes_point(world, {p.x, p.y})) return;
            // Despawn has to come first, since spawn refuses an occupied home. An actor that
            // strayed while its home is still inside starts again there as a new entity.
            cast.despawn(c.commands(), m);
            if (extent->includes_point(world, m.home_position)) cast.spawn(c.commands(), m);
        });
}

void clear_cast(ecs::Ctx& c) {
    Cast& cast = c.res_mut<Cast>();
    cast.clear();
    const auto* control = c.world().try_resource<ecs::State<ControlState>>();
    if (control && control->current == ControlState::Character) {
        // The veto goes in after clear(), which would wipe it; it keeps actors off the birth cell
        // until the next clear.
        const CameraProps& p = c.res<CameraProps>();
        cast.vetoed.insert({p.birth_x, p.birth_y});
    }
}

void debug_physics(ecs::Ctx& c) {
    DebugInfo* debug = c.try_res_mut<DebugInfo>();
    if (!debug) return;
    c.query<ecs::Entity, const ecs::Transform&, const DebugPhysics&>().each(
        [&](ecs::Entity e, const ecs::Transform& t, const DebugPhysics& d) {
            char buf[512];
            std::snprintf(buf, sizeof buf,
                          " is at Transform { translation: (%g, %g, %g), rotation: (%g, %g, %g, %g), scale: (%g, %g, %g) }",
                          t.translation.x, t.translation.y, t.translation.z, t.rotation.x, t.rotation.y, t.rotation.z,
                          t.rotation.w, t.scale.x, t.scale.y, t.scale.z);
            debug->add_message(d.label + " " + entity_debug(e) + buf);
        });
}

void CastPlugin::build(ecs::App& app) const {
    app.init_resource<Cast>();
    app.init_resource<CastHandles>();
    app.init_resource<CastExtent>();
    app.init_resource<CellOverrides>();
    app.add_plugin(ActorsPlugin{});
    app.add_plugin(BehavioursPlugin{});
    app.add_system(ecs::Schedule::Startup, setup_texture_atlas, "setup_texture_atlas");
    // Both steps are needed: one removes the entities, the other the registry. Entries left behind
    // would block new spawns at their homes.
    app.on_enter(PauseState::RebuildNeeded, despawn<CastMember>, "despawn CastMember");
    app.on_enter(PauseState::RebuildNeeded, clear_cast, "clear_cast");
    app.add_system(ecs::Schedule::FixedUpdate, debug_physics, "debug_physics")
        .run_if(ecs::in_state(ModalState(ModalState::Kind::None)));
    // Unordered: a room change reaches the settlement in the same step or the next.
    app.add_system(ecs::Schedule::FixedUpdate, enter_stage, "enter_stage");
    app.add_system(ecs::Schedule::FixedUpdate, track_room, "track_room");
    app.add_system(ecs::Schedule::FixedUpdate, track_settlement, "track_settlement");
    app.add_system(ecs::Schedule::FixedUpdate, exit_stage, "exit_stage");
    // The collision lists follow the physics step, so the behaviours see this step's contacts.
    app.add_system(ecs::Schedule::FixedUpdate, collect_collisions, "collect_collisions").after("physics::step");
    app.add_observer<CastSpawnEvent>(on_cast_spawn, "on_cast_spawn");
}

}  // namespace brennic::game
