/*
 * Builds an app without a window or renderer in which tests place actors, advance time and inspect
 * the result. The constructor sets the states and resources, adds the plugins and runs one
 * zero-length update, so tests start from an app that has already run once. A request registers
 * its home at once, but the actor appears only when commands are applied in a later step.
 * Replacing the extent decides which points count as streamed.
 */
#pragma once
// A headless app with the cast, the projectiles and the physics world, for the cast's tests.
#include <gtest/gtest.h>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "game/base/camera.h"
#include "game/base/cast.h"
#include "game/base/debug_info.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/util.h"
#include "game/cast/cast.h"
#include "game/projectile/projectile.h"

namespace brennic::game::testing {

// Steps of exactly one fixed step each.
inline constexpr double kStep = 1.0 / 64.0;

struct CastApp {
    ecs::App app;

    explicit CastApp(ControlState control = ControlState::Observer) {
        app.init_state(ModalState(ModalState::Kind::None));
        app.init_state(control);
        app.init_state(PauseState::Running);
        app.order_states<ModalState, ControlState, PauseState>();
        app.insert_resource(CameraProps::at(1000, 1000));
        app.insert_resource(DebugInfo{});
        app.add_plugin(physics::PhysicsPlugin{});
        app.add_plugin(CastPlugin{});
        app.add_plugin(ProjectilePlugin{});
        // Releasing an actor only marks it OutOfBounds; this system removes the marked entities
        // during the update.
        app.add_system(ecs::Schedule::Update, despawn<OutOfBounds>, "despawn OutOfBounds");
        app.update(0.0);
    }
    ecs::World& world() { return app.world(); }
    Cast& cast() { return world().resource_mut<Cast>(); }
    void step(int n = 1) {
        // 1/64 is exact in binary, so repeated steps add up without drift.
        for (int i = 0; i < n; ++i) app.update(kStep);
    }
    // A spawn request as the chunk tiler makes it, applied at once.
    void request(const Actor& actor, XY home) {
        const CameraProps& p = world().resource<CameraProps>();
        // Both coordinates become floats before subtracting, so homes below the origin work: with
        // origin 1000, home 990 gives -10.
        CastSpawnEvent e{actor, {float(home.first) - float(p.origin_x), float(home.second) - float(p.origin_y)}, home,
                         render::Srgba{0.5f, 0.25f, 1.0f, 1.0f}};
        world().trigger(e);
    }
    template <class... Q>
    std::size_t count() {
        return world().query<Q...>().count();
    }
    void set_extent(std::function<bool(glm::vec2)> f) {
        world().insert_resource(CastExtent{[f](const ecs::World&, glm::vec2 p) { return f(p); }});
    }
};

}  // namespace brennic::game::testing
