/*
 * Keeps one renderer tile map for each entity with a ChunkTileMap and draws it at the entity's
 * transform. Each draw clears the `seen` marks, creates or refills the maps whose revision moved
 * on, marks what it met and destroys the rest, so an entity's disappearance needs no notice. The
 * atlas is loaded on the first draw, since the maps are built from it. Collider outlines are
 * separate: they are read afresh from the physics world and keep no state here.
 */
#include "game/chunk/view.h"

#include <cmath>
#include <exception>
#include <vector>

#include "core/log.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "game/chunk/chunk.h"
#include "world/util/asset.h"

namespace brennic::game {

namespace {
constexpr uint32_t kTilePixels = 32;
constexpr float kColliderDepth = 1000.0f;
}  // namespace

// Maps go before the texture they were created with. The renderer is held by reference and must
// outlive the view.
ChunkView::~ChunkView() {
    for (auto& [key, map] : maps_) renderer_.destroy_tile_map(map.id);
    if (atlas_) renderer_.destroy_texture(*atlas_);
}

bool ChunkView::ensure_atlas() {
    if (atlas_) return true;
    if (atlas_failed_) return false;
    try {
        atlas_ = renderer_.load_texture(get_asset_path("tiles.png"));
    } catch (const std::exception& e) {
        // Tiles then go undrawn; the rest of the game goes on.
        log::warn(std::string("Could not load the tile atlas: ") + e.what());
        // Remembered so that the load is not tried, and the warning not logged, on every frame.
        atlas_failed_ = true;
        return false;
    }
    const glm::uvec2 size = renderer_.texture_size(*atlas_);
    layout_.cell_size = {kTilePixels, kTilePixels};
    // Whole cells only: an atlas 100 pixels wide has 3 columns. An image smaller than a cell still
    // counts as one, so the layout never has zero columns or rows.
    layout_.columns = std::max(1u, size.x / kTilePixels);
    layout_.rows = std::max(1u, size.y / kTilePixels);
    return true;
}

void ChunkView::draw(const ecs::World& world) {
    for (auto& [key, map] : maps_) map.seen = false;
    if (ensure_atlas()) {
        std::vector<render::Tile> tiles(kChunkCells);
        world.query<ecs::Entity, const ChunkTileMap&, const ecs::Transform&>().each(
            [&](ecs::Entity e, const ChunkTileMap& tm, const ecs::Transform& t) {
                auto [it, fresh] = maps_.try_emplace(e.bits());
                Map& map = it->second;
                // `fresh` is needed besides the revision: a new entry starts at revision 0, and so
                // does a chunk tiled for the first time, so the comparison alone would leave its
                // map uncreated and empty.
                if (fresh || map.revision != tm.revision) {
                    if (fresh) map.id = renderer_.create_tile_map({*atlas_, layout_, {32, 32}});
                    const uint32_t limit = layout_.columns * layout_.rows;
                    for (std::size_t i = 0; i < kChunkCells && i < tm.tiles.size(); ++i) {
                        const ChunkTile& s = tm.tiles[i];
                        // A tile number beyond the atlas has no drawing: it is left out.
                        tiles[i] = {s.index, s.flips, s.tint, s.present && s.index < limit};
                    }
                    renderer_.set_tiles(map.id, tiles);
                    map.revision = tm.revision;
                }
                map.seen = true;
                // Cell (x, y) is centred on the chunk's origin + (x, y) units.
                const glm::vec2 cell(t.scale.x * float(kTilePixels), t.scale.y * float(kTilePixels));
                render::TileMapPlacement place;
                // The placement starts at the corner of cell (0, 0), half a cell before its
                // centre: with cells of one unit, a chunk at (64, 32) is placed from (63.5, 31.5).
                place.origin = glm::vec2(t.translation) - 0.5f * cell;
                place.tile_size = cell;
                place.depth = t.translation.z;
                renderer_.draw_tile_map(map.id, place);
            });
    }
    for (auto it = maps_.begin(); it != maps_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        renderer_.destroy_tile_map(it->second.id);
        // Erasing invalidates the iterator, so the walk goes on from the one returned.
        it = maps_.erase(it);
    }
}

void ChunkView::draw_colliders(const ecs::World& world, float width) {
    const auto* physics = world.try_resource<physics::Physics>();
    if (!physics) return;
    for (const physics::DebugLine& line : physics->world.debug_lines()) {
        const glm::vec2 a(line.a.x, line.a.y), b(line.b.x, line.b.y);
        const glm::vec2 d = b - a;
        const float length = std::hypot(d.x, d.y);
        // A line without length has no direction to turn the quad to; written this way the test
        // also drops NaN.
        if (!(length > 0.0f)) continue;
        render::Quad q;
        q.centre = 0.5f * (a + b);
        // The extra width adds half a line width at each end, so outlines close at their corners.
        render::quad_axes(q, {length + width, width}, std::atan2(d.y, d.x));
        q.depth = kColliderDepth;
        q.tint = {line.colour.r, line.colour.g, line.colour.b, line.colour.a};
        renderer_.draw_quad(q);
    }
}

}  // namespace brennic::game
