// The clue book: paging and what the panel shows as tables, then the book run in an app: filled
// from the configuration, its panel's lines, and offers turned into revealed secrets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "core/log.h"
#include "engine/ui/plugin.h"
#include "game/base/camera.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/pause.h"
#include "game/clue/clue.h"
#include "game/messages/messages.h"
#include "game/overlays/overlays.h"
#include "game/shell/game_app.h"
#include "game/sounds/sounds.h"
#include "engine/platform/audio_player.h"

namespace brennic::game {
namespace {

// The dereference needs the text to parse as an address.
const Address kPlace = *Address::from_latin("fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw");
// Built from kPlace, so it must stay below it: constants in one file are initialised from top to
// bottom.
const Address kOther = kPlace.subdivide(Division::Room, 1);

// The clues differ only in their text, which therefore tells the tests which page they see. The
// index is stored unchecked, so that a book can start beyond its end.
ClueBook book_of(size_t clues, size_t index) {
    ClueBook b;
    for (size_t i = 0; i < clues; ++i) b.clues.push_back({kPlace, Puzzle::A, "clue " + std::to_string(i)});
    b.index = index;
    return b;
}

TEST(ClueBookTest, PagingWrapsBothWays) {
    const size_t top = std::numeric_limits<size_t>::max();
    struct Case {
        size_t clues, index;
        size_t left, right;  // the index after one PageLeft, after one PageRight
    };
    // With 3 clues at index 2, the right step finds 2 >= 2 and goes to 0. With no clues, size() -
    // 1 wraps to the largest size, so 0 is not past it and the right step gives 1.
    const Case cases[] = {
        {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 2, 1, 0},
        {3, 7, 6, 0},    // beyond the end after the list shrank: left steps back, right starts over
        {1, 0, 0, 0},
        {0, 0, top, 1},  // no clues: unsigned wrapping, and the panel stays hidden
    };
    for (const Case& c : cases) {
        // Two equal books, so that each direction starts from the case's own index and not from
        // the other's result.
        ClueBook left = book_of(c.clues, c.index), right = book_of(c.clues, c.index);
        left.page_left();
        right.page_right();
        EXPECT_EQ(left.index, c.left) << c.clues << "/" << c.index;
        EXPECT_EQ(right.index, c.right) << c.clues << "/" << c.index;
        // Only the cases without clues can fail here: whatever index paging gives them, the panel
        // must stay hidden.
        EXPECT_FALSE(c.clues == 0 && (left.panel_shown() || right.panel_shown()));
    }
}

TEST(ClueBookTest, WhatThePanelShows) {
    struct Case {
        size_t clues, index;
        bool panel, position;
        std::string clue;
    };
    // Index 1 with one clue is the first value past the end. The position line depends on the
    // number of clues alone, while the panel and its text depend on the index too.
    const Case cases[] = {
        {0, 0, false, false, "|hNo more clues"},
        {1, 0, true, false, "clue 0"},
        {3, 1, true, true, "clue 1"},
        {1, 1, false, false, "|hNo more clues"},  // the shown puzzle was unlocked and the list shrank
    };
    for (const Case& c : cases) {
        const ClueBook b = book_of(c.clues, c.index);
        EXPECT_EQ(b.panel_shown(), c.panel);
        EXPECT_EQ(b.position_shown(), c.position);
        EXPECT_EQ(b.clue_markup(), Markup(c.clue));
    }
    // The page is counted from 1, so index 1 of 3 clues reads as 2 and 3.
    EXPECT_EQ(book_of(3, 1).position_values(), (std::vector<std::string>{"2", "3"}));
    // The hint voice says it.
    const auto spans = book_of(0, 0).clue_markup().spans();
    // Stops the test on a wrong count, since the lines below index the second span.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].voice, Voice::of(Voice::Kind::Hint));
    EXPECT_EQ(spans[1].text, "No more clues");
}

TEST(ClueBookTest, OffersAndTheEvictionLine) {
    RoomInfo room;
    room.address = kPlace;
    room.style = RoomStyle::Kind::Home;
    const SolutionEvent jaunt = clue::jaunt_offer();
    EXPECT_EQ(jaunt.solution, Solution(Solution::Jaunt{}));
    EXPECT_FALSE(jaunt.room);
    const SolutionEvent entered = clue::room_entered_offer(room);
    EXPECT_EQ(entered.solution, Solution(Solution::EnterRoom{RoomCondition::Any{}}));
    EXPECT_EQ(entered.room, room);
    EXPECT_EQ(clue::room_interacted_offer(room).solution, Solution(Solution::InteractWithRoom{RoomCondition::Any{}}));
    // The spaces and the "|~" must come through unchanged, although a bar starts a voice mark in
    // authored markup.
    const SolutionEvent typed = clue::puzzle_attempted_offer(room, " Typed|~ ");
    EXPECT_EQ(typed.solution, Solution(Solution::ProvideSecret{" Typed|~ "}));  // as typed, untrimmed
    EXPECT_EQ(clue::evicted_line(kPlace, Puzzle::C),
              "Evicted an incorrect solution for puzzle C at " + kPlace.to_debug());
}

// ---- in an app

class ClueAppTest : public ::testing::Test {
protected:
    // The configuration, geography and messages are in place before the clue plugin is added. No
    // update runs here, so a test can still change the configuration before the start-up systems
    // see it.
    void SetUp() override {
        app_.init_state(PauseState::Running);
        app_.insert_resource(ConfigResource(dir_.path / "config.ron", Config{}));
        Geography geography;
        // Makes a jaunt the true solution of puzzle A at kPlace. The tests below rely on this when
        // they offer one.
        geography.set(kPlace, [](Place& p) { p.solutions[Puzzle::A] = Solution::Jaunt{}; });
        app_.insert_resource(GeographyResource(std::move(geography)));
        app_.insert_resource(overlays::MessagesHandle{std::make_shared<const brennic::Messages>(brennic::Messages::from_str(kCatalogue))});
        app_.add_plugin(CluePlugin{});
        // The event arrives as an untyped pointer. The cast holds because the observer is
        // registered for this one event type, and the event is copied so that it can be checked
        // after the call.
        app_.world().add_observer<SecretRevealedEvent>(
            [this](ecs::Ctx&, const void* e, ecs::Entity) {
                revealed_.push_back(*static_cast<const SecretRevealedEvent*>(e));
            },
            "test");
    }

    Config& config() { return app_.world().resource_mut<ConfigResource>().config; }
    ecs::World& world() { return app_.world(); }
    template <class Marker>
    ecs::Entity single() {
        // Zero or several matches fail the expectation, but a default entity is still returned, so
        // the helper itself never dereferences an empty result.
        auto one = world().query<ecs::Entity, ecs::With<Marker>>().single();
        EXPECT_TRUE(one);
        return one ? std::get<0>(*one) : ecs::Entity{};
    }
    // The entity must have a ui::Node, as the result of get is dereferenced unchecked.
    bool displayed(ecs::Entity e) { return world().get<ui::Node>(e)->display != ui::Display::None; }
    // Joins the child spans in order, giving an empty string when there are no children. Every
    // child must be a TextSpan.
    std::string spans_of(ecs::Entity e) {
        std::string text;
        if (const auto* children = world().get<ecs::Children>(e))
            for (ecs::Entity child : children->entities) text += world().get<ui::TextSpan>(child)->text;
        return text;
    }

    // Holds the one fixed text these tests need. Its ~1 and ~2 take the values from
    // position_values, so page 2 of 3 clues reads "2 of 3"; the |h mark sets the voice and is not
    // part of the shown text.
    static constexpr const char* kCatalogue = R"(Messages(lang: "en_GB", star_name: "Star", lineage_name: "line",
        professions: {}, actions: {}, action_obstacles: {}, fixed: {"ui:XofY": "|h~1 of ~2"}))";

    // Outlives the app, whose configuration is written into it at the end.
    struct Dir {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("brennic-clue-" + std::to_string(::getpid()));
        Dir() { std::filesystem::create_directories(path); }
        ~Dir() { std::filesystem::remove_all(path); }
    } dir_;
    // Members are destroyed in reverse order, so this must stay declared after dir_ for the
    // directory to be there when the app ends.
    ecs::App app_;
    std::vector<SecretRevealedEvent> revealed_;
};

TEST_F(ClueAppTest, TheBookFollowsTheCurrentPuzzlesAndThePanelItsPage) {
    app_.update(0.0);  // start-up: the panel, and an empty book
    // Looked up once and used after later updates, so the test also relies on the panel keeping
    // its entities and only changing their contents.
    const ecs::Entity root = single<ClueRoot>(), clue = single<ClueTracking>(), index = single<ClueIndexTracking>();
    EXPECT_TRUE(world().resource<ClueBook>().clues.empty());
    EXPECT_FALSE(displayed(root));

    // One puzzle: its clue, without the position line.
    log::start_capture();
    config().secrets.push(kPlace, Puzzle::A, kOther, "|@Jump about");
    // Ends the capture and drops its text, which keeps the log lines of the push out of the test's
    // output.
    log::take_capture();
    app_.update(0.0);
    EXPECT_TRUE(displayed(root));
    // The |@ mark selects a voice and leaves no characters in the span.
    EXPECT_EQ(spans_of(clue), "Jump about");
    EXPECT_FALSE(displayed(index));

    // Three, on the second page: "2 of 3".
    log::start_capture();
    // Same address but different puzzles, so both count as clues of their own, after the first in
    // the order they were pushed.
    config().secrets.push(kOther, Puzzle::B, kOther, "second");
    config().secrets.push(kOther, Puzzle::C, kOther, "third");
    log::take_capture();
    // Set before the update, which then draws the panel for this page; index 1 is the clue
    // "second".
    world().resource_mut<ClueBook>().index = 1;
    app_.update(0.0);
    EXPECT_EQ(world().resource<ClueBook>().clues.size(), 3u);
    EXPECT_EQ(spans_of(clue), "second");
    EXPECT_TRUE(displayed(index));
    EXPECT_EQ(spans_of(index), "2 of 3");

    // A page past the end hides the panel.
    world().resource_mut<ClueBook>().index = 3;
    app_.update(0.0);
    EXPECT_FALSE(displayed(root));
    // The text follows the index even while the panel is hidden.
    EXPECT_EQ(spans_of(clue), "No more clues");
}

TEST_F(ClueAppTest, AnOfferThatSolvesAPuzzleRevealsItAndRebuildsTheWorld) {
    app_.update(0.0);
    log::start_capture();
    config().secrets.push(kPlace, Puzzle::A, kOther, "|@Jump about");
    app_.update(0.0);
    // The rest means nothing unless the puzzle is current, so the test stops here otherwise.
    ASSERT_EQ(world().resource<ClueBook>().clues.size(), 1u);

    // An offer that matches nothing only refreshes the book.
    world().trigger(clue::room_entered_offer(RoomInfo{RoomStyle::Kind::Home, {}, kOther, 0}));
    EXPECT_TRUE(revealed_.empty());
    // No state change may be waiting, since nothing was unlocked.
    EXPECT_FALSE(world().resource<ecs::NextState<PauseState>>().pending);

    // Matches the solution set up in the geography. The checks below run without an update in
    // between, so the offer must be handled within the trigger call itself.
    world().trigger(clue::jaunt_offer());
    log::take_capture();
    ASSERT_EQ(revealed_.size(), 1u);
    EXPECT_EQ(revealed_[0].address, kPlace);
    EXPECT_EQ(revealed_[0].puzzle, Puzzle::A);
    // The rebuild is only requested at this point; the state is still pending until an update
    // applies it.
    EXPECT_EQ(world().resource<ecs::NextState<PauseState>>().pending, PauseState::RebuildNeeded);
    app_.update(0.0);  // the unlocked puzzle leaves the book, whose panel hides
    EXPECT_TRUE(world().resource<ClueBook>().clues.empty());
    EXPECT_FALSE(displayed(single<ClueRoot>()));
}

TEST_F(ClueAppTest, AWronglyRecordedUnlockIsEvictedWithOneErrorLine) {
    // The right solution, but the unlock is made for kOther. Recorded under kPlace below, it
    // cannot prove the puzzle there.
    const Unlock wrong = Solution(Solution::Jaunt{}).get_unlock(kOther, Puzzle::A, kOther);
    // Written straight into the map, because a real offer would record a correct unlock.
    config().secrets.unlocked[PuzzleKey{kPlace, Puzzle::A}] = wrong;
    log::start_capture();
    config().secrets.push(kPlace, Puzzle::A, kOther, "again");
    log::take_capture();
    app_.update(0.0);

    log::start_capture();
    // The text solves nothing; the offer only serves to make the recorded unlocks be checked.
    world().trigger(clue::puzzle_attempted_offer(std::nullopt, "nothing"));
    const std::string out = log::take_capture();
    // Searches for the line, as the captured log may hold other text around it.
    EXPECT_NE(out.find("Evicted an incorrect solution for puzzle A at " + kPlace.to_debug()), std::string::npos)
        << out;
    EXPECT_TRUE(revealed_.empty());
    app_.update(0.0);
    EXPECT_EQ(world().resource<ClueBook>().clues.size(), 1u);  // it stays in the book
}

// In the whole game: a revealed secret asks for a rebuild and plays its tone.
TEST(ClueInTheGame, ARevealedSecretRebuildsTheWorldAndPlaysItsTone) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brennic-clue-game-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block ends the app before the directory is removed, so a configuration written
        // at the end still has its place.
        ecs::App app;
        add_game_plugins(app, {});
        app.insert_resource(ClearColour{});
        app.insert_resource(CameraProps::at(0x80000000u, 0x80000000u));
        Config config;
        log::start_capture();
        config.secrets.push(kPlace, Puzzle::A, kOther, "|@Jump about");
        Geography geography;
        geography.set(kPlace, [](Place& p) { p.solutions[Puzzle::A] = Solution::Jaunt{}; });
        log::take_capture();
        // Inserted after the plugins but before the first update, so the first frame already runs
        // with this puzzle and its solution.
        app.insert_resource(ConfigResource(dir / "config.ron", std::move(config)));
        app.insert_resource(GeographyResource(std::move(geography)));
        app.update(1.0 / 60.0);
        // Counted after the first frame, so that players spawned at start-up belong to the
        // baseline and the tone shows as exactly one more.
        const size_t players = app.world().query<ecs::With<platform::AudioPlayer>>().count();

        log::start_capture();
        app.world().trigger(clue::jaunt_offer());
        log::take_capture();
        EXPECT_EQ(app.world().query<ecs::With<platform::AudioPlayer>>().count(), players + 1);
        EXPECT_EQ(app.world().resource<ecs::NextState<PauseState>>().pending, PauseState::RebuildNeeded);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brennic::game
