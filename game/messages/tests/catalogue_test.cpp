// The shipped catalogue against the keys the game uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/fatal.h"
#include "game/messages/catalogue_keys.h"
#include "game/messages/messages.h"

namespace brennic {
namespace {

// Loaded on the first call and shared by the tests after it. If load() throws, the static stays
// unset and the next call tries again.
const Messages& shipped() {
    static const Messages m = Messages::load();
    return m;
}

// Fills `count` values, each a distinct token, and checks that every token shows, that no
// placeholder is left and that the voice marks read. Returns a failure text or empty.
std::string check_filled(const Markup& text, size_t count) {
    std::vector<std::string> values;
    // The count must match the text exactly: "~1 of ~2" with one value stops in with_vars, and
    // with three it fails because "[value 3]" never shows. The tokens hold no tilde or bar, so one
    // found below comes from the text.
    for (size_t i = 1; i <= count; ++i) values.push_back("[value " + std::to_string(i) + "]");
    try {
        const Markup filled = text.with_vars(values);
        const std::string shown = filled.to_string();
        for (const std::string& v : values)
            if (shown.find(v) == std::string::npos) return "does not show " + v + ": " + shown;
        std::string spoken;
        // Searches the spans rather than to_string(), which still holds the voice marks. spans()
        // also throws on an unknown voice, which the catch turns into a failure text.
        for (const TextSpan& s : filled.spans()) spoken += s.text;
        if (spoken.find('~') != std::string::npos) return "shows a tilde: " + spoken;
        if (spoken.find('|') != std::string::npos) return "shows a bar: " + spoken;
    } catch (const Fatal& e) {
        return e.what();
    }
    return {};
}

TEST(CatalogueTest, EveryFixedKeyIsPresentAndFilledByItsCallers) {
    std::set<std::string_view> seen;
    for (const catalogue::FixedKeyUse& use : catalogue::fixed_keys()) {
        EXPECT_TRUE(seen.insert(use.key).second) << use.key << " is listed twice";
        // Tested before get_fixed, whose Fatal would end the test at the first missing key instead
        // of listing them all.
        if (!shipped().fixed.contains(use.key)) {
            ADD_FAILURE() << use.key << " is missing";
            continue;
        }
        EXPECT_EQ(check_filled(shipped().get_fixed(use.key), use.values), "") << use.key;
    }
}

TEST(CatalogueTest, EveryActionAndObstacleIsPresent) {
    for (const Action& a : catalogue::used_actions()) {
        if (!shipped().actions.contains(a)) {
            ADD_FAILURE() << a.to_string() << " is missing";
            continue;
        }
        // Action texts may use their one value or not.
        const Markup text = shipped().get_action(a);
        // Without "~1" the count must be 0, or check_filled would demand a token that the text
        // never shows.
        const bool uses_value = text.to_string().find("~1") != std::string::npos;
        EXPECT_EQ(check_filled(text, uses_value ? catalogue::kActionTextValues : 0), "") << a.to_string();
    }
    // The parts add up to 52; a change to the list of used actions needs a change here too.
    EXPECT_EQ(catalogue::used_actions().size(), 26u + 5 + 5 + 8 + 8);

    for (const ActionObstacle& o : catalogue::used_obstacles()) {
        if (!shipped().action_obstacles.contains(o)) {
            ADD_FAILURE() << o.to_string() << " is missing";
            continue;
        }
        // Shown as they stand: a tilde would show.
        EXPECT_EQ(check_filled(shipped().get_action_obstacle(o), 0), "") << o.to_string();
        // The raw text is searched because filling removes some tildes: "100~" becomes "100" and
        // would pass the check above.
        EXPECT_EQ(shipped().action_obstacles.at(o).find('~'), std::string::npos) << o.to_string();
    }
}

TEST(CatalogueTest, ProfessionLevelsUseOnlyTheirNamedValue) {
    const std::regex named("<([^>]*)>");
    // Walks what the catalogue holds, so a level without a name is not reported here.
    for (const auto& [profession, levels] : shipped().professions) {
        for (const auto& [level, text] : levels) {
            const std::string label = std::string(to_string(profession)) + "/" + std::string(to_string(level));
            // The pattern stops at the first ">", so two placeholders in one text are checked
            // separately.
            for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
                EXPECT_EQ((*it)[1].str(), catalogue::kProfessionLevelValue) << label;
            const Markup filled =
                Markup(text).with_values({{std::string(catalogue::kProfessionLevelValue), "12"}});
            EXPECT_EQ(check_filled(filled, 0), "") << label;
            // with_values writes "?" for a name it has no value for, so a "?" counts as a failure,
            // even one written in the text itself.
            EXPECT_EQ(filled.to_string().find_first_of("<>?"), std::string::npos) << label;
        }
    }
}

}  // namespace
}  // namespace brennic
