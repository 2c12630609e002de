#pragma once
// A headless app with the action plugin, the three game states and the resources the handlers
// use, a world store saving into a folder of its own, and a player to stand in rooms.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "game/actions/actions.h"
#include "game/actions/common.h"
#include "game/base/camera.h"
#include "game/base/conversations.h"
#include "game/base/config.h"
#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/indicator/indicator.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/chat/chat.h"
#include "game/base/character.h"
#include "game/tests/process_util.h"
#include "world/generator/cave.h"

namespace brennic::game::testing {

inline std::string hex(XY cell) { return actions::hex_cell(cell.first, cell.second); }

class ActionsApp : public ::testing::Test {
protected:
    void SetUp() override { build(); }

    // The app without a frame run; tests that add systems call it themselves.
    void build() { setup(app, dir.path()); }

    // The plugin, the states and the resources, with the world store and the configuration
    // saving under `folder`; runs the first frame.
    static void setup(ecs::App& app, const std::filesystem::path& folder) {
        app.order_states<ModalState, ControlState, PauseState>();
        app.init_state(ModalState(ModalState::Kind::None));
        app.init_state(ControlState::Observer);
        app.init_state(PauseState::Running);
        app.add_plugin(ActionPlugin{});
        app.insert_resource(DebugInfo{});
        app.insert_resource(Chat{});
        app.insert_resource(CameraProps::at(0x80000000u, 0x80000000u));
        app.insert_resource(GeographyResource(Geography(folder / "world")));
        app.insert_resource(ConfigResource(folder / "config.ron", Config{}));
        app.update(0.0);
    }

    // A patch of the cave with homes, cabins, a grove, monuments and settlements around it.
    static constexpr XY kPatch{0x40000000u, 0x47f42e78u};
    // Its rooms (leaves of the maze).
    static const std::vector<RoomInfo>& rooms() {
        static const std::vector<RoomInfo> all =
            Cave::list_rooms(Rectangle{kPatch.first, kPatch.second, 0x2000, 0x1000}, Division::Room);
        return all;
    }
    static RoomInfo room(size_t i) {
        EXPECT_GT(rooms().size(), i);
        return rooms().at(i);
    }

    // The one player body: in `room`, at the local origin, with every part the handlers read.
    ecs::Entity spawn_player(const std::optional<RoomInfo>& in, const Address& home = {}) {
        player = app.world().spawn(PlayerControlled{}, ecs::Transform::from_xyz(3.0f, -2.0f, 0.5f), InRoom{in},
                                   WorldLocation{}, IndicatorLocations{}, Conversations{}, born_in(home), HasPouch{});
        return player;
    }

    static Character born_in(const Address& home) {
        Character c;
        c.home = home;
        return c;
    }

    void act(const Action& a) { app.world().trigger(ActionEvent{a}); }
    template <class E>
    void fire(const E& e) {
        app.world().trigger(e);
    }

    Geography& places() { return app.world().resource_mut<GeographyResource>().get(); }
    Config& config() { return app.world().resource_mut<ConfigResource>().config; }
    const CameraProps& props() { return app.world().resource<CameraProps>(); }
    template <class S>
    std::optional<S> requested() {
        return app.world().resource<ecs::NextState<S>>().pending;
    }
    template <class S>
    const S& state() {
        return app.world().resource<ecs::State<S>>().current;
    }
    const std::deque<std::string>& debug_lines() { return app.world().resource<DebugInfo>().messages; }
    bool has_debug_line(const std::string& line) {
        for (const std::string& m : debug_lines())
            if (m == line) return true;
        return false;
    }
    const std::deque<ChatMessage>& chat() { return app.world().resource<Chat>().messages; }
    template <class T>
    T& part() {
        return *app.world().get_mut<T>(player);
    }

    TempDir dir{"actions"};
    ecs::App app;
    ecs::Entity player{};
};

}  // namespace brennic::game::testing
