// Tiling a prepared chunk: its tile map, the actors due on its cells, its merged colliders and
// ghost platforms; and the ghost platforms' switching around the player.
#include <cmath>

#include "core/fatal.h"
#include "engine/ecs/ecs.h"
#include "engine/ecs/hierarchy.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "game/base/cast.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/time.h"
#include "game/base/util.h"
#include "game/chunk/chunk.h"

namespace brennic::game {

namespace {

constexpr std::size_t kTileAllAt = 62;
// Collider geometry is built in pixels and physics works in world units, so sizes, offsets and
// corners are divided by this on the way to a body: one cell is 32 pixels, or one unit.
constexpr float kPixels = 32.0f;

// Debug colours of the colliders. chunk_colliders gives a new one the plain, ghost or run colour;
// update_ghost_platforms later repaints a ghost as passable or solid, so a ghost still in its
// first colour has not been switched yet.
const TileColour kPlainColour = TileColour::srgb(0.0f, 1.0f, 1.0f);
const TileColour kGhostColour = TileColour::srgb(1.0f, 1.0f, 0.0f);
const TileColour kPassableColour = TileColour::srgb(1.0f, 0.4f, 0.4f);
const TileColour kSolidColour = TileColour::srgb(0.0f, 1.0f, 0.0f);
const TileColour kRunColour = TileColour::linear(1.0f, 1.0f, 1.0f);

physics::Colour to_physics(const TileColour& c) {
    const render::LinearRgba l = c.to_linear();
    return {l.r, l.g, l.b, l.a};
}

// Text for the error in due_actor, so only the two kinds that end there are spelt out. Nine
// significant digits are enough to tell any two single-precision floats apart.
std::string occasion_debug(const Occasion<Actor>& o) {
    char odds[32];
    std::snprintf(odds, sizeof odds, "%.9g", double(o.odds));
    switch (o.kind) {
        case Occasion<Actor>::Kind::Sparse: return "Sparse(" + std::string(odds) + ", " + o.value.to_string() + ")";
        case Occasion<Actor>::Kind::SparseOrEmpty:
            return "SparseOrEmpty(" + std::string(odds) + ", " + o.value.to_string() + ")";
        default: return "?";
    }
}

// The actor due on a cell now, if any.
const Actor* due_actor(const Occasion<Actor>& o, uint64_t season) {
    // The pointer returned leads into the occasion itself, so it holds only as long as the chunk's
    // cell does. Null means that nothing is due, which for a seasonal actor is every season but
    // its own.
    switch (o.kind) {
        case Occasion<Actor>::Kind::Never: return nullptr;
        case Occasion<Actor>::Kind::Always: return &o.value;
        case Occasion<Actor>::Kind::Seasonal: return o.season == season ? &o.value : nullptr;
        case Occasion<Actor>::Kind::Sparse:
        case Occasion<Actor>::Kind::SparseOrEmpty: break;
    }
    // Odds must have been settled into one of the other kinds before a chunk is tiled: there is no
    // random draw here, and an unsettled occasion ends the tiling with an error.
    throw Fatal("Can't determine whether to spawn " + occasion_debug(o) + " at runtime");
}

// Moves a collider by `around` pixels, then scales it to units. Plain colliders share the body at
// the chunk's origin and pass their own centre; a ghost's body already stands at the centre, so it
// passes zero. A plain bottom half on cell (2, 3) has centre (64, 96) and offset (0, -8), giving a
// box of 1 by 0.5 units around (2, 2.75).
physics::Shape shape_of(const ChunkCollider& k, glm::vec2 around) {
    auto units = [&](glm::vec2 p) { return physics::Vec2{(p.x + around.x) / kPixels, (p.y + around.y) / kPixels}; };
    if (k.kind == ChunkCollider::Kind::Box) return physics::Box{{k.size.x / kPixels, k.size.y / kPixels}, units(k.offset)};
    return physics::Triangle{units(k.corners[0]), units(k.corners[1]), units(k.corners[2])};
}

// The part common to all single-cell colliders; the caller still has to set the size and offset of
// a box or the corners of a triangle. Cell (0, 0) is centred on the chunk's origin, not cornered
// on it, so no half cell is added.
ChunkCollider single(ChunkCollider::Kind kind, uint32_t x, uint32_t y, bool ghost) {
    ChunkCollider k;
    k.kind = kind;
    k.centre = {kPixels * float(x), kPixels * float(y)};
    k.ghost = ghost;
    k.debug_colour = ghost ? kGhostColour : kPlainColour;
    return k;
}

}  // namespace

// Merges full solid cells, first up each column and then across columns, to keep the number of
// boxes low. Slopes, halves, bumps and all fall-through cells bypass the merging and get a
// collider each; a ghost has to stay separate because it is switched by its own position.
std::vector<ChunkCollider> chunk_colliders(const Chunk& chunk) {
    // A stretch of solid cells in one column: first row, number of rows, and number of columns
    // covered once merged. Width 0 marks a run that its right-hand neighbour has taken over.
    struct Run {
        uint32_t start = 0;
        uint32_t height = 0;
        uint32_t width = 1;
    };
    std::array<std::vector<Run>, 32> runs;
    std::vector<ChunkCollider> out;
    for (uint32_t x = 0; x < 32; ++x) {
        std::optional<Run> open;
        for (uint32_t y = 0; y < 32; ++y) {
            const ChunkCell& cell = chunk.at(x, y);
            const bool ft = cell.fall_through;
            if (cell.physics == MaterialPhysics::Solid && !ft) {
                if (open) {
                    ++open->height;
                } else {
                    open = Run{y, 1, 1};
                }
                continue;
            }
            // Any other cell ends the run, so the rows of a run are consecutive and two runs in
            // one column never share a start.
            if (open) runs[x].push_back(*open);
            open.reset();
            using P = MaterialPhysics;
            using K = ChunkCollider::Kind;
            switch (cell.physics) {
                case P::None: break;
                // Only fall-through solids get this far, as the plain ones were taken into a run
                // above; hence the fixed ghost flag.
                case P::Solid: {
                    ChunkCollider k = single(K::Box, x, y, true);
                    k.size = {32.0f, 32.0f};
                    out.push_back(k);
                    break;
                }
                case P::BottomHalf: {
                    ChunkCollider k = single(K::Box, x, y, ft);
                    k.size = {32.0f, 16.0f};
                    // The box is centred a quarter cell low, so it spans -16 to 0 around the
                    // cell's centre: the lower half.
                    k.offset = {0.0f, -8.0f};
                    out.push_back(k);
                    break;
                }
                case P::LeftSlope: {
                    ChunkCollider k = single(K::Triangle, x, y, ft);
                    // Corners are relative to the cell's centre with y pointing up. The upright
                    // side is on the left here and on the right for RightSlope; a bump peaks at
                    // the centre, half a cell high.
                    k.corners = {glm::vec2{-16, -16}, glm::vec2{16, -16}, glm::vec2{-16, 16}};
                    out.push_back(k);
                    break;
                }
                case P::RightSlope: {
                    ChunkCollider k = single(K::Triangle, x, y, ft);
                    k.corners = {glm::vec2{-16, -16}, glm::vec2{16, -16}, glm::vec2{16, 16}};
                    out.push_back(k);
                    break;
                }
                case P::Bump: {
                    ChunkCollider k = single(K::Triangle, x, y, ft);
                    k.corners = {glm::vec2{-16, -16}, glm::vec2{16, -16}, glm::vec2{0, 0}};
                    out.push_back(k);
                    break;
                }
            }
        }
        // A run that reaches row 31 meets no cell to end it and would be lost without this.
        if (open) runs[x].push_back(*open);
    }
    // Neighbouring columns whose runs start and end on the same rows become one box; the
    // rightmost column of a group carries the whole width.
    for (uint32_t x = 1; x < 32; ++x) {
        for (Run& r : runs[x]) {
            for (Run& left : runs[x - 1]) {
                if (left.start == r.start && left.height == r.height && left.width > 0) {
                    r.width += left.width;
                    left.width = 0;
                    break;
                }
            }
        }
    }
    for (uint32_t x = 0; x < 32; ++x) {
        for (const Run& r : runs[x]) {
            if (r.width == 0 || r.height == 0) continue;
            // The group's leftmost column: x = 5 with width 3 gives 3. For a group starting at
            // column 0 the subtraction wraps below zero and the addition wraps it back, which
            // unsigned arithmetic permits.
            const uint32_t x0 = x - r.width + 1;
            ChunkCollider k;
            k.kind = ChunkCollider::Kind::Box;
            // Cells are centred on whole numbers, so the middle lies halfway between the first and
            // last cell. Columns 3 to 5 and rows 2 to 5 give (4, 3.5) cells, or (128, 112) pixels,
            // with a size of 96 by 128.
            k.centre = {(float(x0) + 0.5f * float(r.width - 1)) * kPixels,
                        (float(r.start) + 0.5f * float(r.height - 1)) * kPixels};
            k.size = {kPixels * float(r.width), kPixels * float(r.height)};
            k.debug_colour = kRunColour;
            out.push_back(k);
        }
    }
    return out;
}

// `d` runs from the player to the platform. Platforms inside the upward 45-degree cone above the
// player are passable, those more than 3 units under its edge are solid, and the band between,
// both limits included, keeps its state so that small movements don't make it flicker. (0, 1)
// gives 1, passable; (1, -1) gives -2, keep; (2, -2) gives -4, solid. An air status above 1
// overrides the position.
GhostState ghost_state(glm::vec2 d, uint8_t air_status) {
    if (air_status > 1) return GhostState::Passable;
    const float v = d.y - std::fabs(d.x);
    if (v > 0.0f) return GhostState::Passable;
    if (v < -3.0f) return GhostState::Solid;
    return GhostState::Keep;
}

void tile_chunks(ecs::Ctx& c) {
    ChunkWorkrate& rate = c.res_mut<ChunkWorkrate>();
    const auto* pause = c.try_res<ecs::State<PauseState>>();
    // Actors placed now would outlive the cast cleared on entering this state.
    if (pause && pause->current == PauseState::RebuildNeeded) {
        rate.tiled = 0;
        return;
    }
    struct Job {
        ecs::Entity entity;
        const Chunk* chunk;
        const ChunkData* data;
        const ecs::Transform* transform;
        const ChunkTileMap* old_map;
        const ecs::Children* children;
    };
    // Chunks without a map are queued before those to be tiled again, so they go first when the
    // limit cuts the list. The jobs point into component storage, which must stay put until the
    // loop below is done.
    std::vector<Job> jobs;
    c.query<ecs::Entity, const Chunk&, const ChunkData&, const ecs::Transform&, ecs::Without<ChunkTileMap>,
            ecs::Without<ChunkStale>, ecs::Without<OutOfBounds>>()
        .each([&](ecs::Entity e, const Chunk& ch, const ChunkData& d, const ecs::Transform& t) {
            jobs.push_back({e, &ch, &d, &t, nullptr, nullptr});
        });
    c.query<ecs::Entity, const Chunk&, const ChunkData&, const ecs::Transform&, const ChunkTileMap&,
            const ecs::Children*, ecs::With<ChunkRetile>, ecs::Without<ChunkStale>, ecs::Without<OutOfBounds>>()
        .each([&](ecs::Entity e, const Chunk& ch, const ChunkData& d, const ecs::Transform& t, const ChunkTileMap& m,
                  const ecs::Children* kids) { jobs.push_back({e, &ch, &d, &t, &m, kids}); });
    // Jobs cut off lose nothing: their chunks still match the same queries on the next call. The
    // limit must not exceed the number of jobs, or resize would append some with null pointers.
    jobs.resize(stage_limit(jobs.size(), kTileAllAt, rate.tile_rate));

    const CurrentTimeResource* now = c.try_res<CurrentTimeResource>();
    const uint64_t season = now ? now->time.season : 0;
    physics::Physics* physics = c.try_res_mut<physics::Physics>();
    for (const Job& job : jobs) {
        const Chunk& chunk = *job.chunk;
        const glm::vec2 origin(job.transform->translation);
        ChunkTileMap map;
        map.tiles.resize(kChunkCells);
        // ChunkView refills its tiles when this number differs from the one it last drew, so a new
        // map must not reuse the old number.
        map.revision = job.old_map ? job.old_map->revision + 1 : 0;
        for (uint32_t x = 0; x < 32; ++x) {
            for (uint32_t y = 0; y < 32; ++y) {
                const ChunkCell& cell = chunk.at(x, y);
                // This runs for a chunk tiled again too, so its due actors are announced anew. The
                // event carries the cell's centre in world units and, separately, its cell
                // coordinates in the world.
                if (const Actor* actor = due_actor(cell.occasion, season)) {
                    c.commands().trigger(CastSpawnEvent{*actor, origin + glm::vec2(float(x), float(y)),
                                                        XY{chunk.rect.x + x, chunk.rect.y + y},
                                                        cell.colour.to_srgba()});
                }
                if (cell.tile != 0)
                    map.tiles[y * 32 + x] = {uint32_t(cell.tile), cell.flip.bits, cell.colour.to_linear(), true};
            }
        }
        ecs::EntityCommands chunk_entity = c.commands().entity(job.entity);
        chunk_entity.insert(std::move(map));
        // Dropping the marker keeps the chunk from being picked again. Its old ghosts go because
        // the loop below makes new ones; children of other kinds stay.
        if (job.old_map) {
            chunk_entity.remove<ChunkRetile>();
            if (job.children)
                for (ecs::Entity kid : job.children->entities)
                    if (c.get<GhostPlatform>(kid)) c.commands().entity(kid).despawn();
        }
        if (!physics) continue;
        // One static body carries the chunk's plain colliders; each ghost platform has its own
        // entity and body, so it can be found by where it stands. Attaching replaces a body the
        // entity had, at once: a chunk tiled again is never without its colliders.
        const physics::RigidBody body =
            physics->attach(job.entity, {.kind = physics::BodyKind::Static, .position = {origin.x, origin.y}});
        chunk_entity.insert(body);
        for (const ChunkCollider& k : chunk_colliders(chunk)) {
            if (!k.ghost) {
                physics->world.add_collider(body.id, {.shape = shape_of(k, k.centre),
                                                      .debug_colour = to_physics(k.debug_colour)});
                continue;
            }
            // The child's translation is in pixels because the chunk's transform scales pixels to
            // units, as the tile drawing also relies on. The body stands outside the hierarchy and
            // needs world units: cell (2, 3) gives (64, 96) here and origin + (2, 3) for the body.
            ecs::Transform t = ecs::Transform::from_xyz(k.centre.x, k.centre.y, 0.0f);
            ecs::EntityCommands ghost = c.commands().spawn(t, ecs::GlobalTransform{});
            const glm::vec2 at = origin + k.centre / kPixels;
            const physics::RigidBody gbody =
                physics->attach(ghost.id(), {.kind = physics::BodyKind::Static, .position = {at.x, at.y}});
            const physics::ColliderId collider = physics->world.add_collider(
                gbody.id, {.shape = shape_of(k, {0.0f, 0.0f}), .debug_colour = to_physics(k.debug_colour)});
            // The stored collider id is what update_ghost_platforms switches, and the parent link
            // is how a later tiling finds this ghost to remove it.
            ghost.insert(gbody, GhostPlatform{collider}).set_parent(job.entity);
        }
    }
    rate.tiled = jobs.size();
    if (!pause) return;
    // A rebuild waits in RebuildStarted until there is a first chunk to tile, and ends on the
    // first call that finds none. The two tests need opposite answers from jobs.empty(), so one
    // call takes at most one step.
    if (pause->current == PauseState::RebuildStarted && !jobs.empty()) c.set_state(PauseState::Rebuilding);
    if (pause->current == PauseState::Rebuilding && jobs.empty()) c.set_state(PauseState::Running);
}

void update_ghost_platforms(ecs::Ctx& c) {
    auto player = c.query<const ecs::GlobalTransform&, const AirStatus&, ecs::With<PlayerControlled>>().single();
    if (!player) return;
    physics::Physics* physics = c.try_res_mut<physics::Physics>();
    if (!physics) return;
    const glm::vec3 p = std::get<0>(*player).translation();
    const uint8_t air = static_cast<uint8_t>(std::get<1>(*player));
    c.query<const GhostPlatform&, const ecs::GlobalTransform&>().each(
        [&](const GhostPlatform& g, const ecs::GlobalTransform& t) {
            const glm::vec3 d = t.translation() - p;
            // Keep must touch neither sensor nor colour, as the collider itself is the only record
            // of the earlier state. A passable platform becomes a sensor, which no longer blocks.
            switch (ghost_state({d.x, d.y}, air)) {
                case GhostState::Keep: return;
                case GhostState::Passable:
                    physics->world.set_sensor(g.collider, true);
                    physics->world.set_debug_colour(g.collider, to_physics(kPassableColour));
                    return;
                case GhostState::Solid:
                    physics->world.set_sensor(g.collider, false);
                    physics->world.set_debug_colour(g.collider, to_physics(kSolidColour));
                    return;
            }
        });
}

}  // namespace brennic::game
