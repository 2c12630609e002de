// The build menu's options and its interior line.
#include <gtest/gtest.h>

#include "game/overlays/build_menu.h"
#include "game/overlays/tests/menu_fixture.h"

namespace brennic::game {
namespace {

using A = Action::Kind;
using S = RoomStyle::Kind;

// Calls fixed_options directly, so the outcome rests on the control state and the room style
// alone. The style is varied for a character, and the control state for a Home room; either one
// can empty the list.
TEST(BuildMenu, OnlyACharacterInARoomWithAnInteriorGetsTheEditingOptions) {
    const std::vector<A> editing = {A::RenameRoom, A::ReplaceTemplate, A::Leave};
    struct Case {
        ControlState control;
        RoomStyle style;
        std::vector<A> actions;
    };
    const Case cases[] = {
        {ControlState::Character, S::Home, editing},
        {ControlState::Character, S::Monument, editing},
        {ControlState::Character, S::Grove, editing},
        {ControlState::Character, S::Outdoor, {}},
        {ControlState::Character, S::Levels, {}},
        {ControlState::Character, S::Shafts, {}},
        {ControlState::Observer, S::Home, {}},
        {ControlState::None, S::Home, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(to_string(c.control)) + " in " + c.style.to_string());
        std::vector<A> actions;
        // The actions are collected in order and compared as a list, so a changed order fails as
        // much as a missing option does.
        for (const ActionOption& o : build::fixed_options(c.control, c.style)) {
            actions.push_back(o.action.kind);
            EXPECT_EQ(o.voice, Voice::of(Voice::Kind::Prompt));
            EXPECT_FALSE(o.message.has_value());
        }
        EXPECT_EQ(actions, c.actions);
    }
}

TEST(BuildMenu, TheInteriorLineNamesTemplatesClonesAndDesignsOnly) {
    struct Case {
        std::string name;
        std::vector<Blueprint> interior;
        std::string summary;
    };
    // In the mixed case the template appears by its name, the clone and the design by a fixed
    // word, and the rock is left out. The default text depends on the list being empty, not on the
    // summary: a list with nothing but a rock gives a bare "Interior:" with no space after it.
    const std::vector<Case> cases = {
        {"empty", {}, "Default interior"},
        {"mixed",
         {Blueprint{Blueprint::Template{"hall"}}, Blueprint{Blueprint::Clone{}}, Blueprint{Blueprint::Rock{}},
          Blueprint{Blueprint::Design{}}},
         "Interior: hall Clone Design"},
        {"only other kinds", {Blueprint{Blueprint::Rock{}}}, "Interior:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build::interior_summary(c.interior), c.summary);
    }
}

constexpr std::string_view kRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";
// The first five words of kRoom, so this is the settlement the room lies in. kSettlementB differs
// from it in the fifth word and serves as a stranger's lineage.
constexpr std::string_view kSettlementA = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo";
constexpr std::string_view kSettlementB = "fispmeb-blefrogo-powadifesk-zmafnogo-blefrogo";

// Opens the menu in a full app for each case, then checks the options, their obstacles, the action
// that the keys lead to and the modal state after it. The claim is the place's lineage compared
// with the player's: none, equal or different.
TEST(BuildMenuKeys, TheSettlementsClaimDecidesWhatIsOfferedAndAKeyPicksOne) {
    using testing::Kind;
    enum class Claim { None, Foreign, Own };
    struct Case {
        const char* name;
        ControlState control;
        Claim claim;
        std::vector<A> offered;
        size_t blocked;  // the first options shown blocked
        std::vector<SDL_Scancode> keys;
        Action chosen;
        Kind after;
    };
    // A foreign claim still lists the two editing options but blocks them, so key 1 leads to Leave
    // and not to the first line. With an own claim key 2 replaces the template, even with escape
    // in the same tap, while key 4, past the three options, ends in Leave. The observer has no
    // options, and both a number and the return key leave.
    const Case cases[] = {
        {"unclaimed", ControlState::Character, Claim::None, {A::Leave}, 0, {SDL_SCANCODE_1}, A::Leave, Kind::None},
        {"foreign", ControlState::Character, Claim::Foreign, {A::RenameRoom, A::ReplaceTemplate, A::Leave}, 2,
         {SDL_SCANCODE_1}, A::Leave, Kind::None},
        {"own", ControlState::Character, Claim::Own, {A::RenameRoom, A::ReplaceTemplate, A::Leave}, 0,
         {SDL_SCANCODE_2}, A::ReplaceTemplate, Kind::ReplaceTemplate},
        {"own, with escape", ControlState::Character, Claim::Own, {A::RenameRoom, A::ReplaceTemplate, A::Leave}, 0,
         {SDL_SCANCODE_2, SDL_SCANCODE_ESCAPE}, A::ReplaceTemplate, Kind::ReplaceTemplate},
        {"own, beyond the list", ControlState::Character, Claim::Own, {A::RenameRoom, A::ReplaceTemplate, A::Leave},
         0, {SDL_SCANCODE_4}, A::Leave, Kind::None},
        {"observer", ControlState::Observer, Claim::Own, {}, 0, {SDL_SCANCODE_1}, A::Leave, Kind::None},
        {"observer, activate", ControlState::Observer, Claim::Own, {}, 0, {SDL_SCANCODE_RETURN}, A::Leave, Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MenuApp m(testing::room_at(kRoom, S::Home), c.control);
        const Lineage mine{*Address::from_latin(kSettlementA)};
        const Lineage theirs{*Address::from_latin(kSettlementB)};
        Named named;
        named.lineage = mine;
        m.t.world().insert(m.player, named);
        m.geography().set(*Address::from_latin(kRoom), [&](Place& p) {
            // The interior below is set whatever the claim, so the unclaimed room has a record too
            // and merely lacks a lineage in it.
            if (c.claim != Claim::None) p.lineage = c.claim == Claim::Own ? mine : theirs;
            p.interior = {Blueprint::Template{"hall"}};
        });
        m.open(Kind::Build);
        ASSERT_EQ(m.t.modal().kind, Kind::Build);
        std::vector<A> offered;
        for (size_t i = 0; i < m.options().size(); ++i) {
            offered.push_back(m.options()[i].action.kind);
            // Blocked options come first: with blocked = 2 the options at 0 and 1 must have
            // obstacles and the one at 2 none.
            EXPECT_EQ(m.options()[i].obstacles.empty(), i >= c.blocked) << "option " << i + 1;
        }
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(m.panel_shows("Interior: hall"));

        m.tap(c.keys);
        // Compared as a whole list, so that a second action from the same tap would fail, as with
        // a number and escape together.
        EXPECT_EQ(m.recorded().actions, std::vector<Action>{c.chosen});
        EXPECT_EQ(m.debug_lines().back(), "Your action: " + c.chosen.to_string()) << "nothing follows it";
        EXPECT_TRUE(m.recorded().interacted.empty());
        // The chosen action requests the next modal state, which takes effect in this further
        // frame.
        m.t.frame();
        EXPECT_EQ(m.t.modal().kind, c.after);
    }
}

TEST(BuildMenuOpening, WithoutARoomNothingOpens) {
    testing::MenuApp m(std::nullopt, ControlState::Character);
    // An option left over from an earlier menu. Without it the empty list below would prove
    // nothing, since the list could have been empty from the start.
    m.t.world().resource_mut<ActionOptions>().options = {ActionOption::make(A::Leave, Voice{})};
    m.open(testing::Kind::Build);
    EXPECT_TRUE(m.options().empty());
    EXPECT_TRUE(m.t.modal_roots().empty());
    m.t.frame();
    EXPECT_EQ(m.t.modal().kind, testing::Kind::None);
}

}  // namespace
}  // namespace brennic::game
