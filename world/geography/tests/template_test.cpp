/*
 * Covers turning a place's blueprints into a flat list: clones are replaced by the other place's
 * interior, templates by an architect's design, and the searches walk the same nesting for one
 * wanted element. The tests set up a few places in a fresh geography, run collect, search or
 * resolve calls on them, and where expansion may be cut also read the captured log. The limits
 * matter as much as the results: a cycle is cut where it closes, and a budget stops lists that
 * would grow too long. Room colours are tested at the end.
 */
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
        // The capture has to be alive while f runs, and its text is taken before it goes out of
        // scope.
        brennic::log::Capture capture;
        auto result = f();
        // Replaced on each call, so a check of log sees the latest quiet run only.
        log = capture.text();
        return result;
    }

    Geography geography;
    SecretRegister secrets;
    std::string log;
    // here and there share the settlement kSettlement, which Colours relies on; family_home and
    // architect_place usually play the lineage's home and the architect it knows.
    const Address here = room("frevumbow-dludupok");
    const Address there = room("frevumbow-pyosfisf");
    const Address family_home = room("kiwiknapew-zamfazsey");
    const Address architect_place = room("glandhitaw-jewuzyapew");
};

TEST_F(TemplateTest, LineageArchitectExpandsTemplates) {
    // The name is resolved in three steps: the lineage of here points to family_home, the
    // knowledge there maps the architect "hall" to architect_place, and that place's speciality
    // holds the design.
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
    // The solution alone is not enough: with nothing in the register, the secret part stays out.
    EXPECT_EQ(kinds(collect_blueprints(geography, here, secrets)), std::vector<K>{K::Doors});
    // The unlock was made at there, not at here; it still counts because it is filed under the
    // puzzle's place and letter and carries its own opening address.
    secrets.unlocked[PuzzleKey{here, Puzzle::A}] = Solution(Solution::Jaunt{}).get_unlock(here, Puzzle::A, there);
    // Secret elements go in front of the ordinary ones.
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
    // Of the four given elements, Script and Description vanish and Values stays. The clone brings
    // in the interior of there, where the same filter drops Description and leaves Empty.
    EXPECT_EQ(kinds(list), (std::vector<K>{K::Values, K::Empty}));
}

TEST_F(TemplateTest, UnknownTemplatesFallBackToTheFallbackPlace) {
    put(no_source_template(), [&](Place& p) {
        // The fallback place is made an architect as well, to show that its interior is used and
        // its design is not: the result is Floored, not Roofed.
        p.interior = {Blueprint::Floored{}};
        p.speciality = architect("ignored", {Blueprint::Roofed{}});
    });
    EXPECT_EQ(kinds(resolve_template(geography, "no such template anywhere", here)), std::vector<K>{K::Floored});
    // A base template whose place is no architect.
    const auto& base = base_templates();
    ASSERT_FALSE(base.empty());
    const auto& [name, source] = *base.begin();
    // Any entry of the base table will do; making its place a Trader leaves it with no design to
    // offer, so the name falls back like an unknown one.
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
    // here gives Rock, there gives Doors, and the clone back to here is cut.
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
    // The design is expanded once: Empty is kept and the inner template of the same name is cut.
    EXPECT_EQ(kinds(quiet([&] { return collect_blueprints(geography, here, secrets); })), std::vector<K>{K::Empty});
    // Looks for the template element itself, so the name is found although the collected list no
    // longer has it.
    EXPECT_EQ(quiet([&] { return search_template_name(geography, here, secrets); }), "loop");

    // A template inside the fallback place's interior that leads to the fallback place again.
    put(no_source_template(), [&](Place& p) {
        p.interior = {Blueprint::Floored{}, Blueprint::Template{"also unknown"}};
    });
    // unknown leads to the fallback interior, whose template also leads there. The names differ,
    // so the cycle lies in the place reached, not in the name.
    const auto fallback = quiet([&] {
        return collect_these_blueprints(geography, {Blueprint::Template{"unknown"}}, there, secrets);
    });
    EXPECT_EQ(kinds(fallback), std::vector<K>{K::Floored});
    EXPECT_NE(log.find("Not expanding Template(also unknown at 0,<0) again inside itself"), std::string::npos) << log;
    EXPECT_FALSE(quiet([&] {
        return search_these_blueprints(geography, {Blueprint::Template{"unknown"}}, there, secrets,
                                       [](const Blueprint& b) { return b.kind() == K::Grove; });
    }));
}

// What a cycle cuts depends on the way to it, so a place met again after a cut is expanded again.
TEST_F(TemplateTest, ACutIsNotReusedElsewhere) {
    const Address a = family_home, b = architect_place;
    put(here, [&](Place& p) { p.interior = {Blueprint::Clone{a}, Blueprint::Clone{b}}; });
    put(a, [&](Place& p) { p.interior = {Blueprint::Rock{}, Blueprint::Clone{b}}; });
    put(b, [&](Place& p) { p.interior = {Blueprint::Doors{}, Blueprint::Clone{a}}; });
    // By way of a the list is Rock, Doors, then a is cut; by way of b it is Doors, Rock, then b is
    // cut. Reusing the Doors found for b inside a would lose the last Rock.
    EXPECT_EQ(kinds(quiet([&] { return collect_blueprints(geography, here, secrets); })),
              (std::vector<K>{K::Rock, K::Doors, K::Doors, K::Rock}));
}

TEST_F(TemplateTest, TemplatesInsideTheFallbackPlaceAreExpanded) {
    put(here, [&](Place& p) { p.lineage = Lineage{family_home}; });
    put(family_home, [&](Place& p) {
        p.knowledge = Knowledge{};
        p.knowledge->set(Expertise::Architect{"hall"}, architect_place);
    });
    put(architect_place, [&](Place& p) {
        p.speciality = architect("hall", {Blueprint::Doors{}, Blueprint::Description{"the hall"}});
    });
    put(no_source_template(), [&](Place& p) { p.interior = {Blueprint::Floored{}, Blueprint::Template{"hall"}}; });
    const std::vector<Blueprint> unknown = {Blueprint::Template{"unknown"}};
    // unknown falls back to Floored and "hall", and "hall" is resolved through the lineage of
    // here, the place being built, giving Doors.
    EXPECT_EQ(kinds(quiet([&] { return collect_these_blueprints(geography, unknown, here, secrets); })),
              (std::vector<K>{K::Floored, K::Doors}));
    EXPECT_EQ(log.find("expanding"), std::string::npos) << log;  // no cycle, no cut by the budget
    // Collecting drops Description, but a search still sees it, even inside a template inside the
    // fallback.
    const auto description = quiet([&] {
        return search_these_blueprints(geography, unknown, here, secrets,
                                       [](const Blueprint& b) { return b.kind() == K::Description; });
    });
    ASSERT_TRUE(description);
    EXPECT_EQ(description->get_if<Blueprint::Description>()->text, "the hall");
}

// n + 1 places below `first`, each place i cloning place i + 1 twice: 2^n ways to the last.
std::vector<Address> cloning_chain(Geography& geography, const Address& first, size_t n) {
    std::vector<Address> places = {first};
    for (size_t i = 0; i < n; ++i) places.push_back(places.back().subdivide(Division::Room, 1));
    for (size_t i = 0; i < n; ++i)
        geography.set(places[i], [&](Place& p) { p.interior = {Blueprint::Clone{places[i + 1]}, Blueprint::Clone{places[i + 1]}}; });
    return places;
}

TEST_F(TemplateTest, ChainsOfClonesExpandEachPlaceOnce) {
    const std::vector<Address> places = cloning_chain(geography, here, 20);
    const auto last = [&](std::vector<Blueprint> interior) {
        put(places.back(), [&](Place& p) { p.interior = std::move(interior); });
    };
    // Nothing to collect at the end of a million ways: done without reaching the budget.
    last({Blueprint::Description{"the end"}});
    // 21 places give 2^20 = 1048576 ways to the last one. Going down every one would run into the
    // budget, so what a place yields must be remembered, even when that is nothing.
    EXPECT_TRUE(quiet([&] { return collect_blueprints(geography, here, secrets); }).empty());
    EXPECT_FALSE(quiet([&] { return search_background(geography, here, secrets); }));
    EXPECT_EQ(log.find("expanding"), std::string::npos) << log;  // no cycle, no cut by the budget
    EXPECT_EQ(search_description(geography, here, secrets), "the end");

    // Every way gives its copy.
    last({Blueprint::Rock{}});
    // From index 17 there are three doublings to index 20, so 2 * 2 * 2 = 8 copies.
    EXPECT_EQ(kinds(collect_blueprints(geography, places[17], secrets)), std::vector<K>(8, K::Rock));
    // A million copies: the budget stops them.
    const auto capped = quiet([&] { return collect_blueprints(geography, here, secrets); });
    // The exact length is left open: anything above half the limit and up to it passes.
    EXPECT_LE(capped.size(), kMaxExpandedBlueprints);
    EXPECT_GT(capped.size(), kMaxExpandedBlueprints / 2);
    EXPECT_EQ(std::count(capped.begin(), capped.end(), Blueprint::Rock{}), std::ssize(capped));
    EXPECT_NE(log.find("Stopped expanding the blueprints of " + here.to_debug() + " at 10000 elements"),
              std::string::npos)
        << log;

    // A way back to the start makes every place a cycle, expanded anew each time: the budget
    // stops that too.
    last({Blueprint::Clone{here}});
    // A result that was cut depends on the way to it and cannot be reused, so the remembering
    // above does not help here.
    EXPECT_TRUE(quiet([&] { return collect_blueprints(geography, here, secrets); }).empty());
    EXPECT_NE(log.find("Stopped expanding"), std::string::npos);
    EXPECT_FALSE(quiet([&] { return search_background(geography, here, secrets); }));
    EXPECT_NE(log.find("Stopped expanding"), std::string::npos);
}

TEST_F(TemplateTest, ChainsOfTemplatesExpandEachDesignOnce) {
    // Architects whose design names the next architect's template twice.
    constexpr size_t n = 20;
    // Element i is the home of the architect of template name(i), so names and places must keep
    // the same index.
    std::vector<Address> architects = {architect_place};
    for (size_t i = 0; i < n; ++i) architects.push_back(architects.back().subdivide(Division::Room, 1));
    const auto name = [](size_t i) { return "t" + std::to_string(i); };
    put(here, [&](Place& p) {
        p.lineage = Lineage{family_home};
        p.interior = {Blueprint::Template{name(0)}};
    });
    put(family_home, [&](Place& p) {
        p.knowledge = Knowledge{};
        for (size_t i = 0; i <= n; ++i) p.knowledge->set(Expertise::Architect{name(i)}, architects[i]);
    });
    for (size_t i = 0; i < n; ++i)
        put(architects[i], [&](Place& p) {
            p.speciality = architect(name(i), {Blueprint::Template{name(i + 1)}, Blueprint::Template{name(i + 1)}});
        });
    put(architects[n], [&](Place& p) { p.speciality = architect(name(n), {Blueprint::Script{}}); });
    EXPECT_TRUE(quiet([&] { return collect_blueprints(geography, here, secrets); }).empty());
    EXPECT_FALSE(quiet([&] { return search_values(geography, here, secrets); }));
    EXPECT_EQ(log.find("expanding"), std::string::npos) << log;  // no cycle, no cut by the budget

    put(architects[n], [&](Place& p) { p.speciality = architect(name(n), {Blueprint::Grove{}}); });
    const std::vector<Blueprint> three_from_the_end = {Blueprint::Template{name(n - 3)}};
    // t17 names t18 twice, t18 names t19 twice and t19 names t20 twice: 8 groves.
    EXPECT_EQ(kinds(collect_these_blueprints(geography, three_from_the_end, here, secrets)), std::vector<K>(8, K::Grove));
    const auto capped = quiet([&] { return collect_blueprints(geography, here, secrets); });
    EXPECT_LE(capped.size(), kMaxExpandedBlueprints);
    EXPECT_NE(log.find("Stopped expanding"), std::string::npos) << log;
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
    // Among equals in one interior the last one wins, as a later element overrides an earlier.
    EXPECT_EQ(get_script_state(geography, here, secrets, ScriptKey::named("greet"))->line, "second");
    EXPECT_FALSE(get_script_state(geography, here, secrets, ScriptKey::Kind::Initial));
    secrets.unlocked[PuzzleKey{here, Puzzle::A}] = Solution(Solution::Jaunt{}).get_unlock(here, Puzzle::A, here);
    // The secret interior outranks the ordinary one. In the collected list it comes first, so
    // taking the last match of that list would give "second" instead.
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
    // Nothing has been put at family_home so far, and that gives no value rather than empty text.
    EXPECT_EQ(search_description(geography, family_home, secrets), std::nullopt);

    // Found through a clone.
    put(family_home, [&](Place& p) { p.interior = {Blueprint::Clone{there}, Blueprint::Rock{}}; });
    EXPECT_EQ(search_description(geography, family_home, secrets), "plain");
}

TEST_F(TemplateTest, Colours) {
    const auto [a_settlement, a_lineage] = get_colours_for(geography, here);
    const auto [b_settlement, b_lineage] = get_colours_for(geography, there);
    // Rooms of one settlement share its colours but may order them differently; sorting copies
    // leaves just the set to compare.
    auto sorted = [](const RoomPalette& p) {
        std::vector<RoomPalette::Colour> v(p.colours.begin(), p.colours.end());
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(a_settlement), sorted(b_settlement));
    const auto settlement = Address::from_latin(kSettlement);
    EXPECT_EQ(sorted(a_settlement), sorted(RoomPalette::from_address(*settlement)));
    // Without a lineage the second palette is filled with one fixed colour.
    for (const auto& c : a_lineage.colours) EXPECT_EQ(c, (RoomPalette::Colour{0.0f, 1.0f}));

    put(here, [&](Place& p) { p.lineage = Lineage{family_home}; });
    // The lineage palette comes in its own order, with no reordering by room.
    EXPECT_EQ(get_colours_for(geography, here).second, RoomPalette::from_address(family_home));

    // The order is the one the address picks.
    const uint32_t p = static_cast<uint32_t>(room_path(here));
    // The product wraps to 32 bits, and the remainder 0 to 5 picks one of the six orders of three
    // colours.
    const uint32_t k = static_cast<uint32_t>(p * 0xB83E72BBu) % 6;
    const RoomPalette base = RoomPalette::from_address(*settlement);
    // The orders come in pairs by leading colour, so remainder 3 puts base colour 1 first. Only
    // the lead is checked; the sorted comparison above covers the rest.
    const size_t first[6] = {0, 0, 1, 1, 2, 2};
    EXPECT_EQ(a_settlement.colours[0], base.colours[first[k]]);
}

}  // namespace
}  // namespace brennic
