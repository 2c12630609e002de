#include <algorithm>
#include <thread>

#include "engine/ecs/ecs.h"
#include "game/base/pause.h"
#include "game/base/util.h"
#include "game/chunk/chunk.h"
#include "game/chunk/workers.h"

namespace brennic::game {

void ChunkPlugin::build(ecs::App& app) const {
    app.insert_resource(ChunkDespawnQueue{});
    app.insert_resource(CellOverrides{});
    app.insert_resource(ChunkWorkrate{});
    app.insert_resource(ChunksExtant{});
    // A small pool of our own: preparation is one parallel loop per frame over independent
    // chunks, which needs no task graph; with 0 workers the system's thread does it all. A
    // rebuild's 81 caves are one frame's work: with every core but one taking part (up to eight
    // threads in all) that frame takes 5 ms on an 8-core machine instead of 7.5 with four.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = workers >= 0 ? unsigned(workers) : std::min(7u, cores - 1);
    app.insert_resource(ChunkWorkers{std::make_shared<WorkerPool>(threads)});

    app.add_system(ecs::Schedule::PreUpdate, adapt_work_rate, "chunk::adapt_work_rate");
    app.add_system(ecs::Schedule::PreUpdate, update_ghost_platforms, "chunk::update_ghost_platforms");
    app.add_system(ecs::Schedule::PreUpdate, find_chunks_to_despawn, "chunk::find_chunks_to_despawn");

    app.add_system(ecs::Schedule::Update, spawn_chunks, "chunk::spawn_chunks");
    app.add_system(ecs::Schedule::Update, prepare_chunks, "chunk::prepare_chunks");
    app.add_system(ecs::Schedule::Update, tile_chunks, "chunk::tile_chunks");
    app.add_system(ecs::Schedule::Update, start_rebuild, "chunk::start_rebuild")
        .run_if(ecs::in_state(PauseState::RebuildNeeded));

    // Every chunk goes, prepared or not: one spawned for the old place must not be prepared
    // and shown at the new one.
    app.on_exit(PauseState::RebuildNeeded, despawn<ChunkData>, "chunk::despawn");
}

}  // namespace brennic::game
