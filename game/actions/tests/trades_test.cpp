// Specialities and secrets: adopting moves the home's inhabitant into the room and the origin with
// it, quitting undoes it once, supplies come from unused sources, quests set the first open
// puzzle, and a locked place refuses every edit with the store's reason.
#include "game/actions/trades.h"
#include "game/actions/tests/actions_fixture.h"
#include "game/clue/clue_book.h"

namespace brennic::game {
namespace {

using MK = ModalState::Kind;

class Specialities : public testing::ActionsApp {
protected:
    // The base setup runs first, since the rooms and the player are taken from the app it
    // prepares.
    void SetUp() override {
        ActionsApp::SetUp();
        home = room(0);
        here = room(1);
        // A room at x 40, y 10, 9 wide, with the address of a real room.
        here.shape.rect = Rectangle{40, 10, 9, 6};
        // The player stands in `here` while the character's home is `home`, so there are two
        // different places for an adoption to link.
        spawn_player(here, home.address);
    }
    // Empty when no inhabitant has moved; otherwise the place at the other end of the move.
    std::optional<Address> link(const Address& a) { return places().get_link(a, Link::NpcMoved); }

    RoomInfo home, here;
};

TEST_F(Specialities, AdoptingMovesTheHomeIntoTheRoomAndTheOriginOntoIt) {
    act(Action::Kind::AdoptSpeciality);
    // The move is stored in both directions, so it can be looked up from either place, and
    // quitting has to remove both links.
    EXPECT_EQ(link(home.address), here.address);
    EXPECT_EQ(link(here.address), home.address);
    // The origin lands halfway across and four up: 40 + 9 / 2 = 44 and 10 + 4 = 14.
    EXPECT_EQ(props().origin_x, 44u);
    EXPECT_EQ(props().origin_y, 14u);
    EXPECT_EQ(requested<ControlState>(), ControlState::Observer);
    EXPECT_EQ(requested<PauseState>(), PauseState::RebuildNeeded);
}

TEST_F(Specialities, AdoptingWhereAnotherInhabitantMovedInIsRefused) {
    // Another place already holds the link of this room. The adoption must then leave the home's
    // side unwritten too, and request neither a control state nor a rebuild.
    places().set_single_link(here.address, Link::NpcMoved, room(2).address);
    act(Action::Kind::AdoptSpeciality);
    EXPECT_EQ(link(home.address), std::nullopt);
    EXPECT_EQ(props(), CameraProps::at(0x80000000u, 0x80000000u));
    EXPECT_EQ(requested<ControlState>(), std::nullopt);
    EXPECT_EQ(requested<PauseState>(), std::nullopt);
}

TEST_F(Specialities, QuittingTwiceUndoesTheMoveOnce) {
    act(Action::Kind::AdoptSpeciality);
    // Adopting requested the same two states that quitting will, so they are cleared first;
    // otherwise the checks below would pass on the old requests.
    app.world().resource_mut<ecs::NextState<ControlState>>().pending.reset();
    app.world().resource_mut<ecs::NextState<PauseState>>().pending.reset();

    act(Action::Kind::QuitSpeciality);
    EXPECT_EQ(link(home.address), std::nullopt);
    EXPECT_EQ(link(here.address), std::nullopt);
    EXPECT_TRUE(has_debug_line(home.address.to_debug() + " in " + here.address.to_debug() +
                               " quit speciality, abandoning " + here.address.to_debug()));
    EXPECT_EQ(requested<ControlState>(), ControlState::Observer);
    EXPECT_EQ(requested<PauseState>(), PauseState::RebuildNeeded);

    app.world().resource_mut<ecs::NextState<ControlState>>().pending.reset();
    app.world().resource_mut<ecs::NextState<PauseState>>().pending.reset();
    // The second quit finds no link left. An unchanged line count shows it returned without
    // logging.
    const size_t lines = debug_lines().size();
    act(Action::Kind::QuitSpeciality);
    EXPECT_EQ(debug_lines().size(), lines);
    EXPECT_EQ(requested<ControlState>(), std::nullopt);
    EXPECT_EQ(requested<PauseState>(), std::nullopt);
}

TEST_F(Specialities, LockedPlacesRefuseWithTheStoresReasonAndNothingIsWritten) {
    // The three kinds of lock must behave alike: an adoption passes none of them.
    const EditPolicy policies[] = {EditPolicy::Kind::Locked, EditPolicy::password("open sesame"),
                                   EditPolicy::md5("0123456789abcdef0123456789abcdef")};
    for (const EditPolicy& policy : policies) {
        SCOPED_TRACE(policy.to_string());
        Geography fresh(dir / "world");
        Place locked;
        locked.edit_policy = policy;
        // Loaded records, as from a world-data file: nothing marked changed yet.
        fresh.set(here.address, [&](Place& p) { p = locked; });
        app.world().insert_resource(GeographyResource(std::move(fresh)));
        // Fetched after the new store is in place, because `fresh` has been moved from and the
        // earlier store replaced.
        Geography& g = places();
        // A fresh store: only the records set above.
        app.world().resource_mut<Chat>().messages.clear();
        // Taken after the locked record is set, so the later comparison covers just what the
        // action itself marks.
        const auto dirty = g.dirty_files();

        act(Action::Kind::AdoptSpeciality);
        // Only `here` is locked, yet the home's side is not written either; a half-made move would
        // leave a link with no partner.
        EXPECT_EQ(link(home.address), std::nullopt);
        EXPECT_EQ(places().dirty_files(), dirty) << "nothing more marked for saving";
        EXPECT_EQ(props(), CameraProps::at(0x80000000u, 0x80000000u));
        // The chat is emptied on each pass, so exactly one message must come from this refusal.
        ASSERT_EQ(chat().size(), 1u);
        const ChatMessage& m = chat().front();
        EXPECT_TRUE(m.is_literal);
        // The text is a placeholder filled from `vars`, which keeps the address and the reason out
        // of the markup.
        EXPECT_EQ(m.key, "~1") << "the reason is a value, never markup";
        EXPECT_EQ(m.vars, std::vector<std::string>{"The place " + here.address.to_latin() + " is locked against changes"});
        // The message must not repeat the password of the policy.
        EXPECT_EQ(m.vars.front().find("sesame"), std::string::npos);
    }
}

TEST_F(Specialities, AdoptingAProfessionOpensTheChoiceOnlyWhereNoSpecialityLives) {
    act(Action::adopt_profession(Profession::Botanist));
    // A profession does not settle the speciality by itself; it opens an overlay that carries the
    // profession along.
    EXPECT_EQ(requested<ModalState>(), ModalState::select_speciality(Profession::Botanist));

    app.world().resource_mut<ecs::NextState<ModalState>>().pending.reset();
    // Once the room has a speciality, the same action must not open the choice. The earlier
    // request was cleared so that this can be seen.
    places().set(here.address, [](Place& p) { p.speciality = Speciality::Trader{}; });
    act(Action::adopt_profession(Profession::Botanist));
    EXPECT_EQ(requested<ModalState>(), std::nullopt);
}

TEST_F(Specialities, SupplyTakesEachSourceOnce) {
    act(Action::Kind::SupplySpeciality);  // no speciality: nothing
    EXPECT_TRUE(part<Character>().used_sources.empty());

    Speciality::Botanist botanist;
    // Two sources and three supplies: the first takes (7, 8), the second (9, 10), and the third
    // finds both used.
    botanist.sources = {{7, 8}, {9, 10}};
    places().set(here.address, [&](Place& p) { p.speciality = botanist; });
    act(Action::Kind::SupplySpeciality);
    act(Action::Kind::SupplySpeciality);
    act(Action::Kind::SupplySpeciality);
    // Wrapped in the general type to get the same text as the log lines.
    const Speciality s = botanist;
    EXPECT_TRUE(has_debug_line("Used source (7, 8) to supply " + s.to_string()));
    EXPECT_TRUE(has_debug_line("Used source (9, 10) to supply " + s.to_string()));
    EXPECT_EQ(debug_lines().back(), "No available sources for " + s.to_string());

    // Any other speciality has one source: the room's corner.
    Character c = born_in(home.address);
    // A new character has used nothing yet, so the corner of `here`, (40, 10), is available once;
    // the second call returns nothing.
    EXPECT_EQ(c.consume_source(here, Speciality::Trader{}), (std::pair<int32_t, int32_t>{40, 10}));
    EXPECT_EQ(c.consume_source(here, Speciality::Trader{}), std::nullopt);
}

class Secrets : public testing::ActionsApp {
protected:
    void SetUp() override {
        ActionsApp::SetUp();
        app.insert_resource(Offered{});
        // Keeps a copy of each offered solution, so a test can check both how many were offered
        // and what they held.
        app.add_observer<SolutionEvent>([](ecs::Ctx& c, const SolutionEvent& e) {
            c.res_mut<Offered>().events.push_back(e);
        });
        here = room(0);
        target = room(1);
        spawn_player(here);
    }
    struct Offered {
        std::vector<SolutionEvent> events;
    };
    // Takes the holder by value and moves it into the place, so callers can build it step by step
    // and pass it on.
    void holder(Speciality::SecretHolder h) {
        places().set(here.address, [&](Place& p) { p.speciality = std::move(h); });
    }

    RoomInfo here, target;
};

TEST_F(Secrets, EachQuestSetsItsFirstPuzzleNotYetUnlocked) {
    // Puzzle A of the target is unlocked by a jaunt.
    places().set(target.address, [](Place& p) { p.solutions[Puzzle::A] = Solution::Jaunt{}; });
    // Pushing and then unlocking leaves puzzle A unlocked and the current list empty. Any entry
    // found after SetQuest must therefore come from that action.
    config().secrets.push(target.address, Puzzle::A, here.address, "first");
    config().secrets.unlock_current(places(), std::nullopt, Solution::Jaunt{});
    ASSERT_TRUE(config().secrets.is_unlocked(places(), target.address, Puzzle::A));
    ASSERT_TRUE(config().secrets.current.empty());

    Speciality::SecretHolder h;
    h.target = target.address;
    // The first quest has just puzzle A, already unlocked, so it adds nothing. The second skips A
    // and sets B, which leaves one entry with the text "next".
    h.quests = {{{Puzzle::A, "done"}}, {{Puzzle::A, "done again"}, {Puzzle::B, "next"}}};
    holder(h);
    act(Action::Kind::SetQuest);
    const auto current = config().secrets.get_current();
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0], std::make_tuple(target.address, Puzzle::B, std::string("next")));
}

TEST_F(Secrets, AHolderWithoutATargetSetsNothing) {
    Speciality::SecretHolder h;
    // The puzzle here is open, so the missing target alone is what keeps the list empty.
    h.quests = {{{Puzzle::A, "a"}}};
    holder(h);
    act(Action::Kind::SetQuest);
    EXPECT_TRUE(config().secrets.current.empty());
}

TEST_F(Secrets, UnlockingOffersTheHoldersSolutionOfThatPuzzleOnly) {
    Speciality::SecretHolder h;
    h.solutions[Puzzle::A] = Solution::Jaunt{};
    h.solutions[Puzzle::B] = Solution::Jaunt{};
    holder(h);
    // The holder has solutions for A and B but not C, so nothing is offered; the single event
    // counted later comes from unlocking A.
    act(Action::unlock_puzzle(Puzzle::C));
    EXPECT_TRUE(app.world().resource<Offered>().events.empty());
    act(Action::unlock_puzzle(Puzzle::A));
    const auto& offered = app.world().resource<Offered>().events;
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].solution, Solution(Solution::Jaunt{}));
    // The event also carries the room in which the puzzle was unlocked, which is the holder's own.
    EXPECT_EQ(offered[0].room, std::optional<RoomInfo>(here));
}

}  // namespace
}  // namespace brennic::game
