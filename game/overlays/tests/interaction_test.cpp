// The room menu's fixed options, its prompt and which action a key picks.
#include <gtest/gtest.h>

#include "game/overlays/interaction.h"
#include "game/overlays/tests/overlays_fixture.h"

namespace brennic::game {
namespace {

using A = Action::Kind;
using S = RoomStyle::Kind;

// Drops all but the action kinds, in order, so one vector comparison checks which options are
// offered, how many and in what sequence. Data inside an action, such as a reply's number, is lost
// here.
std::vector<A> kinds(const std::vector<ActionOption>& options) {
    std::vector<A> out;
    for (const ActionOption& o : options) out.push_back(o.action.kind);
    return out;
}

// Each row pairs who is playing with a room style. Leave closes every list that isn't empty, and a
// Grove offers JumpToAddress to an Observer but not to a Character.
TEST(RoomMenu, FixedOptionsFollowWhoIsPlayingAndTheRoomsStyle) {
    struct Case {
        ControlState control;
        RoomStyle style;
        std::vector<A> actions;
        Voice::Kind voice;
    };
    // For a row with an empty list the test only checks that no options come back: the loop over
    // options has nothing to visit, so that row's voice is not compared.
    const Case cases[] = {
        {ControlState::None, S::Grove, {}, Voice::Kind::Observer},
        {ControlState::None, S::Monument, {}, Voice::Kind::Observer},
        {ControlState::Observer, S::Monument, {A::RememberAddress, A::Leave}, Voice::Kind::Observer},
        {ControlState::Observer,
         S::Grove,
         {A::RememberAddress, A::JumpToAddress, A::LocateSettlement, A::Leave},
         Voice::Kind::Observer},
        {ControlState::Observer, S::Home, {A::Birth, A::Leave}, Voice::Kind::Observer},
        {ControlState::Observer, RoomStyle::relic(3), {A::Birth, A::Leave}, Voice::Kind::Observer},
        {ControlState::Character, S::Monument, {A::ClaimSettlement, A::Leave}, Voice::Kind::Prompt},
        {ControlState::Character, S::Grove, {A::RememberAddress, A::LocateSettlement, A::Leave}, Voice::Kind::Prompt},
        {ControlState::Character, S::Home, {}, Voice::Kind::Prompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(to_string(c.control)) + " in " + c.style.to_string());
        const auto options = interaction::fixed_options(c.control, c.style);
        EXPECT_EQ(kinds(options), c.actions);
        for (const ActionOption& o : options) {
            EXPECT_EQ(o.voice, Voice::of(c.voice));
            // A message would replace the action's catalogue text on the panel, so fixed options
            // must carry none.
            EXPECT_FALSE(o.message.has_value());
        }
    }
}

// Numbers count from one: with three options, 3 picks the last and 4 is already past the end.
// Leave is the fallback even though it is not in the list.
TEST(RoomMenu, AChoiceBeyondTheListOrOnABlockedOptionLeaves) {
    // The blocked option sits between two open ones to show that it keeps its number: 3 still
    // gives reply 4, where skipping blocked entries would have moved that reply to 2.
    const std::vector<ActionOption> options = {
        ActionOption::make(Action(A::RememberAddress), Voice::of(Voice::Kind::Observer)),
        ActionOption::make(Action(A::Birth), Voice::of(Voice::Kind::Observer))
            .with_obstacles({ActionObstacle(ActionObstacle::Kind::ClaimedSettlement)}),
        ActionOption::make(Action::reply(4), Voice::of(Voice::Kind::Npc)),
    };
    struct Case {
        std::vector<ActionOption> options;
        size_t number;
        Action chosen;
    };
    const Case cases[] = {
        {options, 1, Action(A::RememberAddress)},
        {options, 2, Action(A::Leave)},  // blocked
        {options, 3, Action::reply(4)},
        {options, 4, Action(A::Leave)},  // beyond the list
        {options, 0, Action(A::Leave)},  // Activate or Escape
        {{}, 1, Action(A::Leave)},       // a character in an ordinary room
        {{}, 0, Action(A::Leave)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("option " + std::to_string(c.number) + " of " + std::to_string(c.options.size()));
        EXPECT_EQ(interaction::chosen_action(c.options, c.number), c.chosen);
    }
}

// No value means no choice was made, while 0 is a choice that chosen_action turns into Leave.
// Among number keys the lowest wins, not the first pressed: 3 then 2 gives 2.
TEST(RoomMenu, TheFirstNumberKeyWinsOverActivateAndEscape) {
    testing::OverlayApp t;
    t.spawn_input(true);
    t.frame();
    struct Case {
        std::vector<SDL_Scancode> keys;
        std::optional<size_t> choice;
    };
    // The default map: 1 to 5 are the room actions, Enter Activate, Escape Escape.
    const Case cases[] = {
        {{}, std::nullopt},
        {{SDL_SCANCODE_W}, std::nullopt},
        {{SDL_SCANCODE_1}, 1},
        {{SDL_SCANCODE_5}, 5},
        {{SDL_SCANCODE_2, SDL_SCANCODE_ESCAPE}, 2},
        {{SDL_SCANCODE_3, SDL_SCANCODE_2}, 2},
        {{SDL_SCANCODE_RETURN}, 0},
        {{SDL_SCANCODE_ESCAPE}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        auto& input = t.world().resource_mut<platform::InputState>();
        // The keys must go down before the frame runs, as the choice is read from PlayerInput
        // afterwards.
        for (SDL_Scancode k : c.keys) input.press(k);
        t.frame();
        std::optional<size_t> seen;
        // Tells a missing PlayerInput from one with no choice, since both leave the optional
        // empty.
        bool found = false;
        t.world().query<const overlays::PlayerInput&>().each([&](const overlays::PlayerInput& in) {
            seen = interaction::pressed_choice(in);
            found = true;
        });
        ASSERT_TRUE(found);
        EXPECT_EQ(seen, c.choice);
        auto& after = t.world().resource_mut<platform::InputState>();
        // Releasing the keys and running one more frame keeps them out of the next case: a 2 still
        // held would beat Enter and give 2 instead of 0.
        for (SDL_Scancode k : c.keys) after.release(k);
        t.frame();
    }
}

TEST(RoomMenu, ThePromptSpeaksInTheVoiceOfWhoIsPlaying) {
    const auto catalogue = Messages::try_load(BRENNIC_SOURCE_DIR "/assets/en_GB.messages.ron");
    // Stops the test here if loading failed, because the catalogue is dereferenced below.
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_EQ(interaction::prompt_line(*catalogue, ControlState::Character),
              catalogue->get_fixed("character:ChooseAction").with_voice(Voice::of(Voice::Kind::Character)));
    // With nobody playing, the prompt is the observer's, in both wording and voice.
    for (ControlState control : {ControlState::Observer, ControlState::None})
        EXPECT_EQ(interaction::prompt_line(*catalogue, control),
                  catalogue->get_fixed("observer:ChooseAction").with_voice(Voice::of(Voice::Kind::Observer)));
}

}  // namespace
}  // namespace brennic::game
