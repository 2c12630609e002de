#pragma once
// Streams the cave around the camera as tiled chunks and moves the rebuild cycle on.
//
// A chunk is 32 by 32 cells. Its entity goes through: spawned (ChunkData, transform) -> prepared
// (Chunk) -> tiled (ChunkTileMap, a static body with the merged colliders, ghost platform
// children) -> OutOfBounds -> despawned. A change in the world store under a prepared chunk
// marks it ChunkStale: it is prepared and tiled again in place, keeping its old tiles and
// colliders until the new ones replace them in one command batch.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/app.h"
#include "engine/ecs/entity.h"
#include "engine/physics/physics.h"
#include "engine/render/colour.h"
#include "world/cave/cell.h"
#include "world/generator/cave.h"
#include "world/material/flip.h"
#include "world/material/material.h"
#include "world/util/rectangle.h"

namespace brennic::game {

inline constexpr int32_t kChunkSize = 32;
inline constexpr std::size_t kChunkCells = 32 * 32;
// Chunks within this many chunk steps of the camera's chunk are kept.
inline constexpr int32_t kChunkRadius = 5;

// A chunk index: chunk (x, y) covers local units [32x, 32x + 32) x [32y, 32y + 32).
struct ChunkIndex {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const ChunkIndex&, const ChunkIndex&) = default;
    friend auto operator<=>(const ChunkIndex&, const ChunkIndex&) = default;
    // "(x, y)"
    std::string to_string() const;
};

struct ChunkIndexHash {
    std::size_t operator()(const ChunkIndex& i) const {
        return std::hash<uint64_t>()((uint64_t(uint32_t(i.x)) << 32) | uint32_t(i.y));
    }
};

struct XYHash {
    std::size_t operator()(const XY& p) const { return std::hash<uint64_t>()((uint64_t(p.second) << 32) | p.first); }
};

// The chunk holding a local point: each coordinate truncated toward zero to a signed 32-bit
// integer (saturating, NaN giving 0), then shifted right by 5. Every chunk system uses this.
ChunkIndex chunk_index_of(float x, float y);

// A tile's tint in the colour space it was made in; alpha is always 1.
struct TileColour {
    enum class Space : uint8_t { Srgb, Linear, Hsl };
    Space space = Space::Linear;
    float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f;  // r, g, b; or hue (degrees), saturation, lightness
    float alpha = 1.0f;

    static TileColour srgb(float r, float g, float b) { return {Space::Srgb, r, g, b, 1.0f}; }
    static TileColour linear(float r, float g, float b) { return {Space::Linear, r, g, b, 1.0f}; }
    static TileColour hsl(float h, float s, float l) { return {Space::Hsl, h, s, l, 1.0f}; }

    render::Srgba to_srgba() const;
    render::LinearRgba to_linear() const;
    friend bool operator==(const TileColour&, const TileColour&) = default;
};

// A world cell replaced by a fixed cave cell whenever a chunk holding it is prepared.
struct CellOverrides {
    std::unordered_map<XY, Cell, XYHash> cells;

    const Cell* find(uint32_t x, uint32_t y) const;
    void insert(XY at, const Cell& cell) { cells.insert_or_assign(at, cell); }
    // Removes every override and releases the storage.
    void clear();
};

// The view record of one chunk cell.
struct ChunkCell {
    Occasion<Actor> occasion;
    uint64_t tile = 0;  // in "tiles.png"; 0 draws nothing
    TileColour colour = TileColour::linear(0.0f, 0.0f, 0.0f);
    bool fall_through = false;
    MaterialPhysics physics = MaterialPhysics::None;
    Flip flip;

    // World cell (x, y) of a finished cave (or its override), as the view shows it.
    static ChunkCell from_cave(const Cave& cave, uint32_t x, uint32_t y, const CellOverrides& overrides);
};

// On a chunk entity from its spawn: its world rectangle, index and generator.
struct ChunkData {
    Rectangle rect;
    ChunkIndex index;
    Cave cave;
};

// Added when the chunk is prepared: its 1024 cells, row-major from the bottom row.
struct Chunk {
    std::vector<ChunkCell> cells;
    Rectangle local{0, 0, 32, 32};
    Rectangle rect;

    const ChunkCell& at(uint32_t x, uint32_t y) const { return cells[local.xy_to_idx(x, y)]; }
};

// A prepared chunk whose cells changed in the world store: prepared and tiled again in place.
struct ChunkStale {};
// A chunk prepared again after it was tiled: its tile map and colliders are replaced.
struct ChunkRetile {};

// One tile of a chunk's tile map (index in the "tiles.png" atlas, flips as Flip's bits).
struct ChunkTile {
    uint32_t index = 0;
    uint32_t flips = 0;
    render::LinearRgba tint{};
    bool present = false;
};

// The chunk's tile map: 32 x 32 tiles, row-major from the bottom row, drawn with the chunk's
// transform (32 pixels per cell). Its presence marks the chunk tiled; `revision` moves on when
// the tiles are replaced in place.
struct ChunkTileMap {
    std::vector<ChunkTile> tiles;
    uint32_t revision = 0;
};

// A fall-through collider: solid or passable depending on where the player is.
struct GhostPlatform {
    physics::ColliderId collider{};
};

// Cells whose chunks must be rebuilt after the world store changed there.
struct ChunkDespawnQueue {
    std::set<XY> cells;

    void mark(uint32_t x, uint32_t y) { cells.insert({x, y}); }
    // Enough cells to touch every chunk the rectangle overlaps, whatever its alignment.
    void mark_rect(const Rectangle& r);
};

// The chunks that exist and are not on their way out, by index.
struct ChunksExtant {
    std::unordered_map<ChunkIndex, ecs::Entity, ChunkIndexHash> chunks;

    bool includes_point(float x, float y) const { return chunks.contains(chunk_index_of(x, y)); }
};

// The per-frame budget of the chunk stages, adapted to the frame time.
struct ChunkWorkrate {
    std::size_t spawned = 0;
    std::size_t prepared = 0;
    std::size_t tiled = 0;
    std::size_t despawned = 0;
    std::size_t extant = 0;
    float maximum = 0.0f;
    float spawn_rate = 0.0f;
    float prepare_rate = 0.0f;
    float tile_rate = 0.0f;
    float despawn_rate = 0.0f;

    // "4.950 s 002/2.475 p 000/1.000 t 000/1.000 d 000/1.000"
    std::string debug_text() const;
};

// How many of `count` candidates a stage handles this frame: all of them from `threshold` on,
// else at most the rate truncated (negative and NaN giving 0).
std::size_t stage_limit(std::size_t count, std::size_t threshold, float rate);

// The work-rate step of one frame of dt seconds (see adapt_work_rate).
void adapt(ChunkWorkrate& rate, float dt);

// Every chunk index within the radius of (cx, cy) in spawn order: x ascending, then y.
std::vector<ChunkIndex> indices_around(ChunkIndex camera);

// ---- colliders of one chunk, in chunk pixels (32 per cell; cell (x, y) centred at (32x, 32y)).
struct ChunkCollider {
    enum class Kind : uint8_t { Box, Triangle };
    Kind kind = Kind::Box;
    glm::vec2 centre{0.0f, 0.0f};  // the cell centre for single cells, the box centre for runs
    glm::vec2 size{0.0f, 0.0f};    // Box: full sides
    glm::vec2 offset{0.0f, 0.0f};  // Box: from `centre` to the box's middle
    std::array<glm::vec2, 3> corners{};  // Triangle: around `centre`
    bool ghost = false;
    TileColour debug_colour{};  // sRGB
    friend bool operator==(const ChunkCollider&, const ChunkCollider&) = default;
};

// Single-cell shapes in column order, then the merged vertical runs of solid cells.
std::vector<ChunkCollider> chunk_colliders(const Chunk& chunk);

// ---- ghost platforms.
enum class GhostState : uint8_t { Keep, Passable, Solid };
// The platform's new state for the offset d = platform - player (in cells) and the player's
// air status (AirStatus as its number).
GhostState ghost_state(glm::vec2 d, uint8_t air_status);

// ---- systems.
void adapt_work_rate(ecs::Ctx& c);
void find_chunks_to_despawn(ecs::Ctx& c);
void update_ghost_platforms(ecs::Ctx& c);
void spawn_chunks(ecs::Ctx& c);
void prepare_chunks(ecs::Ctx& c);
void tile_chunks(ecs::Ctx& c);
void start_rebuild(ecs::Ctx& c);

class WorkerPool;
// The worker threads that prepare chunks (the system's own thread takes part).
struct ChunkWorkers {
    std::shared_ptr<WorkerPool> pool;
};

struct ChunkPlugin {
    // Worker threads besides the system's own; negative: one fewer than the cores, at most 3.
    int workers = -1;
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
