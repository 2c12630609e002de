#pragma once
// Draws the chunks through the renderer: one tile map per tiled chunk, kept in step with the
// chunk entities (made when a chunk is tiled, refilled when it is tiled again, destroyed when it
// goes), and optionally the physics colliders as outlines.
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/ecs/world.h"
#include "engine/render/renderer.h"

namespace brennic::game {

class ChunkView {
public:
    explicit ChunkView(render::Renderer& renderer) : renderer_(renderer) {}
    ~ChunkView();
    ChunkView(const ChunkView&) = delete;
    ChunkView& operator=(const ChunkView&) = delete;

    // Between begin_frame and end_frame: brings the tile maps up to date and draws them.
    void draw(const ecs::World& world);
    // Between begin_frame and end_frame: every collider's outline in its debug colour, with
    // lines `width` world units wide.
    void draw_colliders(const ecs::World& world, float width);

    std::size_t tile_maps() const { return maps_.size(); }

private:
    struct Map {
        render::TileMapId id = 0;
        uint32_t revision = 0;
        bool seen = false;
    };
    bool ensure_atlas();

    render::Renderer& renderer_;
    std::optional<render::TextureId> atlas_;
    render::AtlasLayout layout_{};
    bool atlas_failed_ = false;
    std::unordered_map<uint64_t, Map> maps_;
};

}  // namespace brennic::game
