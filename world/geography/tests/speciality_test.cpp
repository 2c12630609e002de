/*
 * Checks the stored text, the accessors and the debug text of a place's speciality. The tests
 * build a value by hand, then compare what it writes or answers; the reading helpers put the
 * implicit-some header in front of the text, so that optional fields can stand bare, without
 * Some(...). Which fields are left out on writing, and which must be there on reading, differs
 * from kind to kind.
 */
#include "world/geography/speciality.h"

#include <gtest/gtest.h>

#include "ron/tests/ron_test_util.h"
#include "world/base/tests/address_test_util.h"

namespace brennic {
namespace {

using S = Speciality;
using test::body;
using test::latin;

// Stored specialities live in files with the implicit-some header.
Speciality read(const std::string& text) { return ron::from_str<Speciality>("#![enable(implicit_some)]\n" + text); }
// Hands back the error itself, so a test can look at its kind and message, which EXPECT_THROW does
// not offer.
ron::Error read_error(const std::string& text) { return test::ron_error([&] { read(text); }, text); }

TEST(Speciality, StoredFormsAndOmissions) {
    struct Case {
        Speciality value;
        std::string text;
    };
    // An absent field is normally left out, as is an empty list. The exceptions are Storyteller,
    // which writes None for cycle and lore, and Maker, which writes None for weight but drops
    // origin, name and lore. Species(0) is a present value, not an absent one, so it is written as
    // 0 while a default Botanist has no species line.
    const Case cases[] = {
        {S::Trader{}, "Trader()"},
        {S::Storyteller{std::nullopt, 0, std::nullopt}, "Storyteller(\n    cycle: None,\n    index: 0,\n    lore: None,\n)"},
        {S::Storyteller{"Tides", 3, "old"}, "Storyteller(\n    cycle: \"Tides\",\n    index: 3,\n    lore: \"old\",\n)"},
        {S::Maker{}, "Maker(\n    weight: None,\n)"},
        {S::Maker{latin("val-vne"), "Smith", std::nullopt, 4},
         "Maker(\n    origin: \"val-vne\",\n    name: \"Smith\",\n    weight: 4,\n)"},
        {S::Botanist{std::nullopt, std::nullopt, Species(0), {}}, "Botanist(\n    species: 0,\n)"},
        {S::Botanist{}, "Botanist()"},
        {S::Botanist{"Fern", std::nullopt, Species(11), {{1, 2}, {4294967295u, 0}}},
         "Botanist(\n    name: \"Fern\",\n    species: 11,\n    sources: [\n        (1, 2),\n        (4294967295, 0),\n    ],\n)"},
        {S::Zoologist{std::nullopt, "lore", std::nullopt}, "Zoologist(\n    lore: \"lore\",\n)"},
        {S::Architect{"Hall", std::nullopt, {Blueprint::Grove{}}},
         "Architect(\n    name: \"Hall\",\n    template: [\n        Grove,\n    ],\n)"},
        {S::Trader{Expertise::Architect{"a"}, std::nullopt}, "Trader(\n    wants: Architect(\"a\"),\n)"},
        {S::SecretHolder{latin("val"), {{Puzzle::B, Solution::Jaunt{}}}, {{{Puzzle::A, "find"}}, {}}},
         "SecretHolder(\n    target: \"val\",\n    solutions: {\n        B: Jaunt,\n    },\n    quests: [\n"
         "        [\n            (A, \"find\"),\n        ],\n        [],\n    ],\n)"},
        {S::Mixologist{std::nullopt, std::nullopt, {{Expertise::Botanist{Species(1)}, 2}}},
         "Mixologist(\n    ingredients: {\n        Botanist(1): 2,\n    },\n)"},
        {S::Navigator{"Nav", std::nullopt, {{3, 4}}}, "Navigator(\n    name: \"Nav\",\n    waypoints: [\n        (3, 4),\n    ],\n)"},
    };
    for (const Case& c : cases) {
        // body gives the text without the header line, which read adds again, so one string serves
        // for both directions.
        EXPECT_EQ(body(c.value), c.text);
        EXPECT_EQ(read(c.text), c.value) << c.text;
    }
}

TEST(Speciality, MapsWithSeveralEntriesRoundTrip) {
    const Speciality s = S::SecretHolder{std::nullopt,
                                         {{Puzzle::A, Solution::Jaunt{}},
                                          {Puzzle::C, Solution::ProvideSecret{"x"}},
                                          {Puzzle::H, Solution::EnterRoom{RoomCondition::Any{}}}},
                                         {}};
    // With several entries the written order is not pinned, so this goes through text and compares
    // values only.
    EXPECT_EQ(read(body(s)), s);
    // Two keys share the Architect kind and differ just in name, so the name must take part in
    // telling keys apart.
    const Speciality m = S::Mixologist{"m", "l", {{Expertise::Architect{"a"}, 1}, {Expertise::Architect{"b"}, 2},
                                                   {Expertise::Storyteller{"c", 1}, 3}}};
    EXPECT_EQ(read(body(m)), m);
}

TEST(Speciality, ReadingRules) {
    // Only index is required, and only for storytellers.
    const Speciality s = read("Storyteller(index: 7)");
    EXPECT_EQ(s, Speciality(S::Storyteller{std::nullopt, 7, std::nullopt}));
    // A storyteller built in code may leave index out; stored text may not.
    const ron::Error missing = read_error("Storyteller(cycle: \"c\")");
    EXPECT_EQ(missing.kind(), ron::ErrorKind::MissingField);
    EXPECT_NE(missing.message().find("`index`"), std::string::npos);

    // The unknown field colour is skipped, not refused.
    EXPECT_EQ(read("Maker(colour: \"red\", weight: 2)"), Speciality(S::Maker{std::nullopt, std::nullopt, std::nullopt, 2}));
    EXPECT_EQ(read_error("Maker(weight: 2, weight: 3)").kind(), ron::ErrorKind::DuplicateField);
    EXPECT_THROW(read("Trader"), ron::Error);  // the parentheses are required
    // 4294967296 is 2^32, one more than a 32-bit unsigned number can hold.
    EXPECT_EQ(read_error("Maker(weight: 4294967296)").kind(), ron::ErrorKind::IntegerOutOfRange);
    EXPECT_EQ(read_error("Maker(origin: \"nowhere!\")").message(), "String value could not be parsed as an address");

    const ron::Error unknown = read_error("Farmer()");
    EXPECT_EQ(unknown.kind(), ron::ErrorKind::UnknownVariant);
    EXPECT_NE(unknown.message().find("`Botanist`, `Zoologist`, `Storyteller`, `Architect`, `Maker`, `Trader`, "
                                     "`SecretHolder`, `Mixologist` or `Navigator`"),
              std::string::npos)
        << unknown.message();

    // Optional speciality of a place: None, Some(...) or bare under the header.
    EXPECT_FALSE(ron::from_str<std::optional<Speciality>>("None"));
    EXPECT_TRUE(ron::from_str<std::optional<Speciality>>("Some(Trader())"));
    EXPECT_TRUE(ron::from_str<std::optional<Speciality>>("#![enable(implicit_some)]\nTrader()"));
    // Without the header a bare value is not taken for a present optional.
    EXPECT_THROW(ron::from_str<std::optional<Speciality>>("Trader()"), ron::Error);
}

TEST(Speciality, NameLoreAndWeight) {
    const Speciality story = S::Storyteller{"Tides", 3, "lore"};
    // A storyteller's name is built from cycle and index, so "Tides" with 3 reads "Tides (3)";
    // with no cycle there is no name.
    EXPECT_EQ(story.name(), "Tides (3)");
    EXPECT_EQ(story.lore(), "lore");
    EXPECT_FALSE(story.weight());
    EXPECT_FALSE(Speciality(S::Storyteller{}).name());

    EXPECT_FALSE(Speciality(S::Maker{}).weight());
    EXPECT_EQ(Speciality(S::Maker{std::nullopt, "m", "l", 9}).weight(), 9u);
    EXPECT_EQ(Speciality(S::Maker{std::nullopt, "m", "l", 9}).name(), "m");

    // For Botanist and Zoologist the weight is the number of one bits in the species: 0b1011 gives
    // 3 and 0xffffffff gives 32. Species(0) therefore weighs 0, which is not the same as the empty
    // result when no species is set.
    EXPECT_EQ(Speciality(S::Botanist{std::nullopt, std::nullopt, Species(0), {}}).weight(), 0u);
    EXPECT_FALSE(Speciality(S::Botanist{}).weight());
    EXPECT_EQ(Speciality(S::Botanist{std::nullopt, std::nullopt, Species(0b1011), {}}).weight(), 3u);
    EXPECT_EQ(Speciality(S::Zoologist{std::nullopt, std::nullopt, Species(0xffffffffu)}).weight(), 32u);
    EXPECT_EQ(Speciality(S::Zoologist{"z", "l", std::nullopt}).name(), "z");
    EXPECT_EQ(Speciality(S::Zoologist{"z", "l", std::nullopt}).lore(), "l");

    // These keep name and lore fields that the accessors do not show.
    for (const Speciality& s : {Speciality(S::Architect{"a", "l", {}}), Speciality(S::Mixologist{"a", "l", {}}),
                                Speciality(S::Navigator{"a", "l", {}})}) {
        EXPECT_FALSE(s.name()) << s.to_string();
        EXPECT_FALSE(s.lore()) << s.to_string();
        EXPECT_FALSE(s.weight()) << s.to_string();
    }
    EXPECT_FALSE(Speciality(S::Trader{}).name());
    EXPECT_FALSE(Speciality(S::SecretHolder{}).lore());
}

TEST(Speciality, Expertise) {
    const Address a = latin("val-vne");
    // An expertise carries just the identifying fields: the species, the cycle with its index, the
    // architect's name, or the maker's origin.
    EXPECT_EQ(Speciality(S::Botanist{std::nullopt, std::nullopt, Species(5), {}}).expertise(),
              Expertise::Botanist{Species(5)});
    EXPECT_EQ(Speciality(S::Zoologist{std::nullopt, std::nullopt, Species(5)}).expertise(),
              Expertise::Zoologist{Species(5)});
    EXPECT_EQ(Speciality(S::Storyteller{"c", 2, std::nullopt}).expertise(), (Expertise::Storyteller{"c", 2}));
    EXPECT_EQ(Speciality(S::Architect{"n", std::nullopt, {}}).expertise(), Expertise::Architect{"n"});
    EXPECT_EQ(Speciality(S::Maker{a, std::nullopt, std::nullopt, std::nullopt}).expertise(), Expertise::Maker{a});
    // The first five lack their identifying field. SecretHolder, Mixologist and Navigator have
    // fields filled in and still give nothing, so the kind decides there, not a gap in the data.
    for (const Speciality& s : {Speciality(S::Botanist{}), Speciality(S::Zoologist{}), Speciality(S::Storyteller{}),
                                Speciality(S::Architect{}), Speciality(S::Maker{}), Speciality(S::Trader{}),
                                Speciality(S::SecretHolder{a, {}, {}}), Speciality(S::Mixologist{"m", {}, {}}),
                                Speciality(S::Navigator{"n", {}, {}})})
        EXPECT_FALSE(s.expertise()) << s.to_string();
}

TEST(Speciality, DebugText) {
    // Unlike the stored form, debug text shows absent fields as None and wraps present optionals
    // in Some.
    EXPECT_EQ(Speciality(S::Trader{}).to_string(), "Trader { wants: None, provides: None }");
    EXPECT_EQ(Speciality(S::Storyteller{"c", 3, std::nullopt}).to_string(),
              "Storyteller { cycle: Some(\"c\"), index: 3, lore: None }");
    EXPECT_EQ(Speciality(S::Architect{"a", std::nullopt, {Blueprint::Template{"hall"}}}).to_string(),
              "Architect { name: Some(\"a\"), lore: None, template: [Template(hall at 0,<0)] }");
    EXPECT_EQ(Speciality(S::Botanist{std::nullopt, std::nullopt, Species(1), {{1, 2}}}).to_string(),
              "Botanist { name: None, lore: None, species: Some(0x00000001 (r:000 g:000 b:001)), sources: [(1, 2)] }");
}

TEST(Speciality, CopyIsDeep) {
    Speciality a = S::Architect{"a", std::nullopt, {Blueprint::Template{"hall"}}};
    Speciality b = a;
    // Changes a name two levels down, inside a blueprint in the copy's list. If the copy shared
    // that list or its blueprints, the original would read "other" too.
    b.get_if<S::Architect>()->template_[0].get_if<Blueprint::Template>()->name = "other";
    EXPECT_EQ(a.get_if<S::Architect>()->template_[0], Blueprint(Blueprint::Template{"hall"}));
}

}  // namespace
}  // namespace brennic
