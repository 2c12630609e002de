// Lineages, links, decals and knowledge: the small values of a place record.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/fatal.h"
#include "world/base/tests/address_test_util.h"
#include "world/cave/decal.h"
#include "world/geography/knowledge.h"
#include "world/geography/lineage.h"
#include "world/geography/link.h"

namespace brennic {
namespace {

using test::latin;

TEST(Lineage, StoredForm) {
    const Lineage l{latin("jyak-zeh-val")};
    const std::string text = ron::write_pretty_body(ron::encode(l));
    // A lineage is stored as its bare address text, with no wrapper to tell it from a plain
    // address.
    EXPECT_EQ(text, "\"jyak-zeh-val\"");
    EXPECT_EQ(ron::from_str<Lineage>(text), l);
    try {
        ron::from_str<Lineage>("\"Jyak\"");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        // The message says "lineage", where a bad address inside a decal says "address", so the
        // reader of a broken file learns which kind of value was expected.
        EXPECT_EQ(e.message(), "String value could not be parsed as a lineage");
    }
    try {
        // A number fails by its type, before there is any text to parse as an address.
        ron::from_str<Lineage>("7");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::InvalidType);
    }
    // The display form uses the address's debug form, not the Latin words of the stored form.
    EXPECT_EQ(l.to_string(), "Lineage(" + l.address.to_debug() + ")");
}

TEST(Lineage, EqualExactlyWhenAddressesAre) {
    Address a = latin("val-vne");
    Address b = a;
    EXPECT_EQ(Lineage{a}, Lineage{b});
    b.division = Division::Region;  // same levels, deeper division
    EXPECT_NE(Lineage{a}, Lineage{b});
    EXPECT_NE(Lineage{a}, Lineage{latin("val")});
}

TEST(Link, Reverse) {
    EXPECT_EQ(reverse(Link::Supplies), Link::SuppliedBy);
    EXPECT_EQ(reverse(Link::TeleportsTo), Link::TeleportsFrom);
    // A moved link is its own reverse, unlike the supply and teleport links, which come in pairs.
    EXPECT_EQ(reverse(Link::NpcMoved), Link::NpcMoved);
    // Reversing twice must give back the link. The loop casts 0 to kLinkCount - 1, so it relies on
    // the enum being numbered without gaps from 0.
    for (size_t i = 0; i < kLinkCount; ++i) EXPECT_EQ(reverse(reverse(static_cast<Link>(i))), static_cast<Link>(i));
}

TEST(Link, LinksMapStoredForm) {
    const std::map<Link, Address> links = {{Link::TeleportsFrom, latin("val-vne")}};
    const std::string text = ron::write_pretty_body(ron::encode(links));
    // Link names are written bare as map keys, while the addresses are quoted.
    EXPECT_EQ(text, "{\n    TeleportsFrom: \"val-vne\",\n}");
    EXPECT_EQ((ron::from_str<std::map<Link, Address>>(text)), links);
    try {
        ron::from_str<Link>("Teleports");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
        // The message must list the accepted names in exactly this order, so adding, renaming or
        // moving a link calls for a change here.
        EXPECT_NE(e.message().find("`Supplies`, `SuppliedBy`, `TeleportsFrom`, `TeleportsTo`, `ItemMoved`, "
                                   "`RelicMoved` or `NpcMoved`"),
                  std::string::npos);
    }
}

TEST(Decal, StoredForms) {
    // Each pair is checked both ways. The quote character is escaped while the accented letter is
    // written as it is, and a BuildKey becomes one string of three characters, where the number 0
    // is written as a dot.
    const std::pair<Decal, std::string> cases[] = {
        {Decal::Good{}, "Good"},
        {Decal::Bad{}, "Bad"},
        {Decal::Mystery{}, "Mystery"},
        {Decal::Char{U'\''}, "Char('\\'')"},
        {Decal::Char{U'\u00e9'}, "Char('\u00e9')"},
        {Decal::Build{BuildKey{U'a', U'b', true, 0}}, "Build(\"ab.\")"},
        {Decal::SettlementName{latin("val-vne")}, "SettlementName(\"val-vne\")"},
        {Decal::CharacterName{latin("val")}, "CharacterName(\"val\")"},
        {Decal::Bitchart{7, 9}, "Bitchart(7, 9)"},
    };
    for (const auto& [d, text] : cases) {
        EXPECT_EQ(ron::write_pretty_body(ron::encode(d)), text);
        EXPECT_EQ(ron::from_str<Decal>(text), d) << text;
    }
    // Counts the distinct kinds in the table against kCount, so a kind added to Decal without a
    // row above makes the test fail.
    std::set<Decal::Kind> kinds;
    for (const auto& [d, text] : cases) kinds.insert(d.kind());
    EXPECT_EQ(kinds.size(), Decal::kCount);
    // The display form is looser than the stored one: characters and keys lose their quotes, and
    // addresses appear in debug form. The number 5 in the BuildKey shows as E, the fifth letter.
    const std::pair<Decal, std::string> debug[] = {
        {Decal::Bad{}, "Bad"},
        {Decal::Char{U'x'}, "Char(x)"},
        {Decal::Build{BuildKey{U'x', U'y', true, 5}}, "Build(xyE)"},
        {Decal::CharacterName{latin("val")}, "CharacterName(" + latin("val").to_debug() + ")"},
        {Decal::Bitchart{7, 9}, "Bitchart(7, 9)"},
    };
    for (const auto& [d, text] : debug) EXPECT_EQ(d.to_string(), text);
}

TEST(Decal, ReaderErrors) {
    try {
        ron::from_str<Decal>("Bitchart(7)");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::InvalidLength);
        // The message names the variant and the number of elements it needs, here 2 where the text
        // gives 1.
        EXPECT_NE(e.message().find("tuple variant Decal::Bitchart with 2 elements"), std::string::npos);
    }
    try {
        ron::from_str<Decal>("SettlementName(\"not an address\")");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.message(), "String value could not be parsed as an address");
    }
    try {
        // Two characters are too few for a key; the third, which stands for the number, is
        // missing.
        ron::from_str<Decal>("Build(\"ab\")");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.message(), "String value could not be parsed as a BuildKey");
    }
    EXPECT_THROW(ron::from_str<Decal>("Build(\"abz\")"), ron::Error);  // bad colour: the file fails, no stop
    // 4294967296 is 2^32, one more than 32 bits can hold. It must be refused and not wrap round to
    // 0.
    EXPECT_THROW(ron::from_str<Decal>("Bitchart(4294967296, 1)"), ron::Error);
    EXPECT_THROW(ron::from_str<Decal>("Smudge"), ron::Error);
}

TEST(Decal, DecalsMapKeyedByCell) {
    using Decals = std::map<DecalCell, Decal>;
    // Uses the largest coordinate that fits; the last check below goes one higher and has to fail.
    const Decals decals = {{{4294967295u, 0}, Decal::Bad{}}};
    const std::string text = ron::write_pretty_body(ron::encode(decals));
    EXPECT_EQ(text, "{\n    (4294967295, 0): Bad,\n}");
    EXPECT_EQ(ron::from_str<Decals>(text), decals);
    // A cell is exactly two numbers, so a third is an error and is not ignored.
    EXPECT_THROW(ron::from_str<Decals>("{(1, 2, 3): Bad}"), ron::Error);
    EXPECT_THROW(ron::from_str<Decals>("{(4294967296, 2): Bad}"), ron::Error);
}

TEST(Knowledge, Set) {
    Knowledge k;
    const Address a = latin("val-vne");
    const Address b = latin("val");
    EXPECT_TRUE(k.set(Expertise::Storyteller{"c", 3}, a));
    // The key is already there, so set reports false and leaves the first address in place: get
    // still returns a, not b.
    EXPECT_FALSE(k.set(Expertise::Storyteller{"c", 3}, b));
    EXPECT_EQ(*k.get(Expertise::Storyteller{"c", 3}), a);
    // The index is part of the key: story 4 of the same cycle is a new entry beside story 3.
    EXPECT_TRUE(k.set(Expertise::Storyteller{"c", 4}, b));
    EXPECT_EQ(k.entries.size(), 2u);
    // An absent key gives a null pointer, so callers have to test the result before they
    // dereference it.
    EXPECT_EQ(k.get(Expertise::Architect{"x"}), nullptr);
}

TEST(Knowledge, FromSpeciality) {
    const Address a = latin("val-vne");
    const Knowledge k = Knowledge::from_speciality(Speciality::Storyteller{"c", 3, std::nullopt}, a);
    ASSERT_EQ(k.entries.size(), 1u);
    // The key takes over the cycle and index of the speciality, and the value is the address
    // passed in.
    EXPECT_EQ(*k.get(Expertise::Storyteller{"c", 3}), a);
    try {
        // A default Maker, with all its fields unset, has no expertise to use as a key. This ends
        // in Fatal and not in an empty Knowledge, so callers must not pass such a speciality.
        Knowledge::from_speciality(Speciality::Maker{}, a);
        ADD_FAILURE();
    } catch (const Fatal& e) {
        EXPECT_STREQ(e.what(),
                     "Speciality Maker { origin: None, name: None, lore: None, weight: None } doesn't have "
                     "associated expertise");
    }
    EXPECT_THROW(Knowledge::from_speciality(Speciality::Trader{}, a), Fatal);
}

TEST(Knowledge, StoredForm) {
    EXPECT_EQ(ron::write_pretty_body(ron::encode(Knowledge{})), "{}");
    EXPECT_TRUE(ron::from_str<Knowledge>("{}").entries.empty());
    Knowledge k;
    k.set(Expertise::Maker{latin("val")}, latin("val-vne"));
    k.set(Expertise::Botanist{Species(3)}, latin("val"));
    k.set(Expertise::Storyteller{"c", 1}, latin("val"));
    // Keys of three different kinds must survive as map keys. The values are compared, not the
    // text, so the test fixes no order among the kinds.
    EXPECT_EQ(ron::from_str<Knowledge>(ron::write_pretty_body(ron::encode(k))), k);
    // A later entry for the same key replaces the earlier one.
    const Knowledge dup = ron::from_str<Knowledge>("{Architect(\"a\"): \"val\", Architect(\"a\"): \"val-vne\"}");
    // Reading differs from set here: set keeps the first address for a key, while a file's later
    // entry wins.
    EXPECT_EQ(*dup.get(Expertise::Architect{"a"}), latin("val-vne"));
    // An optional knowledge field: absent and present-but-empty differ.
    EXPECT_TRUE(ron::from_str<std::optional<Knowledge>>("#![enable(implicit_some)]\n{}"));
}

}  // namespace
}  // namespace brennic
