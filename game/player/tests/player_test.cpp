// The player's bodies and keys run headless with injected input: the observer's flight, jaunt and
// speed cap, presses acted on once whatever the number of fixed steps in their frame, the
// far-from-origin reset, leaving and quitting with Escape and Ctrl+Escape, and the save at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "core/fatal.h"
#include "core/log.h"
#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "engine/platform/input.h"
#include "engine/render/look.h"
#include "game/tests/fake_streamer.h"
#include "game/tests/saving_game.h"
#include "game/base/camera.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/debug_info.h"
#include "game/cast/actors/actors.h"
#include "game/overlays/entry.h"
#include "game/player/abilities.h"
#include "game/player/health.h"
#include "game/projectile/projectile.h"
#include "game/player/character.h"
#include "game/player/observer.h"
#include "game/player/player.h"
#include "game/shell/game_app.h"
#include "game/shell/start.h"

namespace brennic::game {
namespace {

// The length of one fixed step. As a power of two it is exact in floating point, so n * kStep
// gives n steps with no remainder.
constexpr double kStep = 1.0 / 64.0;

using testing::fake_streamer;

struct Counter {
    int jaunts = 0;
};

struct Game {
    ecs::App app;

    // The default origin is the middle of the unsigned 32-bit range, which leaves equal room to
    // move either way. The camera goes in after the plugins, so it is the test's own that counts.
    explicit Game(CameraProps props = CameraProps::at(0x80000000, 0x80000000)) {
        add_game_plugins(app, {});
        app.add_system(ecs::Schedule::Update, fake_streamer, "streamer");
        app.insert_resource(ClearColour{});
        app.insert_resource(props);
        app.init_resource<Counter>();
        // Counts the events and not the key presses, so a jaunt that is refused does not show.
        app.add_observer<JauntEvent>([](ecs::Ctx& c, const JauntEvent&) { ++c.res_mut<Counter>().jaunts; });
    }
    // One frame of exactly n fixed steps.
    void steps(int n) { app.update(n * kStep); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) steps(1);
    }
    PauseState pause() { return app.world().resource<ecs::State<PauseState>>().current; }
    ControlState control() { return app.world().resource<ecs::State<ControlState>>().current; }
    ModalState modal() { return app.world().resource<ecs::State<ModalState>>().current; }
    const CameraProps& props() { return app.world().resource<CameraProps>(); }
    platform::InputState& input() { return app.world().resource_mut<platform::InputState>(); }
    int jaunts() { return app.world().resource<Counter>().jaunts; }

    // As the observer with no overlay, the world running and no rebuild pending.
    void become_observer() {
        // One frame first, so the game's own start is over before its states are overridden.
        steps(1);
        app.world().resource_mut<ecs::NextState<ControlState>>().set(ControlState::Observer);
        app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(ModalState::Kind::None));
        // Running alone is not enough: a pause still pending would take effect in the next frame.
        // The limit of 20 frames makes a world that never runs fail at the check below instead of
        // looping forever.
        for (int i = 0; i < 20 && (pause() != PauseState::Running ||
                                   app.world().resource<ecs::NextState<PauseState>>().pending);
             ++i)
            steps(1);
        ASSERT_EQ(pause(), PauseState::Running);
        ASSERT_EQ(control(), ControlState::Observer);
    }
    std::tuple<ecs::Transform&, LinearVelocity&, WorldLocation&> observer() {
        auto o = app.world().query<ecs::Transform&, LinearVelocity&, WorldLocation&, ecs::With<Observer>>().single();
        EXPECT_TRUE(o);
        return *o;
    }
    glm::vec2 velocity() { return std::get<1>(observer()).value; }
};

TEST(Observer, FlightAddsSixPerStepUpToTheCapAndStopBrakes) {
    Game g;
    g.become_observer();
    g.input().press(SDL_SCANCODE_D);
    g.steps(1);
    EXPECT_FLOAT_EQ(g.velocity().x, 6.0f);
    g.steps(3);
    EXPECT_FLOAT_EQ(g.velocity().x, 24.0f);
    // At 6 per step the cap of 150 is reached after 25 steps; 4 are done, and 40 more go well past
    // it.
    g.frames(40);
    EXPECT_FLOAT_EQ(g.velocity().x, 150.0f) << "capped";
    // A diagonal is not normalised, but the cap holds for the length.
    g.input().press(SDL_SCANCODE_W);
    // Each step adds 6 to both x and y while the length is held at 150, so the flight turns slowly
    // from level toward 45 degrees, where y would be about 106. After 40 steps it is past 90.
    g.frames(40);
    EXPECT_NEAR(glm::length(g.velocity()), 150.0f, 1e-3f);
    EXPECT_GT(g.velocity().y, 90.0f);
    // Both horizontal keys cancel; releasing everything keeps the velocity.
    g.input().release(SDL_SCANCODE_W);
    g.input().press(SDL_SCANCODE_A);
    const glm::vec2 before = g.velocity();
    g.steps(1);
    EXPECT_FLOAT_EQ(g.velocity().x, before.x);
    g.input().release(SDL_SCANCODE_A);
    g.input().release(SDL_SCANCODE_D);
    g.frames(3);
    EXPECT_FLOAT_EQ(g.velocity().x, before.x);
    g.input().press(SDL_SCANCODE_SPACE);
    // Getting from 150 to below 0.01 in 10 steps means keeping less than about 0.38 of the speed
    // per step on average.
    g.frames(10);
    EXPECT_LT(glm::length(g.velocity()), 0.01f);
}

TEST(Observer, SpawnsWithItsLightGreetingAndName) {
    Game g;
    g.become_observer();
    // The With filters are checks too: the query finds nothing unless the observer also carries
    // PlayerControlled and CameraFocus.
    auto o = g.app.world().query<const render::PointLight2d&, const Named&, const ecs::GlobalTransform&,
                                 ecs::With<Observer>, ecs::With<PlayerControlled>, ecs::With<CameraFocus>>()
                 .single();
    ASSERT_TRUE(o);
    const auto& [light, named, global] = *o;
    EXPECT_EQ(light.range, 150.0f);
    EXPECT_EQ(light.intensity, 1.0f);
    EXPECT_EQ(light.colour.r, 1.0f);
    EXPECT_EQ(named.name, "Star");
    EXPECT_FALSE(named.address);
    EXPECT_FLOAT_EQ(global.translation().x, 0.0f) << "spawned at -0.5, recentred by the first rebuild";
    const auto& messages = g.app.world().resource<DebugInfo>().messages;
    EXPECT_NE(std::find(messages.begin(), messages.end(), "+observer"), messages.end());
}

TEST(Observer, JauntLeapsTheOriginOnwardOnceAndSlowsTheBody) {
    Game g(CameraProps::at(0x80000000, 0x80000000));
    g.become_observer();
    // Standing still (|v| at most 2) a jaunt does nothing.
    g.input().press(SDL_SCANCODE_J);
    g.frames(2);
    g.input().release(SDL_SCANCODE_J);
    g.frames(1);
    EXPECT_EQ(g.jaunts(), 0);
    EXPECT_EQ(g.props().origin_x, 0x80000000u);

    g.input().press(SDL_SCANCODE_D);
    g.frames(30);
    g.input().release(SDL_SCANCODE_D);
    const float x = std::get<0>(g.observer()).translation.x;
    const float vx = g.velocity().x;
    g.input().press(SDL_SCANCODE_J);
    g.steps(1);
    EXPECT_EQ(g.jaunts(), 1);
    // The leap is 3000 in the direction of flight, counted from the body's place before the jaunt
    // and not from the old origin. Going through int32_t drops the fraction and lets a negative
    // place wrap correctly in the unsigned sum.
    EXPECT_EQ(g.props().origin_x, 0x80000000u + uint32_t(int32_t(x)) + 3000u);
    EXPECT_EQ(g.props().origin_y, 0x80000000u);
    // 30 steps of 6 would give 180, so the body flew at the cap of 150 and is left with 45.
    EXPECT_FLOAT_EQ(g.velocity().x, 0.3f * vx);
    // Held, it is not pressed again.
    g.frames(3);
    EXPECT_EQ(g.jaunts(), 1);
}

TEST(Observer, JauntNearTheEdgeClampsInsteadOfWrapping) {
    // The origin is 1000 from the low edge and 255 from the high one, 0xFFFFFFFF. Split over a
    // diagonal, a leap of 3000 is still over 2100 each way, so both coordinates would wrap without
    // the clamp.
    Game g(CameraProps::at(1000, 0xFFFFFF00u));
    g.become_observer();
    g.input().press(SDL_SCANCODE_A);
    g.input().press(SDL_SCANCODE_W);
    g.frames(5);
    g.input().release(SDL_SCANCODE_A);
    g.input().release(SDL_SCANCODE_W);
    g.input().press(SDL_SCANCODE_J);
    g.steps(1);
    EXPECT_EQ(g.jaunts(), 1);
    EXPECT_EQ(g.props().origin_x, 0u);
    EXPECT_EQ(g.props().origin_y, 0xFFFFFFFFu);
}

TEST(Observer, APressIsActedOnOnceWhateverTheStepsInItsFrame) {
    // With 0 steps the press falls in a frame where no fixed step runs and has to be kept for a
    // later one; with 2 or 3 it must not be used once per step.
    for (int steps_in_frame : {0, 1, 2, 3}) {
        SCOPED_TRACE(steps_in_frame);
        Game g;
        g.become_observer();
        g.input().press(SDL_SCANCODE_D);
        g.frames(20);
        // A tap: down and up within one frame.
        g.input().press(SDL_SCANCODE_J);
        g.input().release(SDL_SCANCODE_J);
        g.steps(steps_in_frame);
        g.frames(3);
        EXPECT_EQ(g.jaunts(), 1);
    }
}

TEST(Observer, NoMovementWhileAnOverlayIsOpen) {
    Game g;
    g.become_observer();
    g.input().press(SDL_SCANCODE_D);
    g.frames(5);
    g.app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(ModalState::Kind::Knowledge));
    g.steps(1);
    // Opening the overlay stopped the body.
    EXPECT_EQ(g.velocity(), glm::vec2(0.0f));
    const float x = std::get<0>(g.observer()).translation.x;
    // D has been held since before the overlay opened, so the checks below cover a held key as
    // well as a new press.
    g.input().press(SDL_SCANCODE_J);
    g.frames(5);
    EXPECT_EQ(std::get<0>(g.observer()).translation.x, x);
    EXPECT_EQ(g.jaunts(), 0);
}

TEST(Player, FarFromTheOriginTheOriginMovesAndTheWorldPlaceStays) {
    struct Case {
        float x;
        bool moves;
    };
    // The limit, 2 to the power of 23, still belongs to the allowed range. From there on a float
    // can hold only whole numbers, so 8388609 is the very next value, and it moves the origin on
    // either side.
    for (const Case& k : {Case{8388608.0f, false}, Case{8388609.0f, true}, Case{-8388609.0f, true}}) {
        SCOPED_TRACE(k.x);
        Game g(CameraProps::at(0x80000000, 0x80000000));
        g.become_observer();
        std::get<0>(g.observer()).translation.x = k.x;
        log::Capture capture;
        g.steps(1);  // the fixed step finds the world cell
        ASSERT_TRUE(std::get<2>(g.observer()).cell);
        const uint32_t cell = std::get<2>(g.observer()).cell->first;
        // Widened to 64 bits, because a cell below the origin would give a wrapped unsigned
        // difference instead of -8388609.
        EXPECT_EQ(int64_t(cell) - 0x80000000ll, int64_t(k.x));
        g.steps(1);  // the next pre-update resets
        const float local = std::get<0>(g.observer()).translation.x;
        if (k.moves) {
            EXPECT_EQ(g.props().origin_x, cell);
            EXPECT_FLOAT_EQ(local, 0.0f);
            EXPECT_EQ(world_coordinate(g.props().origin_x, local), cell) << "the world place is kept";
            EXPECT_NE(capture.text().find("Reached unsafe distance from spawn point! resetting world offset 80000000,"
                                          "80000000 -> "),
                      std::string::npos);
        } else {
            EXPECT_EQ(g.props().origin_x, 0x80000000u);
            EXPECT_FLOAT_EQ(local, k.x);
        }
    }
}

TEST(Player, EscapeReturnsToTheTitleAndCtrlEscapeQuitsWithoutIt) {
    Game g;
    g.become_observer();
    // Ctrl+Escape is Quit alone: the plain Escape of its sub-key is not read.
    log::Capture capture;
    g.input().press(SDL_SCANCODE_LCTRL);
    g.input().press(SDL_SCANCODE_ESCAPE);
    g.steps(1);
    EXPECT_TRUE(g.app.exit_requested());
    // A second frame, since a return to the title would be requested in the first and show only
    // now.
    g.steps(1);
    EXPECT_EQ(g.control(), ControlState::Observer);
    EXPECT_NE(capture.text().find("quit pressed in Observer None"), std::string::npos) << capture.text();

    Game h;
    h.become_observer();
    h.input().press(SDL_SCANCODE_ESCAPE);
    h.steps(1);
    EXPECT_FALSE(h.app.exit_requested());
    h.steps(1);
    EXPECT_EQ(h.control(), ControlState::None);
    EXPECT_EQ(h.modal(), ModalState(ModalState::Kind::Title));
    EXPECT_EQ(h.app.world().query<ecs::With<Observer>>().count(), 0u);
    EXPECT_EQ(h.app.world().query<ecs::With<TitleBot>>().count(), 1u);
}

TEST(Player, EscapeAndQuitInOneFrameHandleOnlyEscape) {
    Game g;
    g.become_observer();
    g.input().press(SDL_SCANCODE_ESCAPE);
    // Pause is Quit without a Ctrl, so unlike with Ctrl+Escape the Escape here is read too, and it
    // is the one that counts.
    g.input().press(SDL_SCANCODE_PAUSE);
    g.steps(1);
    EXPECT_FALSE(g.app.exit_requested());
    g.steps(1);
    EXPECT_EQ(g.control(), ControlState::None);
}

TEST(Player, TheCharacterIsBornAtTheStartCellAndEscapeReturnsToTheObserverOnce) {
    Geography places;
    std::ostringstream err;
    const StartPoint start = resolve_start(std::nullopt, false, places, err);
    ASSERT_TRUE(start.room);
    CameraProps props = CameraProps::at(start.cell.first, start.cell.second);
    Game g(props);
    // Puts in the geography that the start was resolved against, so that the camera's cell and the
    // places agree. It has to come after resolve_start, which still works on places.
    g.app.insert_resource(GeographyResource(std::move(places)));
    g.become_observer();
    g.app.world().resource_mut<ecs::NextState<ControlState>>().set(ControlState::Character);
    g.frames(3);
    ASSERT_EQ(g.control(), ControlState::Character);
    ASSERT_EQ(g.app.world().query<ecs::With<Character>>().count(), 1u);
    EXPECT_EQ(g.app.world().query<ecs::With<Observer>>().count(), 0u);
    const auto& messages = g.app.world().resource<DebugInfo>().messages;
    EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                           [](const std::string& m) { return m.starts_with("+character in room "); }),
              messages.end());
    // Its place has no name yet: the birth-name overlay is asked for.
    g.frames(3);
    EXPECT_EQ(g.modal(), ModalState(ModalState::Kind::RenameCharacter));

    // Move the origin as the birth handler would, then leave by Escape, holding it for a while:
    // the new observer does not take the same press for its own.
    g.app.world().resource_mut<CameraProps>().origin_x += 5;
    g.input().press(SDL_SCANCODE_ESCAPE);
    // Eight frames with the key held cover the change of state and several frames of the new
    // observer. If it read the key as a press, the game would end on the title with
    // ControlState::None.
    g.frames(8);
    g.input().release(SDL_SCANCODE_ESCAPE);
    g.frames(2);
    EXPECT_EQ(g.control(), ControlState::Observer);
    EXPECT_EQ(g.modal(), ModalState(ModalState::Kind::None));
    EXPECT_EQ(g.app.world().query<ecs::With<Character>>().count(), 0u);
    EXPECT_EQ(g.app.world().query<ecs::With<Observer>>().count(), 1u);
    // Leaving makes the birth place the origin as it stands then, including the 5 added above.
    EXPECT_EQ(g.props().birth_x, g.props().origin_x);
    EXPECT_EQ(g.props().birth_y, g.props().origin_y);
}

TEST(Player, CtrlEscapeEndsTheLoopAndTheSaveAtExitRuns) {
    testing::SavingGame g("player-quit");
    // The keys go down in the fifth frame; the loop must end on its own.
    g.app->add_system(ecs::Schedule::Last, [](ecs::Ctx& c) {
        if (c.res<ecs::Time>().frame == 5) {
            auto& input = c.res_mut<platform::InputState>();
            input.press(SDL_SCANCODE_RCTRL);
            input.press(SDL_SCANCODE_ESCAPE);
        }
        // A loop that missed the keys would run forever; throwing after 50 frames turns that into
        // a failure.
        if (c.res<ecs::Time>().frame > 50) throw Fatal("the quit keys did not end the loop");
    });
    EXPECT_EQ(g.app->run(), 0);
    // No config is written while the game still exists. The save belongs to its end, which the
    // next call checks.
    EXPECT_FALSE(std::filesystem::exists(g.dir / "config.ron"));
    g.expect_saved_when_gone();
}

TEST(Player, CluePagingWrapsBothWays) {
    struct Case {
        size_t index, count;
        bool left, right;
        size_t expected;
    };
    // Left takes 1 off and right adds 1, wrapping at the ends; both together cancel, and with a
    // count of 0 the answer is 0. An index past the end is not clamped first: 5 of 3 goes right to
    // 0, but left to 4.
    const Case cases[] = {
        {0, 3, true, false, 2},  {2, 3, false, true, 0}, {1, 3, true, false, 0}, {1, 3, false, true, 2},
        {0, 0, true, false, 0},  {0, 0, false, true, 0}, {0, 3, true, true, 0},  {5, 3, false, true, 0},
        {5, 3, true, false, 4},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(player::page(k.index, k.count, k.left, k.right), k.expected)
            << k.index << " of " << k.count << (k.left ? " left" : "") << (k.right ? " right" : "");
    }
}

// The bodies wear their kaleidoscope forms: the observer a white star of eight folds, the character
// the pattern of its birth, turned as it rolls; naming a room heals, a projectile hurts.
TEST(Player, BodiesWearFormsANamedRoomHealsAndAProjectileHurts) {
    Geography places;
    std::ostringstream err;
    const StartPoint start = resolve_start(std::nullopt, false, places, err);
    ASSERT_TRUE(start.room);
    Game g(CameraProps::at(start.cell.first, start.cell.second));
    g.app.insert_resource(GeographyResource(std::move(places)));
    g.become_observer();
    auto& w = g.app.world();
    // Bodies carry their look on a child entity, so the form is found by going through all forms
    // and comparing parents. No match gives an empty result, which the asserts catch.
    const auto form_of = [&](ecs::Entity parent) -> std::optional<ecs::Entity> {
        std::optional<ecs::Entity> found;
        w.query<ecs::Entity, const ecs::Parent&, ecs::With<KaleidoscopeForm>>().each(
            [&](ecs::Entity e, const ecs::Parent& p) {
                if (p.entity == parent) found = e;
            });
        return found;
    };
    const auto observer = w.query<ecs::Entity, ecs::With<Observer>>().single();
    ASSERT_TRUE(observer);
    const auto observer_form = form_of(std::get<0>(*observer));
    ASSERT_TRUE(observer_form);
    // The material sits one level further down: body, form, layer. A single layer carries the
    // observer's pattern.
    const ecs::Children* layers = w.get<ecs::Children>(*observer_form);
    ASSERT_TRUE(layers);
    ASSERT_EQ(layers->entities.size(), 1u);
    const auto* material = w.get<render::KaleidoscopeMaterial>(layers->entities[0]);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->folds, 8u);

    w.resource_mut<ecs::NextState<ControlState>>().set(ControlState::Character);
    g.frames(3);
    const auto character = w.query<ecs::Entity, ecs::With<Character>>().single();
    ASSERT_TRUE(character);
    const ecs::Entity body = std::get<0>(*character);
    const auto character_form = form_of(body);
    ASSERT_TRUE(character_form);
    // Moves the body by hand, since the roll follows from the change of place. glm takes w first,
    // so the value compared with below is the identity, no turn at all.
    w.get_mut<ecs::Transform>(body)->translation.x += 1.0f;
    g.frames(1);
    EXPECT_NE(w.get<ecs::Transform>(*character_form)->rotation, glm::quat(1, 0, 0, 0)) << "the ball rolls";

    // Naming a room for the first time heals the deepest level a little.
    const float level3 = w.get<health::Health>(body)->value.levels[3];
    // Here the event goes through the registration made by the game's own plugins. The gain is
    // measured against the level just read, because the frames already run may have changed it.
    w.trigger(RoomNamedEvent{});
    g.frames(1);
    EXPECT_FLOAT_EQ(w.get<health::Health>(body)->value.levels[3], level3 + 0.1f);

    const float before = w.get<health::Health>(body)->value.levels[1];
    w.trigger(ProjectileImpactEvent{body, 0.25f});
    g.frames(1);
    EXPECT_LT(w.get<health::Health>(body)->value.levels[1], before);
}

}  // namespace
}  // namespace brennic::game
