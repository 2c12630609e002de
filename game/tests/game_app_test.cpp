// The game's plugin set run headless: the first rebuild, the pause and rebuild states, warps
// from the keyboard, the camera's frame-by-frame behaviour, and the save when the app goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "core/fatal.h"
#include "core/log.h"
#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/platform/input.h"
#include "game/tests/fake_streamer.h"
#include "game/tests/saving_game.h"
#include "game/base/camera.h"
#include "game/base/debug_info.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "engine/physics/plugin.h"
#include "engine/ui/plugin.h"
#include "game/base/util.h"
#include "game/cast/cast.h"
#include "game/chunk/chunk.h"
#include "game/debug/debug.h"
#include "game/player/player.h"
#include "game/shell/game_app.h"
#include "world/generator/cave.h"

namespace brennic::game {
namespace {

constexpr double kFrame = 1.0 / 60.0;

using testing::fake_streamer;

struct Game {
    ecs::App app;

    explicit Game(bool streamer, CameraProps props = CameraProps::at(0x80000000, 0x80000000), bool debug = false) {
        add_game_plugins(app, {debug, false});
        if (streamer) app.add_system(ecs::Schedule::Update, fake_streamer, "streamer");
        app.insert_resource(ClearColour{});
        app.insert_resource(props);
    }
    void frame() { app.update(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    PauseState pause() { return app.world().resource<ecs::State<PauseState>>().current; }
    // The clock, and the physics world that follows it from the next fixed step on.
    bool physics_paused() { return app.world().resource<PhysicsClock>().paused; }
    bool world_paused() { return app.world().resource<physics::Physics>().world.paused(); }
    const CameraProps& props() { return app.world().resource<CameraProps>(); }
    platform::InputState& input() { return app.world().resource_mut<platform::InputState>(); }
    void tap(SDL_Scancode key) {
        input().press(key);
        frame();
        input().release(key);
    }
    ecs::Transform& camera() {
        auto c = app.world().query<ecs::Transform&, ecs::With<MainCamera>>().single();
        EXPECT_TRUE(c);
        return std::get<0>(*c);
    }
    void control(ControlState s) { app.world().resource_mut<ecs::NextState<ControlState>>().set(s); }
    // Frames until the world runs with no state change pending.
    void settle() {
        for (int i = 0; i < 20 && (pause() != PauseState::Running ||
                                   app.world().resource<ecs::NextState<PauseState>>().pending);
             ++i)
            frame();
        ASSERT_EQ(pause(), PauseState::Running);
    }
};

TEST(GameApp, FirstFrameRequestsARebuildWithTheStartProperties) {
    log::Capture capture;
    Game g(false, CameraProps::at(0x1234, 0xabcd));
    g.frame();
    // The first transition entered the initial values; the request waits for the next frame.
    EXPECT_EQ(g.pause(), PauseState::Running);
    EXPECT_EQ(g.app.world().resource<ecs::State<ControlState>>().current, ControlState::None);
    EXPECT_EQ(g.app.world().resource<ecs::State<ModalState>>().current, ModalState(ModalState::Kind::Title));
    EXPECT_NE(capture.text().find("Entering world at 1234,abcd\n"), std::string::npos) << capture.text();
    EXPECT_NE(capture.text().find("Rebuilding because camera props changed: World 1 at 1234,abcd, birth at 1234,abcd"),
              std::string::npos);
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::RebuildNeeded);
    EXPECT_TRUE(g.physics_paused());
    // The chunk streamer moves the cycle on: RebuildStarted, a frame to spawn, one to prepare,
    // one to tile, then Rebuilding and Running.
    g.frames(4);
    EXPECT_EQ(g.pause(), PauseState::Rebuilding);
    EXPECT_TRUE(g.physics_paused());
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::Running);
    EXPECT_FALSE(g.physics_paused());
}

TEST(GameApp, RebuildCycleStepsThroughItsStatesAndRecentres) {
    Game g(true);
    g.frames(2);
    EXPECT_EQ(g.pause(), PauseState::RebuildNeeded);
    g.camera().translation = {30.0f, -40.0f, 2.0f};
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::RebuildStarted);
    EXPECT_TRUE(g.physics_paused());
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::Rebuilding);
    EXPECT_TRUE(g.world_paused());
    // Entering Rebuilding brings the camera back to the local origin, keeping z; then it follows
    // its focus again: an eighth of the way to 5 units above the title figure at the origin.
    EXPECT_EQ(g.camera().translation, glm::vec3(0.0f, 0.625f, 2.0f));
    EXPECT_TRUE(g.physics_paused());
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::Running);
    EXPECT_FALSE(g.physics_paused());
    EXPECT_FALSE(g.world_paused()) << "the transition comes before this frame's fixed steps";
    g.frames(3);
    EXPECT_EQ(g.pause(), PauseState::Running);
    EXPECT_FALSE(g.world_paused());
}

TEST(GameApp, UserPauseTogglesOnlyOutsideARebuild) {
    Game g(true);
    // During the first rebuild the key does nothing.
    g.frame();
    g.tap(SDL_SCANCODE_GRAVE);
    g.frames(4);
    EXPECT_EQ(g.pause(), PauseState::Running);
    // Twice in Running: pause, then resume.
    g.tap(SDL_SCANCODE_GRAVE);
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::PausedByUser);
    EXPECT_TRUE(g.physics_paused());
    // Without a new press nothing changes.
    g.frames(3);
    EXPECT_EQ(g.pause(), PauseState::PausedByUser);
    g.tap(SDL_SCANCODE_GRAVE);
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::Running);
    EXPECT_FALSE(g.physics_paused());

    // A rebuild requested while paused by the user ends in Running.
    g.tap(SDL_SCANCODE_GRAVE);
    g.frame();
    ASSERT_EQ(g.pause(), PauseState::PausedByUser);
    g.app.world().resource_mut<CameraProps>().world = 2;
    g.frames(5);
    EXPECT_EQ(g.pause(), PauseState::Running);
    EXPECT_FALSE(g.physics_paused());
}

TEST(GameApp, ObserverWarpsMoveTheOriginAndRebuild) {
    Game g(true, CameraProps::at(0x30000, 0x80000000));
    g.settle();
    // Not on the title screen.
    g.input().press(SDL_SCANCODE_LSHIFT);
    g.tap(SDL_SCANCODE_LEFT);
    g.settle();
    EXPECT_EQ(g.props().origin_x, 0x30000u);

    g.control(ControlState::Observer);
    g.frame();
    g.tap(SDL_SCANCODE_LEFT);
    EXPECT_EQ(g.props().origin_x, 0x20000u);
    EXPECT_EQ(g.props().birth_x, 0x30000u);
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::RebuildNeeded);
    // Not during the rebuild.
    g.tap(SDL_SCANCODE_LEFT);
    EXPECT_EQ(g.props().origin_x, 0x20000u);
    g.settle();
    // Holding the arrow warps once, on the frame it goes down.
    g.input().press(SDL_SCANCODE_LEFT);
    g.frames(8);
    g.input().release(SDL_SCANCODE_LEFT);
    g.frame();
    EXPECT_EQ(g.props().origin_x, 0x10000u);
    g.settle();
    // Two more presses reach 0; there it stops, and a warp that changes nothing starts no rebuild.
    g.tap(SDL_SCANCODE_LEFT);
    EXPECT_EQ(g.props().origin_x, 0u);
    g.settle();
    g.tap(SDL_SCANCODE_LEFT);
    EXPECT_EQ(g.props().origin_x, 0u);
    g.frame();
    EXPECT_EQ(g.pause(), PauseState::Running);
    g.input().release(SDL_SCANCODE_LSHIFT);

    // The world keys with a modifier change the world number.
    g.input().press(SDL_SCANCODE_LCTRL);
    g.tap(SDL_SCANCODE_PAGEDOWN);
    g.input().release(SDL_SCANCODE_LCTRL);
    EXPECT_EQ(g.props().world, 2u);
    g.settle();
    // While paused by the user nothing warps.
    g.tap(SDL_SCANCODE_GRAVE);
    g.frame();
    ASSERT_EQ(g.pause(), PauseState::PausedByUser);
    g.input().press(SDL_SCANCODE_LSHIFT);
    g.tap(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(g.props().origin_x, 0u);
}

TEST(GameApp, WarpsNearTheTopOfTheCellSpaceStopAtTheCeiling) {
    Game g(true, CameraProps::at(0xFFFF0000, 0xFFFFF000));
    g.control(ControlState::Observer);
    g.settle();
    g.input().press(SDL_SCANCODE_LALT);
    g.tap(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(g.props().origin_x, 0xFFFFEFFFu);
    g.settle();
    g.tap(SDL_SCANCODE_UP);
    EXPECT_EQ(g.props().origin_y, 0xFFFFF000u);
    g.tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(g.props().origin_y, 0xFEFFF000u);
}

TEST(GameApp, CameraFollowsTheFocusAndZooms) {
    Game g(true);
    g.app.insert_resource(GeographyResource(Geography()));
    g.frame();
    // No focus entity (the title figure taken away): the camera stays where it is.
    if (auto bot = g.app.world().query<ecs::Entity, ecs::With<TitleBot>>().single())
        g.app.world().despawn(std::get<0>(*bot));
    g.camera().translation = {3.0f, 4.0f, 0.0f};
    g.frame();
    EXPECT_EQ(g.camera().translation, glm::vec3(3.0f, 4.0f, 0.0f));
    // A resting focus: the camera closes an eighth of the distance to 5 units above it.
    g.frames(5);
    g.app.world().spawn(CameraFocus{}, ecs::Transform::from_xyz(43.0f, -1.0f));
    g.camera().translation = {3.0f, 4.0f, 0.0f};
    g.frame();
    EXPECT_FLOAT_EQ(g.camera().translation.x, 8.0f);
    EXPECT_FLOAT_EQ(g.camera().translation.y, 4.0f);
    // The scale halves its distance to the title screen's 0.1 every frame.
    auto scale = [&] { return std::get<0>(*g.app.world().query<const OrthographicProjection&>().single()).scale; };
    g.frames(40);
    EXPECT_NEAR(scale(), 0.1f, 1e-6f);
    g.control(ControlState::Character);
    g.frames(40);
    EXPECT_NEAR(scale(), 0.03f, 1e-6f);
}

TEST(GameApp, OutOfBoundsEntitiesGoAtTheNextUpdate) {
    Game g(true);
    g.frame();
    const ecs::Entity e = g.app.world().spawn(OutOfBounds{});
    g.frame();
    EXPECT_FALSE(g.app.world().alive(e));
}

TEST(GameApp, DebugInfoExistsFromTheStart) {
    Game quiet(true);
    EXPECT_FALSE(quiet.app.world().resource<DebugInfo>().debug_messages);
    Game loud(true, CameraProps::at(1, 1), true);
    EXPECT_TRUE(loud.app.world().resource<DebugInfo>().debug_messages);
    EXPECT_EQ(loud.app.world().resource<DebugInfo>().messages.front(), "Start");
}

TEST(GameApp, TextFieldsPasteFromTheClipboardTheCopyKeyWrites) {
    Game game(true);
    const auto& copy = game.app.world().resource<ClipboardResource>().clipboard;
    const auto* paste = game.app.world().try_resource<ui::UiClipboard>();
    ASSERT_NE(paste, nullptr) << "without it Ctrl+V in a text field does nothing";
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(paste->clipboard, copy);
}

TEST(GameApp, AStopInTheLoopStillSavesWhenTheAppGoes) {
    testing::SavingGame g("app-save");
    g.app->add_system(ecs::Schedule::Update, [](ecs::Ctx& c) {
        if (c.res<ecs::Time>().frame == 3) throw Fatal("stopped on purpose");
    });
    EXPECT_EQ(g.app->run(), 1);
    EXPECT_EQ(g.app->fatal_message(), "stopped on purpose");
    EXPECT_FALSE(std::filesystem::exists(g.dir / "config.ron"));
    // Destroying the app writes both.
    g.expect_saved_when_gone();
}

// The cast stays within the streamed chunks: an actor carried out of them leaves the stage.
TEST(GameApp, AnActorOutsideTheStreamedChunksLeavesTheStage) {
    Game g(false);
    g.frames(8);
    ASSERT_EQ(g.pause(), PauseState::Running);
    auto& w = g.app.world();
    ASSERT_GT(w.resource<ChunksExtant>().chunks.size(), 0u);
    CastMember member;
    member.actor = Actor::Forage{};
    member.home = {0x80000000u, 0x80000000u};
    ecs::CommandQueue queue;
    ecs::Commands commands(w, queue);
    const std::optional<ecs::Entity> actor = w.resource_mut<Cast>().spawn(commands, member);
    queue.apply(w);
    ASSERT_TRUE(actor);
    g.frames(2);
    ASSERT_TRUE(w.get<Onstage>(*actor));
    // Carried far away, body and all.
    w.get_mut<ecs::Transform>(*actor)->translation = {1.0e6f, 1.0e6f, 0.0f};
    if (const auto* body = w.get<physics::RigidBody>(*actor))
        w.resource_mut<physics::Physics>().world.set_transform(body->id, {1.0e6f, 1.0e6f}, 0.0f);
    g.frames(3);
    EXPECT_FALSE(w.alive(*actor));
}

// The debug panel's work-rate section reads the chunk streamer's rates.
TEST(GameApp, TheDebugPanelReadsTheChunkWorkRates) {
    Game g(false, CameraProps::at(0x80000000, 0x80000000), true);
    g.frames(8);
    const auto& reader = g.app.world().resource<DebugSources>().workrate;
    ASSERT_TRUE(reader);
    const std::string text = reader(g.app.world());
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, g.app.world().resource<ChunkWorkrate>().debug_text());
}

}  // namespace
}  // namespace brennic::game
