// The default key map: which inputs each action holds, in order; chords over plain keys; a
// payload that keeps the decal actions apart.
#include <gtest/gtest.h>

#include <unordered_set>

#include "game/base/player_action.h"

namespace brennic::game {
namespace {

using K = PlayerAction::Kind;
using platform::MouseButton;
using platform::UserInput;

UserInput key(SDL_Scancode s) { return UserInput::key(s); }

// One row of the key table. Inputs are compared as a vector, so their order counts as well as
// their presence.
struct Binding {
    PlayerAction action;
    std::vector<UserInput> inputs;
};

TEST(PlayerActionMap, EveryActionHoldsItsInputsInOrder) {
    const auto m = standard_input_map();
    // An empty list means that the action has no binding, and inputs() must answer for it with an
    // empty vector instead of failing.
    const std::vector<Binding> table = {
        {K::MoveLeft, {key(SDL_SCANCODE_A)}},
        {K::MoveRight, {key(SDL_SCANCODE_D)}},
        {K::MoveUp, {key(SDL_SCANCODE_W), key(SDL_SCANCODE_P)}},
        {K::MoveDown, {key(SDL_SCANCODE_S), key(SDL_SCANCODE_L)}},
        {K::PageLeft, {key(SDL_SCANCODE_COMMA)}},
        {K::PageRight, {key(SDL_SCANCODE_PERIOD)}},
        {K::Stop, {key(SDL_SCANCODE_SPACE)}},
        {K::Continue, {key(SDL_SCANCODE_SPACE)}},
        {K::Jump, {key(SDL_SCANCODE_W), key(SDL_SCANCODE_P)}},
        {K::Fall, {key(SDL_SCANCODE_S), key(SDL_SCANCODE_L)}},
        {K::Jaunt, {key(SDL_SCANCODE_J)}},
        {K::Pickup, {}},
        {K::Activate, {key(SDL_SCANCODE_RETURN)}},
        {K::Peek, {}},
        {K::RoomAction1, {key(SDL_SCANCODE_1)}},
        {K::RoomAction2, {key(SDL_SCANCODE_2)}},
        {K::RoomAction3, {key(SDL_SCANCODE_3)}},
        {K::RoomAction4, {key(SDL_SCANCODE_4)}},
        {K::RoomAction5, {key(SDL_SCANCODE_5)}},
        {K::Escape, {key(SDL_SCANCODE_ESCAPE)}},
        {K::Quit,
         {key(SDL_SCANCODE_PAUSE), UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_ESCAPE}),
          UserInput::chord({SDL_SCANCODE_RCTRL, SDL_SCANCODE_ESCAPE})}},
        {K::Replace, {key(SDL_SCANCODE_LSHIFT)}},
        {K::Rename, {key(SDL_SCANCODE_F2)}},
        {K::Consume, {key(SDL_SCANCODE_E)}},
        {K::Examine, {key(SDL_SCANCODE_TAB)}},
        {K::Discard, {key(SDL_SCANCODE_DELETE)}},
        {PlayerAction::place_decal(U'\u2190'), {key(SDL_SCANCODE_LEFT)}},
        {PlayerAction::place_decal(U'\u2192'), {key(SDL_SCANCODE_RIGHT)}},
        {PlayerAction::place_decal(U'\u2191'), {key(SDL_SCANCODE_UP)}},
        {PlayerAction::place_decal(U'\u2193'), {key(SDL_SCANCODE_DOWN)}},
        {PlayerAction::place_decal(U'X'), {key(SDL_SCANCODE_END)}},
        {PlayerAction::place_decal(U'O'), {key(SDL_SCANCODE_INSERT)}},
        {PlayerAction::place_decal(U'\u00D8'), {key(SDL_SCANCODE_HOME)}},
        {K::PlaceDecal, {}},  // a payload no key carries
        {PlayerAction::place_build(0), {UserInput::mouse(MouseButton::Right)}},
        {PlayerAction::place_build(1), {UserInput::mouse(MouseButton::Left)}},
        {PlayerAction::place_build(2), {}},
        {K::RemoveDecal, {key(SDL_SCANCODE_BACKSPACE)}},
        {K::TakeScreenshot, {key(SDL_SCANCODE_F12)}},
        {K::CopyAddress,
         {key(SDL_SCANCODE_COPY), UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_C}),
          UserInput::chord({SDL_SCANCODE_RCTRL, SDL_SCANCODE_C})}},
        {K::Build, {key(SDL_SCANCODE_Z)}},
    };
    for (const Binding& b : table) EXPECT_EQ(m.inputs(b.action), b.inputs) << b.action.to_string();
    // Every value but Pickup and Peek, the seven decals and two builds counted apart.
    EXPECT_EQ(m.action_count(), 37u);
}

TEST(PlayerActionMap, ABindingTheActionHasIsIgnored) {
    auto m = standard_input_map();
    // S is already there beside L, and the left chord beside Pause and the right chord, so both
    // inserts must leave the sizes at 2 and 3.
    m.insert(K::MoveDown, SDL_SCANCODE_S);
    m.insert(K::Quit, UserInput::chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_ESCAPE}));
    EXPECT_EQ(m.inputs(K::MoveDown).size(), 2u);
    EXPECT_EQ(m.inputs(K::Quit).size(), 3u);
    // The same chord with its keys in another order is another input.
    m.insert(K::Quit, UserInput::chord({SDL_SCANCODE_ESCAPE, SDL_SCANCODE_LCTRL}));
    EXPECT_EQ(m.inputs(K::Quit).size(), 4u);
}

// A fresh map and keyboard.
struct Frame {
    platform::InputState input;
    // A Frame is made anew for each case, so no key held in one case can reach the next.
    platform::ActionMap<PlayerAction> map = standard_input_map();
};

TEST(PlayerActionMap, KeysRaiseTheirActions) {
    struct Case {
        // The keys go down in this order and all before the map is updated, so in a chord no
        // update sees Escape without its Ctrl.
        std::vector<SDL_Scancode> keys;
        PlayerAction action;
        // False asks for the action to stay unpressed, which is how a chord hiding its plain key
        // and a payload keeping decals apart are covered.
        bool pressed;
    };
    const std::vector<Case> cases = {
        // End places X; the letter X places nothing.
        {{SDL_SCANCODE_END}, PlayerAction::place_decal(U'X'), true},
        {{SDL_SCANCODE_X}, PlayerAction::place_decal(U'X'), false},
        {{SDL_SCANCODE_END}, PlayerAction::place_decal(U'O'), false},
        // One key, two actions.
        {{SDL_SCANCODE_W}, K::MoveUp, true},
        {{SDL_SCANCODE_W}, K::Jump, true},
        {{SDL_SCANCODE_L}, K::Fall, true},
        {{SDL_SCANCODE_SPACE}, K::Continue, true},
        // Ctrl+Escape quits and is not read as Escape; either Ctrl will do.
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_ESCAPE}, K::Quit, true},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_ESCAPE}, K::Escape, false},
        {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_ESCAPE}, K::Quit, true},
        {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_ESCAPE}, K::Escape, false},
        {{SDL_SCANCODE_ESCAPE}, K::Escape, true},
        {{SDL_SCANCODE_ESCAPE}, K::Quit, false},
        {{SDL_SCANCODE_PAUSE}, K::Quit, true},
        {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_C}, K::CopyAddress, true},
        {{SDL_SCANCODE_C}, K::CopyAddress, false},
        {{SDL_SCANCODE_COPY}, K::CopyAddress, true},
    };
    for (const Case& c : cases) {
        Frame f;
        // The frame is begun first, then the keys go down, and only then does the map read them;
        // just_pressed answers for that last update.
        f.input.begin_frame();
        for (SDL_Scancode k : c.keys) f.input.press(k);
        f.map.update(f.input);
        // The last key identifies a failing case, since in the chords the first one is just a
        // Ctrl.
        EXPECT_EQ(f.map.just_pressed(c.action), c.pressed) << c.action.to_string() << " from key " << c.keys.back();
    }
}

TEST(PlayerActionMap, MouseButtonsPlaceBuildsByPayload) {
    Frame f;
    // Left is bound to place_build(1) and Right to place_build(0). Both are the same kind, so only
    // the payload tells them apart.
    f.input.press(platform::InputKey::mouse(MouseButton::Left));
    f.map.update(f.input);
    EXPECT_TRUE(f.map.pressed(PlayerAction::place_build(1)));
    EXPECT_FALSE(f.map.pressed(PlayerAction::place_build(0)));
}

TEST(PlayerAction, EqualityHashAndNamesTakeThePayload) {
    EXPECT_EQ(PlayerAction(K::Jump), PlayerAction(K::Jump));
    EXPECT_NE(PlayerAction::place_decal(U'X'), PlayerAction::place_decal(U'O'));
    EXPECT_NE(PlayerAction::place_build(0), PlayerAction::place_build(1));
    EXPECT_NE(PlayerAction(K::PageLeft), PlayerAction(K::PageRight));
    // Four values go in, but X is there twice and equal values must hash alike, which leaves 3.
    std::unordered_set<PlayerAction> set = {PlayerAction::place_decal(U'X'), PlayerAction::place_decal(U'O'),
                                            PlayerAction::place_decal(U'X'), K::Jump};
    EXPECT_EQ(set.size(), 3u);
    // A tag belongs to the kind, counted from 0 in the order of the key table, with the decals
    // taken as one kind and the builds as another: Escape is the twentieth, so 19, and Build the
    // thirty-second, so 31.
    EXPECT_EQ(PlayerAction(K::Build).tag(), 31u);
    EXPECT_EQ(PlayerAction(K::Escape).tag(), 19u);
    EXPECT_EQ(PlayerAction(K::TakeScreenshot).to_string(), "TakeScreenshot");
    // The character is written as UTF-8: U+00D8 needs two bytes, 0xC3 and 0x98.
    EXPECT_EQ(PlayerAction::place_decal(U'\u00D8').to_string(), "PlaceDecal('\xC3\x98')");
    EXPECT_EQ(PlayerAction::place_build(1).to_string(), "PlaceBuild(1)");
}

// The chat's key hints name the keys the player actually presses.
TEST(PlayerAction, KeyLabelsNameTheFirstSingleKey) {
    // A label is the first plain key in the action's list: Jump holds W and P and gives W, Quit
    // gives Pause and not one of its chords. With no input at all, as for Pickup, or just a mouse
    // button, as for place_build(0), it is a question mark.
    const struct {
        PlayerAction action;
        const char* label;
    } cases[] = {
        {K::MoveLeft, "A"},   {K::MoveRight, "D"},   {K::Jump, "W"},      {K::MoveDown, "S"},
        {K::Jaunt, "J"},      {K::Activate, "Enter"}, {K::Examine, "Tab"}, {K::Escape, "Escape"},
        {K::Quit, "Pause"},   {K::Pickup, "?"},      {PlayerAction::place_build(0), "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(key_label(c.action), c.label) << c.action.to_string();
}

}  // namespace
}  // namespace brennic::game
