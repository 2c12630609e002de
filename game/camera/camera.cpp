#include "game/camera/camera.h"

#include <algorithm>

#include "core/log.h"
#include "engine/ecs/transform.h"
#include "game/base/debug_info.h"
#include "game/base/pause.h"

namespace brennic::game {

namespace camera {

using CameraInput = platform::ActionMap<CameraAction>;

void FocusSum::add(glm::vec2 translation, std::optional<glm::vec2> velocity) {
    sum += translation;
    // Look ahead of a moving focus, more vertically than horizontally.
    if (velocity) sum += *velocity * glm::vec2(0.1f, 0.2f);
    ++count;
}

std::optional<glm::vec2> FocusSum::target() const {
    if (count == 0) return std::nullopt;
    const float n = static_cast<float>(count);
    return glm::vec2(sum.x / n, sum.y / n + 5.0f);
}

Follow follow(glm::vec2 current, glm::vec2 step, glm::vec2 target) {
    const glm::vec2 d = target - current;
    Follow out{target, step};
    if (d.x * d.x + d.y * d.y <= 10000.0f) {
        out.position = (target + 7.0f * current) / 8.0f;
        out.step = out.position - current;
    }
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

uint32_t warp_step(bool more, bool even_more, bool far_more) {
    uint32_t step = 4096;
    if (more) step = 65536;
    if (even_more) step *= 256;
    if (far_more && step < 65536) step *= 4096;
    return step;
}

bool apply_warps(CameraProps& p, const WarpInput& in) {
    const uint32_t step = warp_step(in.more, in.even_more, in.far_more);
    if (step == 4096) return false;
    const CameraProps before = p;
    // Clamped rather than wrapped: a step larger than the room left stops at the edge.
    auto lower = [step](uint32_t& v) {
        if (v != 0) v = v > step ? v - step : 0;
    };
    auto raise = [step](uint32_t& v) {
        if (v < kWarpCeiling) v = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{v} + step, kWarpCeiling));
    };
    if (in.left) lower(p.origin_x);
    if (in.down) lower(p.origin_y);
    if (in.right) raise(p.origin_x);
    if (in.up) raise(p.origin_y);
    if (in.witch_space_up && p.world != 0) --p.world;
    if (in.witch_space_down && p.world != 0xFFFFFFFFu) ++p.world;
    return !(p == before);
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
    c.commands().spawn(MainCamera{}, ecs::Transform{}, OrthographicProjection{}, default_input_map());
}

void move_camera(ecs::Ctx& c) {
    auto camera = c.query<ecs::Transform&, MainCamera&>().single();
    if (!camera) return;
    auto& [transform, main] = *camera;
    FocusSum focus;
    c.query<const ecs::Transform&, ecs::With<CameraFocus>, ecs::Without<MainCamera>>().each(
        [&](const ecs::Transform& t) { focus.add(glm::vec2(t.translation)); });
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
    const float target = zoom_target(control ? control->current : ControlState::None, debug && debug->debug_messages);
    float& scale = std::get<0>(*projection).scale;
    scale = (scale + target) / 2.0f;
}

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

void recentre_when_rebuilt(ecs::Ctx& c) {
    auto camera = c.query<ecs::Transform&, ecs::With<MainCamera>>().single();
    if (!camera) return;
    ecs::Transform& t = std::get<0>(*camera);
    t.translation.x = 0.0f;
    t.translation.y = 0.0f;
}

void rebuild_when_offset_changes(ecs::Ctx& c) {
    auto camera = c.query<MainCamera&>().single();
    if (!camera) return;
    log::debug("Rebuilding because camera props changed: " + c.res<CameraProps>().to_debug());
    c.set_state(PauseState::RebuildNeeded);
    std::get<0>(*camera).step = glm::vec2(0.0f, 0.0f);
}

}  // namespace camera

void CameraPlugin::build(ecs::App& app) {
    using namespace camera;
    app.add_system(ecs::Schedule::Startup, camera::startup, "camera startup");
    app.add_system(ecs::Schedule::Update, cheat_camera, "cheat_camera")
        .run_if(ecs::in_state(ControlState::Observer) && ecs::in_state(PauseState::Running));
    app.add_system(ecs::Schedule::Update, move_camera, "move_camera");
    app.add_system(ecs::Schedule::Update, zoom_camera, "zoom_camera");
    app.add_system(ecs::Schedule::Update, user_pause, "user_pause");
    app.on_enter(PauseState::Rebuilding, recentre_when_rebuilt, "recentre_when_rebuilt");
    // Skipped in a frame without exactly one camera; the change is then still seen next frame.
    app.add_system(ecs::Schedule::PostUpdate, rebuild_when_offset_changes, "rebuild_when_offset_changes")
        .run_if(ecs::resource_changed<CameraProps>())
        .single<ecs::With<MainCamera>>();
}

}  // namespace brennic::game
