// The debug panel headless: spawned only with --debug-messages, its four sections written every
// frame, and the player block read from the one player entity.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/ui/plugin.h"
#include "engine/physics/plugin.h"
#include "game/base/camera.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "game/debug/debug.h"

namespace brennic::game {
namespace {

struct PanelApp {
    ecs::App app;
    explicit PanelApp(bool debug_messages) {
        app.add_plugin(ui::UiPlugin(std::make_shared<ui::MonospaceShaper>()));
        app.add_plugin(DebugPlugin{debug_messages});
        app.insert_resource(CameraProps{0, 0, 0, 0, 0x1f});
    }
    ecs::World& world() { return app.world(); }
    void frame() { app.update(1.0 / 60.0); }
    std::vector<ecs::Entity> panels() {
        std::vector<ecs::Entity> out;
        world().query<ecs::Entity, ecs::With<DebugComponent>>().each([&](ecs::Entity e) { out.push_back(e); });
        return out;
    }
    // The four sections: the root's own text, then its spans.
    std::vector<std::string> sections() {
        const std::vector<ecs::Entity> roots = panels();
        EXPECT_EQ(roots.size(), 1u);
        if (roots.size() != 1) return {};
        std::vector<std::string> out{world().get<ui::Text>(roots[0])->text};
        for (ecs::Entity child : world().get<ecs::Children>(roots[0])->entities)
            out.push_back(world().get<ui::TextSpan>(child)->text);
        return out;
    }
    DebugSources& sources() { return world().resource_mut<DebugSources>(); }
};

TEST(DebugPanel, OnlyWithTheDebugMessagesOption) {
    PanelApp off(false);
    off.frame();
    off.frame();
    EXPECT_TRUE(off.panels().empty());
    EXPECT_FALSE(off.world().resource<DebugInfo>().debug_messages);
    EXPECT_NE(off.world().try_resource<DebugSources>(), nullptr);

    PanelApp on(true);
    on.frame();
    const std::vector<ecs::Entity> roots = on.panels();
    ASSERT_EQ(roots.size(), 1u);
    // A yellow caption at 5 % of the window's width and 10 % of its height.
    const ui::Text& text = *on.world().get<ui::Text>(roots[0]);
    EXPECT_EQ(text.font, (ui::TextFont{1, 12, 700}));
    EXPECT_EQ(text.colour.r, 1.0f);
    EXPECT_EQ(text.colour.g, 1.0f);
    EXPECT_EQ(text.colour.b, 0.0f);
    EXPECT_EQ(on.world().get<ui::ComputedNode>(roots[0])->rect.x, 64.0f);
    EXPECT_EQ(on.world().get<ui::ComputedNode>(roots[0])->rect.y, 72.0f);
}

TEST(DebugPanel, SectionsShowTimeMonitorWorkrateAndMessages) {
    PanelApp a(true);
    a.frame();  // spawned at start-up; the labels until the first update
    a.frame();
    EXPECT_EQ(a.sections(), (std::vector<std::string>{
                                "\nTime { season: 0, watch: 0, hour: 0, milli: 0 }; 0 cameras, "
                                "000000/000004 entities = 00 %",
                                "?", "WORKRATE", "Start"}));
    // The chunk module's reader fills the work rates; new messages show at the bottom.
    a.sources().workrate = [](const ecs::World&) { return std::string("4.950 s 002/2.475"); };
    a.world().resource_mut<DebugInfo>().add_message("Teleport to: x");
    a.frame();
    const std::vector<std::string> s = a.sections();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[2], "\nWorkrate: 4.950 s 002/2.475");
    EXPECT_EQ(s[3], "Start\nTeleport to: x");
}

TEST(DebugPanel, PlayerBlockComesFromTheOnePlayerEntity) {
    PanelApp a(true);
    // A world that is not stepped, so the body keeps its velocity.
    a.world().insert_resource(physics::Physics{});
    a.frame();
    // A player without a body or a world location: the block keeps its text.
    const ecs::Entity player = a.world().spawn(PlayerControlled{}, ecs::Transform::from_xyz(1.5f, -2.0f, 0.0f));
    a.frame();
    EXPECT_EQ(a.world().resource<DebugInfo>().monitor, "?");

    physics::BodyDesc desc;
    desc.kind = physics::BodyKind::Kinematic;
    desc.linear_velocity = {0.25f, 0.0f};
    const physics::RigidBody body = a.world().resource_mut<physics::Physics>().attach(player, desc);
    a.world().insert(player, body, WorldLocation{});
    a.frame();
    const std::string outside =
        "\n1.500,-2.000 +0.250,0.000\nWorld 1f, WorldLocation { cell: None }\nnowhere\nno settlement\nno geology\n"
        "DebugMonitoring { n_lights: 0 }";
    EXPECT_EQ(a.world().resource<DebugInfo>().monitor, outside);
    a.frame();
    EXPECT_EQ(a.sections().at(1), outside);

    // Two player entities: nothing changes.
    a.world().get_mut<ecs::Transform>(player)->translation.x = 9.0f;
    const ecs::Entity second = a.world().spawn(PlayerControlled{}, ecs::Transform::from_xyz(0.0f, 0.0f, 0.0f),
                                               physics::RigidBody{}, WorldLocation{});
    a.frame();
    EXPECT_EQ(a.world().resource<DebugInfo>().monitor, outside);

    // At a cell: the rock field there, and the cell in the location line.
    a.world().despawn(second);
    a.world().get_mut<WorldLocation>(player)->cell = XY{0x80000000, 0x80000000};
    a.frame();
    const std::string& monitor = a.world().resource<DebugInfo>().monitor;
    EXPECT_NE(monitor.find("\nWorld 1f, WorldLocation { cell: Some((2147483648, 2147483648)) }\nnowhere\nno settlement\n"),
              std::string::npos)
        << monitor;
    EXPECT_NE(monitor.find("\nElements: ("), std::string::npos) << monitor;
    EXPECT_NE(monitor.find("\nRarest species: "), std::string::npos) << monitor;
}

}  // namespace
}  // namespace brennic::game
