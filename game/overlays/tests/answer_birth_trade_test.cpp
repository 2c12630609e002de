// The typed-line panels of a room's puzzle answer, a newborn character's name and a new trade's
// name, and the trades that have no panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/log.h"
#include "engine/ui/plugin.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/overlays/attempt_puzzle.h"
#include "game/overlays/trade_name_entry.h"
#include "game/overlays/rename_character.h"
#include "game/overlays/tests/overlays_fixture.h"
#include "world/geography/lineage_knowledge.h"

namespace brennic::game {
namespace {

using testing::Kind;

constexpr std::string_view kRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";
constexpr std::string_view kHome = "zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-gawitufowey";
// Differs from kHome in the last word alone, so the two are separate places with nearly the same
// address.
constexpr std::string_view kElsewhere = "zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-geksufowey";
constexpr std::string_view kFarAway = "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-frevumbow-dludupok";

// Dereferences the parse result unchecked, so the text must be a valid address, as the constants
// above are.
Address at(std::string_view latin) { return *Address::from_latin(latin); }

// Builds the same room from the same text each time, which lets a test compare an event's room
// with a fresh call. The width of 9 is odd on purpose of no other value here: half of it is 4 in
// whole numbers, so the middle column is 10 + 4 = 14.
RoomInfo room_at(std::string_view latin) {
    RoomInfo room;
    room.style = RoomStyle::Kind::Home;
    room.address = at(latin);
    room.shape.rect = Rectangle{10, 20, 9, 6};
    return room;
}

// Keeps the observed events as a resource, so that a test can look at them after the frame that
// raised them.
struct Attempts {
    std::vector<PuzzleAttemptedEvent> seen;
};

// A player in a room (or in none), as the observer or as a character whose home is kHome.
struct Panels {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brennic_answer_birth_trade_" + std::to_string(::getpid()));
    testing::OverlayApp t{[](ecs::App& app) {
        app.insert_resource(GeographyResource(Geography{}));
        // A starting origin far from the room's 14, 24, so a camera that was moved cannot be
        // mistaken for one left alone.
        app.insert_resource(CameraProps::at(100, 100));
        app.insert_resource(DebugInfo{});
        app.init_resource<Attempts>();
        // The observer copies the event in order of arrival; the tests use the length of the list
        // as a count of attempts and its back as the latest one.
        app.add_observer<PuzzleAttemptedEvent>(
            [](ecs::Ctx& c, const PuzzleAttemptedEvent& e) { c.res_mut<Attempts>().seen.push_back(e); },
            "record PuzzleAttemptedEvent");
    }};
    ecs::Entity player;

    // Puts the player in the room, adds a Character if embodied, and then runs one frame so that
    // the requested control and modal states are in force before the test's first step. Passing no
    // room leaves the player outside, and embodied = false leaves out the Character component as
    // well as the control state.
    Panels(std::optional<RoomInfo> room, bool embodied = true) {
        player = t.spawn_player_in(std::move(room));
        if (embodied) {
            Character character;
            // The home is what a trade links to the room, so the trade tests need it set to a
            // known place.
            character.home = at(kHome);
            t.world().insert(player, std::move(character));
        }
        t.request(embodied ? ControlState::Character : ControlState::Observer);
        t.request(ModalState(Kind::None));
        t.frame();
    }

    // One frame is enough for the panel to be built, so roots and field text can be read straight
    // after this call.
    void open(ModalState state) {
        t.request(state);
        t.frame();
    }
    // Enter in the panel's field: read by its listener in the same frame.
    void submit(std::string text) {
        // The message is written directly, without going through the field, so the submitted text
        // need not match what the field shows.
        t.world().resource_mut<ecs::Messages<ui::TextInputSubmit>>().write(ui::TextInputSubmit{player, std::move(text)});
        t.frame();
    }
    // Gives the live store: changes made through it count at once, and a test that wants a before
    // and after must copy it.
    Geography& geography() { return t.world().resource_mut<GeographyResource>().get(); }
    CameraProps camera() { return t.world().resource<CameraProps>(); }
    const std::vector<PuzzleAttemptedEvent>& attempts() { return t.world().resource<Attempts>().seen; }
    const std::deque<std::string>& debug_lines() { return t.world().resource<DebugInfo>().messages; }
    // Points into the chat's own list and is null while that is empty. Fetch it again after each
    // frame rather than keeping it, since new messages may move the old ones.
    const ChatMessage* last_chat() {
        const auto& messages = t.world().resource<Chat>().messages;
        return messages.empty() ? nullptr : &messages.back();
    }
    // Yields an empty string both for an empty field and for no field at all, so tests that expect
    // an empty field also check that a panel is open. With several fields the last one visited
    // would win.
    std::string input_text() {
        std::string out;
        t.world().query<const ui::TextInput&>().each([&](const ui::TextInput& in) { out = in.value; });
        return out;
    }
    // The state the requests of the last frame lead to.
    ModalState settled_modal() {
        t.frame();
        return t.modal();
    }
};

TEST(AttemptPuzzle, EveryAnswerAsTypedGoesToTheClueBookAndClosesThePanel) {
    Panels p(room_at(kRoom));
    p.open(Kind::AttemptPuzzle);
    ASSERT_EQ(p.t.modal_roots().size(), 1u);
    // Nothing has been typed yet, so this text is the panel's own suggestion for kRoom.
    EXPECT_EQ(p.input_text(), "fish");
    // The field's own guess, an empty answer and one with quotes and marks, each on its own.
    const std::string answers[] = {"fish", "", "say \"|h~1\""};
    // The log line escapes inner quotes with a backslash, while the event carries the text
    // untouched: say "|h~1" is logged as "say \"|h~1\"". An empty answer still gets its line.
    const std::string lines[] = {"Entered solution: \"fish\"", "Entered solution: \"\"",
                                 "Entered solution: \"say \\\"|h~1\\\"\""};
    for (size_t i = 0; i < std::size(answers); ++i) {
        SCOPED_TRACE("answer '" + answers[i] + "'");
        p.open(Kind::AttemptPuzzle);
        p.submit(answers[i]);
        // The list grows by exactly one per round, which shows that the empty answer counts too
        // and that no answer is sent twice.
        ASSERT_EQ(p.attempts().size(), i + 1);
        EXPECT_EQ(p.attempts().back().text, answers[i]);
        EXPECT_EQ(p.attempts().back().room, room_at(kRoom));
        EXPECT_EQ(p.debug_lines().back(), lines[i]);
        EXPECT_EQ(p.settled_modal().kind, Kind::None);
    }
}

TEST(AttemptPuzzle, OutsideARoomTheAnswerIsDropped) {
    Panels p(std::nullopt);
    p.open(Kind::AttemptPuzzle);
    // The puzzle panel opens even without a room; it is the submission that looks for one and
    // finds nothing to attempt.
    EXPECT_EQ(p.t.modal_roots().size(), 1u) << "the panel does not look at the player";
    p.submit("fish");
    EXPECT_TRUE(p.attempts().empty());
    // With "Start" still the last line, the dropped answer added none of its own.
    EXPECT_EQ(p.debug_lines().back(), "Start");
    EXPECT_EQ(p.settled_modal().kind, Kind::None);
}

TEST(RenameCharacter, TheFieldOffersThePlacesNameElseTheRoomsCharacterWord) {
    const RoomInfo room = room_at(kRoom);
    Panels p(room);
    p.open(Kind::RenameCharacter);
    EXPECT_EQ(p.input_text(), room.address.character_name().to_english());
    // The stored name is set while the first panel is still open. Opening again must therefore
    // rebuild the field from the store, and the single root below shows that the old panel was
    // replaced and not stacked.
    p.geography().set_name(room.address, std::string("Tamsin"));
    p.open(Kind::RenameCharacter);
    EXPECT_EQ(p.input_text(), "Tamsin");
    EXPECT_EQ(p.t.modal_roots().size(), 1u);
}

// Each case runs a birth in a fresh app and compares the Named component with the chat message.
// The lineage comes from the room's place record and decides which message is used: without one
// the chat carries just the name, with one it also carries the settlement word of the lineage's
// home.
TEST(RenameCharacter, TheNameComesWithTheHomeAndTheLineageAndTheChatAnnouncesTheBirth) {
    const Address lineage_home = at(kFarAway);
    struct Case {
        std::string name;
        std::optional<Lineage> lineage;
        std::string chat_key;
        std::vector<std::string> chat_values;
    };
    // Taken from the lineage's address and not from the room's, so a message that named the room's
    // own settlement would fail.
    const std::string settlement_word = lineage_home.division_name(Division::Settlement).to_english();
    // The second name holds marks that could be read as formatting and must reach both the
    // component and the chat unchanged. The empty name is accepted like the others.
    const Case cases[] = {
        {"Wren", std::nullopt, "song:Birth", {"Wren"}},
        {"Wren|n~1", Lineage{lineage_home}, "song:BirthInLineage", {"Wren|n~1", settlement_word}},
        {"", std::nullopt, "song:Birth", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name '" + c.name + "'");
        const RoomInfo room = room_at(kRoom);
        Panels p(room);
        // The lineage has to be in the store before the name is submitted, as the new character
        // copies it from there.
        if (c.lineage) p.geography().set(room.address, [&](Place& place) { place.lineage = c.lineage; });
        p.open(Kind::RenameCharacter);
        p.submit(c.name);
        const Named* named = p.t.world().get<Named>(p.player);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->name, c.name);
        // The room where the character is named becomes its address, which is what the later trade
        // and claim code knows as a home.
        EXPECT_EQ(named->address, std::optional<Address>(room.address));
        EXPECT_EQ(named->lineage, c.lineage);
        ASSERT_NE(p.last_chat(), nullptr);
        EXPECT_EQ(p.last_chat()->key, c.chat_key);
        EXPECT_EQ(p.last_chat()->vars, c.chat_values);
        EXPECT_EQ(p.settled_modal().kind, Kind::None);
    }
}

TEST(RenameCharacter, OutsideARoomNobodyIsNamed) {
    Panels p(std::nullopt);
    p.open(Kind::RenameCharacter);
    // Unlike the puzzle panel, this one needs the room when it opens, because its suggestion is
    // drawn from the room's address.
    EXPECT_TRUE(p.t.modal_roots().empty());
    EXPECT_EQ(p.settled_modal().kind, Kind::None);
    p.open(Kind::RenameCharacter);
    // Counted after the second opening, so that whatever the opening itself says is not blamed on
    // the submission.
    const size_t said = p.t.world().resource<Chat>().messages.size();
    p.submit("Wren");
    EXPECT_EQ(p.t.world().get<Named>(p.player), nullptr);
    EXPECT_EQ(p.t.world().resource<Chat>().messages.size(), said);
}

// The built speciality for each trade: named by the typed text, a storyteller's story the first
// its room's lineage does not know yet.
TEST(NameNewSpeciality, EachTradeBuildsItsOwnSpeciality) {
    Geography geography;
    const RoomInfo room = room_at(kRoom);
    EXPECT_EQ(name_new_speciality::new_speciality(Profession::Storyteller, "Tides", room, geography), std::nullopt)
        << "a storyteller needs the room's lineage";
    geography.set(room.address, [&](Place& place) { place.lineage = Lineage{at(kFarAway)}; });
    Speciality::Storyteller story;
    story.cycle = "Tides";
    // The expected index is worked out from the same geography that is passed to the call, after
    // the lineage was added to it, so both look at the same known stories.
    story.index = LineageKnowledge::new_story_index(Lineage{at(kFarAway)}, geography, "Tides");
    EXPECT_EQ(name_new_speciality::new_speciality(Profession::Storyteller, "Tides", room, geography),
              std::optional<Speciality>(story));
    Speciality::Architect plan;
    plan.name = "Vaults";
    EXPECT_EQ(name_new_speciality::new_speciality(Profession::Architect, "Vaults", room, geography),
              std::optional<Speciality>(plan));
    Speciality::Maker craft;
    // A maker's speciality remembers the room where it arose, and a new one starts with weight 0.
    craft.origin = room.address;
    craft.name = "Lamps";
    craft.weight = 0;
    EXPECT_EQ(name_new_speciality::new_speciality(Profession::Maker, "Lamps", room, geography),
              std::optional<Speciality>(craft));
}

TEST(NameNewSpeciality, AnAcceptedTradeLinksTheHomeMovesTheViewAndReleasesTheCharacter) {
    for (Profession trade : {Profession::Storyteller, Profession::Architect, Profession::Maker}) {
        SCOPED_TRACE(std::string(to_string(trade)));
        const RoomInfo room = room_at(kRoom);
        Panels p(room);
        // The lineage is given to each of the three trades, because the storyteller and the maker
        // are refused in a room without one.
        p.geography().set(room.address, [&](Place& place) { place.lineage = Lineage{at(kFarAway)}; });
        const ModalState state = ModalState::select_speciality(trade);
        p.open(state);
        ASSERT_EQ(p.t.modal_roots().size(), 1u);
        // No name is suggested for a trade, so the field is empty; the root check before it proves
        // that there is a panel at all.
        EXPECT_EQ(p.input_text(), "");
        p.submit("Lamps");
        const std::optional<Speciality> held = p.geography().get(room.address).speciality;
        ASSERT_TRUE(held.has_value());
        const Speciality::Kind expected = trade == Profession::Storyteller ? Speciality::Kind::Storyteller
                                          : trade == Profession::Architect ? Speciality::Kind::Architect
                                                                           : Speciality::Kind::Maker;
        EXPECT_EQ(held->kind(), expected);
        // The link is stored on both places, home to room and room to home, and has to be checked
        // from each end.
        EXPECT_EQ(p.geography().get_link(at(kHome), Link::NpcMoved), std::optional<Address>(room.address));
        EXPECT_EQ(p.geography().get_link(room.address, Link::NpcMoved), std::optional<Address>(at(kHome)));
        // The view goes to 14, 24: half the width of 9 in whole numbers is 4, added to 10, and the
        // row is four above 20.
        EXPECT_EQ(p.camera().origin_x, 10u + 9u / 2);
        EXPECT_EQ(p.camera().origin_y, 20u + 4);
        EXPECT_EQ(p.settled_modal().kind, Kind::None);
        // Read after settled_modal, whose extra frame also lets the requested control state take
        // effect.
        EXPECT_EQ(p.t.control(), ControlState::Observer);
    }
}

TEST(NameNewSpeciality, AStorytellerWithoutALineageChangesNothing) {
    const RoomInfo room = room_at(kRoom);
    Panels p(room);
    p.open(ModalState::select_speciality(Profession::Storyteller));
    // The capture starts after the panel is open, so the text it holds comes from the submission.
    log::Capture capture;
    p.submit("Tides");
    EXPECT_NE(capture.text().find("Input \"Tides\""), std::string::npos) << capture.text();
    // A null result means that not even an empty record was made for the room; together with the
    // empty list of dirty files it shows that the refusal leaves nothing to save.
    EXPECT_EQ(p.geography().find(room.address), nullptr);
    EXPECT_EQ(p.geography().find(at(kHome)), nullptr);
    EXPECT_TRUE(p.geography().dirty_files().empty());
    EXPECT_EQ(p.camera(), CameraProps::at(100, 100));
    EXPECT_EQ(p.settled_modal().kind, Kind::None);
    // The character is released only by an accepted trade, so here the player keeps control.
    EXPECT_EQ(p.t.control(), ControlState::Character);
}

// A speciality the store refuses (a maker in a room without a lineage to learn it, or a room
// that has a trade already) leaves every NpcMoved link as it was: none, a link both ways, or a
// one-sided link of a hand-written file.
TEST(NameNewSpeciality, ARefusedTradePutsTheLinksBackExactly) {
    const Address home = at(kHome), room_address = at(kRoom), elsewhere = at(kElsewhere), far = at(kFarAway);
    enum class Before { Unlinked, LinkedBothWays, LinkedOneWay };
    enum class Refusal { NoLineage, RoomHasATrade };
    for (Before before : {Before::Unlinked, Before::LinkedBothWays, Before::LinkedOneWay}) {
        for (Refusal refusal : {Refusal::NoLineage, Refusal::RoomHasATrade}) {
            // The tens give the link setup and the units the refusal: 21 is LinkedOneWay with
            // RoomHasATrade.
            SCOPED_TRACE(int(before) * 10 + int(refusal));
            const RoomInfo room = room_at(kRoom);
            Panels p(room);
            Geography& g = p.geography();
            if (before == Before::LinkedBothWays) g.replace_link(home, Link::NpcMoved, elsewhere);
            // Here home points to elsewhere, but elsewhere points on to far instead of back.
            // Undoing the trade by linking home and elsewhere as a pair would overwrite that
            // second link, so the old values have to be restored one by one.
            if (before == Before::LinkedOneWay) {
                g.set_single_link(home, Link::NpcMoved, elsewhere);
                g.set_single_link(elsewhere, Link::NpcMoved, far);
            }
            // The lineage is set along with the trade so that the refusal comes from the trade
            // already held and not from a missing lineage.
            if (refusal == Refusal::RoomHasATrade) {
                g.set(room_address, [&](Place& place) {
                    place.lineage = Lineage{far};
                    place.speciality = Speciality(Speciality::Trader{});
                });
            }
            // Reads the link from the four places that could be touched. It looks at the live
            // store on each call, so the same lambda serves for before and after.
            const auto links = [&] {
                return std::vector{g.get_link(home, Link::NpcMoved), g.get_link(room_address, Link::NpcMoved),
                                   g.get_link(elsewhere, Link::NpcMoved), g.get_link(far, Link::NpcMoved)};
            };
            // Taken before the panel opens, so a change made by opening it would show up as well.
            const auto links_before = links();
            const std::optional<Speciality> trade_before = g.get(room_address).speciality;

            p.open(ModalState::select_speciality(Profession::Maker));
            p.submit("Lamps");
            EXPECT_EQ(links(), links_before);
            EXPECT_EQ(g.get(room_address).speciality, trade_before);
            EXPECT_EQ(p.camera(), CameraProps::at(100, 100));
            EXPECT_EQ(p.settled_modal().kind, Kind::None);
            EXPECT_EQ(p.t.control(), ControlState::Character);
        }
    }
}

TEST(NameNewSpeciality, ALockedPlaceRefusesBeforeAnythingIsWritten) {
    const Address home = at(kHome), room_address = at(kRoom), elsewhere = at(kElsewhere);
    // The room, the home, or the home's earlier destination, whose link back would be dropped.
    for (const Address& locked : {room_address, home, elsewhere}) {
        SCOPED_TRACE(locked.to_latin());
        Panels p(room_at(kRoom));
        Geography& g = p.geography();
        g.set(room_address, [&](Place& place) { place.lineage = Lineage{at(kFarAway)}; });
        // Gives home an earlier destination, so that elsewhere takes part in the change. Without
        // this link its lock would have no bearing on the trade.
        g.replace_link(home, Link::NpcMoved, elsewhere);
        // The lock is set last, after the lineage and the link that the setup has to write.
        g.set(locked, [&](Place& place) { place.edit_policy = EditPolicy::password("open sesame"); });
        // A copy and not a reference, because g goes on showing the live store.
        const Geography before = g;

        p.open(ModalState::select_speciality(Profession::Architect));
        p.submit("Vaults");
        EXPECT_EQ(g.live_places(), before.live_places());
        ASSERT_NE(p.last_chat(), nullptr);
        ASSERT_EQ(p.last_chat()->vars.size(), 1u);
        // The refusal names the locked place in the chat, so the player learns which of the three
        // is in the way, but the password must not appear with it.
        EXPECT_NE(p.last_chat()->vars[0].find(locked.to_latin()), std::string::npos);
        EXPECT_EQ(p.last_chat()->vars[0].find("open sesame"), std::string::npos);
        EXPECT_EQ(p.camera(), CameraProps::at(100, 100));
        EXPECT_EQ(p.settled_modal().kind, Kind::None);
    }
}

TEST(NameNewSpeciality, OnlyAnEmbodiedCharacterInARoomTakesUpATrade) {
    struct Case {
        std::optional<RoomInfo> room;
        bool embodied;
    };
    // The first case has a character but no room, the second a room but no character. Each lacks
    // one of the two conditions, so neither can hide behind the other.
    for (const Case& c : {Case{std::nullopt, true}, Case{room_at(kRoom), false}}) {
        SCOPED_TRACE(c.embodied);
        Panels p(c.room, c.embodied);
        p.open(ModalState::select_speciality(Profession::Architect));
        // The panel asks for a room and not for a character: the observer in a room sees it, and
        // the refusal comes at the submission.
        EXPECT_EQ(p.t.modal_roots().size(), c.room ? 1u : 0u);
        p.submit("Vaults");
        // No live place at all means that neither a speciality nor a link was written.
        EXPECT_TRUE(p.geography().live_places().empty());
        EXPECT_EQ(p.settled_modal().kind, Kind::None);
    }
}

// The trades without a panel of their own close at once with a word in the chat, instead of
// leaving the game paused under the room menu with no key that works.
TEST(SelectSpeciality, ATradeWithoutAPanelClosesAtOnce) {
    for (Profession trade : {Profession::Default, Profession::Zoologist, Profession::Portal, Profession::SecretHolder}) {
        SCOPED_TRACE(std::string(to_string(trade)));
        Panels p(room_at(kRoom));
        // Another panel is opened first, so that there is an old one on screen when the trade is
        // selected. An empty list of roots then shows that it was removed and that no new one took
        // its place.
        p.open(ModalState(Kind::AttemptPuzzle));
        ASSERT_EQ(p.t.modal_roots().size(), 1u);
        p.open(ModalState::select_speciality(trade));
        EXPECT_TRUE(p.t.modal_roots().empty()) << "the stale panel goes";
        ASSERT_NE(p.last_chat(), nullptr);
        EXPECT_TRUE(p.last_chat()->is_literal);
        EXPECT_EQ(p.settled_modal().kind, Kind::None);
        // Checked after the extra frame in settled_modal, when the modal state is back to none and
        // the game must be running again.
        EXPECT_FALSE(p.t.physics_paused());
        EXPECT_EQ(p.t.control(), ControlState::Character);
    }
}

}  // namespace
}  // namespace brennic::game
