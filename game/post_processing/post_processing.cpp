/*
 * Hands the camera's settings to the GPU pass: the constructor builds the pass from the shader
 * assets and fixes the block's size, and prepare must run before a frame is drawn so that the
 * frame sees the current values.
 */
#include "game/post_processing/post_processing.h"

#include <span>

#include "core/log.h"
#include "shaders/post_processing_frag.h"
#include "shaders/post_processing_lit_frag.h"
#include "shaders/post_processing_vert.h"

namespace brennic::game {

PostProcessNode::PostProcessNode(render::Renderer& renderer)
    : pass_(std::make_unique<render::PostProcessPass>(
          renderer,
          render::PostProcessShaders{shader_post_processing_frag, shader_post_processing_lit_frag,
                                     shader_post_processing_vert},
          uint32_t(sizeof(PostProcessSettings)))) {
    log::info("Finished setting up render app.");
}

void PostProcessNode::prepare(const ecs::World& world) {
    auto settings = world.query<const PostProcessSettings&>().single();
    if (!settings) {
        pass_->clear_settings();
        return;
    }
    // The struct goes over byte for byte, so its layout is the contract.
    pass_->set_settings(std::as_bytes(std::span(&std::get<0>(*settings), 1)));
}

void PostProcessPlugin::build(ecs::App&) { log::info("Setting up render app."); }

}  // namespace brennic::game
