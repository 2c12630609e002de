// The room menu run in an app: what opening it offers and shows, which action a key sends, how a
// handler's state request wins over the menu's own, conversations and the look action.
#include <gtest/gtest.h>

#include "game/overlays/interaction.h"
#include "game/overlays/tests/menu_fixture.h"

namespace brennic::game {
namespace {

using testing::Kind;
using testing::MenuApp;
using testing::room_at;
using A = Action::Kind;
using S = RoomStyle::Kind;

constexpr std::string_view kRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";
// Differs from kRoom in its last word only, which is enough to make it another address.
constexpr std::string_view kOtherRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-blefrogo";

// Keeps the order but drops voices, messages and obstacles, so tests that care about those read
// the options directly.
std::vector<A> kinds(const std::vector<ActionOption>& options) {
    std::vector<A> out;
    for (const ActionOption& o : options) out.push_back(o.action.kind);
    return out;
}

// A reply built here leads to End, so picking it ends the conversation, and without a second
// argument it triggers no further action.
ScriptResponse response(std::string line, std::vector<Action> actions = {}) {
    ScriptResponse r;
    r.voice = Voice::of(Voice::Kind::Character);
    r.line = std::move(line);
    r.actions = std::move(actions);
    r.then = ScriptKey::Kind::End;
    return r;
}

Blueprint script(ScriptKey key, std::optional<std::string> line, std::vector<ScriptResponse> responses) {
    ScriptState state;
    state.line = std::move(line);
    state.responses = std::move(responses);
    return Blueprint::Script{std::move(key), std::move(state)};
}

// A character with a home elsewhere, ready to talk in a home room: its inhabitant answers in the
// Dialogue state.
struct Talking : MenuApp {
    // The base class builds the app and the player first; the body then adds the components that a
    // conversation needs.
    Talking() : MenuApp(room_at(kRoom, S::Home), ControlState::Character) {
        Character character;
        // With kRoom as home the starting key would be Monologue, and scripts keyed Dialogue would
        // not be the ones reached.
        character.home = *Address::from_latin(kOtherRoom);
        t.world().insert(player, std::move(character));
        // The record starts empty, so the first opening has to work out the starting key itself.
        t.world().insert(player, Conversations{});
    }
};

// Replaces the whole interior but leaves the place's other fields, such as its name, as they were.
// Call it before opening the menu, which reads the script then.
void give_interior(MenuApp& m, std::vector<Blueprint> interior) {
    m.geography().set(*Address::from_latin(kRoom), [&](Place& p) { p.interior = std::move(interior); });
}

TEST(RoomMenuKeys, EachChoiceClosesTheMenuWithOneActionAndAHandlersStateWins) {
    struct Case {
        std::vector<SDL_Scancode> keys;
        bool remembered;  // an address in the book unblocks JumpToAddress
        Action chosen;
        Kind after;
    };
    // The options are RememberAddress, JumpToAddress, LocateSettlement and Leave, on keys 1 to 4.
    // Key 2 jumps only if an address is remembered; otherwise it falls back to Leave, as do key 5,
    // Return and Escape. Pressing 2 and Escape together still gives one action, the jump.
    const Case cases[] = {
        {{SDL_SCANCODE_1}, false, A::RememberAddress, Kind::RememberAddress},
        {{SDL_SCANCODE_2}, false, A::Leave, Kind::None},  // blocked: nothing remembered
        {{SDL_SCANCODE_2, SDL_SCANCODE_ESCAPE}, true, A::JumpToAddress, Kind::JumpToAddress},
        {{SDL_SCANCODE_5}, false, A::Leave, Kind::None},  // beyond the four options
        {{SDL_SCANCODE_RETURN}, true, A::Leave, Kind::None},
        {{SDL_SCANCODE_ESCAPE}, true, A::Leave, Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys) + " remembered " + std::to_string(c.remembered));
        MenuApp m(room_at(kRoom, S::Grove));
        // The address is added before opening, so that the options built for the menu already see
        // it.
        if (c.remembered) m.config().add_address(*Address::from_latin(kOtherRoom), std::nullopt);
        m.open(Kind::Room);
        ASSERT_EQ(m.t.modal().kind, Kind::Room);
        ASSERT_EQ(kinds(m.options()), (std::vector<A>{A::RememberAddress, A::JumpToAddress, A::LocateSettlement, A::Leave}));
        // Option 1 is JumpToAddress, counted from zero; its obstacle list is empty exactly when an
        // address was remembered.
        EXPECT_EQ(m.options()[1].obstacles.empty(), c.remembered);

        m.tap(c.keys);
        EXPECT_EQ(m.recorded().actions, std::vector<Action>{c.chosen});
        const auto& lines = m.debug_lines();
        // Guards the index two from the end below. The choice is logged first and its completion
        // last.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "Your action: " + c.chosen.to_string());
        EXPECT_EQ(lines.back(), "Completed your action: " + c.chosen.to_string());
        // State requests apply in the next frame. For RememberAddress and JumpToAddress the
        // handler's panel must be the state that remains, not the None of the closing menu.
        m.t.frame();
        EXPECT_EQ(m.t.modal().kind, c.after);
        EXPECT_EQ(m.recorded().actions.size(), 1u) << "no look action here, and the menu sent one action";
    }
}

TEST(RoomMenuOpening, AnObserverIsOfferedBirthOnlyWhereSomebodyLives) {
    struct Case {
        InhabitantLocator::Fn locator;
        std::vector<A> offered;
    };
    // MenuApp is built here without a control state, which gives the observer's options.
    const Case cases[] = {
        {testing::corner_inhabitant, {A::Birth, A::Leave}},
        {testing::no_inhabitant, {A::Leave}},
    };
    for (const Case& c : cases) {
        MenuApp m(room_at(kRoom, S::Home));
        // The locator is swapped before opening because the choice of offering Birth depends on
        // what it finds.
        m.t.world().resource_mut<InhabitantLocator>().locate = c.locator;
        m.open(Kind::Room);
        EXPECT_EQ(kinds(m.options()), c.offered);
        // With Leave as the only option, key 1 must pick it, since keys follow the position in the
        // list and not the kind of action.
        if (c.offered.size() == 1) {
            m.tap({SDL_SCANCODE_1});
            EXPECT_EQ(m.recorded().actions, std::vector<Action>{A::Leave});
        }
    }
}

TEST(RoomMenuOpening, WithoutARoomOrACatalogueNothingOpensAndNothingIsAnnounced) {
    for (bool catalogue : {true, false}) {
        SCOPED_TRACE(catalogue ? "no room" : "no catalogue");
        // Each run takes away one thing: the first has a catalogue but no room, the second a room
        // but no catalogue.
        MenuApp m(catalogue ? std::nullopt : std::optional<RoomInfo>(room_at(kRoom, S::Home)));
        if (!catalogue) m.t.world().resource_mut<overlays::MessagesHandle>().catalogue.reset();
        // A leftover option is planted so that the empty list checked below proves clearing, not
        // just that nothing was ever added.
        m.t.world().resource_mut<ActionOptions>().options = {ActionOption::make(A::Leave, Voice{})};
        m.open(Kind::Room);
        EXPECT_TRUE(m.options().empty()) << "the last menu's options are gone";
        EXPECT_TRUE(m.t.modal_roots().empty());
        // The opening is undone by a state change, which takes one more frame to show.
        m.t.frame();
        EXPECT_EQ(m.t.modal().kind, Kind::None);
        EXPECT_TRUE(m.recorded().interacted.empty());
    }
}

TEST(RoomMenuOpening, EveryOpeningAnnouncesTheRoomOnce) {
    const RoomInfo room = room_at(kRoom, S::Grove);
    MenuApp m(room);
    m.open(Kind::Room);
    EXPECT_EQ(m.recorded().interacted, std::vector<RoomInfo>{room});
    // Bounce is a passing state: one further frame leads from it back to Room, and that counts as
    // a new opening.
    m.open(Kind::Bounce);  // the conversation's way back into the menu
    m.t.frame();
    EXPECT_EQ(m.t.modal().kind, Kind::Room);
    EXPECT_EQ(m.recorded().interacted, (std::vector<RoomInfo>{room, room}));
    // The second opening must replace the first panel; two roots here would mean that the old one
    // was left behind.
    EXPECT_EQ(m.t.modal_roots().size(), 1u);
}

TEST(RoomMenuConversation, TheFirstFiveRepliesAreOfferedWithTheirLinesAndNoLeave) {
    Talking m;
    std::vector<ScriptResponse> seven;
    // Seven replies exceed the limit of five. They are numbered from zero, so "answer 4" is the
    // last one offered and "answer 5" the first one cut.
    for (int i = 0; i < 7; ++i) seven.push_back(response("answer " + std::to_string(i)));
    give_interior(m, {script(ScriptKey::Kind::Dialogue, "Welcome, traveller.", seven)});
    m.open(Kind::Room);
    ASSERT_EQ(m.options().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(m.options()[i].action, Action::reply(i));
        EXPECT_EQ(m.options()[i].message, "answer " + std::to_string(i));
        EXPECT_EQ(m.options()[i].voice, Voice::of(Voice::Kind::Character));
    }
    EXPECT_TRUE(m.panel_shows("Welcome, traveller."));
    EXPECT_TRUE(m.panel_shows("answer 4"));
    EXPECT_FALSE(m.panel_shows("answer 5"));
    // Keys count from one and replies from zero, so key 5 sends reply 4.
    m.tap({SDL_SCANCODE_5});
    EXPECT_EQ(m.recorded().actions, std::vector<Action>{Action::reply(4)});
    // The reply's next key, End from response(), is stored for this room as soon as the reply is
    // handled.
    EXPECT_EQ(m.t.world().get<Conversations>(m.player)->states.at(*Address::from_latin(kRoom)),
              ScriptKey(ScriptKey::Kind::End));
}

TEST(RoomMenuConversation, AStateWithoutRepliesOffersLeaveInThePromptVoice) {
    Talking m;
    // A script with no replies differs from having no script: here Leave is listed as an option,
    // while a room without a script gives an empty list.
    give_interior(m, {script(ScriptKey::Kind::Dialogue, "Hm.", {})});
    m.open(Kind::Room);
    ASSERT_EQ(kinds(m.options()), std::vector<A>{A::Leave});
    EXPECT_EQ(m.options()[0].voice, Voice::of(Voice::Kind::Prompt));
    EXPECT_FALSE(m.options()[0].message.has_value());
}

TEST(RoomMenuConversation, AReplyIsBlockedByWhatBlocksItsActionsEachObstacleOnce) {
    ScriptState state;
    // ExaminePouch appears twice, yet its obstacle is expected once. The three actions give two
    // obstacles, in the order in which they first occur.
    state.responses = {response("show me", {A::ExaminePouch, A::AcceptSpeciality, A::ExaminePouch}),
                       response("bye")};
    // Only the script state is passed, without a character to check against, so the result shows
    // the obstacles that the actions bring with them.
    const auto options = interaction::reply_options(state);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].obstacles, (std::vector<ActionObstacle>{ActionObstacle::Kind::EmptyPouch,
                                                                 ActionObstacle::Kind::SpecialityItemNotStashed}));
    EXPECT_TRUE(options[1].obstacles.empty());

    // In the room the character carries nothing: the reply stays listed and picks Leave.
    Talking m;
    give_interior(m, {Blueprint(Blueprint::Script{ScriptKey::Kind::Dialogue, state})});
    m.open(Kind::Room);
    ASSERT_EQ(m.options().size(), 2u);
    EXPECT_FALSE(m.options()[0].obstacles.empty());
    // Choosing the blocked reply records a single Leave: neither the reply nor the actions
    // attached to it are sent.
    m.tap({SDL_SCANCODE_1});
    EXPECT_EQ(m.recorded().actions, std::vector<Action>{A::Leave});
}

TEST(RoomMenuConversation, AReplyThatOpensThePanelForAnAddressWinsOverTheMenusClosing) {
    Talking m;
    give_interior(m, {script(ScriptKey::Kind::Dialogue, "Where to?", {response("Elsewhere", {A::TeleportByInput})})});
    m.open(Kind::Room);
    m.tap({SDL_SCANCODE_1});
    // The reply itself is recorded first, then the action it carries.
    EXPECT_EQ(m.recorded().actions, (std::vector<Action>{Action::reply(0), Action(A::TeleportByInput)}));
    m.t.frame();
    // Closing the menu and opening the address panel compete for the same modal state, and the
    // panel must win. The single root below shows that the menu is gone.
    EXPECT_EQ(m.t.modal().kind, Kind::Teleport);
    EXPECT_EQ(m.t.modal_roots().size(), 1u);
}

TEST(RoomMenuConversation, ReopeningResumesAtTheCurrentKey) {
    Talking m;
    const Address here = *Address::from_latin(kRoom);
    // Two states of one conversation, told apart by their keys. The first opening takes Dialogue
    // because this character is a visitor and nothing is stored yet.
    give_interior(m, {script(ScriptKey::Kind::Dialogue, "First meeting.", {response("hello")}),
                      script(ScriptKey::named("again"), "Back so soon?", {response("yes"), response("no")})});
    m.open(Kind::Room);
    EXPECT_TRUE(m.panel_shows("First meeting."));
    const auto& conversations = *m.t.world().get<Conversations>(m.player);
    EXPECT_EQ(conversations.current, here);
    // Opening alone stores the starting key, before any reply is picked.
    EXPECT_EQ(conversations.states.at(here), ScriptKey(ScriptKey::Kind::Dialogue));

    // Moving the key by hand stands in for a reply that leads to "again", since replies built by
    // response() lead to End.
    m.t.world().get_mut<Conversations>(m.player)->states[here] = ScriptKey::named("again");
    m.open(Kind::Room);
    EXPECT_TRUE(m.panel_shows("Back so soon?"));
    EXPECT_FALSE(m.panel_shows("First meeting."));
    EXPECT_EQ(m.options().size(), 2u);
    // Reopening must keep the stored key; writing the starting key again would throw the
    // conversation back to its first meeting.
    EXPECT_EQ(m.t.world().get<Conversations>(m.player)->states.at(here), ScriptKey::named("again"));
}

TEST(RoomMenuConversation, TheSpecialityStateDisclosesItsLoreIntoThePlayersKnowledge) {
    Talking m;
    const Address here = *Address::from_latin(kRoom);
    m.geography().set(here, [&](Place& p) {
        p.lineage = Lineage{here};
        p.speciality = Speciality::Zoologist{"glow worms", "It glows where the water drips.", Species{}};
    });
    give_interior(m, {script(ScriptKey::Kind::Speciality, "Let me tell you.", {response("go on")})});
    // The key is set before opening because the starting key for this visitor would be Dialogue,
    // which has no script here.
    m.t.world().get_mut<Conversations>(m.player)->states[here] = ScriptKey::Kind::Speciality;
    m.open(Kind::Room);
    EXPECT_TRUE(m.panel_shows("Let me tell you."));
    EXPECT_TRUE(m.panel_shows("It glows where the water drips."));
    // No key has been tapped, so showing the lore is by itself what adds to the knowledge.
    EXPECT_FALSE(m.config().knowledge.professions.empty());
}

TEST(RoomMenuText, TheRoomsDescriptionAndTheScriptLineTakeTheRoomsValues) {
    Talking m;
    m.geography().set(*Address::from_latin(kRoom), [](Place& p) { p.name = "Red Hall"; });
    // The value colour = red is declared once in the interior and fills the placeholder in both
    // texts, so "The <colour> walls." reads "The red walls."
    give_interior(m, {Blueprint::Values{{{"colour", "red"}}}, Blueprint::Description{"The <colour> walls."},
                      script(ScriptKey::Kind::Dialogue, "Mind the <colour> door.", {})});
    m.open(Kind::Room);
    // All three texts are expected in the same panel: the description, the inhabitant's line and
    // the place's name.
    EXPECT_TRUE(m.panel_shows("The red walls."));
    EXPECT_TRUE(m.panel_shows("Mind the red door."));
    EXPECT_TRUE(m.panel_shows("Red Hall"));
}

TEST(RoomMenuText, ACharacterInAnOrdinaryRoomWithoutAScriptGetsNoOptionsAndEveryKeyLeaves) {
    for (SDL_Scancode key : {SDL_SCANCODE_1, SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE}) {
        // A fresh app is used per key, as one tap already closes the menu. Key 1 has no option
        // behind it and so leaves, like the keys that ask for it.
        MenuApp m(room_at(kRoom, S::Home), ControlState::Character);
        m.open(Kind::Room);
        EXPECT_TRUE(m.options().empty());
        m.tap({key});
        EXPECT_EQ(m.recorded().actions, std::vector<Action>{A::Leave});
    }
}

TEST(RoomMenuStartingKey, FollowsWhoSpeaksInTheRoomAndWhoAsks) {
    const Address here = *Address::from_latin(kRoom);
    const Address there = *Address::from_latin(kOtherRoom);
    using K = ScriptKey::Kind;
    struct Case {
        const char* name;
        RoomStyle style;
        bool moved;       // the inhabitant moved to `there`
        bool speciality;  // the place at `here` has one
        bool character;
        std::optional<Address> home;
        K key;
    };
    // Whoever speaks has a home: `here` for an inhabitant who stayed, `there` for one who moved. A
    // character with that same home gets Monologue, another or a homeless one Dialogue, and an
    // observer Occupied. So in "hall, moved in from home" the asker's home `there` matches the
    // speaker's. With nobody speaking, the rows with a speciality give Vacant and those without
    // give New.
    const Case cases[] = {
        {"home, observer", S::Home, false, false, false, std::nullopt, K::Occupied},
        {"home, at home", S::Home, false, false, true, here, K::Monologue},
        {"home, visiting", S::Home, false, false, true, there, K::Dialogue},
        {"home, homeless", S::Home, false, false, true, std::nullopt, K::Dialogue},
        {"home left, with speciality", S::Home, true, true, true, here, K::Vacant},
        {"home left", S::Home, true, false, false, std::nullopt, K::New},
        {"hall", S::Passages, false, true, true, here, K::Vacant},
        {"hall, nobody", S::Passages, false, false, false, std::nullopt, K::New},
        {"hall, moved in from home", S::Passages, true, false, true, there, K::Monologue},
        {"hall, moved in, observer", S::Passages, true, false, false, std::nullopt, K::Occupied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Geography geography;
        // The same link has opposite effects: it empties a home, but gives a hall somebody who
        // speaks.
        if (c.moved) geography.set_single_link(here, Link::NpcMoved, there);
        if (c.speciality) geography.set(here, [](Place& p) { p.speciality = Speciality::Trader{}; });
        // The starting key is computed from the arguments alone, so these cases run without an app
        // or an open menu.
        EXPECT_EQ(interaction::starting_key(room_at(kRoom, c.style), geography, c.character, c.home), ScriptKey(c.key));
    }
}

TEST(RoomMenuLook, LeavingTheMenuRunsTheRoomsLookActionOnce) {
    MenuApp m(room_at(kRoom, S::Home));
    // The look action belongs to the place, not to the menu, and so is set before opening.
    m.geography().set(*Address::from_latin(kRoom), [](Place& p) { p.on_look = Action(A::LocateRelic); });
    m.open(Kind::Room);
    // Key 2 gives Leave whether the list holds Birth and Leave or Leave alone, because a key past
    // the end also leaves.
    m.tap({SDL_SCANCODE_2});
    EXPECT_EQ(m.recorded().actions, std::vector<Action>{A::Leave});
    // The look action runs in the frame in which the modal returns to None, so it is recorded
    // after Leave and not together with it.
    m.t.frame();
    EXPECT_EQ(m.t.modal().kind, Kind::None);
    EXPECT_EQ(m.recorded().actions, (std::vector<Action>{A::Leave, A::LocateRelic}));
    // Further frames with the menu shut must not trigger the look action again.
    m.t.frames(3);
    EXPECT_EQ(m.recorded().actions.size(), 2u);
}

}  // namespace
}  // namespace brennic::game
