/*
 * Runs the main camera: small functions free of the ECS compute one frame of following, zooming,
 * warping and easing, and the systems after them fetch components, call these functions and store
 * the results. The movement kept in `MainCamera::step` feeds the motion factor of the next
 * pre-update. A warp changes `CameraProps`, which in post-update requests a rebuild and dims the
 * picture; entering Rebuilding recentres the camera and leaving it raises the bloom. Systems that
 * work on the camera do nothing unless their query finds exactly one.
 */
#include "game/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "engine/platform/window.h"
#include "engine/render/look.h"
#include "game/base/debug_info.h"
#include "game/base/pause.h"
#include "game/debug/debug.h"
#include "world/cave/geology.h"

namespace brennic::game {

namespace camera {

using CameraInput = platform::ActionMap<CameraAction>;

// The look-ahead goes into the same sum as the position, so it is averaged over the focuses as
// well. A velocity of (10, 10) shifts this focus by (1, 2).
void FocusSum::add(glm::vec2 translation, std::optional<glm::vec2> velocity) {
    sum += translation;
    // Look ahead of a moving focus, more vertically than horizontally.
    if (velocity) sum += *velocity * glm::vec2(0.1f, 0.2f);
    ++count;
}

std::optional<glm::vec2> FocusSum::target() const {
    if (count == 0) return std::nullopt;
    const float n = static_cast<float>(count);
    // The mean of the focuses, raised by 5: focuses at (0, 0) and (10, 4) give (5, 7).
    return glm::vec2(sum.x / n, sum.y / n + 5.0f);
}

// Within 100 units the camera covers an eighth of the distance per frame: from 0 towards 80 it
// moves to 10, with a step of 10. Farther away it jumps straight to the target and keeps the
// previous step, so a jump does not count as fast motion.
Follow follow(glm::vec2 current, glm::vec2 step, glm::vec2 target) {
    const glm::vec2 d = target - current;
    Follow out{target, step};
    if (d.x * d.x + d.y * d.y <= 10000.0f) {
        out.position = (target + 7.0f * current) / 8.0f;
        out.step = out.position - current;
    }
    // Only the position is limited; the step keeps its value from before the clamp.
    out.position = glm::clamp(out.position, glm::vec2(-kMaxOffset), glm::vec2(kMaxOffset));
    return out;
}

float zoom_target(ControlState control, bool debug_messages) {
    switch (control) {
        case ControlState::None: return 0.1f;
        case ControlState::Observer: return debug_messages ? 0.2f : 0.1f;
        case ControlState::Character: return 0.03f;
    }
    return 0.1f;
}

// Halves the remaining difference each frame: from 0.1 towards 0.03 the scale goes to 0.065, then
// 0.0475.
float next_zoom(float scale, ControlState control, bool debug_messages) {
    return (scale + zoom_target(control, debug_messages)) / 2.0f;
}

uint32_t warp_step(bool more, bool even_more, bool far_more) {
    uint32_t step = 4096;
    if (more) step = 65536;
    if (even_more) step *= 256;
    // `far_more` counts only when neither other modifier is held. Multiplying the larger steps
    // would overflow, since 1048576 * 4096 is already 2^32. Alone it gives 4096 * 4096 = 16777216,
    // the same as `more` and `even_more` together.
    if (far_more && step < 65536) step *= 4096;
    return step;
}

bool apply_warps(CameraProps& p, const WarpInput& in) {
    const uint32_t step = warp_step(in.more, in.even_more, in.far_more);
    // 4096 is the step without a modifier, so a bare key press changes nothing, the world number
    // included.
    if (step == 4096) return false;
    const CameraProps before = p;
    // Clamped rather than wrapped: a step larger than the room left stops at the edge.
    auto lower = [step](uint32_t& v) {
        if (v != 0) v = v > step ? v - step : 0;
    };
    auto raise = [step](uint32_t& v) {
        // The sum is formed in 64 bits so it cannot wrap before the limit applies. A coordinate
        // already at or above the ceiling is left alone rather than pulled down.
        if (v < kWarpCeiling) v = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{v} + step, kWarpCeiling));
    };
    if (in.left) lower(p.origin_x);
    if (in.down) lower(p.origin_y);
    if (in.right) raise(p.origin_x);
    if (in.up) raise(p.origin_y);
    if (in.witch_space_up && p.world != 0) --p.world;
    if (in.witch_space_down && p.world != 0xFFFFFFFFu) ++p.world;
    // Compares the outcome rather than the keys, because a press at the edge, or two opposite
    // presses, may leave everything as it was.
    return !(p == before);
}

// Cycles through 1 to 16777216 (2^24). Beyond that a float cannot hold every integer, and adding 1
// would stop having an effect.
float next_frame(float frame) { return std::fmod(frame, 16777216.0f) + 1.0f; }

float next_decay(float decay) { return decay * 49.0f / 50.0f; }

// Falls as the camera speeds up: 0.5 at rest, about 0.024 for a step of length 10. The added 1
// keeps the divisor above zero.
float motion_factor(glm::vec2 step) { return 0.5f / (2.0f * std::sqrt(step.x * step.x + step.y * step.y) + 1.0f); }

// Closes 1/256 of the gap to 1 each frame, so from 0.5 the next value is about 0.502 and
// brightness returns slowly.
float next_fade(float fade) { return (fade * 255.0f + 1.0f) / 256.0f; }

// Moves a tenth of the way to the target each frame; an intensity of 50 in world 1 becomes 45.02.
float next_bloom(float intensity, uint32_t world) {
    const float target = world == 1 ? 0.2f : 1.0f;
    return (9.0f * intensity + target) / 10.0f;
}

// Eases in OKLCH so that the steps between run through lightness, chroma and hue instead of raw
// sRGB channels.
render::Srgba ease_colour(const render::Srgba& current, const render::Srgba& target) {
    return oklch_to_srgba(ease_toward(srgba_to_oklch(current), srgba_to_oklch(target), 0.01f));
}

// Adds in 64 bits and clamps, so a point left of or below the world maps to cell 0 instead of
// wrapping to the far edge.
std::pair<uint32_t, uint32_t> cell_under(const CameraProps& props, glm::vec2 point) {
    auto add = [](uint32_t origin, float v) {
        const int64_t sum = int64_t{origin} + int64_t{sat_i32(v)};
        return static_cast<uint32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<uint32_t>::max()));
    };
    return {add(props.origin_x, point.x), add(props.origin_y, point.y)};
}

CameraInput default_input_map() {
    CameraInput map;
    map.insert(CameraAction::Pause, SDL_SCANCODE_GRAVE)
        .insert(CameraAction::WarpLeft, SDL_SCANCODE_LEFT)
        .insert(CameraAction::WarpRight, SDL_SCANCODE_RIGHT)
        .insert(CameraAction::WarpUp, SDL_SCANCODE_UP)
        .insert(CameraAction::WarpDown, SDL_SCANCODE_DOWN)
        .insert(CameraAction::WitchSpaceUp, SDL_SCANCODE_PAGEUP)
        .insert(CameraAction::WitchSpaceDown, SDL_SCANCODE_PAGEDOWN)
        .insert(CameraAction::More, SDL_SCANCODE_LSHIFT)
        .insert(CameraAction::EvenMore, SDL_SCANCODE_LCTRL)
        .insert(CameraAction::FarMore, SDL_SCANCODE_LALT);
    return map;
}

void startup(ecs::Ctx& c) {
    render::LightSettings lights;
    lights.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    lights.ambient_brightness = 0.5f;
    lights.softness = 0.7f;
    lights.sort_by_depth = true;
    // The input map sits on the camera entity itself, which is where `cheat_camera` and
    // `user_pause` look for it.
    c.commands().spawn(MainCamera{}, ecs::Transform{}, OrthographicProjection{}, default_input_map(),
                       render::ToneMapping::ReinhardLuminance, PostProcessSettings{}, lights);
}

void update_postprocess_settings(ecs::Ctx& c) {
    const auto* window = c.try_res<platform::PrimaryWindow>();
    if (!window) return;
    auto camera = c.query<const ecs::Transform&, PostProcessSettings&, const MainCamera&>().single();
    if (!camera) return;
    auto& [transform, settings, main] = *camera;
    settings.frame = next_frame(settings.frame);
    settings.resolution = window->logical_size();
    settings.camera_position = glm::vec2(transform.translation);
    // The frame counter wraps at a multiple of 1024, so the log interval stays even across the
    // wrap.
    if (static_cast<uint64_t>(settings.frame) % 1024 == 0) {
        log::debug("Frame " + debug::float_display(settings.frame) + ", camera is at " +
                   debug::float_display(settings.camera_position.x) + "," +
                   debug::float_display(settings.camera_position.y));
    }
    settings.decay = next_decay(settings.decay);
    // Pre-update runs before `move_camera`, so this uses the step of the previous frame.
    settings.motion_factor = motion_factor(main.step);
}

void move_camera(ecs::Ctx& c) {
    auto camera = c.query<ecs::Transform&, MainCamera&>().single();
    if (!camera) return;
    auto& [transform, main] = *camera;
    FocusSum focus;
    // A focus with a physics body has a velocity, and the camera looks ahead of it.
    const auto* physics = c.try_res<physics::Physics>();
    // Excluding the camera keeps it from following itself, even if it were marked as a focus. The
    // body is optional, so a focus without one still counts by position.
    c.query<const ecs::Transform&, const physics::RigidBody*, ecs::With<CameraFocus>, ecs::Without<MainCamera>>().each(
        [&](const ecs::Transform& t, const physics::RigidBody* body) {
            std::optional<glm::vec2> velocity;
            // The body's id must exist in the physics world before its velocity is read; otherwise
            // the focus is treated as having none.
            if (body && physics && physics->world.contains(body->id)) {
                const physics::Vec2 v = physics->world.linear_velocity(body->id);
                velocity = glm::vec2(v.x, v.y);
            }
            focus.add(glm::vec2(t.translation), velocity);
        });
    // Without a focus entity the camera stays where it is.
    const std::optional<glm::vec2> target = focus.target();
    if (!target) return;
    const Follow f = follow(glm::vec2(transform.translation), main.step, *target);
    transform.translation.x = f.position.x;
    transform.translation.y = f.position.y;
    main.step = f.step;
}

void zoom_camera(ecs::Ctx& c) {
    auto projection = c.query<OrthographicProjection&, ecs::With<MainCamera>>().single();
    if (!projection) return;
    auto* control = c.world().try_resource<ecs::State<ControlState>>();
    auto* debug = c.try_res<DebugInfo>();
    float& scale = std::get<0>(*projection).scale;
    // Missing state or debug resources fall back to the title zoom and to debug messages off.
    scale = next_zoom(scale, control ? control->current : ControlState::None, debug && debug->debug_messages);
}

void set_shaders_for_location(ecs::Ctx& c) {
    auto camera = c.query<const ecs::Transform&, ecs::With<MainCamera>>().single();
    if (!camera) return;
    const CameraProps* found = c.try_res<CameraProps>();
    if (!found) return;
    const CameraProps& props = *found;
    const auto cell = cell_under(props, glm::vec2(std::get<0>(*camera).translation));
    // Where no geology is found, a default one supplies the colours, so easing goes on.
    const Geology geology = debug::geology_under(props.world, cell).value_or(Geology{});
    const Elements elements = geology.elements();

    if (auto* clear = c.try_res_mut<ClearColour>()) {
        clear->colour = ease_colour(clear->colour, to_srgba(contrasting_background_colour(elements)));
    }
    auto settings = c.query<PostProcessSettings&>().single();
    if (!settings) return;
    PostProcessSettings& s = std::get<0>(*settings);
    // The tint stores three channels, so both sides get an alpha of 1 for the conversion.
    const render::Srgba tint =
        ease_colour({s.tint.x, s.tint.y, s.tint.z, 1.0f}, {elements.e3, elements.e4, elements.e5, 1.0f});
    s.tint = {tint.r, tint.g, tint.b};
    switch (c.state<PauseState>()) {
        case PauseState::RebuildNeeded:
        case PauseState::RebuildStarted:
        case PauseState::Rebuilding: break;  // dimmed until the new world is drawn
        default: s.fade = next_fade(s.fade); break;
    }
}

void reduce_bloom(ecs::Ctx& c) {
    auto bloom = c.query<Bloom&, ecs::With<MainCamera>>().single();
    if (!bloom) return;
    const CameraProps* props = c.try_res<CameraProps>();
    float& intensity = std::get<0>(*bloom).intensity;
    // Without `CameraProps` the bloom settles as in world 1, at 0.2.
    intensity = next_bloom(intensity, props ? props->world : 1);
}

void more_bloom(ecs::Ctx& c) {
    auto bloom = c.query<Bloom&, ecs::With<MainCamera>>().single();
    if (bloom) std::get<0>(*bloom).intensity = 50.0f;
}

// Modifiers are read as held and directions as just pressed, so holding an arrow warps once. The
// run condition admits this system only in Running, so no warp is added while a rebuild is in
// progress.
void cheat_camera(ecs::Ctx& c) {
    auto camera = c.query<const CameraInput&, ecs::With<MainCamera>>().single();
    if (!camera) return;
    const CameraInput& map = std::get<0>(*camera);
    WarpInput in;
    in.more = map.pressed(CameraAction::More);
    in.even_more = map.pressed(CameraAction::EvenMore);
    in.far_more = map.pressed(CameraAction::FarMore);
    in.left = map.just_pressed(CameraAction::WarpLeft);
    in.down = map.just_pressed(CameraAction::WarpDown);
    in.right = map.just_pressed(CameraAction::WarpRight);
    in.up = map.just_pressed(CameraAction::WarpUp);
    in.witch_space_up = map.just_pressed(CameraAction::WitchSpaceUp);
    in.witch_space_down = map.just_pressed(CameraAction::WitchSpaceDown);
    // Written only when something moved: any write of CameraProps starts a rebuild.
    CameraProps props = c.res<CameraProps>();
    if (apply_warps(props, in)) c.res_mut<CameraProps>() = props;
}

void user_pause(ecs::Ctx& c) {
    auto camera = c.query<const CameraInput&, ecs::With<MainCamera>>().single();
    if (!camera || !std::get<0>(*camera).just_pressed(CameraAction::Pause)) return;
    switch (c.state<PauseState>()) {
        case PauseState::Running: c.set_state(PauseState::PausedByUser); break;
        case PauseState::PausedByUser: c.set_state(PauseState::Running); break;
        default: break;  // a rebuild is under way
    }
}

// Translations are relative to the world origin in `CameraProps`, so zero puts the camera on the
// new origin. The z value is kept.
void recentre_when_rebuilt(ecs::Ctx& c) {
    auto camera = c.query<ecs::Transform&, ecs::With<MainCamera>>().single();
    if (!camera) return;
    ecs::Transform& t = std::get<0>(*camera);
    t.translation.x = 0.0f;
    t.translation.y = 0.0f;
}

void rebuild_when_offset_changes(ecs::Ctx& c) {
    auto camera = c.query<MainCamera&, PostProcessSettings&>().single();
    if (!camera) return;
    log::debug("Rebuilding because camera props changed: " + c.res<CameraProps>().to_debug());
    // Replaces whatever pause state is current, PausedByUser included.
    c.set_state(PauseState::RebuildNeeded);
    auto& [main, settings] = *camera;
    // Dimmed from the request until the rebuild has ended, then eased back.
    settings.fade = 0.5f;
    // `follow` keeps the old step when it jumps, so motion from before the rebuild would otherwise
    // still affect the motion factor.
    main.step = glm::vec2(0.0f, 0.0f);
}

}  // namespace camera

void CameraPlugin::build(ecs::App& app) {
    using namespace camera;
    app.add_system(ecs::Schedule::Startup, camera::startup, "camera startup");
    app.add_system(ecs::Schedule::PreUpdate, update_postprocess_settings, "update_postprocess_settings");
    app.add_system(ecs::Schedule::Update, cheat_camera, "cheat_camera")
        .run_if(ecs::in_state(ControlState::Observer) && ecs::in_state(PauseState::Running));
    app.add_system(ecs::Schedule::Update, move_camera, "move_camera");
    app.add_system(ecs::Schedule::Update, zoom_camera, "zoom_camera");
    app.add_system(ecs::Schedule::Update, set_shaders_for_location, "set_shaders_for_location");
    app.add_system(ecs::Schedule::Update, reduce_bloom, "reduce_bloom");
    // Has no run condition because it must also run while paused, to lift the pause.
    app.add_system(ecs::Schedule::Update, user_pause, "user_pause");
    app.on_enter(PauseState::Rebuilding, recentre_when_rebuilt, "recentre_when_rebuilt");
    // Set on leaving Rebuilding; `reduce_bloom` then brings the intensity down frame by frame.
    app.on_exit(PauseState::Rebuilding, more_bloom, "more_bloom");
    // Skipped in a frame without exactly one camera; the change is then still seen next frame.
    app.add_system(ecs::Schedule::PostUpdate, rebuild_when_offset_changes, "rebuild_when_offset_changes")
        .run_if(ecs::resource_changed<CameraProps>())
        .single<ecs::With<MainCamera>, ecs::With<PostProcessSettings>>();
}

}  // namespace brennic::game
