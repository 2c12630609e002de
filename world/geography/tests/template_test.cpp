#include "world/geography/template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "world/geography/geography.h"
#include "world/geography/tests/geography_test_util.h"
#include "world/geography/secret_register.h"

namespace brennic {
namespace {

using test::kSettlement;
constexpr auto room = &test::settlement_room;

std::vector<Blueprint::Kind> kinds(const std::vector<Blueprint>& list) {
    std::vector<Blueprint::Kind> out;
    for (const Blueprint& b : list) out.push_back(b.kind());
    return out;
}

using K = Blueprint::Kind;

Speciality architect(const std::string& name, std::vector<Blueprint> design) {
    return Speciality::Architect{name, std::nullopt, std::move(design)};
}

class TemplateTest : public testing::Test {
protected:
    void put(const Address& a, std::function<void(Place&)> change) { geography.set(a, change); }
    // A silent run: the cycle cuts log a line each.
    template <class F>
    auto quiet(F f) {
        testing::internal::CaptureStderr();
        auto result = f();
        log = testing::internal::GetCapturedStderr();
        return result;
    }

    Geography geography;
    SecretRegister secrets;
    std::string log;
    const Address here = room("frevumbow-dludupok");
    const Address there = room("frevumbow-pyosfisf");
    const Address family_home = room("kiwiknapew-zamfazsey");
    const Address architect_place = room("glandhitaw-jewuzyapew");
};

TEST_F(TemplateTest, LineageArchitectExpandsTemplates) {
    put(here, [&](Place& p) {
        p.lineage = Lineage{family_home};
        p.interior = {Blueprint::Rock{}, Blueprint::Template{"hall"}};
    });
    put(family_home, [&](Place& p) {
        p.knowledge = Knowledge{};
        p.knowledge->set(Expertise::Architect{"hall"}, architect_place);
    });
    put(architect_place, [&](Place& p) { p.speciality = architect("hall", {Blueprint::Doors{}}); });
    EXPECT_EQ(kinds(collect_blueprints(geography, here, secrets)), (std::vector<K>{K::Rock, K::Doors}));
    EXPECT_EQ(kinds(resolve_template(geography, "hall", here)), std::vector<K>{K::Doors});
}

TEST_F(TemplateTest, SecretInteriorCountsOnlyWhenUnlocked) {
    put(here, [&](Place& p) {
        p.secret_interior = {Blueprint::Grove{}};
        p.interior = {Blueprint::Doors{}};
        p.solutions[Puzzle::A] = Solution::Jaunt{};
    });
    EXPECT_EQ(kinds(collect_blueprints(geography, here, secrets)), std::vector<K>{K::Doors});
    secrets.unlocked[PuzzleKey{here, Puzzle::A}] = Solution(Solution::Jaunt{}).get_unlock(here, Puzzle::A, there);
    EXPECT_EQ(kinds(collect_blueprints(geography, here, secrets)), (std::vector<K>{K::Grove, K::Doors}));
}

TEST_F(TemplateTest, ScriptsAndDescriptionsAreDroppedValuesKept) {
    put(there, [&](Place& p) { p.interior = {Blueprint::Description{"cloned"}, Blueprint::Empty{}}; });
    const auto list = quiet([&] {
        return collect_these_blueprints(geography,
                                        {Blueprint::Script{ScriptKey::Kind::Initial, ScriptState{}},
                                         Blueprint::Description{"a room"}, Blueprint::Values{{{"k", "v"}}},
                                         Blueprint::Clone{there, BuildAlign::end(3)}},
                                        here, secrets);
    });
    EXPECT_EQ(kinds(list), (std::vector<K>{K::Values, K::Empty}));
}

TEST_F(TemplateTest, UnknownTemplatesFallBackToTheFallbackPlace) {
    put(no_source_template(), [&](Place& p) {
        p.interior = {Blueprint::Floored{}};
        p.speciality = architect("ignored", {Blueprint::Roofed{}});
    });
    EXPECT_EQ(kinds(resolve_template(geography, "no such template anywhere", here)), std::vector<K>{K::Floored});
    // A base template whose place is no architect.
    const auto& base = base_templates();
    ASSERT_FALSE(base.empty());
    const auto& [name, source] = *base.begin();
    put(source, [&](Place& p) { p.speciality = Speciality::Trader{}; });
    EXPECT_EQ(kinds(resolve_template(geography, name, here)), std::vector<K>{K::Floored});
    // A lineage that knows the name overrides the base table.
    put(here, [&](Place& p) { p.lineage = Lineage{family_home}; });
    put(family_home, [&](Place& p) {
        p.knowledge = Knowledge{};
        p.knowledge->set(Expertise::Architect{name}, architect_place);
    });
    put(architect_place, [&](Place& p) { p.speciality = architect(name, {Blueprint::Walled{}}); });
    EXPECT_EQ(kinds(resolve_template(geography, name, here)), std::vector<K>{K::Walled});
    // Nothing at the fallback place: nothing at all.
    Geography empty;
    EXPECT_TRUE(resolve_template(empty, "no such template anywhere", here).empty());
}

TEST_F(TemplateTest, CyclesAreCut) {
    // A place cloning itself, and two places cloning each other.
    put(here, [&](Place& p) { p.interior = {Blueprint::Rock{}, Blueprint::Clone{here}}; });
    EXPECT_EQ(kinds(quiet([&] { return collect_blueprints(geography, here, secrets); })), std::vector<K>{K::Rock});
    EXPECT_NE(log.find("again inside itself"), std::string::npos);
    put(here, [&](Place& p) { p.interior = {Blueprint::Rock{}, Blueprint::Clone{there}}; });
    put(there, [&](Place& p) { p.interior = {Blueprint::Doors{}, Blueprint::Clone{here}}; });
    EXPECT_EQ(kinds(quiet([&] { return collect_blueprints(geography, here, secrets); })),
              (std::vector<K>{K::Rock, K::Doors}));
    EXPECT_FALSE(quiet([&] {
        return search_blueprints(geography, here, secrets, [](const Blueprint& b) { return b.kind() == K::Grove; });
    }));

    // An architect's template naming its own template.
    put(here, [&](Place& p) {
        p.lineage = Lineage{family_home};
        p.interior = {Blueprint::Template{"loop"}};
    });
    put(family_home, [&](Place& p) {
        p.knowledge = Knowledge{};
        p.knowledge->set(Expertise::Architect{"loop"}, architect_place);
    });
    put(architect_place, [&](Place& p) {
        p.speciality = architect("loop", {Blueprint::Empty{}, Blueprint::Template{"loop"}});
    });
    EXPECT_EQ(kinds(quiet([&] { return collect_blueprints(geography, here, secrets); })), std::vector<K>{K::Empty});
    EXPECT_EQ(quiet([&] { return search_template_name(geography, here, secrets); }), "loop");

    // A template inside the fallback place's interior would lead back to it.
    put(no_source_template(), [&](Place& p) {
        p.interior = {Blueprint::Floored{}, Blueprint::Template{"also unknown"}};
    });
    const auto fallback = quiet([&] {
        return collect_these_blueprints(geography, {Blueprint::Template{"unknown"}}, there, secrets);
    });
    EXPECT_EQ(kinds(fallback), std::vector<K>{K::Floored});
    EXPECT_NE(log.find("inside the fallback template"), std::string::npos);
    EXPECT_FALSE(quiet([&] {
        return search_these_blueprints(geography, {Blueprint::Template{"unknown"}}, there, secrets,
                                       [](const Blueprint& b) { return b.kind() == K::Grove; });
    }));
}

TEST_F(TemplateTest, SearchOrder) {
    ScriptState first;
    first.line = "first";
    ScriptState second;
    second.line = "second";
    ScriptState secret;
    secret.line = "secret";
    put(here, [&](Place& p) {
        p.interior = {Blueprint::Script{ScriptKey::named("greet"), first}, Blueprint::Doors{},
                      Blueprint::Script{ScriptKey::named("greet"), second},
                      Blueprint::Script{ScriptKey::named("other"), first}};
        p.secret_interior = {Blueprint::Script{ScriptKey::named("greet"), secret}};
        p.solutions[Puzzle::A] = Solution::Jaunt{};
    });
    EXPECT_EQ(get_script_state(geography, here, secrets, ScriptKey::named("greet"))->line, "second");
    EXPECT_FALSE(get_script_state(geography, here, secrets, ScriptKey::Kind::Initial));
    secrets.unlocked[PuzzleKey{here, Puzzle::A}] = Solution(Solution::Jaunt{}).get_unlock(here, Puzzle::A, here);
    EXPECT_EQ(get_script_state(geography, here, secrets, ScriptKey::named("greet"))->line, "secret");
    EXPECT_EQ(get_script_state(geography, here, secrets, ScriptKey::named("other"))->line, "first");

    put(there, [&](Place& p) {
        p.interior = {Blueprint::Template{"a"}, Blueprint::Doors{}, Blueprint::Template{"b"},
                      Blueprint::Description{"plain"}, Blueprint::SvgBackground{"M 0 0"},
                      Blueprint::Values{{{"door", "oak"}}}};
    });
    EXPECT_EQ(search_template_name(geography, there, secrets), "b");
    EXPECT_EQ(search_description(geography, there, secrets), "plain");
    EXPECT_EQ(search_background(geography, there, secrets), "M 0 0");
    EXPECT_EQ(search_values(geography, there, secrets)->at("door"), "oak");
    EXPECT_EQ(search_description(geography, family_home, secrets), std::nullopt);

    // Found through a clone.
    put(family_home, [&](Place& p) { p.interior = {Blueprint::Clone{there}, Blueprint::Rock{}}; });
    EXPECT_EQ(search_description(geography, family_home, secrets), "plain");
}

TEST_F(TemplateTest, Colours) {
    const auto [a_settlement, a_lineage] = get_colours_for(geography, here);
    const auto [b_settlement, b_lineage] = get_colours_for(geography, there);
    auto sorted = [](const RoomPalette& p) {
        std::vector<RoomPalette::Colour> v(p.colours.begin(), p.colours.end());
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(a_settlement), sorted(b_settlement));
    const auto settlement = Address::from_latin(kSettlement);
    EXPECT_EQ(sorted(a_settlement), sorted(RoomPalette::from_address(*settlement)));
    for (const auto& c : a_lineage.colours) EXPECT_EQ(c, (RoomPalette::Colour{0.0f, 1.0f}));

    put(here, [&](Place& p) { p.lineage = Lineage{family_home}; });
    EXPECT_EQ(get_colours_for(geography, here).second, RoomPalette::from_address(family_home));

    // The order is the one the address picks.
    const uint32_t p = static_cast<uint32_t>(room_path(here));
    const uint32_t k = static_cast<uint32_t>(p * 0xB83E72BBu) % 6;
    const RoomPalette base = RoomPalette::from_address(*settlement);
    const size_t first[6] = {0, 0, 1, 1, 2, 2};
    EXPECT_EQ(a_settlement.colours[0], base.colours[first[k]]);
}

}  // namespace
}  // namespace brennic
