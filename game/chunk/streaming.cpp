// Chunk streaming: the work rate, spawning around the camera, preparation on the worker pool,
// despawning out of range, refreshing where the world store changed, and the rebuild steps.
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>

#include "core/log.h"
#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "game/base/camera.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/pause.h"
#include "game/base/util.h"
#include "game/chunk/chunk.h"
#include "game/chunk/workers.h"

namespace brennic::game {

namespace {

constexpr std::size_t kSpawnAllAt = 42;
constexpr std::size_t kPrepareAllAt = 54;
constexpr std::size_t kDespawnAllAt = 48;
constexpr float kRateStep = 0.05f;
// Preparations in one frame from which the worker pool shares them out: above the highest rate.
constexpr std::size_t kPoolFrom = 8;

// Runs job(i) for every i below n. Scrolling handles at most five chunks a frame (the highest
// rate), about 2 ms on this thread alone; handing them out would make the frame wait on threads a
// busy machine may not run at once. The all-at-once batches of a rebuild are shared with the
// workers.
void run_jobs(ecs::Ctx& c, std::size_t n, const std::function<void(std::size_t)>& job) {
    if (ChunkWorkers* workers = c.try_res_mut<ChunkWorkers>(); workers && workers->pool && n >= kPoolFrom) {
        workers->pool->run(n, job);
    } else {
        for (std::size_t i = 0; i < n; ++i) job(i);
    }
}

// Shortest round-trip form, with ".0" on whole numbers ("50.0", "59.999996").
std::string float_debug(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string out(buf, r.ptr);
    if (std::isfinite(v) && out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// The chunk the view is kept around: the camera's, except while a rebuild makes the new view.
// The camera and the player still stand where they were in the old place until they are put back
// at the local origin on entering `Rebuilding`; a view made around their old spot would be thrown
// away at once and made again around the origin, and the world would run on while that second
// view was still being tiled under the player.
std::optional<ChunkIndex> camera_chunk(ecs::Ctx& c) {
    auto camera = c.query<const ecs::Transform&, ecs::With<MainCamera>>().single();
    if (!camera) return std::nullopt;
    if (const auto* s = c.try_res<ecs::State<PauseState>>(); s && s->current == PauseState::RebuildStarted)
        return chunk_index_of(0.0f, 0.0f);
    const glm::vec3& t = std::get<0>(*camera).translation;
    return chunk_index_of(t.x, t.y);
}

bool in_radius(ChunkIndex camera, ChunkIndex i) {
    const int64_t dx = int64_t{camera.x} - i.x, dy = int64_t{camera.y} - i.y;
    return dx * dx + dy * dy <= int64_t{kChunkRadius} * kChunkRadius;
}

}  // namespace

void adapt(ChunkWorkrate& r, float dt) {
    if (r.maximum <= 0.0f) r.maximum = 5.0f;
    float* rates[] = {&r.spawn_rate, &r.prepare_rate, &r.tile_rate, &r.despawn_rate};
    if (dt >= 0.02f) {
        r.maximum = std::max(r.maximum - kRateStep, 1.0f);
        for (float* rate : rates) *rate = std::max(r.maximum * 0.5f, 1.0f);
        log::debug("Hit " + float_debug(50.0f) + " fps ceiling (last frame was " + float_debug(1.0f / dt) +
                   " fps) , workrate now ChunkWorkrate(" + r.debug_text() + "), MSWR 0.3125");
        return;
    }
    const std::size_t counts[] = {r.spawned, r.prepared, r.tiled, r.despawned};
    for (int i = 0; i < 4; ++i) {
        if (counts[i] != 0) {
            const float grown = *rates[i] + kRateStep;
            *rates[i] = std::isnan(grown) ? r.maximum : std::min(grown, r.maximum);
        }
        *rates[i] = std::max(*rates[i], 1.0f);
    }
}

void adapt_work_rate(ecs::Ctx& c) { adapt(c.res_mut<ChunkWorkrate>(), c.res<ecs::Time>().delta()); }

void find_chunks_to_despawn(ecs::Ctx& c) {
    const std::optional<ChunkIndex> camera = camera_chunk(c);
    if (!camera) return;
    ChunkDespawnQueue& queue = c.res_mut<ChunkDespawnQueue>();
    std::vector<std::pair<ecs::Entity, ChunkIndex>> out_of_range;
    c.query<ecs::Entity, const ChunkData&, const Chunk*, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const ChunkData& data, const Chunk* prepared) {
            if (!in_radius(*camera, data.index)) {
                out_of_range.emplace_back(e, data.index);
                return;
            }
            if (queue.cells.empty()) return;
            bool matched = false;
            for (const XY& cell : queue.cells) {
                if (!data.rect.contains(cell.first, cell.second)) continue;
                log::info("Despawning chunk " + data.index.to_string() + " because location (" +
                          std::to_string(cell.first) + ", " + std::to_string(cell.second) + ") changed");
                matched = true;
            }
            // A chunk not prepared yet will read the store's current content anyway. A prepared
            // one is prepared and tiled again in place: it keeps its colliders until the new ones
            // replace them, so nothing standing on it falls through in between.
            if (matched && prepared) c.commands().entity(e).insert(ChunkStale{});
        });
    // Every queued cell has had its chance: those that matched no chunk go too.
    queue.cells.clear();

    ChunkWorkrate& rate = c.res_mut<ChunkWorkrate>();
    const std::size_t n = stage_limit(out_of_range.size(), kDespawnAllAt, rate.despawn_rate);
    ChunksExtant& extant = c.res_mut<ChunksExtant>();
    for (std::size_t i = 0; i < n; ++i) {
        c.commands().entity(out_of_range[i].first).insert(OutOfBounds{});
        extant.chunks.erase(out_of_range[i].second);
    }
    rate.despawned = n;
}

void spawn_chunks(ecs::Ctx& c) {
    const std::optional<ChunkIndex> camera = camera_chunk(c);
    if (!camera) return;
    ChunksExtant fresh;
    std::size_t count = 0;
    c.query<ecs::Entity, const ChunkData&, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, const ChunkData& data) {
            fresh.chunks.insert_or_assign(data.index, e);
            ++count;
        });
    std::vector<ChunkIndex> missing;
    for (const ChunkIndex& i : indices_around(*camera))
        if (!fresh.chunks.contains(i)) missing.push_back(i);

    ChunkWorkrate& rate = c.res_mut<ChunkWorkrate>();
    rate.extant = count;
    const std::size_t limit = stage_limit(missing.size(), kSpawnAllAt, rate.spawn_rate);
    const CameraProps& props = c.res<CameraProps>();
    std::vector<ChunkData> chunks;
    for (const ChunkIndex& i : missing) {
        if (chunks.size() >= limit) break;
        const int64_t x = int64_t{props.origin_x} + int64_t{kChunkSize} * i.x;
        const int64_t y = int64_t{props.origin_y} + int64_t{kChunkSize} * i.y;
        if (x < 0 || y < 0 || x + kChunkSize > int64_t{0xFFFFFFFF} || y + kChunkSize > int64_t{0xFFFFFFFF}) continue;
        chunks.push_back(ChunkData{Rectangle{uint32_t(x), uint32_t(y), kChunkSize, kChunkSize}, i, {}});
    }
    // A new cave starts with its rock field, a third of a millisecond a chunk: like its
    // preparation, the whole view after a rebuild is shared with the workers.
    run_jobs(c, chunks.size(), [&](std::size_t k) { chunks[k].cave = Cave::make(props.world, chunks[k].rect); });
    for (ChunkData& data : chunks) {
        const ChunkIndex i = data.index;
        ecs::Transform t = ecs::Transform::from_xyz(float(kChunkSize) * float(i.x), float(kChunkSize) * float(i.y), 1.0f);
        t.scale = {1.0f / kChunkSize, 1.0f / kChunkSize, 1.0f};
        c.commands().spawn(std::move(data), t, ecs::GlobalTransform{});
    }
    rate.spawned = chunks.size();
    c.res_mut<ChunksExtant>() = std::move(fresh);
}

void prepare_chunks(ecs::Ctx& c) {
    struct Job {
        ecs::Entity entity;
        ChunkData* data;
        bool stale;
        bool tiled;
        std::vector<ChunkCell> cells;
    };
    ChunkWorkrate& rate = c.res_mut<ChunkWorkrate>();
    // Whatever is prepared now belongs to the place being left: it all goes when the state does.
    if (const auto* s = c.try_res<ecs::State<PauseState>>(); s && s->current == PauseState::RebuildNeeded) {
        rate.prepared = 0;
        return;
    }
    std::vector<Job> jobs;
    c.query<ecs::Entity, ChunkData&, ecs::Without<Chunk>, ecs::Without<OutOfBounds>>().each(
        [&](ecs::Entity e, ChunkData& d) { jobs.push_back({e, &d, false, false, {}}); });
    c.query<ecs::Entity, ChunkData&, const ChunkTileMap*, ecs::With<Chunk>, ecs::With<ChunkStale>,
            ecs::Without<OutOfBounds>>()
        .each([&](ecs::Entity e, ChunkData& d, const ChunkTileMap* map) {
            jobs.push_back({e, &d, true, map != nullptr, {}});
        });
    jobs.resize(stage_limit(jobs.size(), kPrepareAllAt, rate.prepare_rate));
    rate.prepared = jobs.size();
    if (jobs.empty()) return;

    const GeographyResource* places = c.try_res<GeographyResource>();
    const ConfigResource* config = c.try_res<ConfigResource>();
    std::optional<CaveContext> context;
    if (places && config) context.emplace(CaveContext{places->get(), config->config.secrets});
    const CellOverrides& overrides = c.res<CellOverrides>();
    const uint32_t world = c.res<CameraProps>().world;

    // Each job reads only its own chunk and shared read-only data, so the threads' timing
    // cannot change any result; the results are applied below in list order.
    auto prepare = [&](std::size_t i) {
        Job& job = jobs[i];
        if (job.stale) job.data->cave = Cave::make(world, job.data->rect);
        job.data->cave.finish(context ? &*context : nullptr);
        const Rectangle& r = job.data->rect;
        job.cells.reserve(kChunkCells);
        for (uint32_t y = 0; y < r.h; ++y)
            for (uint32_t x = 0; x < r.w; ++x)
                job.cells.push_back(ChunkCell::from_cave(job.data->cave, r.x + x, r.y + y, overrides));
    };
    run_jobs(c, jobs.size(), prepare);
    for (Job& job : jobs) {
        ecs::EntityCommands e = c.commands().entity(job.entity);
        e.insert(Chunk{std::move(job.cells), Rectangle{0, 0, 32, 32}, job.data->rect});
        if (job.stale) {
            e.remove<ChunkStale>();
            if (job.tiled) e.insert(ChunkRetile{});
        }
    }
}

void start_rebuild(ecs::Ctx& c) { c.set_state(PauseState::RebuildStarted); }

}  // namespace brennic::game
