/*
 * Pins down how an address is written, read, navigated, ordered and stored. An address holds a
 * level number per division, counted from the outermost, and a division that says how deep it
 * goes; levels not in use are normally 1. Many checks build the expected address with make() and
 * compare whole objects, so they also cover the unused levels. Fixed examples come first, then
 * seeded random addresses and texts that must survive a round trip through the Latin form, then
 * the ron codecs.
 */
#include "world/base/address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <unordered_set>

#include "core/fatal.h"

namespace brennic {
namespace {

using u128 = unsigned __int128;

// Levels come in from the outermost inwards; those not listed keep the default 1. The division is
// not derived from the number of levels, so the caller must give a matching one.
Address make(Division d, std::initializer_list<u128> levels) {
    Address a;
    size_t k = 0;
    for (u128 l : levels) a.levels[k++] = l;
    a.division = d;
    return a;
}

const Address kJyak = make(Division::Region, {6, 5, 2});

TEST(Address, RootIsAllOnesAtExpanse) {
    const Address root = Address::root();
    EXPECT_EQ(root.division, Division::Expanse);
    for (u128 l : root.levels) EXPECT_EQ(l, 1u);
    EXPECT_EQ(root, Address{});
    EXPECT_EQ(root.to_latin(), "val");
    EXPECT_EQ(room_path(root), 1u);
}

TEST(Address, LatinTextExamples) {
    struct Case {
        Address address;
        const char* latin;
    };
    // The words fit one rule: a word's number is its level XOR the number of the word before it.
    // For {1, 3} that gives val = 1 and vne = 3 ^ 1 = 2; for {1, 1, 2} it gives 1, then 1 ^ 1 = 0,
    // then 2 ^ 0 = 2, vne again. Two equal neighbours would therefore mean a level of 0.
    const Case cases[] = {
        {Address::root(), "val"},
        {make(Division::Realm, {1, 3}), "val-vne"},
        {kJyak, "jyak-zeh-val"},
        {make(Division::Region, {1, 1, 2}), "val--vne"},  // an empty word is the number 0
        {make(Division::Realm, {1, 1}), "val-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.address.to_latin(), c.latin);
        EXPECT_EQ(c.address.to_display(), c.latin);
        EXPECT_EQ(Address::from_latin(c.latin), c.address) << c.latin;
    }
    EXPECT_EQ(kJyak.to_latin_segments(), (std::vector<std::string>{"jyak", "zeh", "val"}));
    EXPECT_EQ(kJyak.to_debug(), "Region(jyak-zeh-val)");
    std::ostringstream os;
    os << kJyak;
    EXPECT_EQ(os.str(), "Region(jyak-zeh-val)");
}

TEST(Address, FromLatinRefusesTextsThatAreNotAddresses) {
    const char* bad[] = {
        "", "-", "x", "-val", "--",            // the first level would be 0
        "val-val", "vne-vne",                  // two equal consecutive words
        "Val", "val-vnE", "val vne", " val",   // upper case, blanks
        "aw", "val-aw", "val-y",               // a tail with nothing before it
        "v\xc3\xa9l", "val!",                   // unknown letters
        "val-vne-val-vne-val-vne-val-vne-val",  // nine words
        "val-vne-val-vne-val-vne-val-vne-val-vne",
        "val-vne-val-vne-val-vne-val-vne-val-vne-val",
        "val-vne-val-vne-val-vne-val-vne-val-vne-val-vne",
    };
    for (const char* text : bad) EXPECT_EQ(Address::from_latin(text), std::nullopt) << '"' << text << '"';
}

TEST(Address, EightWordsReachNone) {
    const auto a = Address::from_latin("val-vne-val-vne-val-vne-val-vne");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->division, Division::None);
    EXPECT_EQ(a->to_latin(), "val-vne-val-vne-val-vne-val-vne");
    for (size_t k = 8; k < Address::kLevels; ++k) EXPECT_EQ(a->levels[k], 1u);
}

TEST(Address, FromLatinAcceptsEveryWordSpelling) {
    // Fillers and digit tails read like the canonical letters; writing back gives the canonical text.
    const auto a = Address::from_latin("xval-vne");
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, make(Division::Realm, {1, 3}));
    EXPECT_EQ(Address::from_latin("k4"), Address::from_latin("kaw"));
}

TEST(Address, RoomPathAppendsEachLevelWithoutItsLeadingBit) {
    // 6, 5 and 2 are 110, 101 and 10 in binary. The path starts at 1 and takes 10, 01 and 0,
    // giving 110010 = 50.
    EXPECT_EQ(room_path(kJyak), 50u);  // 10 . 01 . 0
    EXPECT_EQ(room_path(make(Division::Realm, {1, 3})), 3u);
    // Levels past the division do not count.
    Address deeper = kJyak;
    deeper.levels[5] = 7;
    EXPECT_EQ(room_path(deeper), 50u);
    // None runs through level 7 and ignores levels 8 to 10.
    Address none = make(Division::None, {1, 1, 1, 1, 1, 1, 1, 5});
    none.levels[8] = 3;
    EXPECT_EQ(room_path(none), 5u);
    // Long paths wrap modulo 2^128.
    const Address wide = make(Division::Realm, {u128{1} << 127, u128{3}});
    // The first level appends 127 zeros to the starting 1, which makes 2^127; appending the 1 bit
    // of the second level pushes that out at the top and leaves 1.
    EXPECT_EQ(room_path(wide), 1u);
}

TEST(Address, Subdivide) {
    const Address settlement = make(Division::Settlement, {2, 3, 4, 5, 6});
    const Address room = settlement.subdivide(Division::Room, 1);
    EXPECT_EQ(room.division, Division::Room);
    EXPECT_EQ(room.levels[5], 1u);
    // The bit goes to the end of the level at the target division: 1 becomes 1 * 2 + 1 = 3, and
    // the level in between is left at 1.
    EXPECT_EQ(room.levels[6], 3u);
    const Address same = settlement.subdivide(Division::Settlement, 0);
    // The address's own division is accepted too, and its level is extended: 6 * 2 + 0 = 12.
    EXPECT_EQ(same.levels[4], 12u);
    EXPECT_EQ(same.division, Division::Settlement);
    try {
        settlement.subdivide(Division::District, 0);
        ADD_FAILURE() << "shallower division accepted";
    } catch (const Fatal& e) {
        EXPECT_STREQ(e.what(), "assertion failed: division >= self.division");
    }
}

TEST(Address, Ancestor) {
    EXPECT_EQ(kJyak.ancestor(Division::Expanse).to_latin(), "jyak");
    // Equality with a freshly made address shows that the levels below the new division go back to
    // 1.
    EXPECT_EQ(kJyak.ancestor(Division::Expanse), make(Division::Expanse, {6}));
    EXPECT_EQ(kJyak.ancestor(Division::Realm), make(Division::Realm, {6, 5}));
    EXPECT_EQ(kJyak.ancestor(Division::Region), kJyak);
    EXPECT_EQ(kJyak.ancestor(Division::Room), kJyak);
    EXPECT_EQ(kJyak.ancestor(Division::None), kJyak);
}

TEST(Address, Names) {
    EXPECT_EQ(kJyak.division_name(Division::Expanse).to_latin(), "jyak");
    EXPECT_EQ(kJyak.division_name(Division::Realm).to_latin(), "zeh");
    EXPECT_EQ(kJyak.division_name(Division::Region).to_latin(), "val");
    EXPECT_EQ(Address::root().character_name().to_latin(), "val");
    EXPECT_EQ(kJyak.character_name(), Word::from_number(50));
    const Address wide = make(Division::Realm, {u128{1} << 100, 3});
    // The name is taken from the room path modulo 1000000; the path 50 above is below that and so
    // unchanged.
    EXPECT_EQ(wide.character_name(), Word::from_number(room_path(wide) % 1000000));
}

TEST(Address, OrderByDivisionThenLevels) {
    std::vector<Address> xs = {
        make(Division::Realm, {1, 2}),
        make(Division::Expanse, {u128{1} << 120}),
        make(Division::Realm, {1, 3}),
        make(Division::Expanse, {2}),
        make(Division::Realm, {2, 2}),
        make(Division::None, {1, 1, 1, 1, 1, 1, 1, 2}),
    };
    std::sort(xs.begin(), xs.end());
    const std::vector<Address> sorted = {
        make(Division::Expanse, {2}),
        make(Division::Expanse, {u128{1} << 120}),
        make(Division::Realm, {1, 2}),
        make(Division::Realm, {1, 3}),
        make(Division::Realm, {2, 2}),
        make(Division::None, {1, 1, 1, 1, 1, 1, 1, 2}),
    };
    EXPECT_EQ(xs, sorted);
    // The right side is an optional. An empty one sorts before any address, so the check would
    // fail if the text were refused.
    EXPECT_TRUE(make(Division::Expanse, {~u128{0}}) < Address::from_latin("val-vne"));
    Address deep = kJyak;
    deep.levels[10] = 2;  // levels past the division still decide
    EXPECT_TRUE(kJyak < deep);
}

TEST(Address, HashFollowsEquality) {
    std::unordered_set<Address> set;
    set.insert(kJyak);
    set.insert(*Address::from_latin("jyak-zeh-val"));
    set.insert(kJyak.ancestor(Division::Realm));
    set.insert(make(Division::Realm, {6, 5}));
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE(std::hash<Address>{}(kJyak), std::hash<Address>{}(make(Division::Realm, {6, 5})));
}

Address random_address(std::mt19937_64& gen) {
    Address a;
    const size_t words = 1 + gen() % Address::kMaxWords;
    for (size_t k = 0; k < words; ++k) {
        u128 l = (u128{gen()} << 64) | gen();
        // A random shift of 0 to 127 bits spreads the values over all magnitudes, from a few bits
        // to the full 128.
        l >>= gen() % 128;
        // A level of 0 has no Latin form, so it is replaced by 1.
        a.levels[k] = l == 0 ? 1 : l;
    }
    // One word is Expanse (0), eight are None (7).
    a.division = static_cast<Division>(words - 1);
    return a;
}

TEST(Address, RandomAddressesRoundTripThroughLatin) {
    std::mt19937_64 gen(7);
    for (int i = 0; i < 5000; ++i) {
        const Address a = random_address(gen);
        const std::string latin = a.to_latin();
        const auto read = Address::from_latin(latin);
        ASSERT_TRUE(read) << latin;
        ASSERT_EQ(*read, a) << latin;
        const auto segments = a.to_latin_segments();
        ASSERT_EQ(segments.size(), static_cast<size_t>(a.division) + 1);
        std::string joined = segments[0];
        for (size_t k = 1; k < segments.size(); ++k) joined += "-" + segments[k];
        ASSERT_EQ(joined, latin);
    }
}

TEST(Address, RandomTextNeverCrashes) {
    std::mt19937_64 gen(11);
    // Besides letters, digits and the dash there are a blank, a capital and a lone UTF-8 lead
    // byte, so that malformed input is covered too.
    const std::string alphabet = "kdtfgbpjzvaeiouyslmnrhwxq-4301 A\xc3";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const size_t n = gen() % 40;
        for (size_t j = 0; j < n; ++j) text += alphabet[gen() % alphabet.size()];
        const auto a = Address::from_latin(text);
        if (a) {
            // Whatever reads, its canonical text reads back to the same address.
            ASSERT_EQ(Address::from_latin(a->to_latin()), a) << text;
        }
    }
}

TEST(AddressCodec, StoredAsLatinString) {
    EXPECT_EQ(ron::encode(kJyak), ron::Value::string("jyak-zeh-val"));
    EXPECT_EQ(ron::from_str<Address>("\"jyak-zeh-val\""), kJyak);
    const auto m = ron::from_str<std::map<Address, int>>("{\"val-vne\": 1, \"val\": 2}");
    EXPECT_EQ(m.at(make(Division::Realm, {1, 3})), 1);
    // The text lists val-vne first; the map sorts the root ahead of it because Expanse comes
    // before Realm.
    EXPECT_EQ(m.begin()->first, Address::root());
}

TEST(AddressCodec, BadTextIsAReaderErrorAtTheValue) {
    try {
        ron::from_str<std::vector<Address>>("[\n  \"val\",\n  \"val-val\",\n]");
        ADD_FAILURE() << "accepted";
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::Custom);
        EXPECT_EQ(e.message(), "String value could not be parsed as an address");
        // The refused string stands on the third line of the text, after the bracket and the first
        // element.
        EXPECT_EQ(e.pos().line, 3u);
    }
    EXPECT_THROW(ron::from_str<Address>("42"), ron::Error);
}

TEST(DivisionCodec, BareVariantNames) {
    for (size_t i = 0; i < kDivisionCount; ++i) {
        const auto d = static_cast<Division>(i);
        // This ties the position of a name in kDivisionNames to the enum value, so reordering one
        // without the other fails here.
        EXPECT_EQ(ron::encode(d), ron::Value::ident(std::string(kDivisionNames[i])));
        EXPECT_EQ(ron::from_str<Division>(kDivisionNames[i]), d);
    }
    try {
        ron::from_str<Division>("Continent");
        ADD_FAILURE() << "accepted";
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
    }
    // A quoted string is refused: the codec wants a bare identifier.
    EXPECT_THROW(ron::from_str<Division>("\"Room\""), ron::Error);
}

}  // namespace
}  // namespace brennic
