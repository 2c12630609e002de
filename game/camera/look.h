#pragma once
// What the camera hands the renderer every frame: its view, the clear colour, its tone mapping
// and light settings, the post-processing settings, and the lights and kaleidoscope forms of the
// world's entities.
#include "engine/ecs/world.h"
#include "engine/render/renderer.h"
#include "game/post_processing/post_processing.h"

namespace brennic::game {

class CameraLook {
public:
    // Makes the post-processing pass on the renderer, which must outlive this.
    explicit CameraLook(render::Renderer& renderer);

    // Starts the renderer's frame as the one MainCamera sees the world (without exactly one camera:
    // the default view, no lighting, no tone mapping, no post-processing) and draws the entities'
    // lights and kaleidoscope layers. Returns false when there is nothing to draw into this frame
    // (a minimised window); then the frame is not to be ended.
    bool begin_frame(const ecs::World& world, float scale_factor);

    PostProcessNode& post_process() { return post_; }

private:
    render::Renderer& renderer_;
    PostProcessNode post_;
};

}  // namespace brennic::game
