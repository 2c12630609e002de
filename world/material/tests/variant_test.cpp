/*
 * Checks the variant algorithms, which choose a number for a cell, and the variants, which turn
 * that number into a tile offset and a flip. The choice takes a draw a, the cell position and the
 * variants of the previous cells in x and y; expected values are worked out by hand or recomputed
 * in the test. The Truchet tests also use the shared table from truchet.ron, so they depend on the
 * shipped data. The last groups cover the text forms and the limits that are enforced while
 * reading.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fatal.h"
#include "world/material/variant.h"

namespace brennic {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Collects the numbers in listing order and checks on the way that each variant carries the
// algorithm it came from.
std::vector<uint64_t> indices(const VariantAlgorithm& a) {
    std::vector<uint64_t> out;
    for (const Variant& v : a.all_variants()) {
        EXPECT_EQ(v.algorithm, a);
        out.push_back(v.i);
    }
    return out;
}

TEST(VariantAlgorithmTest, AllVariantsFollowTheFamily) {
    EXPECT_THAT(indices(VariantAlgorithm::Fixed()), ElementsAre(0));
    // An AnyOf number is tile * 256 + flip bits, so two tiles with an optional H give 0 and 1,
    // then 256 and 257.
    EXPECT_THAT(indices(VariantAlgorithm::AnyOf(2, Flip::H())), ElementsAre(0, 1, 256, 257));
    EXPECT_THAT(indices(VariantAlgorithm::AnyOf(2, Flip::HV())), ElementsAre(0, 1, 2, 3, 256, 257, 258, 259));
    // D is bit 4, so the flips are the subsets of the mask, 0 and 4, and not the range from 0 to
    // 4.
    EXPECT_THAT(indices(VariantAlgorithm::AnyOf(1, Flip::D())), ElementsAre(0, 4));
    // No tiles means no variants, even though flips are allowed.
    EXPECT_TRUE(indices(VariantAlgorithm::AnyOf(0, Flip::HV())).empty());
    EXPECT_THAT(indices(VariantAlgorithm::Wang8()), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
    EXPECT_THAT(indices(VariantAlgorithm::Truchet({0, 1})), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
    // Each Wang1 tile has eight numbers, so two tiles give 2 * 8 = 16, ending at 15.
    EXPECT_EQ(indices(VariantAlgorithm::Wang1(2)).size(), 16u);
    EXPECT_EQ(indices(VariantAlgorithm::Wang1(2)).back(), 15u);
}

TEST(VariantTest, NumberDrawsTileOffsetAndFlip) {
    struct Case {
        VariantAlgorithm alg;
        uint64_t i;
        uint64_t offset;
        Flip flip;
    };
    const Flip H = Flip::H(), V = Flip::V(), D = Flip::D();
    // The families pack the number differently. Wang1 splits 13 into 1 * 8 + 5, tile 1 with
    // orientation 5. Truchet splits 5 into 1 * 4 + 1, tile 1 with V. AnyOf splits 258 into 1 * 256
    // + 2, tile 1 with flip bits 2, which is V. Wang8 uses the whole number as the tile offset and
    // does not flip.
    const Case cases[] = {
        {VariantAlgorithm::Fixed(), 0, 0, Flip{}},
        {VariantAlgorithm::Wang1(2), 13, 1, V ^ D},
        {VariantAlgorithm::Wang1(2), 1, 0, H ^ D},
        {VariantAlgorithm::Wang1(2), 6, 0, H ^ V ^ D},
        {VariantAlgorithm::Truchet({0, 0}), 5, 1, V},
        {VariantAlgorithm::Truchet({0, 0}), 3, 0, Flip::HV()},
        {VariantAlgorithm::Wang8(), 6, 6, Flip{}},
        {VariantAlgorithm::AnyOf(2, Flip::HV()), 258, 1, V},
    };
    for (const Case& c : cases) {
        const Variant v{c.alg, c.i};
        EXPECT_EQ(v.tile_offset(), c.offset) << v.to_string();
        EXPECT_EQ(v.flip(), c.flip) << v.to_string();
    }
}

TEST(VariantAlgorithmTest, ChooseWang8MatchesNeighbours) {
    const VariantAlgorithm w = VariantAlgorithm::Wang8();
    EXPECT_EQ(w.choose(3, 0, 0, std::nullopt, std::nullopt).i, 1u);
    // The left neighbour 4 leaves the candidates 4 to 7, and the index (-1) mod 4 = 3 picks the
    // last one.
    EXPECT_EQ(w.choose(1, 0, 0, Variant{w, 4}, std::nullopt).i, 7u);
    // Only prev_y, odd: (0, 1, 4, 5), index (-a) mod 4.
    EXPECT_EQ(w.choose(2, 0, 0, std::nullopt, Variant{w, 1}).i, 4u);
    // Both: t = 3 in the set, u = 2 even: (6, 7).
    EXPECT_EQ(w.choose(5, 0, 0, Variant{w, 3}, Variant{w, 2}).i, 7u);
    // Both: t = 2 not in the set, u odd: (4, 5).
    EXPECT_EQ(w.choose(4, 0, 0, Variant{w, 2}, Variant{w, 5}).i, 4u);
}

TEST(VariantAlgorithmTest, ChooseWang1AddsTilePartOnlyForSeveralTiles) {
    const VariantAlgorithm one = VariantAlgorithm::Wang1(1);
    const VariantAlgorithm three = VariantAlgorithm::Wang1(3);
    // The draws include both sides of the step from 7 to 8, where a / 8 first becomes non-zero,
    // and the largest 32-bit value.
    for (uint32_t a : {0u, 7u, 8u, 12345u, 0xffffffffu, 0x9e3779b9u}) {
        EXPECT_LT(one.choose(a, 0, 0, std::nullopt, std::nullopt).i, 8u);
        const uint64_t s = (3u * a) % 8;
        // The product wraps at 32 bits before the remainder is taken, so the arithmetic has to
        // stay in uint32_t. For a = 8, s is 24 % 8 = 0 and tile is 3091100347 % 3 = 1, which gives
        // number 8; for a = 7, s is 5 and tile is 0.
        const uint64_t tile = ((a / 8) * 3091100347u) % 3;
        EXPECT_EQ(three.choose(a, 0, 0, std::nullopt, std::nullopt).i, s + 8 * tile) << a;
    }
    // Only prev_x with t = 5 (in the set): (4, 5, 6, 7).
    EXPECT_EQ(one.choose(1, 0, 0, Variant{one, 5}, std::nullopt).i, 7u);
}

TEST(VariantAlgorithmTest, ChooseAnyOf) {
    const VariantAlgorithm plain = VariantAlgorithm::AnyOf(1, Flip{});
    // One tile without flips leaves a single number, so neither the draw nor the cell may matter.
    for (uint32_t a : {0u, 1u, 99u, 0xffffffffu}) EXPECT_EQ(plain.choose(a, 5, 5, std::nullopt, std::nullopt).i, 0u);
    const VariantAlgorithm two = VariantAlgorithm::AnyOf(2, Flip::HV());
    const uint32_t a = 1;
    const uint64_t tile = (a * 3091100347u) % 2;
    // The cast keeps the low byte before the mask of allowed flips is applied. For a = 1 that byte
    // is 256 - 69 = 187, and 3 & 187 is 3; with tile = 1 the expected number is 259.
    const uint64_t flip = 3 & static_cast<uint8_t>(a * (0u - 69u));
    EXPECT_EQ(two.choose(a, 0, 0, std::nullopt, std::nullopt).i, tile * 256 + flip);
}

TEST(TruchetTest, PatternsTileTheWorldAndDrawOnce) {
    const TruchetPattern p{1, 0};  // a three-by-three pattern
    // Coordinates wrap at the pattern size: 4 % 3 = 1 in x, and 5 % 3 = 2 in y on the next line.
    EXPECT_EQ(p.at(1, 0), p.at(4, 0));
    EXPECT_EQ(p.at(0, 2), p.at(3, 5));
    // The number comes from the pattern cell and not from the draw 9.
    EXPECT_EQ(VariantAlgorithm::Truchet(p).choose(9, 4, 0, std::nullopt, std::nullopt).i, p.at(4, 0));

    for (uint64_t tranche : {0u, 2u, 99u}) {
        Rng rng(42);
        // A second generator with the same seed is advanced by one draw. Equal states afterwards
        // prove that from_tranche takes one draw too, even for tranche 99, so later random results
        // do not shift with the table.
        Rng once(42);
        once.next_u64();
        const TruchetPattern q = TruchetPattern::from_tranche(rng, tranche);
        EXPECT_EQ(rng, once);
        EXPECT_EQ(q.tranche, tranche);
        // The pattern bound can be checked only for a tranche that is in the table.
        if (tranche < TRUCHET_PATTERNS().size()) {
            EXPECT_LT(q.pattern, TRUCHET_PATTERNS()[tranche].size());
        }
    }
    // A pattern outside the table reads as 0 instead of failing.
    EXPECT_EQ((TruchetPattern{99, 0}.at(3, 3)), 0u);
}

TEST(TruchetTest, ShippedTableKeepsItsLimits) {
    const TruchetTable& t = TRUCHET_PATTERNS();
    // Other tests name tranches and patterns by number, so a shorter shipped table would change
    // what they see.
    ASSERT_GE(t.size(), 4u);
    for (const auto& tranche : t) {
        ASSERT_FALSE(tranche.empty());
        for (const auto& pattern : tranche) {
            ASSERT_FALSE(pattern.empty());
            for (const auto& row : pattern) {
                ASSERT_FALSE(row.empty());
                // Loading checks for empty parts but not for cell values, so this loop is what
                // holds the shipped cells to 0 to 7, the values with drawings.
                for (uint64_t v : row) EXPECT_LT(v, 8u);
            }
        }
    }
}

TEST(TruchetTest, BrokenLimitsStopAtLoad) {
    const std::filesystem::path path = "somewhere/truchet.ron";
    // In order: a tranche without patterns, a pattern without rows, an empty row after a good one,
    // and an empty tranche after a good one.
    const char* bad[] = {"[[]]", "[[[]]]", "[[[[0, 1], []]]]", "[[[[0]]], []]"};
    for (const char* text : bad) {
        try {
            truchet_table_from_str(text, path);
            ADD_FAILURE() << text;
        } catch (const Fatal& e) {
            EXPECT_THAT(e.what(), StartsWith("Could not read \"somewhere/truchet.ron\": ")) << text;
        }
    }
    try {
        // This text fails in the parser, because cells are unsigned, and not in the limit check;
        // the message must start the same way.
        truchet_table_from_str("[[[[0, -1]]]]", path);
        ADD_FAILURE();
    } catch (const Fatal& e) {
        EXPECT_THAT(e.what(), StartsWith("Could not read \"somewhere/truchet.ron\": "));
    }
    // The nesting is tranche, pattern, row (y), cell (x), so this reads x = 0, y = 1.
    EXPECT_EQ(truchet_table_from_str("[[[[0, 1], [2, 3]]]]", path).at(0).at(0).at(1).at(0), 2u);
}

TEST(FlipTest, TextForm) {
    struct Case {
        const char* text;
        int bits;  // -1: refused
    };
    // Blank text means no flip, and names and hex numbers may be mixed: " 0x1 | V " is 1 | 2 = 3.
    // Lower case, an empty part beside a bar and values above 7 are refused.
    const Case cases[] = {
        {"", 0},       {"   ", 0},    {"H", 1},     {"V", 2},      {"D", 4},  {"HV", 3},
        {"H | D", 5},  {"H|V|D", 7},  {"0x5", 5},   {" 0x1 | V ", 3}, {"X", -1}, {"H |", -1},
        {"| H", -1},   {"H || V", -1}, {"0x", -1},  {"0xg", -1},   {"0x8", -1}, {"0x100", -1},
        {"h", -1},
    };
    for (const Case& c : cases) {
        Flip f;
        // The parser returns its error text, empty on success, and writes the result into f.
        const std::string err = Flip::parse(c.text, f);
        if (c.bits < 0) {
            EXPECT_FALSE(err.empty()) << c.text;
        } else {
            EXPECT_TRUE(err.empty()) << c.text << ": " << err;
            EXPECT_EQ(f.bits, c.bits) << c.text;
        }
    }
    EXPECT_EQ(ron::from_str<Flip>("Flip(\"H | V\")"), Flip::HV());
    EXPECT_EQ(ron::from_str<Flip>("(\"D\")"), Flip::D());
    EXPECT_THROW(ron::from_str<Flip>("Flip(\"0x9\")"), ron::Error);
    EXPECT_EQ(Flip::HV().to_string(), "Flip(H | V)");
    // An empty set has no letters to print, so it falls back to the hex form.
    EXPECT_EQ(Flip{}.to_string(), "Flip(0x0)");
}

TEST(VariantAlgorithmTest, TextForm) {
    using ron::from_str;
    EXPECT_EQ(from_str<VariantAlgorithm>("Fixed"), VariantAlgorithm::Fixed());
    EXPECT_EQ(from_str<VariantAlgorithm>("Wang8"), VariantAlgorithm::Wang8());
    EXPECT_EQ(from_str<VariantAlgorithm>("AnyOf(tiles: 3, flips: Flip(\"H\"))"), VariantAlgorithm::AnyOf(3, Flip::H()));
    // Fields may be left out or unknown: tiles defaults to 1 and flips to none.
    EXPECT_EQ(from_str<VariantAlgorithm>("AnyOf(flips: (\"V\"), other: 1)"), VariantAlgorithm::AnyOf(1, Flip::V()));
    EXPECT_EQ(from_str<VariantAlgorithm>("AnyOf()"), VariantAlgorithm::AnyOf(1, Flip{}));
    EXPECT_EQ(from_str<VariantAlgorithm>("Wang1(4)"), VariantAlgorithm::Wang1(4));
    EXPECT_EQ(from_str<VariantAlgorithm>("Truchet((0, 2))"), VariantAlgorithm::Truchet({0, 2}));
    EXPECT_EQ(from_str<VariantAlgorithm>("Truchet(TruchetPattern(1, 2))"), VariantAlgorithm::Truchet({1, 2}));
    try {
        from_str<VariantAlgorithm>("Truchet((0))");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("tuple struct TruchetPattern with 2 elements"));
    }
    EXPECT_THROW(from_str<VariantAlgorithm>("Truchet((0, 1, 2))"), ron::Error);
    try {
        from_str<VariantAlgorithm>("Wang4");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
        // The message for an unknown name lists the valid ones.
        EXPECT_THAT(e.what(), HasSubstr("`Truchet`"));
    }
    // Sizes from data are bounded so that a row cannot exhaust memory or divide by zero.
    EXPECT_THROW(from_str<VariantAlgorithm>("Wang1(0)"), ron::Error);
    // Together with the case of 256 tiles below, this marks 256 as the largest size accepted.
    EXPECT_THROW(from_str<VariantAlgorithm>("Wang1(257)"), ron::Error);
    EXPECT_THROW(from_str<VariantAlgorithm>("Wang1(18446744073709551615)"), ron::Error);
    EXPECT_THROW(from_str<VariantAlgorithm>("AnyOf(tiles: 100000000000)"), ron::Error);
    EXPECT_EQ(from_str<VariantAlgorithm>("AnyOf(tiles: 256)"), VariantAlgorithm::AnyOf(256, Flip{}));
}

TEST(VariantTest, DebugForms) {
    EXPECT_EQ((Variant{VariantAlgorithm::Wang8(), 3}).to_string(), "Variant { algorithm: Wang8, i: 3 }");
    EXPECT_EQ((Variant{VariantAlgorithm::AnyOf(2, Flip::H()), 1}).to_string(),
              "Variant { algorithm: AnyOf { tiles: 2, flips: Flip(H) }, i: 1 }");
    EXPECT_EQ((Variant{VariantAlgorithm::Truchet({0, 2}), 0}).to_string(),
              "Variant { algorithm: Truchet(TruchetPattern(0, 2)), i: 0 }");
    EXPECT_EQ(VariantAlgorithm::Wang1(2).to_string(), "Wang1(2)");
}

}  // namespace
}  // namespace brennic
