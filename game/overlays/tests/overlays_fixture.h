#pragma once
// A headless app with the overlays, the chat and the interface (laid out with a fixed-width
// measurer), and the player's keys pressed between frames.
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/ecs/ecs.h"
#include "engine/platform/input.h"
#include "engine/ui/plugin.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/chat/chat.h"
#include "game/overlays/input.h"
#include "game/overlays/overlays.h"

namespace brennic::game::testing {

inline constexpr double kFrame = 1.0 / 60.0;
using Kind = ModalState::Kind;

// The player's default keys: Enter is Activate, Space Continue, S MoveDown, Escape Escape.
inline overlays::PlayerInput test_input_map() { return standard_input_map(); }

struct OverlayApp {
    ecs::App app;

    // `extra` registers what a test adds (panels, stand-ins) before the overlays' own systems.
    template <class Extra>
    explicit OverlayApp(Extra&& extra) {
        app.order_states<ModalState, ControlState, PauseState>();
        app.init_state(ControlState::None);
        app.add_plugin(ui::UiPlugin(std::make_shared<ui::MonospaceShaper>()));
        app.add_plugin(ChatPlugin{});
        extra(app);
        app.add_plugin(OverlaysPlugin{});
    }
    OverlayApp() : OverlayApp([](ecs::App&) {}) {}

    ecs::World& world() { return app.world(); }
    void frame() { app.update(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    ModalState modal() { return world().resource<ecs::State<ModalState>>().current; }
    ControlState control() { return world().resource<ecs::State<ControlState>>().current; }
    bool physics_paused() { return world().resource<PhysicsClock>().paused; }
    void request(ModalState s) { world().resource_mut<ecs::NextState<ModalState>>().set(s); }
    void request(ControlState s) { world().resource_mut<ecs::NextState<ControlState>>().set(s); }

    // The entity that carries the player's keys: the title figure, or the player's body.
    ecs::Entity spawn_input(bool player_controlled) {
        if (player_controlled) return world().spawn(test_input_map(), PlayerControlled{});
        return world().spawn(test_input_map());
    }
    // After a first frame, with the catalogue loaded (the start-up loader finds none in a test's
    // folder), the player's body standing in `room`.
    ecs::Entity spawn_player_in(std::optional<RoomInfo> room) {
        frame();
        auto& handle = world().resource_mut<overlays::MessagesHandle>();
        if (!handle.catalogue) {
            auto loaded = Messages::try_load(BRENNIC_SOURCE_DIR "/assets/en_GB.messages.ron");
            EXPECT_TRUE(loaded.has_value());
            handle.catalogue = std::make_shared<const Messages>(std::move(*loaded));
        }
        const ecs::Entity player = spawn_input(true);
        world().insert(player, InRoom{std::move(room)});
        return player;
    }
    // Keys held down for one frame.
    void tap(std::initializer_list<SDL_Scancode> keys) {
        auto& input = world().resource_mut<platform::InputState>();
        for (SDL_Scancode k : keys) input.press(k);
        frame();
        auto& after = world().resource_mut<platform::InputState>();
        for (SDL_Scancode k : keys) after.release(k);
    }

    std::vector<ecs::Entity> modal_roots() {
        std::vector<ecs::Entity> out;
        world().query<ecs::Entity, ecs::With<overlays::Modal>>().each([&](ecs::Entity e) { out.push_back(e); });
        return out;
    }
    const ui::ComputedNode& computed(ecs::Entity e) {
        const auto* n = world().get<ui::ComputedNode>(e);
        EXPECT_NE(n, nullptr);
        static const ui::ComputedNode none;
        return n ? *n : none;
    }
    std::vector<ecs::Entity> children(ecs::Entity e) {
        const auto* c = world().get<ecs::Children>(e);
        return c ? c->entities : std::vector<ecs::Entity>{};
    }
    // The text of a text node: its own text and its spans.
    std::string text_of(ecs::Entity e) {
        std::string out = world().get<ui::Text>(e) ? world().get<ui::Text>(e)->text : "";
        for (ecs::Entity child : children(e))
            if (const auto* span = world().get<ui::TextSpan>(child)) out += span->text;
        return out;
    }
    std::vector<ui::TextSpan> spans_of(ecs::Entity e) {
        std::vector<ui::TextSpan> out;
        for (ecs::Entity child : children(e))
            if (const auto* span = world().get<ui::TextSpan>(child)) out.push_back(*span);
        return out;
    }
};

}  // namespace brennic::game::testing
