// The build menu's options and its interior line.
#include <gtest/gtest.h>

#include "game/overlays/build_menu.h"

namespace brennic::game {
namespace {

using A = Action::Kind;
using S = RoomStyle::Kind;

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

}  // namespace
}  // namespace brennic::game
