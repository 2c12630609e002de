/*
 * Checks what an Expertise grants, how it compares and hashes, and how it is stored and printed.
 * The effect tests build Botanist values from raw species bits and compare the three health
 * changes, while the other kinds have no effect at all. The remaining tests treat all kinds alike:
 * distinct values stay distinct as set keys, the stored text reads back to an equal value, and
 * malformed text gives a specific reader error. Each test builds its own values.
 */
#include "world/base/tests/address_test_util.h"
#include "world/geography/expertise.h"

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <unordered_set>

namespace brennic {
namespace {

using test::latin;

TEST(ExpertiseEffect, BotanistHealthFactorsFromTheThreeGroups) {
    struct Case {
        uint32_t bits;
        float a, b, c;  // health changes 0, 1, 2: groups g, b, r
    };
    // The numbers fit (2 - 4 * sign bit) * set bits * 0.005 for each group of ten bits. 0b011 has
    // two bits and no sign, so 2 * 2 * 0.005 = 0.02. A full group has ten bits and its sign set,
    // so -2 * 10 * 0.005 = -0.1. The sign bit is the third lowest of its group and also counts
    // among the set bits.
    const Case cases[] = {
        {0b111, 0.0f, -0.03f, 0.0f},                      // bit 2 is group b's sign bit
        {0b011, 0.0f, 0.02f, 0.0f},
        {0x3ffu << 10, -0.1f, 0.0f, 0.0f},               // all of g, sign bit 12 set
        {0b11u << 20, 0.0f, 0.0f, 0.02f},
        {0b111u << 20 | 0b1u << 10, 0.01f, 0.0f, -0.03f},
    };
    for (const Case& c : cases) {
        const auto e = Expertise(Expertise::Botanist{Species(c.bits)}).effect();
        ASSERT_TRUE(e);
        ASSERT_EQ(e->health.size(), 3u);
        EXPECT_FLOAT_EQ(e->health[0], c.a) << std::hex << c.bits;
        EXPECT_FLOAT_EQ(e->health[1], c.b) << std::hex << c.bits;
        EXPECT_FLOAT_EQ(e->health[2], c.c) << std::hex << c.bits;
        EXPECT_EQ(e->abilities, ability::from_species(Species(c.bits)));
    }
}

TEST(ExpertiseEffect, ExactSinglePrecisionValue) {
    const auto e = Expertise(Expertise::Botanist{Species(0b111)}).effect();
    ASSERT_TRUE(e);
    // (2 - 4) * 3 * 0.005 in single precision, in that order.
    const float expected = (2.0f - 4.0f * 1.0f) * 3.0f * 0.005f;
    // An exact comparison, where EXPECT_FLOAT_EQ would forgive a few units in the last place.
    // Multiplying in another order or in double precision could round differently.
    EXPECT_EQ(e->health[1], expected);
    EXPECT_TRUE(e->abilities.empty());  // three species are too few for an ability
}

TEST(ExpertiseEffect, EmptySpeciesGivesPositiveZeros) {
    const auto e = Expertise(Expertise::Botanist{Species(0)}).effect();
    ASSERT_TRUE(e);
    for (float h : e->health) {
        EXPECT_EQ(h, 0.0f);
        // EXPECT_EQ treats -0 and +0 as equal, so the sign needs a check of its own. Without set
        // bits the factor is +2, and the product is a positive zero.
        EXPECT_FALSE(std::signbit(h));
    }
    EXPECT_EQ(e->abilities, ability::from_species(Species(0)));
}

TEST(ExpertiseEffect, TopTwoBitsChangeNothing) {
    // Three groups of ten use bits 0 to 29. The mask 0xc0000000 sets bits 30 and 31, which belong
    // to no group.
    const uint32_t bits = 0x12345;
    const auto plain = Expertise(Expertise::Botanist{Species(bits)}).effect();
    const auto top = Expertise(Expertise::Botanist{Species(bits | 0xc0000000u)}).effect();
    EXPECT_EQ(plain->health, top->health);
}

TEST(ExpertiseEffect, OnlyBotanistsHaveOne) {
    // The same species bits would give a Botanist an effect, so the kind decides and not the
    // payload.
    EXPECT_FALSE(Expertise(Expertise::Zoologist{Species(0b111)}).effect());
    EXPECT_FALSE(Expertise(Expertise::Storyteller{"c", 1}).effect());
    EXPECT_FALSE(Expertise(Expertise::Architect{"hall"}).effect());
    EXPECT_FALSE(Expertise(Expertise::Maker{Address::root()}).effect());
    EXPECT_FALSE(Expertise(Expertise::SecretHolder{Address::root()}).effect());
}

TEST(Expertise, DistinctKeys) {
    const Address a = latin("val-vne");
    // Several entries share a payload across kinds, such as species 5 or the text val-vne. They
    // stay apart only if the kind takes part in equality.
    const std::vector<Expertise> all = {
        Expertise::Storyteller{"cycle", 3}, Expertise::Storyteller{"cycle", 4}, Expertise::Storyteller{"other", 3},
        Expertise::Botanist{Species(5)},    Expertise::Zoologist{Species(5)},   Expertise::Architect{"val-vne"},
        Expertise::Maker{a},                Expertise::SecretHolder{a},        Expertise::Maker{Address::root()},
    };
    std::unordered_set<Expertise> set(all.begin(), all.end());
    EXPECT_EQ(set.size(), all.size());
    for (const Expertise& e : all) {
        Expertise copy = e;
        EXPECT_EQ(copy, e);
        // Equal values must have equal hashes, or the lookup on the next line could search the
        // wrong bucket.
        EXPECT_EQ(std::hash<Expertise>{}(copy), std::hash<Expertise>{}(e));
        EXPECT_EQ(set.count(copy), 1u);
    }
}

TEST(Expertise, StoredFormRoundTrips) {
    const Address a = latin("jyak-zeh-val");
    const std::pair<Expertise, std::string> cases[] = {
        {Expertise::Storyteller{"The \"long\" cycle", 3}, "Storyteller(\"The \\\"long\\\" cycle\", 3)"},
        {Expertise::Botanist{Species(1023)}, "Botanist(1023)"},
        {Expertise::Zoologist{Species(0)}, "Zoologist(0)"},
        {Expertise::Architect{"hall"}, "Architect(\"hall\")"},
        {Expertise::Maker{a}, "Maker(\"jyak-zeh-val\")"},
        {Expertise::SecretHolder{a}, "SecretHolder(\"jyak-zeh-val\")"},
    };
    for (const auto& [e, text] : cases) {
        EXPECT_EQ(ron::write_pretty_body(ron::encode(e)), text);
        EXPECT_EQ(ron::from_str<Expertise>(text), e) << text;
    }
    // Requires a case for each kind, so the table has to grow along with Expertise::kCount.
    std::set<Expertise::Kind> kinds;
    for (const auto& [e, text] : cases) kinds.insert(e.kind());
    EXPECT_EQ(kinds.size(), Expertise::kCount);
}

TEST(Expertise, ReaderErrors) {
    // Returns the kind together with the message. A read that succeeds gives Io and "no error",
    // which none of the checks below expect, so it cannot pass unnoticed.
    const auto kind_of = [](const char* text) {
        try {
            ron::from_str<Expertise>(text);
        } catch (const ron::Error& e) {
            return std::make_pair(e.kind(), e.message());
        }
        return std::make_pair(ron::ErrorKind::Io, std::string("no error"));
    };
    auto [k1, m1] = kind_of("Storyteller(\"c\")");
    EXPECT_EQ(k1, ron::ErrorKind::InvalidLength);
    EXPECT_NE(m1.find("tuple variant Expertise::Storyteller with 2 elements"), std::string::npos) << m1;
    auto [k2, m2] = kind_of("Trader(1)");
    EXPECT_EQ(k2, ron::ErrorKind::UnknownVariant);
    EXPECT_NE(m2.find("`Storyteller`, `Botanist`, `Zoologist`, `Architect`, `Maker` or `SecretHolder`"),
              std::string::npos)
        << m2;
    auto [k3, m3] = kind_of("Maker(\"not an address\")");
    EXPECT_EQ(m3, "String value could not be parsed as an address");
    auto [k4, m4] = kind_of("Architect(3)");
    EXPECT_EQ(k4, ron::ErrorKind::InvalidType);
    // Architect takes a text, not an address: an address-like text stays a text.
    EXPECT_EQ(ron::from_str<Expertise>("Architect(\"val\")"), Expertise::Architect{"val"});
    // 4294967296 is 2^32, one more than an unsigned 32-bit value can hold. It is refused rather
    // than wrapped to zero.
    auto [k5, m5] = kind_of("Botanist(4294967296)");
    EXPECT_EQ(k5, ron::ErrorKind::IntegerOutOfRange);
}

TEST(Expertise, DebugForm) {
    EXPECT_EQ(Expertise(Expertise::Storyteller{"c", 3}).to_string(), "Storyteller(\"c\", 3)");
    EXPECT_EQ(Expertise(Expertise::Architect{"hall"}).to_string(), "Architect(\"hall\")");
    // The groups are printed as r, g, b from the highest bits down. 0x1ff in each of them, shifted
    // by 20, 10 and 0, adds up to 0x1ff7fdff.
    EXPECT_EQ(Expertise(Expertise::Botanist{Species(0x1ff7fdff)}).to_string(), "Botanist(0x1ff7fdff (r:1ff g:1ff b:1ff))");
    // The address appears in its own debug form, not as the quoted text used in the stored form.
    EXPECT_EQ(Expertise(Expertise::Maker{latin("val-vne")}).to_string(), "Maker(" + latin("val-vne").to_debug() + ")");
}

TEST(Expertise, Profession) {
    EXPECT_EQ(Expertise(Expertise::Storyteller{"c", 1}).profession(), Profession::Storyteller);
    EXPECT_EQ(Expertise(Expertise::SecretHolder{Address::root()}).profession(), Profession::SecretHolder);
    EXPECT_EQ(Expertise(Expertise::Zoologist{Species(1)}).profession(), Profession::Zoologist);
}

}  // namespace
}  // namespace brennic
