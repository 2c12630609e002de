// The chunk stages running in an app: a view streamed in and kept around the moving camera,
// refreshes in place, rebuilds that leave nothing of the old place, tiling and ghost platforms.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "core/fatal.h"
#include "core/log.h"
#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "game/base/camera.h"
#include "game/base/cast.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/time.h"
#include "game/base/util.h"
#include "game/chunk/chunk.h"

namespace brennic::game {
namespace {

// Two fixtures drive these tests. Stream runs the whole ChunkPlugin with a camera and is judged by
// counting the components that mark a chunk's progress: ChunkData once spawned, Chunk once
// prepared, ChunkTileMap once tiled. Tiler leaves the plugin out and runs tile_chunks alone on
// chunks whose cells a test fills in by hand. In both, an observer writes the home cell of each
// CastSpawnEvent into Homes. Stages hand over from one frame to the next, so the number of update
// calls between checks is part of what is being tested.
constexpr double kFrame = 1.0 / 60.0;
// The middle of the 32-bit cell range, so chunks on both sides of the origin get cell coordinates
// that do not wrap past zero.
constexpr uint32_t kOrigin = 0x80000000;

struct Homes {
    std::vector<XY> cells;
};

struct Stream {
    ecs::App app;
    ecs::Entity camera;

    explicit Stream(int workers = 2, CameraProps props = CameraProps::at(kOrigin, kOrigin)) {
        app.init_state(PauseState::Running);
        app.add_plugin(physics::PhysicsPlugin{});
        app.add_plugin(ChunkPlugin{workers});
        app.add_system(ecs::Schedule::Update, despawn<OutOfBounds>, "despawn OutOfBounds");
        app.insert_resource(props);
        app.insert_resource(Homes{});
        // Only the home cell is recorded, which lets a test see where actors were asked for
        // without having a cast.
        app.add_observer<CastSpawnEvent>([](ecs::Ctx& c, const CastSpawnEvent& e) {
            c.res_mut<Homes>().cells.push_back(e.home);
        });
        camera = app.world().spawn(MainCamera{}, ecs::Transform{}, ecs::GlobalTransform{});
        // As the camera module does when a rebuild is drawn.
        app.on_enter(PauseState::Rebuilding, [](ecs::Ctx& c) {
            c.query<ecs::Transform&, ecs::With<MainCamera>>().each([](ecs::Transform& t) { t.translation = {0, 0, 0}; });
        }, "recentre");
    }
    ecs::World& w() { return app.world(); }
    void frame() { app.update(kFrame); }
    std::size_t count_data() { return w().query<ecs::With<ChunkData>>().count(); }
    std::size_t count_prepared() { return w().query<ecs::With<Chunk>>().count(); }
    std::size_t count_tiled() { return w().query<ecs::With<ChunkTileMap>>().count(); }
    PauseState pause() { return w().resource<ecs::State<PauseState>>().current; }
    // Coordinates are in cells relative to the origin, 32 to a chunk. The camera entity must still
    // be alive, because the result of get_mut is dereferenced unchecked.
    void move_camera(float x, float y) { w().get_mut<ecs::Transform>(camera)->translation = {x, y, 0.0f}; }
    // Gives back a default entity when no chunk has this index, so callers check alive() before
    // using it.
    ecs::Entity chunk_at(ChunkIndex i) {
        ecs::Entity found{};
        w().query<ecs::Entity, const ChunkData&>().each([&](ecs::Entity e, const ChunkData& d) {
            if (d.index == i) found = e;
        });
        return found;
    }
    // Frames until every chunk around the camera is tiled and nothing else is left.
    int settle(int limit = 400) {
        // A frame runs before the first check, so the smallest result is 1, which means the view
        // was already complete. Running out of frames records a failure but does not stop the
        // calling test.
        for (int n = 1; n <= limit; ++n) {
            frame();
            const glm::vec3 t = w().get<ecs::Transform>(camera)->translation;
            std::set<ChunkIndex> want, have;
            for (ChunkIndex i : indices_around(chunk_index_of(t.x, t.y))) want.insert(i);
            bool all_tiled = true;
            // The tile map is asked for as a pointer so that chunks without one are visited too; a
            // null there means the chunk still waits for tiling.
            w().query<const ChunkData&, const ChunkTileMap*>().each([&](const ChunkData& d, const ChunkTileMap* m) {
                have.insert(d.index);
                all_tiled = all_tiled && m;
            });
            // Comparing the count as well catches duplicates: two chunks with the same index would
            // merge into one entry of the set and go unnoticed.
            if (want == have && all_tiled && count_data() == want.size()) return n;
        }
        ADD_FAILURE() << "the view never settled";
        return limit;
    }
    // Every chunk sits where the current origin puts its index, and every body in the physics
    // world belongs to a living chunk or ghost platform.
    void expect_consistent() {
        const CameraProps& p = w().resource<CameraProps>();
        w().query<const ChunkData&, const Chunk*>().each([&](const ChunkData& d, const Chunk* c) {
            // Negative indices rely on unsigned wrap-around: index -1 becomes 0xFFFFFFE0, and
            // adding it to 0x80000000 gives 0x7FFFFFE0, 32 cells before the origin.
            EXPECT_EQ(d.rect.x, p.origin_x + uint32_t(32 * d.index.x)) << d.index.to_string();
            EXPECT_EQ(d.rect.y, p.origin_y + uint32_t(32 * d.index.y)) << d.index.to_string();
            if (c) {
                EXPECT_EQ(c->rect, d.rect);
            }
        });
        // A body left behind by a despawned chunk would make the physics world's count larger than
        // the number of RigidBody components.
        const std::size_t owners = w().query<ecs::With<physics::RigidBody>>().count();
        EXPECT_EQ(w().resource<physics::Physics>().world.body_count(), owners);
    }
};

TEST(ChunkStream, AViewIsSpawnedPreparedAndTiledInThreeFrames) {
    Stream s;
    s.frame();
    // 81 matches a disc with a radius of five chunks: the middle row holds 11, the next three on
    // either side 9 each, then 7, then 1, so 11 + 2 * (27 + 7 + 1) = 81.
    EXPECT_EQ(s.count_data(), 81u);
    EXPECT_EQ(s.count_prepared(), 0u);
    EXPECT_EQ(s.w().resource<ChunkWorkrate>().spawned, 81u);
    s.frame();
    EXPECT_EQ(s.count_prepared(), 81u);
    EXPECT_EQ(s.count_tiled(), 0u);
    EXPECT_EQ(s.w().resource<ChunksExtant>().chunks.size(), 81u);
    EXPECT_TRUE(s.w().resource<ChunksExtant>().includes_point(-0.5f, 150.0f));
    // 192 cells is column 6, one past the five chunks the view reaches to each side.
    EXPECT_FALSE(s.w().resource<ChunksExtant>().includes_point(6 * 32.0f, 0.0f));
    s.frame();
    EXPECT_EQ(s.count_tiled(), 81u);
    EXPECT_EQ(s.w().resource<ChunkWorkrate>().tiled, 81u);
    // Colliders: one body per chunk, and some of the cave is solid.
    EXPECT_GE(s.w().resource<physics::Physics>().world.body_count(), 81u);
    EXPECT_FALSE(s.w().resource<physics::Physics>().world.debug_lines().empty());
    s.expect_consistent();
}

TEST(ChunkStream, ScrollingGoesThroughTheRatesAndKeepsTheRadius) {
    Stream s;
    s.settle();
    // One chunk to the right brings 11 new ones (fewer than every threshold): handled at the rate.
    s.move_camera(32.0f, 0.0f);
    s.frame();
    const ChunkWorkrate& r = s.w().resource<ChunkWorkrate>();
    // Both bounds matter: at least one shows that work starts in the same frame, and fewer than 11
    // shows that the rate held some of it back.
    EXPECT_GE(r.spawned, 1u);
    EXPECT_LT(r.spawned, 11u);
    EXPECT_GE(r.despawned, 1u);
    EXPECT_LT(r.despawned, 11u);
    // Had all 11 been spawned in the frame above, preparing and tiling them would take two more
    // frames. Needing more than two proves that a backlog was worked off.
    EXPECT_GT(s.settle(), 2);
    s.expect_consistent();
    // Far away at once: the whole view is new and goes through at once again.
    s.move_camera(32.0f * 40, 32.0f * -20);
    s.frame();
    EXPECT_EQ(s.w().resource<ChunkWorkrate>().spawned, 81u);
    EXPECT_EQ(s.w().resource<ChunkWorkrate>().despawned, 81u);
    EXPECT_LE(s.settle(), 3);
    s.expect_consistent();
}

TEST(ChunkStream, NoCameraOrTwoCamerasSkipSpawningAndDespawning) {
    Stream s;
    // The camera goes before the first frame, so no chunk has been made yet and a count of zero
    // can only mean that spawning was skipped.
    s.w().despawn(s.camera);
    s.frame();
    EXPECT_EQ(s.count_data(), 0u);
    s.w().spawn(MainCamera{}, ecs::Transform{});
    s.w().spawn(MainCamera{}, ecs::Transform{});
    s.frame();
    EXPECT_EQ(s.count_data(), 0u);
}

TEST(ChunkStream, AChangedCellRebuildsItsChunkInPlaceWithoutAFrameWithoutColliders) {
    Stream s;
    s.settle();
    const ecs::Entity chunk = s.chunk_at({0, 0});
    ASSERT_TRUE(s.w().alive(chunk));
    const Rectangle rect = s.w().get<ChunkData>(chunk)->rect;
    // The cell at (3, 4) becomes solid rock, as a decal or an override would make it.
    s.w().resource_mut<CellOverrides>().insert({rect.x + 3, rect.y + 4},
                                               Cell::Material(CellColour::Rock(), Material::RkFull(0, 0)));
    // Read before any frame runs, so that the check at the end can tell exactly one retiling from
    // none or several.
    const uint32_t revision = s.w().get<ChunkTileMap>(chunk)->revision;
    auto& queue = s.w().resource_mut<ChunkDespawnQueue>();
    queue.mark(rect.x + 3, rect.y + 4);
    // The loop below expects the queue to be empty after the first frame, so a mark that matches
    // no chunk must be dropped too, not kept for later.
    queue.mark(5, 5);  // no chunk there
    log::Capture capture;
    for (int n = 0; n < 4; ++n) {
        s.frame();
        EXPECT_TRUE(s.w().resource<ChunkDespawnQueue>().cells.empty()) << "frame " << n;
        // The same entity throughout, always with its body and colliders.
        ASSERT_TRUE(s.w().alive(chunk)) << "frame " << n;
        // Checked after each frame, not just at the end: a refresh that removed the body and added
        // it again a frame later would let things fall through the floor in between.
        const physics::RigidBody* body = s.w().get<physics::RigidBody>(chunk);
        ASSERT_TRUE(body) << "frame " << n;
        EXPECT_TRUE(s.w().resource<physics::Physics>().world.contains(body->id)) << "frame " << n;
        EXPECT_EQ(s.count_tiled(), 81u) << "frame " << n;
    }
    EXPECT_NE(capture.text().find("Despawning chunk (0, 0) because location (" + std::to_string(rect.x + 3) + ", " +
                                  std::to_string(rect.y + 4) + ") changed"),
              std::string::npos)
        << capture.text();
    const ChunkTileMap& map = *s.w().get<ChunkTileMap>(chunk);
    EXPECT_EQ(map.revision, revision + 1);
    // Tiles are stored row by row, 32 to a row, so local cell (3, 4) is entry 4 * 32 + 3 = 131.
    EXPECT_EQ(map.tiles[4 * 32 + 3].index, uint32_t(Material::RkFull(0, 0).props().tile));
    EXPECT_FALSE(s.w().has<ChunkStale>(chunk));
    EXPECT_FALSE(s.w().has<ChunkRetile>(chunk));
    s.expect_consistent();
}

TEST(ChunkStream, ARebuildDuringABacklogLeavesNothingOfTheOldPlace) {
    Stream s;
    s.settle();
    // Three chunks up: about 30 new chunks, fewer than the thresholds, so a backlog forms of
    // chunks spawned but not yet prepared or tiled.
    s.move_camera(0.0f, 96.0f);
    s.frame();
    s.frame();
    // These two make sure there really are chunks waiting at both stages; without a backlog the
    // rest of the test would prove nothing.
    ASSERT_LT(s.count_prepared(), s.count_data());
    ASSERT_LT(s.count_tiled(), s.count_prepared());

    // The origin moves far away and a rebuild is requested, as post-update would.
    s.w().resource_mut<CameraProps>().origin_x = 0x40000000;
    // The request is only pending here and takes effect during the next frame, which is why the
    // state is checked after it.
    s.w().resource_mut<ecs::NextState<PauseState>>().set(PauseState::RebuildNeeded);
    s.move_camera(0.0f, 0.0f);
    s.frame();
    ASSERT_EQ(s.pause(), PauseState::RebuildNeeded);
    s.w().resource_mut<Homes>().cells.clear();  // the cast is cleared on entering RebuildNeeded
    for (int n = 0; n < 10 && s.pause() != PauseState::Running; ++n) s.frame();
    ASSERT_EQ(s.pause(), PauseState::Running);
    s.settle();
    s.expect_consistent();
    for (const XY& home : s.w().resource<Homes>().cells) {
        // The view reaches five chunks out, so its cells run from 160 before the origin to 191
        // after it, within six chunks (192) either way. Cells of the old place lie near
        // 0x80000000, far above the range.
        EXPECT_GE(home.first, 0x40000000u - 32 * 6) << "an actor of the old place";
        EXPECT_LT(home.first, 0x40000000u + 32 * 6) << "an actor of the old place";
    }
}

TEST(ChunkStream, ARebuildMakesTheNewViewAroundTheOriginTheCameraIsPutBackAt) {
    Stream s;
    s.settle();
    // A jaunt: the origin moves on while the camera still stands far out in the old place.
    s.move_camera(32.0f * 20, 32.0f * -7);
    s.settle();
    s.w().resource_mut<CameraProps>().origin_x = 0x40000000;
    s.w().resource_mut<ecs::NextState<PauseState>>().set(PauseState::RebuildNeeded);
    s.frame();
    ASSERT_EQ(s.pause(), PauseState::RebuildNeeded);
    std::size_t spawned = 0;
    std::set<ChunkIndex> seen;
    // Counting starts after the RebuildNeeded frame, when the old chunks are still there; they are
    // gone by the end of the next one. From then on each index that appears is collected, so a
    // chunk made around the old camera position would show up in seen even if it was removed
    // again.
    for (int n = 0; n < 10 && s.pause() != PauseState::Running; ++n) {
        s.frame();
        spawned += s.w().resource<ChunkWorkrate>().spawned;
        s.w().query<const ChunkData&>().each([&](const ChunkData& d) { seen.insert(d.index); });
    }
    ASSERT_EQ(s.pause(), PauseState::Running);
    // The world runs again only with the whole view around the camera tiled, made once.
    EXPECT_EQ(s.w().get<ecs::Transform>(s.camera)->translation, glm::vec3(0.0f));
    EXPECT_EQ(s.count_tiled(), 81u);
    // A total over all frames of the rebuild: a view spawned, thrown away and spawned again would
    // give 162.
    EXPECT_EQ(spawned, 81u);
    std::set<ChunkIndex> around;
    for (ChunkIndex i : indices_around(chunk_index_of(0.0f, 0.0f))) around.insert(i);
    EXPECT_EQ(seen, around);
    EXPECT_EQ(s.settle(), 1);
    s.expect_consistent();
}

TEST(ChunkStream, PreparationIsTheSameOnAnyNumberOfWorkers) {
    auto tiles = [](int workers) {
        Stream s(workers);
        s.frame();
        s.frame();
        s.frame();
        // Keyed by index, so the order in which chunks are visited does not affect the comparison.
        std::map<ChunkIndex, std::vector<uint32_t>> out;
        s.w().query<const ChunkData&, const ChunkTileMap&>().each([&](const ChunkData& d, const ChunkTileMap& m) {
            auto& v = out[d.index];
            for (const ChunkTile& t : m.tiles) {
                v.push_back(t.index);
                v.push_back(t.flips);
                float tint[] = {t.tint.r, t.tint.g, t.tint.b};
                uint32_t bits[3];
                // Tints are compared by their bits, so even a rounding difference in the last
                // place between worker counts fails the test.
                std::memcpy(bits, tint, sizeof bits);
                v.insert(v.end(), bits, bits + 3);
            }
        });
        return out;
    };
    const auto alone = tiles(0);
    // Without this, two empty results would count as equal.
    ASSERT_EQ(alone.size(), 81u);
    EXPECT_EQ(tiles(3), alone);
}

// ---- tile_chunks on hand-made chunks

struct Tiler {
    ecs::App app;
    Tiler(PauseState state, uint64_t season) {
        app.init_state(state);
        app.add_plugin(physics::PhysicsPlugin{});
        app.insert_resource(ChunkWorkrate{.tile_rate = 5.0f});
        app.insert_resource(CurrentTimeResource{Time{.season = season}});
        app.insert_resource(Homes{});
        app.add_observer<CastSpawnEvent>([](ecs::Ctx& c, const CastSpawnEvent& e) {
            c.res_mut<Homes>().cells.push_back(e.home);
        });
        app.add_system(ecs::Schedule::Update, tile_chunks, "tile_chunks");
    }
    ecs::Entity add(const std::vector<ChunkCell>& cells, ChunkIndex index = {1, 2}) {
        // The rect does not follow from the index here. Actor homes are expected from the rect and
        // collider positions from the transform, so a mix-up of the two shows.
        const Rectangle rect{1000, 2000, 32, 32};
        ecs::Transform t = ecs::Transform::from_xyz(32.0f * index.x, 32.0f * index.y, 1.0f);
        t.scale = {1.0f / 32, 1.0f / 32, 1.0f};
        return app.world().spawn(ChunkData{rect, index, Cave::make(1, Rectangle{0, 0, 1, 1})},
                                 Chunk{cells, Rectangle{0, 0, 32, 32}, rect}, t, ecs::GlobalTransform{});
    }
};

TEST(TileChunks, ActorsByOccasionAndTilesOnlyWhereThereIsOne) {
    struct Case {
        Occasion<Actor> occasion;
        uint64_t season;
        bool placed;
    };
    const Actor light = Actor::Light{3};
    const Case cases[] = {
        {Occasion<Actor>::Never(), 0, false},
        {Occasion<Actor>::Always(light), 0, true},
        {Occasion<Actor>::Seasonal(2, light), 2, true},
        {Occasion<Actor>::Seasonal(2, light), 3, false},
    };
    for (const Case& k : cases) {
        Tiler t(PauseState::Running, k.season);
        std::vector<ChunkCell> cells(kChunkCells);
        cells[4 * 32 + 3].occasion = k.occasion;  // tile 0: an actor and no tile
        cells[0].tile = 9;
        cells[0].flip = Flip::HV();
        const ecs::Entity e = t.add(cells);
        t.app.update(kFrame);
        const auto& homes = t.app.world().resource<Homes>().cells;
        EXPECT_EQ(homes.size(), k.placed ? 1u : 0u);
        // The size check above does not end the test when it fails, so the list is tested again
        // before its first entry is read.
        if (k.placed && !homes.empty()) {
            EXPECT_EQ(homes[0], (XY{1003, 2004}));
        }
        const ChunkTileMap* map = t.app.world().get<ChunkTileMap>(e);
        ASSERT_TRUE(map);
        EXPECT_FALSE(map->tiles[4 * 32 + 3].present);
        EXPECT_TRUE(map->tiles[0].present);
        EXPECT_EQ(map->tiles[0].index, 9u);
        // Flipped both ways sets both flag bits, 1 + 2 = 3.
        EXPECT_EQ(map->tiles[0].flips, 3u);
    }
}

TEST(TileChunks, AnUnresolvedSparseOccasionStopsTheProgram) {
    Tiler t(PauseState::Running, 0);
    std::vector<ChunkCell> cells(kChunkCells);
    cells[7].occasion = Occasion<Actor>::Sparse(3.0f, Actor::Light{1});
    t.add(cells);
    try {
        t.app.update(kFrame);
        ADD_FAILURE() << "no stop";
    } catch (const Fatal& f) {
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the text.
        EXPECT_EQ(std::string(f.what()).rfind("Can't determine whether to spawn Sparse(3, ", 0), 0u) << f.what();
        EXPECT_NE(std::string(f.what()).find(" at runtime"), std::string::npos);
    }
}

TEST(TileChunks, MoveTheRebuildOnOnlyWhenTheyTiledOrDidNot) {
    struct Case {
        PauseState state;
        bool chunk;
        std::optional<PauseState> next;
    };
    // RebuildStarted waits until something has been tiled, as its first frames have only spawned
    // or prepared chunks. Rebuilding waits for a frame that tiles nothing, which means the backlog
    // is done. Other states ask for no change.
    const Case cases[] = {
        {PauseState::RebuildStarted, false, std::nullopt},
        {PauseState::RebuildStarted, true, PauseState::Rebuilding},
        {PauseState::Rebuilding, true, std::nullopt},
        {PauseState::Rebuilding, false, PauseState::Running},
        {PauseState::Running, false, std::nullopt},
        {PauseState::RebuildNeeded, true, std::nullopt},  // nothing is tiled in that frame
    };
    for (const Case& k : cases) {
        Tiler t(k.state, 0);
        if (k.chunk) t.add(std::vector<ChunkCell>(kChunkCells));
        t.app.update(kFrame);
        // The pending request is read instead of the current state, because tile_chunks runs in
        // Update and the switch is not made until a later frame.
        const auto& next = t.app.world().resource<ecs::NextState<PauseState>>().pending;
        EXPECT_EQ(next, k.next) << to_string(k.state) << (k.chunk ? " with a chunk" : " without");
        EXPECT_EQ(t.app.world().query<ecs::With<ChunkTileMap>>().count(),
                  k.chunk && k.state != PauseState::RebuildNeeded ? 1u : 0u);
    }
}

TEST(TileChunks, GhostPlatformsSwitchAroundThePlayer) {
    Tiler t(PauseState::Running, 0);
    t.app.add_system(ecs::Schedule::PreUpdate, update_ghost_platforms, "ghosts");
    std::vector<ChunkCell> cells(kChunkCells);
    ChunkCell& platform = cells[10 * 32 + 5];  // local (32 + 5, 64 + 10) with the chunk at (1, 2)
    platform.physics = MaterialPhysics::BottomHalf;
    platform.fall_through = true;
    t.add(cells);
    t.app.update(kFrame);
    t.app.update(kFrame);  // transforms propagated
    auto ghost = t.app.world().query<const GhostPlatform&>().single();
    ASSERT_TRUE(ghost);
    const physics::ColliderId collider = std::get<0>(*ghost).collider;
    physics::PhysicsWorld& pw = t.app.world().resource_mut<physics::Physics>().world;
    EXPECT_FALSE(pw.is_sensor(collider));
    EXPECT_EQ(pw.position(pw.body_of(collider)), (physics::Vec2{37.0f, 74.0f}));

    // The position is written straight into the global matrix, whose fourth column is the
    // translation, so the player needs no Transform and no extra frame to propagate it.
    auto player_at = [&](float x, float y, AirStatus air) {
        ecs::GlobalTransform g;
        g.matrix[3] = glm::vec4(x, y, 0.0f, 1.0f);
        return t.app.world().spawn(PlayerControlled{}, g, air);
    };
    struct Step {
        float x, y;
        AirStatus air;
        bool sensor;
    };
    // The order matters, as the platform keeps its state between steps. At (37, 75), one above the
    // platform's 74, nothing is switched, so the sensor is still on only because the first step
    // turned it on. At 78 it turns solid, which gives the dropping step something to change.
    const Step steps[] = {
        {36.0f, 72.0f, AirStatus::Airborne, true},   // jumping up under it: passable
        {37.0f, 75.0f, AirStatus::Grounded, true},   // just above: kept
        {37.0f, 78.0f, AirStatus::Grounded, false},  // clearly above: solid
        {37.0f, 76.0f, AirStatus::Dropping, true},   // holding the fall action
    };
    for (const Step& k : steps) {
        const ecs::Entity p = player_at(k.x, k.y, k.air);
        t.app.update(kFrame);
        EXPECT_EQ(pw.is_sensor(collider), k.sensor) << k.x << ", " << k.y;
        // Removed after each step so that there is one player at a time.
        t.app.world().despawn(p);
    }
}

}  // namespace
}  // namespace brennic::game
