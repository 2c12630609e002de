/*
 * Drives whole App frames and checks what systems, observers and conditions saw, mostly through
 * trace lines or recorded frame numbers compared with hand-worked sequences. The rules under test
 * are that commands apply between schedules or at a sync point, that state requests wait for the
 * next frame's transition, and that change filters compare with each system's own last run. Most
 * tests pass update(0), so no time goes by; the fixed-step and run tests supply deltas or a clock.
 * Frames count from 1, in the Frame resource, the Time resource or a captured variable that the
 * test loop advances.
 */
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "core/fatal.h"
#include "core/log.h"

namespace brennic::ecs {
namespace {

using ::testing::ElementsAre;

// Trace lines print these enums as ints, so the declaration order is part of the expected strings:
// None 0, Title 1, Room 2, Teleport 3, Bounce 4. A value inserted in the middle would shift them.
enum class Modal { None, Title, Room, Teleport, Bounce };
enum class Control { None, Observer, Character };
enum class Pause { Running, RebuildNeeded, RebuildStarted };

struct Trace {
    std::vector<std::string> lines;
};
// Raised in Schedule::First, so n is already 1 when the first frame's Update runs.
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
        // Scoped enums are not arithmetic and would fall into the += branch, which does not
        // compile for them; callers cast them to int first.
        if constexpr (std::is_arithmetic_v<A>)
            out += std::to_string(parts);
        else
            out += parts;
    }(), ...);
    return out;
}

// The three game states with trace lines on every step, registered in the order the game's
// plugins would (Control before Modal) and ordered explicitly.
struct StatesPlugin {
    void build(App& app) {
        app.init_resource<Trace>().init_resource<Frame>();
        app.add_system(Schedule::First, [](Ctx& c) { ++c.res_mut<Frame>().n; });
        app.init_state(Control::None).init_state(Modal::Title).init_state(Pause::Running);
        // Differs from the init_state order above, so a transition that followed registration
        // would put control lines before modal ones and fail the trace tests.
        app.order_states<Modal, Control, Pause>();
        // Every value gets both an enter and an exit line, so a step that runs when it should not
        // shows up as an extra line. The value is captured by copy because the callback outlives
        // the loop.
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
    // Only registers the plugin and runs no frame, so each test can still add systems, observers
    // and steps before its first update.
    void SetUp() override { app.add_plugin(StatesPlugin{}); }
    std::vector<std::string>& lines() { return app.world().resource_mut<Trace>().lines; }
    template <class S>
    S state() {
        return app.world().resource<State<S>>().current;
    }
    App app;
};

// init_state runs no steps by itself: the first update enters each initial value, with no exit
// line because nothing was left. The second update has no pending request, so it must trace
// nothing.
TEST_F(StatesTest, FirstTransitionEntersInitialValuesInOrderBeforeStartup) {
    app.update(0);
    EXPECT_THAT(lines(), ElementsAre("enter modal 1", "enter control 0", "enter pause 0", "startup"));
    lines().clear();
    app.update(0);
    EXPECT_TRUE(lines().empty());
}

// The request is made in frame 2, and its own system still reads modal 1 right after making it.
// The steps appear in frame 3 between the PreUpdate and Update lines, which pins down where the
// transition sits in a frame.
TEST_F(StatesTest, RequestInFrameNAppliesAtTheTransitionOfFrameNPlusOne) {
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 2) c.set_state(Modal::Room);
        trace(c, cat("update ", frame_no(c), " in ", int(c.state<Modal>())));
    });
    app.add_system(Schedule::PreUpdate,
                   [](Ctx& c) { trace(c, cat("pre ", frame_no(c))); });
    for (int i = 0; i < 3; ++i) app.update(0);
    // Drops the three enter lines and "startup". They come before "pre 1", so the first frame
    // enters the initial states and runs Startup ahead of PreUpdate.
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
    // Drops frame 1's initial enter lines, leaving only what the next transition traces.
    lines().clear();
    app.update(0);
    // Room, requested earlier in the same frame, is replaced while still pending and so gets
    // neither an enter nor an exit line.
    EXPECT_THAT(lines(), ElementsAre("exit modal 1", "enter modal 3"));
    EXPECT_EQ(state<Modal>(), Modal::Teleport);
}

TEST_F(StatesTest, ObserverTriggeredBySystemCommandsOverridesTheSystemsRequest) {
    // Both ways of requesting from the system: directly, and queued before the trigger.
    for (int queued = 0; queued < 2; ++queued) {
        // A new App for each round instead of the fixture's: frame counter, observer and system
        // would otherwise carry over from the first round to the second.
        App a;
        a.add_plugin(StatesPlugin{});
        a.add_observer<TeleportEvent>([](Ctx& c, const TeleportEvent&) { c.set_state(Modal::Teleport); });
        a.add_system(Schedule::Update, [queued](Ctx& c) {
            if (frame_no(c) != 1) return;
            if (queued)
                c.commands().set_state(Modal::None);
            else
                c.set_state(Modal::None);
            // In both branches the request for None is queued ahead of this trigger. The observer
            // makes its own request when the trigger is carried out, so Teleport is the later one
            // and wins.
            c.commands().trigger(TeleportEvent{});
        });
        a.update(0);
        a.update(0);
        EXPECT_EQ(a.world().resource<State<Modal>>().current, Modal::Teleport) << queued;
    }
}

// A request is not compared with the current value: asking for Title while in Title still leaves
// it and enters it again. A restart of the same state relies on this.
TEST_F(StatesTest, RequestingTheCurrentValueRerunsExitAndEnter) {
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 1) c.set_state(Modal::Title);
    });
    app.update(0);
    lines().clear();
    app.update(0);
    EXPECT_THAT(lines(), ElementsAre("exit modal 1", "enter modal 1"));
}

// Each state type has its own NextState, so three requests in one frame do not overwrite each
// other. The lines are grouped by type, exit then enter, instead of running all exits before all
// enters.
TEST_F(StatesTest, ThreeStatesTransitionInTheDeclaredOrder) {
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) != 1) return;
        // Requested in the opposite order: the declared order decides.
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

// Pause comes first in every registration, and its enter step is added even before its init_state,
// yet modal must be logged first.
TEST(AppStates, TheDeclaredOrderHoldsWhateverTheOrderOfRegistration) {
    App app;
    std::vector<std::string> log;
    app.on_enter(Pause::Running, [&](Ctx&) { log.push_back("pause"); });
    app.init_state(Pause::Running);
    app.init_state(Modal::Title);
    app.on_enter(Modal::Title, [&](Ctx&) { log.push_back("modal"); });
    app.order_states<Modal, Pause>();
    app.update(0);
    EXPECT_THAT(log, ElementsAre("modal", "pause"));
}

// The refusal comes from the first update, not from init_state, since order_states may be called
// after the states are registered. The message has to name the type left out of the order,
// Control, and must not blame Pause, which is in it. try and catch are used because the text is
// checked.
TEST(AppStates, TwoStateTypesWithoutADeclaredOrderAreRefused) {
    App app;
    app.init_state(Pause::Running).init_state(Modal::Title).init_state(Control::None);
    app.order_states<Modal, Pause>();
    try {
        app.update(0);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Control"));
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("Pause")));
    }
    App one;  // a single state type needs no order
    one.init_state(Pause::Running);
    EXPECT_NO_THROW(one.update(0));
}

TEST_F(StatesTest, AStateMovedOnInItsFirstUpdateLastsExactlyOneFrame) {
    std::vector<int> frames_in_needed;
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) == 1) c.set_state(Pause::RebuildNeeded);
    });
    app.add_system(Schedule::Update,
                   [&](Ctx& c) {
                       frames_in_needed.push_back(frame_no(c));
                       // Frame 1 requests RebuildNeeded and frame 2 is the first to run in it.
                       // This request is applied at frame 3's transition, so the condition holds
                       // in frame 2 alone.
                       c.set_state(Pause::RebuildStarted);
                   })
        .run_if(in_state(Pause::RebuildNeeded));
    for (int i = 0; i < 5; ++i) app.update(0);
    EXPECT_THAT(frames_in_needed, ElementsAre(2));
    EXPECT_EQ(state<Pause>(), Pause::RebuildStarted);
}

// Frame 2 enters Bounce, and the enter step asks for Room. A transition that looped until nothing
// was pending would already show Room in frame 2; the expected sequence keeps Bounce visible to
// Update for one whole frame.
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

// Room is entered in frames 2 and 4. In frame 2 the query finds no panel and one is spawned; in
// frame 4 it finds only the old one, because the new spawn is still queued. Applying commands
// between the two steps would let the second despawn the fresh panel and leave a count of 0.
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
// Comparing the payload is what makes Maker and Botanist two different states, even though both
// are the same variant alternative.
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
    // Set from outside any system, so it is pending before the frame starts and frame 2's
    // transition applies it. Update then runs in the new state, which puts "in maker" after
    // "maker".
    app.world().resource_mut<NextState<ModalValue>>().set(SelectSpeciality{Profession::Maker});
    app.update(0);
    // No "botanist": its enter step shares the alternative but not the payload. Frame 1 logs
    // nothing, as PlainModal has no step here.
    EXPECT_THAT(log, ElementsAre("maker", "in maker"));
}

struct Counter {
    int value = 0;
};

// Three readers of one resource, each measured from its own last run. The system registered ahead
// of the mutating one has already been checked in frame 3 when the change comes, so it reacts in
// frame 4; the one behind it and the PostUpdate reader react in frame 3.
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
    // Advances the variable the lambdas captured by reference; declaring a new loop variable here
    // would leave them all reading 0.
    for (frame = 1; frame <= 6; ++frame) app.update(0);
    EXPECT_THAT(before, ElementsAre(1, 4));  // inserted before the first run; the change lands after it
    EXPECT_THAT(after, ElementsAre(1, 3));
    EXPECT_THAT(inside, ElementsAre(1, 3));
}

struct Pos {
    float x = 0;
};

// The spawn is queued in PreUpdate of frame 1 and applied before Update, so both later systems
// count it in frame 1, each once.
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
    // Frame 3 reports one Changed but no Added: mutable access stamps the changed tick and leaves
    // the added one. Frame 1 has both, because a new component gets the same tick in each.
    EXPECT_THAT(changed_b, ElementsAre(P{1, 1}, P{3, 1}, P{5, 0}));
}

// The spawn falls between frames 1 and 2, while the condition is false. A skipped system keeps its
// old last run, so frame 3 still finds the component and frame 4 no longer does. If skipping
// counted as a run, seen would stay 0.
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
    // In steps of 1/64 s the deltas are 0, 0.5, 0.5, 2, 0.5 and 1.6. The halves add up to one step
    // in the third frame; the 0.5 left over from the fifth joins 1.6 to make 2.1, so the last
    // frame runs two steps.
    for (double dt : {0.0, 1.0 / 128, 1.0 / 128, 2.0 / 64, 0.5 / 64, 1.6 / 64}) {
        steps = 0;
        app.update(dt);
        per_frame.push_back(steps);
        EXPECT_EQ(app.world().resource<FixedTime>().steps_this_frame, std::uint32_t(steps));
    }
    EXPECT_THAT(per_frame, ElementsAre(0, 0, 1, 2, 0, 2));
    // Within a fixed step Time reports the step length, not the frame's. The check after this loop
    // shows the frame's own delta is back in Time once the update is over.
    for (float d : deltas) EXPECT_FLOAT_EQ(d, 1.0f / 64);
    EXPECT_FLOAT_EQ(float(app.world().resource<Time>().delta_seconds), 1.6f / 64);
}

// The clock counts nanoseconds and starts at 1000 instead of 0, so a first delta measured from
// zero would be noticed. Moving it on by exactly two step lengths must give two steps and 2/64 s
// elapsed.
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

// Named functions instead of lambdas, because after(first_sys) and before(first_sys) refer to a
// system by its function.
void first_sys(Ctx& c) { c.res_mut<Trace>().lines.push_back("first"); }
void second_sys(Ctx& c) { c.res_mut<Trace>().lines.push_back("second"); }

// Both constraints name something not yet registered: second_sys refers to first_sys, and the
// listener to a set that has no member so far. The expected order fits taking, again and again,
// the earliest registered system whose predecessors have run: widget frees listener, first frees
// second, and last comes at the end.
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

// By frame, the player count is 0, 1, 2, 1, so the single system runs in frames 2 and 4. A marker
// exists from frame 2 on, giving three runs. The combined condition holds in frames 1 to 3 and
// fails in frame 4, when the state is Room.
TEST(AppConditions, SingleAnyWithComponentAndCombinations) {
    App app;
    app.init_state(Modal::None);
    int single_runs = 0, any_runs = 0, combo_runs = 0;
    app.add_system(Schedule::Update, [&](Ctx& c) {
           // The inner parentheses keep the macro from splitting its argument at the comma in the
           // template list.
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

// The early reader runs before the writer, so it gets each message one frame late. The late reader
// takes message 1 in the frame it was written and message 2 a frame after, the longest a message
// is kept.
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
        // Returns before read, so the cursor stays where it was and message 2 remains unread until
        // frame 3.
        if (frame == 2) return;  // skips a frame and still catches up
        for (const Chat& m : c.read<Chat>()) late.emplace_back(frame, m.id);
    });
    for (frame = 1; frame <= 5; ++frame) app.update(0);
    using P = std::pair<int, int>;
    EXPECT_THAT(early, ElementsAre(P{2, 1}, P{3, 2}));
    EXPECT_THAT(late, ElementsAre(P{1, 1}, P{3, 2}));  // message 1 was read in frame 1 already
}

// The trigger waits until the system has finished, hence "system" first. Observer a then logs a1
// and queues a spawn and Ping 2, both applied before b gets Ping 1. The nested ping runs a2 and a
// second spawn, then b2 counts 2 markers; only then does b see the first ping, also with 2.
TEST(AppObservers, RunInRegistrationOrderEachWithItsCommandsAppliedAtOnce) {
    App app;
    app.init_resource<Trace>();
    struct Ping {
        int n;
    };
    app.add_observer<Ping>([](Ctx& c, const Ping& p) {
        trace(c, cat("a", p.n));
        c.commands().spawn(Marker{});
        // The guard ends the chain; without it every ping would trigger another.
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
        // Clears the source's flag, so that destroying a moved-from object does not report a save.
        // Only the object that ends up holding the pointer sets it.
        SaveAtExit(SaveAtExit&& o) noexcept : flag(std::exchange(o.flag, nullptr)) {}
        ~SaveAtExit() {
            if (flag) *flag = true;
        }
    };
    std::optional<std::string> message;
    int rc;
    {
        // The inner scope ends the App's life before the final checks: saved must still be false
        // after run returns and true once the App is gone. The message is copied out first for the
        // same reason.
        App app;
        app.world().emplace_resource<SaveAtExit>(&saved);
        app.set_clock([] { return std::int64_t(0); });
        int frames = 0;
        app.add_system(Schedule::Update, [&](Ctx& c) {
            // Thrown from inside a system in frame 3. run has to catch it, return 1 and keep the
            // text; nothing else in this test would end the loop.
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

// The exit is requested in Update of frame 2, yet Schedule::Last must still run in that frame, so
// last reaches 2 as well. Asking to exit is no failure: run returns 0 and there is no fatal
// message.
TEST(AppRun, AQueuedExitRequestEndsTheLoopAfterItsFrame) {
    App app;
    app.set_clock([] { return std::int64_t(0); });
    int frames = 0, last = 0;
    app.add_system(Schedule::Update, [&](Ctx& c) {
        if (++frames == 2) c.commands().request_exit();
    });
    app.add_system(Schedule::Last, [&](Ctx&) { ++last; });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(last, 2);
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
            // id() is usable although the spawn is still queued, so the children can name their
            // parent in the same system. Root and children make nine entities that never move or
            // despawn.
            Entity root = c.commands().spawn(Transform{}, GlobalTransform{}).id();
            for (int i = 0; i < 8; ++i)
                c.commands().spawn(Transform::from_xyz(float(i), 0), GlobalTransform{}).set_parent(root);
        });
        app.add_system(Schedule::Update, [](Ctx& c) {
            auto& s = c.res_mut<Spawner>();
            s.timer.tick(c.res<Time>().delta());
            // One timer tick can finish more than once if a frame is longer than 0.05 s, so each
            // finish spawns a mover.
            for (std::uint32_t i = 0; i < s.timer.times_finished_this_tick(); ++i)
                c.commands().spawn(Transform{}, GlobalTransform{}, Velocity{3.0f});
        });
        app.add_system(Schedule::FixedUpdate, [](Ctx& c) {
               // In FixedUpdate this is 1/64 s, so a mover gains 3/64 per step and passes x = 10
               // at its 214th step, after about 3.3 s of running.
               float dt = c.res<Time>().delta();
               c.query<Transform&, const Velocity&>().each(
                   [&](Transform& t, const Velocity& v) { t.translation.x += v.x * dt; });
           }).run_if(in_state(Pause::Running));
        app.add_system(Schedule::FixedUpdate, [](Ctx& c) {
            // Without<OutOfBounds> keeps a mover that was already marked from being marked again
            // when several fixed steps run before the despawning Update.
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
            // Requested in PostUpdate, so the pause begins in the next frame. There the Update
            // system below asks for Running again, which limits each pause to one frame.
            if (c.res<Time>().frame % 500 == 0) c.set_state(Pause::RebuildNeeded);
        });
        app.add_system(Schedule::Update, [](Ctx& c) { c.set_state(Pause::Running); })
            .run_if(in_state(Pause::RebuildNeeded));
        app.add_system(Schedule::Last, [](Ctx& c) {
            if (c.res<Time>().frame == 10'000) c.request_exit();
        });
    }
};

// A long run to catch leaks and drift. About 20 movers spawn per second and live about 3.3 s, so
// some 70 exist at a time, well under the limit of 200, while over 166 s of game time thousands
// are despawned.
TEST(AppHeadless, TenThousandFramesOfASmallGame) {
    App app;
    app.add_plugin(FakeGamePlugin{});
    std::int64_t now = 0;
    // Each call moves time on by about 1/60 s, so the run does not depend on real time and the
    // 0.05 s timer fires roughly every third frame.
    app.set_clock([&] { return now += 16'666'667; });
    std::size_t rendered = 0, max_entities = 0;
    app.set_render_hook([&](const World& w) {
        ++rendered;
        max_entities = std::max(max_entities, w.entity_count());
        std::size_t n = 0;
        // The hook gets a const World, whose query accepts only const terms. Each entity in this
        // game is spawned with a GlobalTransform, so the count must equal entity_count in every
        // rendered frame.
        w.query<const GlobalTransform&>().each([&](const GlobalTransform&) { ++n; });
        EXPECT_EQ(n, w.entity_count());
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(rendered, 10'000u);
    EXPECT_EQ(app.world().resource<Time>().frame, 10'000u);
    int despawned = app.world().resource<Score>().despawned;
    EXPECT_GT(despawned, 1000);
    EXPECT_LT(max_entities, 200u);  // spawned and despawned at the same pace
    // Besides the nine entities from Startup, only movers may be left; a despawn that missed
    // something would break this sum.
    EXPECT_EQ(app.world().entity_count(), 9u + app.world().query<With<Velocity>>().count());
}

// ---- corrections: written against the behaviour the game relies on

TEST(AppCommands, SameScheduleSeesThemNextFrameALaterScheduleTheSameFrame) {
    App app;
    int frame = 0;
    std::vector<std::pair<int, int>> same, later;
    app.add_system(Schedule::Update, [&](Ctx& c) {
        if (frame == 1) c.commands().spawn(Marker{});
    });
    app.add_system(Schedule::Update, [&](Ctx& c) { same.emplace_back(frame, int(c.query<With<Marker>>().count())); });
    app.add_system(Schedule::PostUpdate,
                   [&](Ctx& c) { later.emplace_back(frame, int(c.query<With<Marker>>().count())); });
    for (frame = 1; frame <= 2; ++frame) app.update(0);
    using P = std::pair<int, int>;
    EXPECT_THAT(same, ElementsAre(P{1, 0}, P{2, 1}));
    EXPECT_THAT(later, ElementsAre(P{1, 1}, P{2, 1}));
}

// The queue ends up as insert 1, insert 2, remove, insert 3. Any regrouping, such as running
// removals last, would give another result or leave no Counter at all.
TEST(AppCommands, AppliedInQueueOrderAcrossTheSystemsOfASchedule) {
    App app;
    Entity e = app.world().spawn(Counter{0});
    app.add_system(Schedule::Update, [e](Ctx& c) { c.commands().entity(e).insert(Counter{1}); });
    app.add_system(Schedule::Update, [e](Ctx& c) {
        c.commands().entity(e).insert(Counter{2});
        c.commands().entity(e).remove<Counter>();
        c.commands().entity(e).insert(Counter{3});
    });
    app.add_system(Schedule::Update, [e](Ctx& c) {
        // Still the value from before the schedule.
        EXPECT_EQ(c.get<Counter>(e)->value, 0);
    });
    app.update(0);
    EXPECT_EQ(app.world().get<Counter>(e)->value, 3);
}

// A delta of three steps runs the schedule three times within one update. The counting system sees
// 0, 1, 2, so each step's commands are applied before the next step and not at the end of the
// frame.
TEST(AppCommands, EachFixedStepIsARunOfItsOwn) {
    App app;
    std::vector<int> seen;
    app.add_system(Schedule::FixedUpdate, [&](Ctx& c) { c.commands().spawn(Marker{}); });
    app.add_system(Schedule::FixedUpdate, [&](Ctx& c) { seen.push_back(int(c.query<With<Marker>>().count())); });
    app.update(3.0 / 64);
    EXPECT_THAT(seen, ElementsAre(0, 1, 2));
}

// The resource changes in frame 2 while the state holds both systems back. In frame 3 the state
// allows them and the change must still count, as neither has run since; in frame 4 nothing is
// new. Checking resource_changed while the other condition fails must not use the change up.
TEST(AppConditions, TwoConditionsBehaveLikeOneCombinedWithAnd) {
    App app;
    app.init_state(Pause::RebuildNeeded);
    app.insert_resource(Counter{});
    int frame = 0;
    std::vector<int> separate, combined;
    app.add_system(Schedule::Update, [&](Ctx&) { separate.push_back(frame); })
        .run_if(in_state(Pause::Running))
        .run_if(resource_changed<Counter>());
    app.add_system(Schedule::Update, [&](Ctx&) { combined.push_back(frame); })
        .run_if(in_state(Pause::Running) && resource_changed<Counter>());
    app.add_system(Schedule::PreUpdate, [&](Ctx& c) {
        if (frame == 2) c.res_mut<Counter>().value = 5;  // changed while the systems are held back
    });
    for (frame = 1; frame <= 4; ++frame) {
        if (frame == 3) app.world().resource_mut<NextState<Pause>>().set(Pause::Running);
        app.update(0);
    }
    EXPECT_THAT(separate, ElementsAre(3));
    EXPECT_THAT(combined, ElementsAre(3));
}

// Two entities have a Pos, but only one is a Player, so With<Player> is needed for a single match.
// In frame 1 everything is new. After that the filters only match what is later than the system's
// last run, so the write before frame 3 brings back just the Changed system.
TEST(AppConditions, SingleHonoursAddedAndChangedFilters) {
    App app;
    Entity p = app.world().spawn(Player{}, Pos{});
    app.world().spawn(Pos{});
    int frame = 0;
    std::vector<int> changed_runs, added_runs;
    app.add_system(Schedule::Update, [&](Ctx&) { changed_runs.push_back(frame); }).single<Changed<Pos>, With<Player>>();
    app.add_system(Schedule::Update, [&](Ctx&) { added_runs.push_back(frame); }).single<Added<Player>>();
    for (frame = 1; frame <= 4; ++frame) {
        if (frame == 3) app.world().get_mut<Pos>(p)->x = 1;
        app.update(0);
    }
    EXPECT_THAT(changed_runs, ElementsAre(1, 3));
    EXPECT_THAT(added_runs, ElementsAre(1));
}

// Direct and queued requests share one queue, so the later line of code wins whichever form it
// uses. The two state types try both orders: direct last for Modal, queued last for Control.
TEST_F(StatesTest, AQueuedAndADirectRequestResolveInCodeOrder) {
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (frame_no(c) != 1) return;
        c.commands().set_state(Modal::Room);
        c.set_state(Modal::Teleport);
        c.set_state(Control::Observer);
        c.commands().set_state(Control::Character);
    });
    app.update(0);
    app.update(0);
    EXPECT_EQ(state<Modal>(), Modal::Teleport);
    EXPECT_EQ(state<Control>(), Control::Character);
}

// PreUpdate comes before the transition in a frame, yet the request from frame 2 is not picked up
// by frame 2's transition: Update still sees Title there and Room only in frame 3.
TEST_F(StatesTest, ARequestMadeInPreUpdateWaitsForTheNextFrame) {
    std::vector<Modal> seen;
    app.add_system(Schedule::PreUpdate, [](Ctx& c) {
        if (frame_no(c) == 2) c.set_state(Modal::Room);
    });
    app.add_system(Schedule::Update, [&](Ctx& c) { seen.push_back(c.state<Modal>()); });
    for (int i = 0; i < 3; ++i) app.update(0);
    EXPECT_THAT(seen, ElementsAre(Modal::Title, Modal::Title, Modal::Room));
}

// The constraints give the order: first count, spawn, first_sys, sync point, second count. The
// first count therefore sees only earlier frames' markers, 0 then 1, while the second also sees
// the one just spawned, 1 then 2.
TEST(AppCommands, ASyncPointAppliesThemBetweenTwoSystems) {
    App app;
    std::vector<int> before, after;
    auto count = [](Ctx& c) { return int(c.query<With<Marker>>().count()); };
    app.add_system(Schedule::Update, [&](Ctx& c) { before.push_back(count(c)); });
    app.add_system(Schedule::Update, [&](Ctx& c) { after.push_back(count(c)); }).after("markers spawned");
    app.add_sync_point(Schedule::Update, "markers spawned").after(first_sys);
    app.add_system(Schedule::Update, first_sys);
    app.add_system(Schedule::Update, [](Ctx& c) { c.commands().spawn(Marker{}); }).before(first_sys);
    // first_sys writes to Trace, so the resource must exist even though this test never reads it.
    app.init_resource<Trace>();
    app.update(0);
    app.update(0);
    EXPECT_THAT(before, ElementsAre(0, 1));
    EXPECT_THAT(after, ElementsAre(1, 2));
}

struct Captured {
    int frame;
};

// In frame 1 the shot's own observer runs first and despawns it, and the global one still runs
// with a target. In frame 2 the target is dead, so neither runs and a message is logged. In frame
// 3 the event has no target and reaches only the global observer.
TEST(AppObservers, AnEventAimedAtAnEntityRunsItsOwnObserversThenTheGlobalOnes) {
    App app;
    app.init_resource<Trace>();
    app.add_observer<Captured>([](Ctx& c, const Captured& e, Entity target) {
        trace(c, cat("global ", e.frame, target.is_null() ? " untargeted" : " targeted"));
    });
    Entity shot{}, other{};
    app.add_system(Schedule::Startup, [&](Ctx& c) {
        shot = c.commands()
                   .spawn(Marker{})
                   .observe<Captured>([](Ctx& c, const Captured& e, Entity self) {
                       trace(c, cat("own ", e.frame));
                       c.commands().entity(self).despawn();  // the observer goes with its entity
                   })
                   .id();
        // This observer must stay silent throughout: the events are aimed at another entity or at
        // none.
        other = c.commands().spawn(Marker{}).observe<Captured>([](Ctx& c, const Captured&) { trace(c, "other"); }).id();
    });
    app.add_system(Schedule::Update, [&](Ctx& c) {
        int f = int(c.res<Time>().frame);
        if (f <= 2) c.commands().entity(shot).trigger(Captured{f});
        if (f == 3) c.commands().trigger(Captured{f});
    });
    log::Capture log;
    for (int i = 0; i < 3; ++i) app.update(0);
    EXPECT_THAT(app.world().resource<Trace>().lines,
                ElementsAre("own 1", "global 1 targeted", "global 3 untargeted"));
    EXPECT_FALSE(app.world().alive(shot));
    EXPECT_TRUE(app.world().alive(other));
    EXPECT_THAT(log.text(), ::testing::HasSubstr("Could not trigger an event on entity"));
}

TEST(AppObservers, AnObserversStateRequestOverridesTheTriggeringSystems) {
    App app;
    app.init_state(Modal::Title);
    app.add_observer<TeleportEvent>([](Ctx& c, const TeleportEvent&) { c.commands().set_state(Modal::Teleport); });
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (c.res<Time>().frame != 1) return;
        c.commands().set_state(Modal::None);
        c.commands().trigger(TeleportEvent{});
    });
    // A later system of the same schedule requests too: queue order, so the observer's still wins.
    app.add_system(Schedule::Update, [](Ctx& c) {
        if (c.res<Time>().frame == 1) c.commands().set_state(Modal::Room);
    });
    app.update(0);
    app.update(0);
    // The queue holds None, then the trigger, in which the observer requests Teleport, then Room
    // from the second system. Room is the last request applied before the transition.
    EXPECT_EQ(app.world().resource<State<Modal>>().current, Modal::Room);
}

// a loses its Pos in frame 1 and b is despawned in frame 2; the system that runs each frame sees
// one removal in each. The odd-frame system finds b's removal in frame 3, one frame late, and does
// not see a's a second time.
TEST(AppChange, RemovalsAreSeenOncePerSystemSinceItLastRan) {
    App app;
    app.world().track_removed<Pos>();
    int frame = 0;
    Entity a = app.world().spawn(Pos{}, Marker{});
    Entity b = app.world().spawn(Pos{});
    Entity c = app.world().spawn(Pos{});
    std::vector<std::pair<int, std::size_t>> every, odd;
    app.add_system(Schedule::PreUpdate, [&](Ctx& x) {
        if (frame == 1) x.commands().entity(a).remove<Pos>();
        if (frame == 2) x.commands().entity(b).despawn();
        if (frame == 3) x.commands().entity(c).insert(Pos{1});  // a replacement is no removal
        if (frame == 4) x.commands().entity(a).remove<Marker>();  // nor is removing something else
    });
    app.add_system(Schedule::Update, [&](Ctx& x) { every.emplace_back(frame, x.removed<Pos>().size()); });
    app.add_system(Schedule::Update, [&](Ctx& x) {
           for (Entity e : x.removed<Pos>()) odd.emplace_back(frame, e.index);
       }).run_if(Condition([&](World&) { return frame % 2 == 1; }));
    for (frame = 1; frame <= 4; ++frame) app.update(0);
    using P = std::pair<int, std::size_t>;
    EXPECT_THAT(every, ElementsAre(P{1, 1}, P{2, 1}, P{3, 0}, P{4, 0}));
    EXPECT_THAT(odd, ElementsAre(P{1, a.index}, P{3, b.index}));
}

// The reader is held back until frame 4 and has never run, so its last run alone would let the
// removal through. It finds nothing because the entry was dropped after the frame of the removal
// and the one following it.
TEST(AppChange, RemovalsAreKeptForTheirFrameAndTheNextOnly) {
    App app;
    app.world().track_removed<Pos>();
    Entity e = app.world().spawn(Pos{});
    std::vector<std::size_t> seen;
    bool reading = false;
    app.add_system(Schedule::Update, [&](Ctx& c) { seen.push_back(c.removed<Pos>().size()); })
        .run_if(Condition([&](World&) { return reading; }));
    app.update(0);
    app.world().despawn(e);
    app.update(0);  // the removal's frame
    app.update(0);  // the next one
    reading = true;
    app.update(0);
    EXPECT_THAT(seen, ElementsAre(0u));
}

TEST(AppVisibility, AHiddenParentHidesTheWholeSubtree) {
    App app;
    World& w = app.world();
    Entity root = w.spawn(Visibility::Visible);
    Entity mid = w.spawn(Visibility::Inherited);
    Entity plain = w.spawn(Marker{});  // no setting: passes its parent's value through
    Entity leaf = w.spawn(Visibility::Visible);
    Entity shown = w.spawn(Visibility::Inherited);
    set_parent(w, mid, root);
    set_parent(w, plain, mid);
    set_parent(w, leaf, plain);
    set_parent(w, shown, root);
    // Dereferences without a check, so it may only be asked about entities that have an
    // InheritedVisibility; plain has none.
    auto visible = [&](Entity e) { return w.get<InheritedVisibility>(e)->get(); };
    app.update(0);
    // leaf is visible through plain, which has no setting of its own and yet does not break the
    // chain from mid.
    for (Entity e : {root, mid, leaf, shown}) EXPECT_TRUE(visible(e));
    EXPECT_FALSE(w.has<InheritedVisibility>(plain));

    *w.get_mut<Visibility>(mid) = Visibility::Hidden;
    app.update(0);
    EXPECT_TRUE(visible(root));
    EXPECT_FALSE(visible(mid));
    EXPECT_FALSE(visible(leaf));  // Visible under a hidden ancestor is hidden
    EXPECT_TRUE(visible(shown));

    *w.get_mut<Visibility>(mid) = Visibility::Visible;
    *w.get_mut<Visibility>(root) = Visibility::Hidden;
    // Now mid is set to Visible itself, but its root is hidden, so all four must be hidden: an
    // explicit Visible does not override an ancestor.
    app.update(0);
    for (Entity e : {root, mid, leaf, shown}) EXPECT_FALSE(visible(e));
}

TEST(AppVisibility, ASettinglessRootPassesVisibleOnAndOnlyTurnsCountAsChanges) {
    App app;
    World& w = app.world();
    Entity holder = w.spawn(Marker{});  // no parent, no setting
    Entity child = w.spawn(Visibility::Inherited);
    Entity hidden = w.spawn(Visibility::Hidden);
    Entity shown = w.spawn(Visibility::Visible);
    set_parent(w, child, holder);
    std::vector<std::size_t> changed;
    // Runs in Schedule::Last, so each entry tells how many inherited values were written in that
    // same frame.
    app.add_system(Schedule::Last, [&](Ctx& c) {
        changed.push_back(c.query<Entity, Changed<InheritedVisibility>>().count());
    });
    app.update(0);
    EXPECT_TRUE(w.get<InheritedVisibility>(child)->get());
    EXPECT_FALSE(w.get<InheritedVisibility>(hidden)->get());
    EXPECT_TRUE(w.get<InheritedVisibility>(shown)->get());
    app.update(0);  // nothing turned
    *w.get_mut<Visibility>(shown) = Visibility::Hidden;
    app.update(0);  // one root turned
    EXPECT_FALSE(w.get<InheritedVisibility>(shown)->get());
    ASSERT_EQ(changed.size(), 3u);
    // An unchanged result must not be written again, or every entity would count as changed in
    // every frame. The first entry is left unchecked, since the components are new then.
    EXPECT_EQ(changed[1], 0u);
    EXPECT_EQ(changed[2], 1u);
}

// The three calls apply in queue order: the old child goes with its own child, and the entity
// spawned afterwards becomes the only one in Children. The call on the entity that is already gone
// must log a message and leave the rest alone. Two markers remain, the parent's and the new
// child's.
TEST(AppCommands, DespawnChildrenKeepsTheEntity) {
    App app;
    World& w = app.world();
    Entity parent = w.spawn(Marker{});
    Entity child = w.spawn(Marker{});
    Entity grandchild = w.spawn(Marker{});
    set_parent(w, child, parent);
    set_parent(w, grandchild, child);
    log::Capture log;
    Entity gone = w.spawn(Marker{});
    w.despawn(gone);
    app.add_system(Schedule::Update, [&](Ctx& c) {
        if (c.res<Time>().frame != 1) return;
        c.commands().entity(parent).despawn_children();
        c.commands().spawn(Marker{}).set_parent(parent);  // a new child after the old ones went
        c.commands().entity(gone).despawn_children();
    });
    app.update(0);
    EXPECT_TRUE(w.alive(parent));
    EXPECT_FALSE(w.alive(child));
    EXPECT_FALSE(w.alive(grandchild));
    ASSERT_EQ(w.get<Children>(parent)->entities.size(), 1u);
    EXPECT_EQ(w.query<With<Marker>>().count(), 2u);
    EXPECT_THAT(log.text(), ::testing::HasSubstr("Could not despawn the children of entity"));
}

}  // namespace
}  // namespace brennic::ecs
