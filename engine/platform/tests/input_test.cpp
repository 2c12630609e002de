/*
 * Drives InputState and ActionMap without a window and checks which frame or fixed step gets to
 * see a press or release. A frame keeps one order: begin_frame drops the one-frame edges and text,
 * events go in, then the map's update reads them. Between begin_fixed_step and end_fixed_step the
 * same queries answer for the step instead of the frame, and edges wait in the map until a step
 * takes them. The later tests run these rules through an ecs App, which does the updating and
 * bracketing itself, and feed SDL events to InputState.
 */
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "engine/ecs/ecs.h"
#include "engine/platform/input.h"

namespace brennic::platform {
namespace {

enum class Act { Left, Escape, Quit, Copy, Jump, Build };

// Holds references only, so the input and the map must outlive it, and held keys and waiting edges
// carry over from one run to the next.
struct Frame {
    InputState& input;
    ActionMap<Act>& map;
    // One frame: events, then the map's update, then `steps` fixed steps.
    template <class Events>
    std::vector<ActionState> run(Events&& events, int steps, Act probe) {
        // This must come before the events: it clears the down edges, so calling it after them
        // would hide the presses from update.
        input.begin_frame();
        events(input);
        map.update(input);
        std::vector<ActionState> seen;
        // With 0 steps the result is empty and no step is opened, so a press stays waiting in the
        // map for a later run.
        for (int i = 0; i < steps; ++i) {
            map.begin_fixed_step();
            // Sampled inside the bracket, because outside it the map answers with the frame view.
            seen.push_back(map.state(probe));
            map.end_fixed_step();
        }
        return seen;
    }
};

auto nothing = [](InputState&) {};

TEST(ActionMapTest, InjectedPressGivesExactlyOneJustPressedFrame) {
    InputState input;
    ActionMap<Act> map;
    // Both keys drive the one action, so it is down while either of them is held.
    map.insert(Act::Left, SDL_SCANCODE_A).insert(Act::Left, SDL_SCANCODE_LEFT);

    input.begin_frame();
    input.press(SDL_SCANCODE_A);
    map.update(input);
    EXPECT_TRUE(map.pressed(Act::Left));
    EXPECT_TRUE(map.just_pressed(Act::Left));

    // No events arrive in these frames: a held key survives begin_frame, while its edge does not.
    for (int frame = 0; frame < 3; ++frame) {
        input.begin_frame();
        map.update(input);
        EXPECT_TRUE(map.pressed(Act::Left));
        EXPECT_FALSE(map.just_pressed(Act::Left));
        EXPECT_FALSE(map.just_released(Act::Left));
    }
    // A second key of the same action while the first is held is no new press.
    input.begin_frame();
    input.press(SDL_SCANCODE_LEFT);
    map.update(input);
    EXPECT_FALSE(map.just_pressed(Act::Left));

    input.begin_frame();
    // Both keys go up in the same frame, so the action loses its last held key and reports a
    // single release.
    input.release(SDL_SCANCODE_A);
    input.release(SDL_SCANCODE_LEFT);
    map.update(input);
    EXPECT_FALSE(map.pressed(Act::Left));
    EXPECT_TRUE(map.just_released(Act::Left));
    input.begin_frame();
    map.update(input);
    EXPECT_FALSE(map.just_released(Act::Left));
}

TEST(ActionMapTest, AKeyHeldBeforeTheMapExistedIsNoFreshPress) {
    InputState input;
    input.begin_frame();
    input.press(SDL_SCANCODE_ESCAPE);
    input.begin_frame();  // still held in the next frame, when a new map appears
    ActionMap<Act> late;
    late.insert(Act::Escape, SDL_SCANCODE_ESCAPE).insert(Act::Left, SDL_SCANCODE_A);
    input.press(SDL_SCANCODE_A);  // goes down in the map's first frame: a press
    late.update(input);
    EXPECT_TRUE(late.pressed(Act::Escape));
    EXPECT_FALSE(late.just_pressed(Act::Escape));
    EXPECT_TRUE(late.just_pressed(Act::Left));
    // The step view follows the same rule: the first step of a new map gets no press for a key
    // that was down before it.
    late.begin_fixed_step();
    EXPECT_FALSE(late.just_pressed(Act::Escape));
    late.end_fixed_step();
    // Released and pressed again, it counts.
    input.begin_frame();
    // The release has an update of its own, so the map sees Escape up before it goes down again.
    input.release(SDL_SCANCODE_ESCAPE);
    late.update(input);
    input.begin_frame();
    input.press(SDL_SCANCODE_ESCAPE);
    late.update(input);
    EXPECT_TRUE(late.just_pressed(Act::Escape));
}

TEST(ActionMapTest, TapShorterThanAFrameCountsOnce) {
    InputState input;
    ActionMap<Act> map;
    map.insert(Act::Jump, SDL_SCANCODE_SPACE);
    input.begin_frame();
    input.press(SDL_SCANCODE_SPACE);
    // The key is up again by the time update runs, so looking at held keys alone would miss the
    // tap.
    input.release(SDL_SCANCODE_SPACE);
    map.update(input);
    EXPECT_TRUE(map.just_pressed(Act::Jump));
    input.begin_frame();
    map.update(input);
    EXPECT_FALSE(map.pressed(Act::Jump));
    // The release is reported one frame after the tap, although the key went up in the same frame
    // it went down.
    EXPECT_TRUE(map.just_released(Act::Jump));
}

TEST(ActionMapTest, PressInAFrameWithoutAStepReachesTheNextStepOnce) {
    InputState input;
    ActionMap<Act> map;
    map.insert(Act::Jump, SDL_SCANCODE_SPACE);
    Frame f{input, map};

    // Frame 1 presses and has no fixed step; frame 2 has two steps; frame 3 one.
    f.run([](InputState& in) { in.press(SDL_SCANCODE_SPACE); }, 0, Act::Jump);
    // The first step takes the press that waited since frame 1; the second finds only the held
    // key. A press handed to both would make the game jump twice.
    auto steps = f.run(nothing, 2, Act::Jump);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(steps[0].just_pressed);
    EXPECT_TRUE(steps[0].pressed);
    EXPECT_FALSE(steps[1].just_pressed);
    EXPECT_TRUE(steps[1].pressed);
    // The press stays used up across frames, not just within the frame that delivered it.
    steps = f.run(nothing, 1, Act::Jump);
    EXPECT_FALSE(steps[0].just_pressed);

    // A tap that is over before any step ran is still seen by the next step, as pressed too.
    f.run([](InputState& in) { in.release(SDL_SCANCODE_SPACE); }, 0, Act::Jump);
    // Three frames without a step gather release, press and release. The next step then reports
    // just_pressed, pressed and just_released together, and the step after it reports none of
    // them.
    f.run([](InputState& in) { in.press(SDL_SCANCODE_SPACE); }, 0, Act::Jump);
    f.run([](InputState& in) { in.release(SDL_SCANCODE_SPACE); }, 0, Act::Jump);
    steps = f.run(nothing, 2, Act::Jump);
    EXPECT_TRUE(steps[0].just_pressed);
    EXPECT_TRUE(steps[0].pressed);
    EXPECT_TRUE(steps[0].just_released);
    EXPECT_FALSE(steps[1].just_pressed);
    EXPECT_FALSE(steps[1].pressed);
    EXPECT_FALSE(steps[1].just_released);

    // Outside the step the frame view holds.
    EXPECT_FALSE(map.in_fixed_step());
    EXPECT_FALSE(map.just_pressed(Act::Jump));
}

TEST(ActionMapTest, CompleteChordSuppressesItsSingleKeys) {
    // Escape is bound alone and is also part of two Quit chords, so the map has to choose between
    // them. Building a map for each case keeps held keys from leaking into the next.
    auto make_map = [] {
        ActionMap<Act> m;
        m.insert(Act::Escape, SDL_SCANCODE_ESCAPE);
        m.insert(Act::Quit, SDL_SCANCODE_PAUSE);
        m.insert(Act::Quit, UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_ESCAPE}));
        m.insert(Act::Quit, UserInput::chord({SDL_SCANCODE_RCTRL, SDL_SCANCODE_ESCAPE}));
        return m;
    };
    InputState input;
    ActionMap<Act> map = make_map();

    input.begin_frame();
    // Half a chord does nothing, and Pause, the single key for Quit, is up as well.
    input.press(SDL_SCANCODE_LCTRL);
    map.update(input);
    EXPECT_FALSE(map.pressed(Act::Quit));

    input.begin_frame();
    input.press(SDL_SCANCODE_ESCAPE);
    map.update(input);
    // Control was held since the frame before, so Quit's edge comes in the frame where the last
    // key completes the chord.
    EXPECT_TRUE(map.just_pressed(Act::Quit));
    EXPECT_FALSE(map.pressed(Act::Escape));
    EXPECT_FALSE(map.just_pressed(Act::Escape));

    // Both pressed in the same frame: still only the chord.
    InputState fresh;
    ActionMap<Act> copy = make_map();
    fresh.begin_frame();
    // Escape arrives before Control, the reverse of the order in the binding, and the chord still
    // completes.
    fresh.press(SDL_SCANCODE_ESCAPE);
    fresh.press(SDL_SCANCODE_RCTRL);
    copy.update(fresh);
    EXPECT_TRUE(copy.just_pressed(Act::Quit));
    EXPECT_FALSE(copy.pressed(Act::Escape));

    // Escape alone is Escape.
    InputState alone;
    ActionMap<Act> third = make_map();
    alone.begin_frame();
    alone.press(SDL_SCANCODE_ESCAPE);
    third.update(alone);
    EXPECT_TRUE(third.just_pressed(Act::Escape));
    EXPECT_FALSE(third.pressed(Act::Quit));
}

TEST(ActionMapTest, DuplicateBindingIsIgnoredAndChordOrderMatters) {
    ActionMap<Act> map;
    map.insert(Act::Copy, SDL_SCANCODE_COPY);
    map.insert(Act::Copy, UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_C}));
    // This insert and the next repeat inputs that Copy already has and are dropped. The reversed
    // chord after them compares as a different input, so five inserts leave 5 - 2 = 3.
    map.insert(Act::Copy, SDL_SCANCODE_COPY);
    map.insert(Act::Copy, UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_C}));
    map.insert(Act::Copy, UserInput::chord({SDL_SCANCODE_C, SDL_SCANCODE_LCTRL}));
    // Duplicates are judged per action: the same key may also serve Left, which makes the action
    // count 2.
    map.insert(Act::Left, SDL_SCANCODE_COPY);
    auto inputs = map.inputs(Act::Copy);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0], UserInput::key(SDL_SCANCODE_COPY));
    EXPECT_EQ(inputs[1], UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_C}));
    EXPECT_EQ(map.action_count(), 2u);
    // An action that was never inserted gives an empty list rather than an error.
    EXPECT_TRUE(map.inputs(Act::Jump).empty());
}

TEST(ActionMapTest, DisabledActionCountsAsNotPressed) {
    InputState input;
    ActionMap<Act> map;
    map.insert(Act::Jump, SDL_SCANCODE_SPACE).insert(Act::Left, SDL_SCANCODE_A);
    map.disable(Act::Jump);
    input.begin_frame();
    input.press(SDL_SCANCODE_SPACE);
    input.press(SDL_SCANCODE_A);
    map.update(input);
    EXPECT_TRUE(map.disabled(Act::Jump));
    EXPECT_FALSE(map.pressed(Act::Jump));
    EXPECT_FALSE(map.just_pressed(Act::Jump));
    EXPECT_TRUE(map.pressed(Act::Left));
    // Takes effect on the next query, with no update in between: A is still held, yet Left reads
    // as not pressed.
    map.disable_all();
    EXPECT_FALSE(map.pressed(Act::Left));
    EXPECT_TRUE(map.disabled(Act::Left));
    map.enable_all();
    map.enable(Act::Jump);
    // Again no update is needed: Space has been held all along, so Jump reads as pressed once it
    // is enabled.
    EXPECT_TRUE(map.pressed(Act::Jump));
}

TEST(ActionMapTest, APressMadeWhileDisabledIsDroppedNotDeliveredLater) {
    InputState input;
    ActionMap<Act> map;
    map.insert(Act::Jump, SDL_SCANCODE_SPACE);
    Frame f{input, map};

    // Pressed while disabled in a frame without a step; enabled before the next step.
    map.disable(Act::Jump);
    f.run([](InputState& in) { in.press(SDL_SCANCODE_SPACE); }, 0, Act::Jump);
    map.enable(Act::Jump);
    // Space went down a frame earlier, so this frame has no edge of its own, and the one from the
    // disabled frame must not turn up in the step.
    auto steps = f.run(nothing, 1, Act::Jump);
    EXPECT_FALSE(steps[0].just_pressed);
    EXPECT_TRUE(steps[0].pressed);  // still held: held keys count once enabled
    EXPECT_FALSE(map.just_pressed(Act::Jump));

    // Buffered while enabled, then disabled and enabled again before any step: dropped as well.
    f.run([](InputState& in) { in.release(SDL_SCANCODE_SPACE); }, 1, Act::Jump);
    // The single step of the run above uses up the release. This press gets no step, so it is
    // still waiting when disable_all drops it.
    f.run([](InputState& in) { in.press(SDL_SCANCODE_SPACE); }, 0, Act::Jump);
    map.disable_all();
    map.enable_all();
    steps = f.run(nothing, 1, Act::Jump);
    EXPECT_FALSE(steps[0].just_pressed);

    // Disabled in the frame view too: re-enabling within the frame does not make a press of it.
    f.run([](InputState& in) { in.release(SDL_SCANCODE_SPACE); }, 1, Act::Jump);
    map.disable(Act::Jump);
    f.run([](InputState& in) { in.press(SDL_SCANCODE_SPACE); }, 0, Act::Jump);
    map.enable(Act::Jump);
    // No update runs between enable and these checks: the held state comes back at once, the edge
    // of the same frame does not.
    EXPECT_TRUE(map.pressed(Act::Jump));
    EXPECT_FALSE(map.just_pressed(Act::Jump));
}

// Actions with a payload: each payload value is its own action.
struct Decal {
    char32_t glyph;
    // The variant compares which alternative is active and then its value, so it needs this
    // operator to tell Decal X from Decal O.
    bool operator==(const Decal&) const = default;
};
using PayloadAction = std::variant<Act, Decal>;

TEST(ActionMapTest, PayloadActionsAreSeparateActions) {
    InputState input;
    ActionMap<PayloadAction> map;
    map.insert(Decal{U'X'}, SDL_SCANCODE_END);
    map.insert(Decal{U'O'}, SDL_SCANCODE_INSERT);
    map.insert(Act::Build, MouseButton::Left);
    input.begin_frame();
    input.press(SDL_SCANCODE_END);
    // The X key is bound to nothing here; the payload U'X' is reached through End.
    input.press(SDL_SCANCODE_X);
    input.press(InputKey::mouse(MouseButton::Left));
    map.update(input);
    EXPECT_TRUE(map.just_pressed(Decal{U'X'}));
    EXPECT_FALSE(map.pressed(Decal{U'O'}));
    EXPECT_TRUE(map.pressed(Act::Build));
    EXPECT_EQ(map.action_count(), 3u);
}

// The app wiring, headless: presses are injected between frames and time is given per frame.
TEST(InputAppTest, TheAppRefreshesEveryDeclaredMapAndBracketsEachFixedStep) {
    ecs::App app;
    add_action_map<Act>(app);
    add_action_map<Act>(app);  // a second declaration changes nothing
    ActionMap<Act> global;
    global.insert(Act::Jump, SDL_SCANCODE_SPACE);
    app.insert_resource(std::move(global));
    // One map lives as a resource and one as a component of an entity. Both must be refreshed,
    // though the test never calls update or begin_fixed_step on either.
    ActionMap<Act> own;
    own.insert(Act::Left, SDL_SCANCODE_A);
    ecs::Entity body = app.world().spawn(std::move(own));
    int jumps = 0, lefts = 0;
    std::vector<bool> frame_view;
    app.add_system(ecs::Schedule::FixedUpdate, [&](ecs::Ctx& c) {
        // Each true adds 1, so a press seen by both steps of a frame would count 2.
        jumps += c.res<ActionMap<Act>>().just_pressed(Act::Jump);
        lefts += c.get<ActionMap<Act>>(body)->just_pressed(Act::Left);
    });
    app.add_system(ecs::Schedule::PreUpdate,
                   [&](ecs::Ctx& c) { frame_view.push_back(c.res<ActionMap<Act>>().just_pressed(Act::Jump)); });
    auto input = [&]() -> InputState& { return app.world().resource_mut<InputState>(); };
    // A power of two is exact in binary, so 2 * step is two whole steps and rounding cannot lose
    // one.
    const double step = 1.0 / 64;

    input().press(SDL_SCANCODE_SPACE);
    input().press(SDL_SCANCODE_A);
    app.update(0);  // no fixed step: the presses wait
    EXPECT_EQ(jumps + lefts, 0);
    app.update(2 * step);  // two steps: counted once
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(lefts, 1);
    input().release(SDL_SCANCODE_SPACE);
    app.update(step);
    input().press(SDL_SCANCODE_SPACE);  // a tap within one frame
    input().release(SDL_SCANCODE_SPACE);
    // The tap has to outlast two frames without a step before the third update counts it, taking
    // jumps from 1 to 2.
    app.update(0);
    app.update(0);
    app.update(step);
    EXPECT_EQ(jumps, 2);
    EXPECT_EQ(lefts, 1);
    // One entry for each of the six updates, with or without a fixed step: the first shows the
    // press, the fourth the tap.
    EXPECT_EQ(frame_view, (std::vector<bool>{true, false, false, true, false, false}));
}

TEST(InputStateTest, SdlEventsDriveKeysButtonsCursorAndText) {
    InputState input;
    input.begin_frame();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    EXPECT_TRUE(input.handle_event(e));
    EXPECT_TRUE(input.held(InputKey::key(SDL_SCANCODE_W)));
    EXPECT_TRUE(input.went_down(InputKey::key(SDL_SCANCODE_W)));
    // The new frame clears the first down edge, so only the repeat event could set it again.
    input.begin_frame();
    e.key.repeat = 1;  // auto-repeat is no new press
    input.handle_event(e);
    EXPECT_FALSE(input.went_down(InputKey::key(SDL_SCANCODE_W)));

    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 120;
    m.motion.y = 45;
    input.handle_event(m);
    // Stops the test when there is no position, since the next check dereferences it.
    ASSERT_TRUE(input.cursor_position());
    EXPECT_EQ(*input.cursor_position(), glm::vec2(120, 45));
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    input.handle_event(b);
    EXPECT_TRUE(input.held(InputKey::mouse(MouseButton::Right)));

    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // The array has a fixed size, so snprintf bounds the copy and ends it with a zero. The two
    // bytes are one UTF-8 character and must come back unchanged.
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "\xc3\xa9");
    input.handle_event(t);
    EXPECT_EQ(input.text(), "\xc3\xa9");
    input.begin_frame();
    EXPECT_EQ(input.text(), "");

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.handle_event(focus);
    // W never got a key-up event. Losing focus has to release it, because the key-up may go to
    // another window and leave W stuck down.
    EXPECT_FALSE(input.held(InputKey::key(SDL_SCANCODE_W)));
}

}  // namespace
}  // namespace brennic::platform
