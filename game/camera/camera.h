#pragma once
// The one 2D camera: spawned at start-up with its look (tone mapping, light settings and the
// post-processing settings), following the focus entities, zooming by control state, tinting the
// background and the post-processing pass from the rock under it, warping the observer's view
// across the world, toggling the user pause and turning every change of CameraProps into a
// world-rebuild request.
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "engine/ecs/app.h"
#include "engine/platform/input.h"
#include "engine/render/colour.h"
#include "game/base/camera.h"
#include "game/base/colour.h"
#include "game/base/player.h"
#include "game/post_processing/post_processing.h"

namespace brennic::game {

// A bloom effect's strength. The camera is spawned without one and nothing adds it, so the two
// bloom systems never act; they are kept so that a camera given bloom eases it as intended.
struct Bloom {
    float intensity = 0.0f;
};

namespace camera {

// The camera never strays further than this from the local origin on either axis.
inline constexpr float kMaxOffset = 16777216.0f;  // 2^24
// Warps stop here (and at 0): the origin stays clear of the top of the 32-bit cell space.
inline constexpr uint32_t kWarpCeiling = 0xFFFFEFFF;

// The sum of the focus entities' positions, each led by its velocity.
struct FocusSum {
    glm::vec2 sum{0.0f, 0.0f};
    uint32_t count = 0;
    void add(glm::vec2 translation, std::optional<glm::vec2> velocity = std::nullopt);
    // Their average, raised by 5 units; none without a focus entity.
    std::optional<glm::vec2> target() const;
};

struct Follow {
    glm::vec2 position;
    glm::vec2 step;
};
// One frame of following: a jump when the target is more than 100 units away (the step kept),
// otherwise an eighth of the way; then clamped to kMaxOffset.
Follow follow(glm::vec2 current, glm::vec2 step, glm::vec2 target);

// The projection scale the zoom eases toward.
float zoom_target(ControlState control, bool debug_messages);

// The warp step for the modifiers held; 4096 means no modifier (and no warp).
uint32_t warp_step(bool more, bool even_more, bool far_more);

// The actions of one frame that cheat_camera reads.
struct WarpInput {
    bool more = false, even_more = false, far_more = false;  // held
    bool left = false, down = false, right = false, up = false;  // just pressed
    bool witch_space_up = false, witch_space_down = false;       // just pressed
};
// Applies one frame's warps to the properties; returns whether anything changed. A warp moves
// the origin by the step and stops at 0 and at kWarpCeiling.
bool apply_warps(CameraProps& props, const WarpInput& input);

// The projection scale one frame on: half way to the control state's target.
float next_zoom(float scale, ControlState control, bool debug_messages);

// ---- the look's per-frame steps
// The frame counter: 1, 2, ... 16777216, then 1 again (in 32-bit floats).
float next_frame(float frame);
// The flash fades by 49/50 per frame.
float next_decay(float decay);
// 0.5 / (2 |step| + 1): smaller the faster the camera moved.
float motion_factor(glm::vec2 step);
// fade closes 1/256 of its gap to 1 per frame.
float next_fade(float fade);
// Bloom eases a tenth of the way to 0.2 in world 1, to 1.0 elsewhere.
float next_bloom(float intensity, uint32_t world);
// The colour one frame on: 1 % of the way toward the target in Oklch, hue the shorter way.
render::Srgba ease_colour(const render::Srgba& current, const render::Srgba& target);
// The world cell under a local point: the origin plus the point truncated to whole cells, each
// step saturating (not-a-number counts as 0).
std::pair<uint32_t, uint32_t> cell_under(const CameraProps& props, glm::vec2 point);

// The ten default bindings, one key per action.
platform::ActionMap<CameraAction> default_input_map();

// ---- systems
void startup(ecs::Ctx& c);                      // spawns the camera entity
void update_postprocess_settings(ecs::Ctx& c);  // pre-update: frame, resolution, position, decay, motion
void move_camera(ecs::Ctx& c);                  // follows the CameraFocus entities
void zoom_camera(ecs::Ctx& c);                  // eases the projection scale
void set_shaders_for_location(ecs::Ctx& c);     // background, tint and fade from the rock below
void reduce_bloom(ecs::Ctx& c);                 // eases the bloom intensity
void more_bloom(ecs::Ctx& c);                   // on leaving Rebuilding
void cheat_camera(ecs::Ctx& c);                 // the observer's warps
void user_pause(ecs::Ctx& c);                   // the Pause action toggles the user pause
void recentre_when_rebuilt(ecs::Ctx& c);        // on entering Rebuilding
void rebuild_when_offset_changes(ecs::Ctx& c);  // post-update, when CameraProps changed

}  // namespace camera

struct CameraPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
