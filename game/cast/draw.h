#pragma once
// Drawing the cast's own looks through the renderer: atlas sprites, SVG pictures (one texture per
// picture, made on first sight and destroyed once the picture has gone with its entity) and wind
// particles. Kaleidoscope layers and lights are drawn by the renderer's own entity drawing.
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/ecs/world.h"
#include "engine/render/renderer.h"

namespace brennic::game {

struct SvgPicture;

class CastDraw {
public:
    // Between begin_frame() and end_frame().
    void draw(const ecs::World& world, render::Renderer& renderer);
    // Destroys every texture this drawing made (before the renderer goes).
    void release(render::Renderer& renderer);
    // Textures of SVG pictures held now.
    std::size_t picture_textures() const { return pictures_.size(); }

private:
    struct Held {
        std::weak_ptr<const SvgPicture> picture;
        render::TextureId texture = render::white_texture;
    };
    std::unordered_map<const SvgPicture*, Held> pictures_;
    std::optional<render::TextureId> atlas_;
    bool atlas_failed_ = false;
};

}  // namespace brennic::game
