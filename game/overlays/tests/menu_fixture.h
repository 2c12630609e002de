#pragma once
// The overlays with the action dispatcher, a world store, a configuration and a player standing
// in a room: what the room menu, the build menu and the teleport panel need to run headless. The
// world actions that reach the dispatcher are recorded in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/plugin.h"
#include "game/actions/actions.h"
#include "game/actions/birth.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/conversations.h"
#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/indicator/indicator.h"
#include "game/overlays/interaction.h"
#include "game/overlays/tests/overlays_fixture.h"
#include "game/tests/process_util.h"

namespace brennic::game::testing {

struct Recorded {
    std::vector<Action> actions;
    std::vector<RoomInfo> interacted;
};

// Inhabitants for the obstacle checks: one in the room's corner, or none.
inline std::optional<XY> corner_inhabitant(uint32_t, const RoomInfo& room, const Geography&, const SecretRegister&) {
    return XY{room.shape.rect.x, room.shape.rect.y};
}
inline std::optional<XY> no_inhabitant(uint32_t, const RoomInfo&, const Geography&, const SecretRegister&) {
    return std::nullopt;
}

inline RoomInfo room_at(std::string_view latin, RoomStyle style, Rectangle rect = Rectangle{10, 20, 8, 6}) {
    RoomInfo room;
    room.style = style;
    room.address = *Address::from_latin(latin);
    room.shape.rect = rect;
    return room;
}

struct MenuApp {
    // Declared before the app: the app saves its configuration as it goes, so the folder must
    // outlive it.
    TempDir dir{"menu"};
    OverlayApp t{[this](ecs::App& app) {
        app.insert_resource(GeographyResource(Geography{}));
        app.insert_resource(ConfigResource(dir / "config.ron", Config{}));
        app.insert_resource(CameraProps::at(100, 100));
        app.insert_resource(DebugInfo{});
        app.insert_resource(InitialIndicator{});
        app.insert_resource(InhabitantLocator{corner_inhabitant});
        app.init_resource<Recorded>();
        app.add_observer<ActionEvent>(
            [](ecs::Ctx& c, const ActionEvent& e) { c.res_mut<Recorded>().actions.push_back(e.action); },
            "record ActionEvent");
        app.add_observer<RoomInteractedEvent>(
            [](ecs::Ctx& c, const RoomInteractedEvent& e) { c.res_mut<Recorded>().interacted.push_back(e.room); },
            "record RoomInteractedEvent");
        app.add_plugin(ActionPlugin{});
    }};
    ecs::Entity player;

    // The catalogue is loaded and the player (carrying the keys) stands in `room` while nothing is
    // on screen, as `control`.
    explicit MenuApp(std::optional<RoomInfo> room, ControlState control = ControlState::Observer) {
        player = t.spawn_player_in(std::move(room));
        t.request(control);
        t.request(ModalState(Kind::None));
        t.frame();
    }

    // Keys held down for one frame.
    void tap(const std::vector<SDL_Scancode>& keys) {
        for (SDL_Scancode k : keys) t.world().resource_mut<platform::InputState>().press(k);
        t.frame();
        for (SDL_Scancode k : keys) t.world().resource_mut<platform::InputState>().release(k);
    }
    void open(Kind kind) {
        t.request(ModalState(kind));
        t.frame();
    }
    void submit(std::string text) {
        t.world().resource_mut<ecs::Messages<ui::TextInputSubmit>>().write(ui::TextInputSubmit{player, std::move(text)});
        t.frame();
    }
    Geography& geography() { return t.world().resource_mut<GeographyResource>().get(); }
    Config& config() { return t.world().resource_mut<ConfigResource>().config; }
    const std::vector<ActionOption>& options() { return t.world().resource<ActionOptions>().options; }
    const Recorded& recorded() { return t.world().resource<Recorded>(); }
    const std::deque<std::string>& debug_lines() { return t.world().resource<DebugInfo>().messages; }
    // The text of every text node of the panel on screen.
    std::vector<std::string> panel_texts() {
        std::vector<std::string> out;
        t.world().query<ecs::Entity, const ui::Text&>().each(
            [&](ecs::Entity e, const ui::Text&) { out.push_back(t.text_of(e)); });
        return out;
    }
    bool panel_shows(std::string_view text) {
        for (const std::string& s : panel_texts())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace brennic::game::testing
