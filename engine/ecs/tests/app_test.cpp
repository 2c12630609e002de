#include <csignal>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "core/fatal.h"

namespace brennic::ecs {
namespace {

using ::testing::ElementsAre;

enum class Modal { None, Title, Room, Teleport, Bounce };
enum class Control { None, Observer, Character };
enum class Pause { Running, RebuildNeeded, RebuildStarted };

struct Trace {
    std::vector<std::string> lines;
};
struct Frame {
    int n = 0;
};
struct TeleportEvent {};

void trace(Ctx& c, std::string s) { c.res_mut<Trace>().lines.push_back(std::move(s)); }
int frame_no(Ctx& c) { return c.res<Frame>().n; }
// Joins text and numbers (operator+ on a literal trips a false GCC 12 warning).
template <class... A>
std::string cat(const A&... parts) {
    std::string out;
    ([&] {
        if constexpr (std::is_arithmetic_v<A>)
            out += std::to_string(parts);
        else
            out += parts;
    }(), ...);
    return out;
}

// The three game states with trace lines on every step, as the game registers them.
struct StatesPlugin {
    void build(App& app) {
        app.init_resource<Trace>().init_resource<Frame>();
        app.add_system(Schedule::First, [](Ctx& c) { ++c.res_mut<Frame>().n; });
        app.init_state(Modal::Title).init_state(Control::None).init_state(Pause::Running);
        for (Modal m : {Modal::None, Modal::Title, Modal::Room, Modal::Teleport, Modal::Bounce}) {
            app.on_enter(m, [m](Ctx& c) { trace(c, cat("enter modal ", int(m))); });
            app.on_exit(m, [m](Ctx& c) { trace(c, cat("exit modal ", int(m))); });
        }
        for (Control s : {Control::None, Control::Observer, Control::Character}) {
            app.on_enter(s, [s](Ctx& c) { trace(c, cat("enter control ", int(s))); });
            app.on_exit(s, [s](Ctx& c) { trace(c, cat("exit control ", int(s))); });
        }
        for (Pause s : {Pause::Running, Pause::RebuildNeeded, Pause::RebuildStarted}) {
            app.on_enter(s, [s](Ctx& c) { trace(c, cat("enter pause ", int(s))); });
            app.on_exit(s, [s](Ctx& c) { trace(c, cat("exit pause ", int(s))); });
        }
        app.add_system(Schedule::Startup, [](Ctx& c) { trace(c, "startup"); });
    }
};

class StatesTest : public ::testing::Test {
protected:
    void SetUp() override { app.add_plugin(StatesPlugin{}); }
    std::vector<std::string>& lines() { return app.world().resource_mut<Trace>().lines; }
    template <class S>
    S state() {
        return app.world().resource<State<S>>().current;
    }
    App app;
};

TEST_F(StatesTest, FirstTransitionEntersInitialValuesInOrderBeforeStartup) {
    app.update(0);
    EXPECT_THAT(lines(), ElementsAre("enter modal 1", "enter control 0", "enter pause 0", "startup"));
    lines().clear();
    app.update(0);
    EXPECT_TRUE(lines().empty());
}

TEST_F(StatesTest, RequestInFrameNAppliesAtTheTransitionOfFrameNPlusOne) {
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 2) c.set_state(Modal::Room);
        trace(c, cat("update ", frame_no(c), " in ", int(c.state<Modal>())));
    });
    app.add_system(Schedule::PreUpdate,
                   [](Ctx& c) { trace(c, cat("pre ", frame_no(c))); });
    for (int i = 0; i < 3; ++i) app.update(0);
    std::vector<std::string> tail(lines().begin() + 4, lines().end());
    EXPECT_THAT(tail, ElementsAre("pre 1", "update 1 in 1", "pre 2", "update 2 in 1", "pre 3", "exit modal 1",
                                  "enter modal 2", "update 3 in 2"));
}

TEST_F(StatesTest, LastRequestOfAFrameWins) {
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 1) c.set_state(Modal::Room);
    });
    app.add_system(Schedule::PostUpdate, [](Ctx& c) {
        if (frame_no(c) == 1) c.commands().set_state(Modal::Teleport);
    });
    app.update(0);
    lines().clear();
    app.update(0);
    EXPECT_THAT(lines(), ElementsAre("exit modal 1", "enter modal 3"));
    EXPECT_EQ(state<Modal>(), Modal::Teleport);
}

TEST_F(StatesTest, ObserverTriggeredBySystemCommandsOverridesTheSystemsRequest) {
    // Both ways of requesting from the system: directly, and queued before the trigger.
    for (int queued = 0; queued < 2; ++queued) {
        App a;
        a.add_plugin(StatesPlugin{});
        a.add_observer<TeleportEvent>([](Ctx& c, const TeleportEvent&) { c.set_state(Modal::Teleport); });
        a.add_system(Schedule::Update, [queued](Ctx& c) {
            if (frame_no(c) != 1) return;
            if (queued)
                c.commands().set_state(Modal::None);
            else
                c.set_state(Modal::None);
            c.commands().trigger(TeleportEvent{});
        });
        a.update(0);
        a.update(0);
        EXPECT_EQ(a.world().resource<State<Modal>>().current, Modal::Teleport) << queued;
    }
}

TEST_F(StatesTest, RequestingTheCurrentValueRerunsExitAndEnter) {
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 1) c.set_state(Modal::Title);
    });
    app.update(0);
    lines().clear();
    app.update(0);
    EXPECT_THAT(lines(), ElementsAre("exit modal 1", "enter modal 1"));
}

TEST_F(StatesTest, ThreeStatesTransitionInRegistrationOrder) {
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) != 1) return;
        // Requested in the opposite order: registration order decides.
        c.set_state(Pause::RebuildNeeded);
        c.set_state(Control::Observer);
        c.set_state(Modal::None);
    });
    app.update(0);
    lines().clear();
    app.update(0);
    EXPECT_THAT(lines(), ElementsAre("exit modal 1", "enter modal 0", "exit control 0", "enter control 1",
                                     "exit pause 0", "enter pause 1"));
}

TEST(AppStates, TransitionOrderIsThatOfInitStateEvenWhenStepsComeFirst) {
    App app;
    std::vector<std::string> log;
    app.on_enter(Pause::Running, [&](Ctx&) { log.push_back("pause"); });
    app.init_state(Modal::Title);
    app.on_enter(Modal::Title, [&](Ctx&) { log.push_back("modal"); });
    app.init_state(Pause::Running);
    app.init_state(Modal::Title);  // a second init keeps the first place
    app.update(0);
    EXPECT_THAT(log, ElementsAre("modal", "pause"));
}

TEST_F(StatesTest, AStateMovedOnInItsFirstUpdateLastsExactlyOneFrame) {
    std::vector<int> frames_in_needed;
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 1) c.set_state(Pause::RebuildNeeded);
    });
    app.add_system(Schedule::Update,
                   [&](Ctx& c) {
                       frames_in_needed.push_back(frame_no(c));
                       c.set_state(Pause::RebuildStarted);
                   })
        .run_if(in_state(Pause::RebuildNeeded));
    for (int i = 0; i < 5; ++i) app.update(0);
    EXPECT_THAT(frames_in_needed, ElementsAre(2));
    EXPECT_EQ(state<Pause>(), Pause::RebuildStarted);
}

TEST_F(StatesTest, RequestInsideAnEnterStepWaitsForTheNextFrame) {
    app.on_enter(Modal::Bounce, [](Ctx& c) { c.set_state(Modal::Room); });
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 1) c.set_state(Modal::Bounce);
    });
    std::vector<Modal> seen;
    app.add_system(Schedule::Update, [&](Ctx& c) { seen.push_back(c.state<Modal>()); });
    for (int i = 0; i < 4; ++i) app.update(0);
    EXPECT_THAT(seen, ElementsAre(Modal::Title, Modal::Bounce, Modal::Room, Modal::Room));
}

TEST_F(StatesTest, EnterStepCommandsApplyAfterAllTheStepsSystems) {
    struct Panel {};
    // The spawn step is registered before the despawn step: the new panel must survive.
    app.on_enter(Modal::Room, [](Ctx& c) { c.commands().spawn(Panel{}); });
    app.on_enter(Modal::Room, [](Ctx& c) {
        c.query<Entity, With<Panel>>().each([&](Entity e) { c.commands().entity(e).despawn(); });
    });
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 1 || frame_no(c) == 3) c.set_state(Modal::Room);
    });
    for (int i = 0; i < 4; ++i) app.update(0);
    EXPECT_EQ(app.world().query<With<Panel>>().count(), 1u);
}

// A state value carrying a payload.
enum class Profession { Default, Botanist, Maker };
struct PlainModal {
    bool operator==(const PlainModal&) const = default;
};
struct SelectSpeciality {
    Profession profession;
    bool operator==(const SelectSpeciality&) const = default;
};
using ModalValue = std::variant<PlainModal, SelectSpeciality>;

TEST(AppStates, VariantValuesMatchOnTheirPayload) {
    App app;
    std::vector<std::string> log;
    app.init_state(ModalValue{PlainModal{}});
    app.on_enter(ModalValue{SelectSpeciality{Profession::Maker}}, [&](Ctx&) { log.push_back("maker"); });
    app.on_enter(ModalValue{SelectSpeciality{Profession::Botanist}}, [&](Ctx&) { log.push_back("botanist"); });
    app.add_system(Schedule::Update, [&](Ctx&) { log.push_back("in maker"); })
        .run_if(in_state(ModalValue{SelectSpeciality{Profession::Maker}}));
    app.update(0);
    app.world().resource_mut<NextState<ModalValue>>().set(SelectSpeciality{Profession::Maker});
    app.update(0);
    EXPECT_THAT(log, ElementsAre("maker", "in maker"));
}

struct Counter {
    int value = 0;
};

TEST(AppChange, ResourceChangedIsSeenOncePerChangePerSystem) {
    App app;
    app.insert_resource(Counter{});
    int frame = 0;
    std::vector<int> before, after, inside;
    app.add_system(Schedule::Update, [&](Ctx&) { before.push_back(frame); }).run_if(resource_changed<Counter>());
    app.add_system(Schedule::Update, [&](Ctx& c) {
        if (frame == 3) c.res_mut<Counter>();        // mutable access without a write still counts
        if (frame == 5) (void)c.res<Counter>();     // read-only access never does
    });
    app.add_system(Schedule::Update, [&](Ctx&) { after.push_back(frame); }).run_if(resource_changed<Counter>());
    app.add_system(Schedule::PostUpdate, [&](Ctx& c) {
        if (c.res_changed<Counter>()) inside.push_back(frame);
    });
    for (frame = 1; frame <= 6; ++frame) app.update(0);
    EXPECT_THAT(before, ElementsAre(1, 4));  // inserted before the first run; the change lands after it
    EXPECT_THAT(after, ElementsAre(1, 3));
    EXPECT_THAT(inside, ElementsAre(1, 3));
}

struct Pos {
    float x = 0;
};

TEST(AppChange, AddedAndChangedArePerSystem) {
    App app;
    int frame = 0;
    std::vector<std::pair<int, int>> added_a, added_b, changed_b;
    auto count_added = [](Ctx& c) { return int(c.query<Added<Pos>>().count()); };
    app.add_system(Schedule::PreUpdate, [&](Ctx& c) {
        if (frame == 1) c.commands().spawn(Pos{});
        if (frame == 3) c.query<Pos&>().each([](Pos&) {});  // mutable access marks
    });
    app.add_system(Schedule::Update, [&](Ctx& c) { added_a.emplace_back(frame, count_added(c)); });
    app.add_system(Schedule::PostUpdate, [&](Ctx& c) {
        if (frame % 2 == 0) return;  // an early return is still a run
        added_b.emplace_back(frame, count_added(c));
        changed_b.emplace_back(frame, int(c.query<Changed<Pos>>().count()));
    });
    for (frame = 1; frame <= 5; ++frame) app.update(0);
    using P = std::pair<int, int>;
    EXPECT_THAT(added_a, ElementsAre(P{1, 1}, P{2, 0}, P{3, 0}, P{4, 0}, P{5, 0}));
    EXPECT_THAT(added_b, ElementsAre(P{1, 1}, P{3, 0}, P{5, 0}));
    EXPECT_THAT(changed_b, ElementsAre(P{1, 1}, P{3, 1}, P{5, 0}));
}

TEST(AppChange, ChangesMadeBetweenTwoRunsOfASkippedSystemAreSeenLater) {
    App app;
    app.insert_resource(Counter{});
    bool enabled = false;
    int seen = 0;
    app.add_system(Schedule::Update, [&](Ctx& c) { seen += int(c.query<Added<Pos>>().count()); })
        .run_if(Condition([&](World&) { return enabled; }));
    app.update(0);
    app.world().spawn(Pos{});
    app.update(0);
    enabled = true;
    app.update(0);
    app.update(0);
    EXPECT_EQ(seen, 1);
}

TEST(AppFixed, FixedStepsFollowTheAccumulator) {
    App app;
    std::vector<float> deltas;
    int steps = 0;
    app.add_system(Schedule::FixedUpdate, [&](Ctx& c) {
        ++steps;
        deltas.push_back(c.res<Time>().delta());
    });
    std::vector<int> per_frame;
    for (double dt : {0.0, 1.0 / 128, 1.0 / 128, 2.0 / 64, 0.5 / 64, 1.6 / 64}) {
        steps = 0;
        app.update(dt);
        per_frame.push_back(steps);
        EXPECT_EQ(app.world().resource<FixedTime>().steps_this_frame, std::uint32_t(steps));
    }
    EXPECT_THAT(per_frame, ElementsAre(0, 0, 1, 2, 0, 2));
    for (float d : deltas) EXPECT_FLOAT_EQ(d, 1.0f / 64);
    EXPECT_FLOAT_EQ(float(app.world().resource<Time>().delta_seconds), 1.6f / 64);
}

TEST(AppFixed, InjectedClockDrivesTheFrameDelta) {
    App app;
    std::int64_t now = 1'000;
    app.set_clock([&] { return now; });
    app.update();  // first frame: delta 0
    EXPECT_EQ(app.world().resource<Time>().delta_seconds, 0);
    now += 2 * FixedTime::kStepNanos;
    app.update();
    EXPECT_EQ(app.world().resource<FixedTime>().steps_this_frame, 2u);
    EXPECT_DOUBLE_EQ(app.world().resource<Time>().elapsed_seconds, 2.0 / 64);
}

void first_sys(Ctx& c) { c.res_mut<Trace>().lines.push_back("first"); }
void second_sys(Ctx& c) { c.res_mut<Trace>().lines.push_back("second"); }

TEST(AppOrder, RegistrationOrderUnlessOrderedExplicitly) {
    App app;
    app.init_resource<Trace>();
    app.add_system(Schedule::Update, second_sys).after(first_sys);
    app.add_system(Schedule::Update, [](Ctx& c) { trace(c, "listener"); }).after("text input");
    app.add_system(Schedule::Update, [](Ctx& c) { trace(c, "widget"); }).in_set("text input");
    app.add_system(Schedule::Update, first_sys);
    app.add_system(Schedule::Update, [](Ctx& c) { trace(c, "last"); });
    app.update(0);
    EXPECT_THAT(app.world().resource<Trace>().lines, ElementsAre("widget", "listener", "first", "second", "last"));
}

struct Player {};
struct Marker {};

TEST(AppConditions, SingleAnyWithComponentAndCombinations) {
    App app;
    app.init_state(Modal::None);
    int single_runs = 0, any_runs = 0, combo_runs = 0;
    app.add_system(Schedule::Update, [&](Ctx& c) {
           ASSERT_TRUE((c.single<Entity, With<Player>>()));
           ++single_runs;
       }).single<With<Player>>();
    app.add_system(Schedule::Update, [&](Ctx&) { ++any_runs; }).run_if(any_with_component<Marker>());
    app.add_system(Schedule::Update, [&](Ctx&) { ++combo_runs; })
        .run_if(not_in_state(Modal::Room) && (in_state(Modal::None) || in_state(Modal::Title)));
    app.update(0);  // no player, no marker
    Entity p = app.world().spawn(Player{});
    app.world().spawn(Marker{});
    app.update(0);  // one player
    app.world().spawn(Player{});
    app.update(0);  // two players
    app.world().despawn(p);
    app.world().resource_mut<NextState<Modal>>().set(Modal::Room);
    app.update(0);  // one player again; state Room
    EXPECT_EQ(single_runs, 2);
    EXPECT_EQ(any_runs, 3);
    EXPECT_EQ(combo_runs, 3);
}

struct Chat {
    int id;
};

TEST(AppMessages, EachReaderSeesEveryMessageOnceWithinTwoFrames) {
    App app;
    app.add_message<Chat>();
    int frame = 0;
    std::vector<std::pair<int, int>> early, late;
    app.add_system(Schedule::PreUpdate, [&](Ctx& c) {
        for (const Chat& m : c.read<Chat>()) early.emplace_back(frame, m.id);
    });
    app.add_system(Schedule::Update, [&](Ctx& c) {
        if (frame == 1) c.write(Chat{1});
        if (frame == 2) c.write(Chat{2});
    });
    app.add_system(Schedule::PostUpdate, [&](Ctx& c) {
        if (frame == 2) return;  // skips a frame and still catches up
        for (const Chat& m : c.read<Chat>()) late.emplace_back(frame, m.id);
    });
    for (frame = 1; frame <= 5; ++frame) app.update(0);
    using P = std::pair<int, int>;
    EXPECT_THAT(early, ElementsAre(P{2, 1}, P{3, 2}));
    EXPECT_THAT(late, ElementsAre(P{1, 1}, P{3, 2}));  // message 1 was read in frame 1 already
}

TEST(AppObservers, RunInRegistrationOrderEachWithItsCommandsAppliedAtOnce) {
    App app;
    app.init_resource<Trace>();
    struct Ping {
        int n;
    };
    app.add_observer<Ping>([](Ctx& c, const Ping& p) {
        trace(c, cat("a", p.n));
        c.commands().spawn(Marker{});
        if (p.n == 1) c.commands().trigger(Ping{2});
    });
    app.add_observer<Ping>([](Ctx& c, const Ping& p) {
        // Sees the entity spawned by the observer before it.
        trace(c, cat("b", p.n, ":", c.query<With<Marker>>().count()));
    });
    app.add_system(Schedule::Update, [](Ctx& c) {
        c.commands().trigger(Ping{1});
        trace(c, "system");
    });
    app.update(0);
    EXPECT_THAT(app.world().resource<Trace>().lines, ElementsAre("system", "a1", "a2", "b2:2", "b1:2"));
}

TEST(AppRun, FatalStopsTheLoopAndResourcesAreStillDestroyed) {
    bool saved = false;
    struct SaveAtExit {
        bool* flag;
        SaveAtExit(bool* f) : flag(f) {}
        SaveAtExit(SaveAtExit&& o) noexcept : flag(std::exchange(o.flag, nullptr)) {}
        ~SaveAtExit() {
            if (flag) *flag = true;
        }
    };
    std::optional<std::string> message;
    int rc;
    {
        App app;
        app.world().emplace_resource<SaveAtExit>(&saved);
        app.set_clock([] { return std::int64_t(0); });
        int frames = 0;
        app.add_system(Schedule::Update, [&](Ctx& c) {
            if (++frames == 3) throw Fatal("Could not read x");
            c.commands().spawn(Marker{});
        });
        rc = app.run();
        message = app.fatal_message();
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(message, "Could not read x");
    EXPECT_TRUE(saved);
}

TEST(AppRun, AnInterruptEndsTheLoopAsAnExitRequest) {
    App app;
    app.set_clock([] { return std::int64_t(0); });
    int frames = 0;
    app.add_system(Schedule::Update, [&](Ctx&) {
        if (++frames == 2) std::raise(SIGINT);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(app.fatal_message());
}

// A small headless game: movers in the fixed step, out-of-bounds despawning by
// commands, a pause cycle through states, messages, timers and a render hook.
struct Velocity {
    float x;
};
struct OutOfBounds {};
struct Spawner {
    Timer timer{0.05, Timer::Mode::Repeating};
};
struct Score {
    int despawned = 0;
};

struct FakeGamePlugin {
    void build(App& app) {
        app.init_state(Pause::Running).init_resource<Spawner>().init_resource<Score>().add_message<Chat>();
        app.add_system(Schedule::Startup, [](Ctx& c) {
            Entity root = c.commands().spawn(Transform{}, GlobalTransform{}).id();
            for (int i = 0; i < 8; ++i)
                c.commands().spawn(Transform::from_xyz(float(i), 0), GlobalTransform{}).set_parent(root);
        });
        app.add_system(Schedule::Update, [](Ctx& c) {
            auto& s = c.res_mut<Spawner>();
            s.timer.tick(c.res<Time>().delta());
            for (std::uint32_t i = 0; i < s.timer.times_finished_this_tick(); ++i)
                c.commands().spawn(Transform{}, GlobalTransform{}, Velocity{3.0f});
        });
        app.add_system(Schedule::FixedUpdate, [](Ctx& c) {
               float dt = c.res<Time>().delta();
               c.query<Transform&, const Velocity&>().each(
                   [&](Transform& t, const Velocity& v) { t.translation.x += v.x * dt; });
           }).run_if(in_state(Pause::Running));
        app.add_system(Schedule::FixedUpdate, [](Ctx& c) {
            c.query<Entity, const Transform&, Without<OutOfBounds>>().each([&](Entity e, const Transform& t) {
                if (t.translation.x > 10) c.commands().entity(e).insert(OutOfBounds{});
            });
        });
        app.add_system(Schedule::Update, [](Ctx& c) {
            c.query<Entity, With<OutOfBounds>>().each([&](Entity e) {
                c.commands().entity(e).despawn();
                c.write(Chat{int(e.index)});
            });
        });
        app.add_system(Schedule::PostUpdate, [](Ctx& c) {
            for (const Chat& m : c.read<Chat>()) {
                (void)m;
                ++c.res_mut<Score>().despawned;
            }
            if (c.res<Time>().frame % 500 == 0) c.set_state(Pause::RebuildNeeded);
        });
        app.add_system(Schedule::Update, [](Ctx& c) { c.set_state(Pause::Running); })
            .run_if(in_state(Pause::RebuildNeeded));
        app.add_system(Schedule::Last, [](Ctx& c) {
            if (c.res<Time>().frame == 10'000) c.request_exit();
        });
    }
};

TEST(AppHeadless, TenThousandFramesOfASmallGame) {
    App app;
    app.add_plugin(FakeGamePlugin{});
    std::int64_t now = 0;
    app.set_clock([&] { return now += 16'666'667; });
    std::size_t rendered = 0, max_entities = 0;
    app.set_render_hook([&](const World& w) {
        ++rendered;
        max_entities = std::max(max_entities, w.entity_count());
        std::size_t n = 0;
        w.query<const GlobalTransform&>().each([&](const GlobalTransform&) { ++n; });
        EXPECT_EQ(n, w.entity_count());
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(rendered, 10'000u);
    EXPECT_EQ(app.world().resource<Time>().frame, 10'000u);
    int despawned = app.world().resource<Score>().despawned;
    EXPECT_GT(despawned, 1000);
    EXPECT_LT(max_entities, 200u);  // spawned and despawned at the same pace
    EXPECT_EQ(app.world().entity_count(), 9u + app.world().query<With<Velocity>>().count());
}

}  // namespace
}  // namespace brennic::ecs
