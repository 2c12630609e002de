/*
 * Turns the looks of actors into quads for the renderer, sprites first, then SVG pictures, then
 * wind particles. Each draw begins by dropping the textures of dead pictures, then loads the atlas
 * if it is still wanted, and only then queries the world. Textures outlive the frame in pictures_
 * and atlas_, so release() has to run while the renderer still exists.
 */
#include "game/cast/draw.h"

#include "core/fatal.h"
#include "core/log.h"
#include "engine/ecs/query.h"
#include "engine/ecs/transform.h"
#include "engine/ecs/visibility.h"
#include "game/cast/actors/actors.h"
#include "game/cast/actors/wind_particles.h"
#include "game/cast/cast.h"
#include "world/util/asset.h"

namespace brennic::game {

namespace {

// An entity without InheritedVisibility counts as visible.
bool shown(const ecs::InheritedVisibility* v) { return !v || v->visible; }

// A quad of `size` local units centred on local point `at`, through the entity's matrix.
render::Quad placed(const glm::mat4& m, glm::vec3 at, glm::vec2 size) {
    render::Quad q;
    const glm::vec4 c = m * glm::vec4(at, 1.0f);
    q.centre = {c.x, c.y};
    q.depth = c.z;
    // The axes are transformed with w = 0, so the entity's position does not leak into them; the
    // centre above uses w = 1. An unturned, unscaled entity at x = 5 with size 2 gets centre x 5
    // and x axis (2, 0).
    const glm::vec4 x = m * glm::vec4(size.x, 0.0f, 0.0f, 0.0f);
    const glm::vec4 y = m * glm::vec4(0.0f, size.y, 0.0f, 0.0f);
    q.x_axis = {x.x, x.y};
    q.y_axis = {y.x, y.y};
    return q;
}

}  // namespace

void CastDraw::draw(const ecs::World& world, render::Renderer& renderer) {
    // Pictures whose entities have gone give their textures back.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // The map is keyed by address, which a later picture may reuse. Dropping expired entries
        // before any lookup keeps a new picture from being drawn with a dead one's texture.
        if (it->second.picture.expired()) {
            renderer.destroy_texture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }

    const CastHandles* handles = world.try_resource<CastHandles>();
    if (handles && handles->texture && handles->layout && !atlas_ && !atlas_failed_) {
        try {
            atlas_ = renderer.load_texture(get_asset_path(*handles->texture));
        } catch (const Fatal& e) {
            // One failure is remembered, so a missing file gives one warning instead of a new
            // attempt every frame.
            atlas_failed_ = true;
            log::warn(std::string("Actor sprites left undrawn: ") + e.what());
        }
    }
    if (atlas_ && handles && handles->layout) {
        const render::AtlasLayout& layout = *handles->layout;
        world.query<const ActorSprite&, const ecs::GlobalTransform&, const ecs::InheritedVisibility*>().each(
            [&](const ActorSprite& s, const ecs::GlobalTransform& g, const ecs::InheritedVisibility* v) {
                if (!shown(v) || s.index >= layout.columns * layout.rows) return;
                render::Quad q = placed(g.matrix, {0, 0, 0}, glm::vec2(layout.cell_size));
                q.texture = *atlas_;
                q.source = layout.cell(s.index);
                q.tint = s.colour;
                q.flips = s.flip_x ? render::flip_horizontal : render::flip_none;
                renderer.draw_quad(q);
            });
    }

    world.query<const SvgDrawing&, const ecs::GlobalTransform&, const ecs::InheritedVisibility*>().each(
        [&](const SvgDrawing& d, const ecs::GlobalTransform& g, const ecs::InheritedVisibility* v) {
            // An empty picture gets no texture and no map entry.
            if (!d.picture || d.picture->image.width == 0 || !shown(v)) return;
            // Entities sharing a picture share its texture: only the first lookup is fresh and
            // uploads the image.
            auto [it, fresh] = pictures_.try_emplace(d.picture.get());
            if (fresh) it->second = Held{d.picture, renderer.create_texture(d.picture->image)};
            render::Quad q = placed(g.matrix, {0, 0, 0}, d.picture->size);
            q.texture = it->second.texture;
            q.source = {0, 0, d.picture->image.width, d.picture->image.height};
            renderer.draw_quad(q);
        });

    world.query<const WindParticles&, const ecs::GlobalTransform&, const ecs::InheritedVisibility*>().each(
        [&](const WindParticles& w, const ecs::GlobalTransform& g, const ecs::InheritedVisibility* v) {
            if (!w.effect || !shown(v)) return;
            const glm::vec3 size = w.effect->desc().size;
            for (const render::Particle& p : w.effect->particles()) {
                // Particle positions are local to the entity, so they pass through its matrix, and
                // their z counts towards the depth.
                render::Quad q = placed(g.matrix, p.position, {size.x, size.y});
                q.tint = w.effect->colour_of(p);
                renderer.draw_quad(q);
            }
        });
}

void CastDraw::release(render::Renderer& renderer) {
    for (auto& [key, held] : pictures_) renderer.destroy_texture(held.texture);
    // Emptying the map and resetting the atlas lets a second call destroy nothing twice.
    pictures_.clear();
    if (atlas_) renderer.destroy_texture(*atlas_);
    atlas_.reset();
}

}  // namespace brennic::game
