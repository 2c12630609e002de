/*
 * Checks how materials are looked up, resolved and printed, and how rows of RON text become table
 * entries. Row text goes through materials_from_str, which yields a table keyed by Material. An
 * undecided Build colour has its own entry there, and get_variant_with_neighbours turns it into a
 * colour with a variant whose entry is ready to draw. Some tests build small tables from inline
 * rows, while others use the shared MATERIALS() table and so depend on the shipped materials.ron.
 * The log capture is shared state too, so a test starts it just before the calls it watches.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "core/log.h"
#include "core/file.h"
#include "core/fatal.h"
#include "world/material/material.h"
#include "world/util/asset.h"

namespace brennic {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Serves as a label for error messages: the rows are passed as text, so no such file has to exist.
// The bad-row test expects this path, quoted, in the message.
const std::filesystem::path kPath = "test/materials.ron";

// The text must form a valid key, two characters followed by a colour character, because the parse
// result is dereferenced directly.
BuildKey key(const char* text) { return *BuildKey::parse(text); }

// Adds the list brackets, so a test can pass one row or several separated by commas.
MaterialTable table_of(std::string_view rows) {
    return materials_from_str("[" + std::string(rows) + "]", kPath);
}

TEST(MaterialTableTest, BuiltInEntries) {
    const MaterialTable t;
    // A table made without rows holds the 363 built-in entries; the size checks in the other tests
    // count up from this base.
    EXPECT_EQ(t.size(), 363u);
    EXPECT_EQ(t.oob().tile, 176u);
    // Every built-in entry has its own slot.
    std::unordered_set<uint32_t> seen;
    // Five values of n times three kinds give 15 materials. insert() reports false as soon as two
    // of them share an index.
    for (uint32_t n = 0; n < 5; ++n) {
        for (const Material m : {Material::VeinTolt(n), Material::VeinFima(n), Material::VeinMuot(n)})
            EXPECT_TRUE(seen.insert(MaterialTable::builtin_index(m)).second) << m.to_string();
        // Separate slots may still draw the same tile: VeinTolt shows 197 for each n from 0 to 4.
        EXPECT_EQ(t.find(Material::VeinTolt(n))->tile, 197u);
    }
    EXPECT_EQ(t.find(Material::RkFull(9, 3))->tile, 249u);
    EXPECT_EQ(t.find(Material::RkFull(9, 3))->flip, Flip{});
    EXPECT_EQ(t.find(Material::RkFull(0, 0))->flip, Flip::HV());
    EXPECT_EQ(t.find(Material::RkFull(0, 0))->evolvable, 7);
    // With the second flag false, the first flag of RkOut decides which side the slope faces.
    EXPECT_EQ(t.find(Material::RkOut(false, false))->physics, MaterialPhysics::LeftSlope);
    EXPECT_EQ(t.find(Material::RkOut(true, false))->physics, MaterialPhysics::RightSlope);
    EXPECT_EQ(t.find(Material::RkOut(true, true))->flip, Flip::HV());
    EXPECT_EQ(t.find(Material::RkIn(false, true))->flip, Flip::H());
    EXPECT_EQ(t.find(Material::Decal(U'↓'))->flip, Flip::V() ^ Flip::D());
    EXPECT_EQ(t.find(Material::Glyph(Glyph::cx(9, 10)))->tile, 505u);
    EXPECT_EQ(t.find(Material::Glyph(Glyph::vx(4, 7)))->tile, 463u);
    EXPECT_EQ(t.find(Material::GrMushFloor(7))->tile, 191u);
    EXPECT_EQ(t.find(Material::GrMushFloor(7))->flip, Flip::H());
    // The three flips use separate bits, 4, 1 and 2, so ^ joins them into 7 whatever their order.
    EXPECT_EQ(t.find(Material::GrWall(true, 1))->flip, Flip::D() ^ Flip::H() ^ Flip::V());
    EXPECT_EQ(t.find(Material::GrFlower(false, false, 1))->tile, 251u);
    EXPECT_EQ(t.find(Material::GrFlower(false, false, 1))->forage_odds, 30.0f);
    EXPECT_TRUE(std::isinf(t.find(Material::Nest())->forage_odds));
    EXPECT_EQ(t.find(Material::WlWall(false))->fertility, 9);
    EXPECT_TRUE(t.find(Material::BuildEmpty())->weak);
    // Payloads outside the listed ranges and the kinds resolved elsewhere have no entry.
    for (const Material m : {Material::Background(4), Material::RkFull(10, 0), Material::Letter(U'a'),
                             Material::FlMush(1), Material::RkFinal(227, Flip{}), Material::RkTruchet({0, 0}),
                             Material::Decal(U'Y'), Material::Glyph(Glyph::space()), Material::GrSeed(4),
                             Material::Glyph(Glyph::vx(5, 0))})
        EXPECT_EQ(t.find(m), nullptr) << m.to_string();
}

TEST(MaterialTableTest, Wang8RowExpandsIntoReadyEntries) {
    const MaterialTable t = table_of(R"((name: "ab", key: "ab", tile: 10, variants: Wang8, flip: Flip("V"),
                                         physics: LeftSlope))");
    // The row covers 20 colours of "ab". Each gets one undecided entry and one for each of the
    // eight Wang8 numbers: 20 * (1 + 8) = 180.
    EXPECT_EQ(t.size(), 363u + 180u);
    const Variant v3{VariantAlgorithm::Wang8(), 3};
    const MaterialProps* m1 = t.find(Material::Build(key("abA"), v3));
    ASSERT_NE(m1, nullptr);
    // The row's base tile 10 plus the variant number 3.
    EXPECT_EQ(m1->tile, 13u);
    // The upper-case colour is the mirrored one, so H is added to the row's own V.
    EXPECT_EQ(m1->flip, Flip::V() ^ Flip::H());
    // Mirroring has to turn the collider as well, or the slope would be drawn one way and collide
    // the other way.
    EXPECT_EQ(m1->physics, MaterialPhysics::RightSlope);
    // The variant is already part of this material, so its entry is Fixed and leaves nothing more
    // to choose.
    EXPECT_EQ(m1->variants, VariantAlgorithm::Fixed());
    EXPECT_EQ(m1->opposite, key("aba"));
    EXPECT_EQ(m1->fertility, 9);
    // The colour decides whether the row's physics applies: "c" keeps LeftSlope as written, while
    // "B" has no collider.
    EXPECT_EQ(t.find(Material::Build(key("abc"), v3))->physics, MaterialPhysics::LeftSlope);
    EXPECT_EQ(t.find(Material::Build(key("abB"), v3))->physics, MaterialPhysics::None);
    // Without a variant the entry keeps Wang8, from which a number can still be chosen. The colour
    // "." is the mirrored partner of ",", hence the extra H, and it has no collider.
    const MaterialProps* undecided = t.find(Material::Build(key("ab.")));
    ASSERT_NE(undecided, nullptr);
    EXPECT_EQ(undecided->variants, VariantAlgorithm::Wang8());
    EXPECT_EQ(undecided->physics, MaterialPhysics::None);
    EXPECT_EQ(undecided->flip, Flip::V() ^ Flip::H());
    EXPECT_EQ(undecided->opposite, key("ab,"));
    // A variant of another family is not an entry.
    EXPECT_EQ(t.find(Material::Build(key("aba"), Variant{VariantAlgorithm::Fixed(), 0})), nullptr);
    // Wang8 numbers run from 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(t.find(Material::Build(key("aba"), Variant{VariantAlgorithm::Wang8(), 8})), nullptr);
}

TEST(MaterialTableTest, RowDefaults) {
    // The struct name may be written out and an unknown field is skipped. The third key character
    // does not limit the row: "xyz" yields entries for "xya", "xyC" and "xy,".
    const MaterialTable t = table_of(R"(MaterialData(name: "n", key: "xyz", tile: 7, unknown: [1]))");
    // A row without variants is Fixed, which has a single number: 20 * (1 + 1) = 40.
    EXPECT_EQ(t.size(), 363u + 40u);
    const Variant fixed{VariantAlgorithm::Fixed(), 0};
    EXPECT_EQ(t.find(Material::Build(key("xya"), fixed))->physics, MaterialPhysics::Solid);
    EXPECT_EQ(t.find(Material::Build(key("xyC"), fixed))->physics, MaterialPhysics::Solid);
    EXPECT_EQ(t.find(Material::Build(key("xy,"), fixed))->physics, MaterialPhysics::None);
    EXPECT_EQ(t.find(Material::Build(key("xya"), fixed))->odds, 1.0f);
    EXPECT_TRUE(std::isinf(t.find(Material::Build(key("xya"), fixed))->forage_odds));
}

TEST(MaterialTableTest, LaterRowsReplaceEntriesOfTheSameMaterial) {
    const Variant w0{VariantAlgorithm::Wang8(), 0};
    const MaterialTable same = table_of(R"((name: "1", key: "ab", tile: 10, variants: Wang8),
                                           (name: "2", key: "ab", tile: 50, variants: Wang8))");
    // Both rows describe the same 180 materials, so the second overwrites the first and the size
    // does not grow.
    EXPECT_EQ(same.size(), 363u + 180u);
    EXPECT_EQ(same.find(Material::Build(key("aba"), w0))->tile, 50u);
    EXPECT_EQ(same.find(Material::Build(key("aba")))->tile, 50u);

    const MaterialTable different = table_of(R"((name: "1", key: "ab", tile: 10, variants: Wang8),
                                                (name: "2", key: "ab", tile: 50))");
    // An undecided material does not carry its algorithm, so the 20 undecided entries of both rows
    // coincide and the later row wins. The 160 numbered Wang8 entries stay and 20 Fixed ones join
    // them: 160 + 20 + 20 = 200.
    EXPECT_EQ(different.size(), 363u + 180u + 20u);
    EXPECT_EQ(different.find(Material::Build(key("aba"), w0))->tile, 10u);
    EXPECT_EQ(different.find(Material::Build(key("aba"), Variant{VariantAlgorithm::Fixed(), 0}))->tile, 50u);
    // The undecided entry now says Fixed, so new choices follow the second row although the Wang8
    // entries can still be found.
    EXPECT_EQ(different.find(Material::Build(key("aba")))->variants, VariantAlgorithm::Fixed());
}

TEST(MaterialTest, PropsFallsBackToOobWithAWarning) {
    (void)MATERIALS();  // load the table first, so its "Loading" lines stay out of the capture
    log::start_capture();
    const MaterialProps& p = Material::Letter(U'a').props();
    const std::string err = log::take_capture();
    // Compares addresses: props() returns the shared Oob entry itself, not an equal copy.
    EXPECT_EQ(&p, &MATERIALS().oob());
    EXPECT_EQ(p.tile, 176u);
    EXPECT_EQ(err, "no props for Letter('a')\n");

    // These two kinds fall back to the Oob entry as well but without a warning, which the empty
    // capture shows.
    log::start_capture();
    EXPECT_EQ(Material::RkFinal(227, Flip::H()).props().tile, 176u);
    EXPECT_EQ(Material::RkTruchet({0, 0}).props().tile, 176u);
    EXPECT_EQ(log::take_capture(), "");
}

TEST(MaterialTest, VariantsOfTheCavesMaterials) {
    // The cell is fixed at (0, 0) and there are no neighbours, which leaves the number a as the
    // one input that varies.
    const auto resolve = [](Material m, uint32_t a) {
        return m.get_variant_with_neighbours(a, 0, 0, std::nullopt, std::nullopt);
    };
    // A second number of 2 is already decided and survives, while 0 is still open: a = 1 turns it
    // into 3 and a = 4 leaves it at 0.
    EXPECT_EQ(resolve(Material::RkFull(3, 2), 1), Material::RkFull(3, 2));
    EXPECT_EQ(resolve(Material::RkFull(3, 0), 1), Material::RkFull(3, 3));
    EXPECT_EQ(resolve(Material::RkFull(3, 0), 4), Material::RkFull(3, 0));
    EXPECT_EQ(resolve(Material::Background(0), 2), Material::Background(2));
    EXPECT_EQ(resolve(Material::GrSeed(0), 3), Material::GrSeed(1));
    EXPECT_EQ(resolve(Material::GrStem(0), 5), Material::GrStem(1));
    EXPECT_EQ(resolve(Material::FlFima(0), 5), Material::FlFima(1));
    EXPECT_EQ(resolve(Material::FlGall(0), 5), Material::FlGall(0));
    EXPECT_EQ(resolve(Material::GrWall(true, 0), 3), Material::GrWall(true, 1));
    EXPECT_EQ(resolve(Material::GrStickFloor(0), 3), Material::GrStickFloor(1));
    // The adjacent draws 16 and 17 give the two different outcomes, and both flags pass through
    // unchanged.
    EXPECT_EQ(resolve(Material::GrFlower(true, false, 0), 16), Material::GrFlower(true, false, 1));
    EXPECT_EQ(resolve(Material::GrFlower(true, false, 0), 17), Material::GrFlower(true, false, 0));
    EXPECT_EQ(resolve(Material::WlWall(true), 17), Material::WlWall(true));

    // Tranche 0, pattern 1 is [[4, 5], [6, 7]]: value 5 at (1, 0) and 3 wraps to 7 at (3, 1).
    EXPECT_EQ(Material::RkTruchet({0, 1}).get_variant_with_neighbours(0, 1, 0, std::nullopt, std::nullopt),
              Material::RkFinal(228, Flip::V()));
    // The tile is 227 plus the offset of the pattern value. Value 5 above has offset 1 and flip V,
    // which gives 228; value 0 here gives 227 without a flip.
    EXPECT_EQ(Material::RkTruchet({0, 0}).get_variant_with_neighbours(0, 2, 2, std::nullopt, std::nullopt),
              Material::RkFinal(227, Flip{}));
}

TEST(MaterialTest, BuildColoursChooseTheirVariantFromMatchingNeighbours) {
    const MaterialTable& t = MATERIALS();
    const Material wall = Material::Build(key("##c"));
    // Stops the test here if the shipped row is gone, because the next line dereferences the entry
    // and the later numbers hold only for Wang8.
    ASSERT_NE(t.find(wall), nullptr);
    ASSERT_EQ(t.find(wall)->variants, VariantAlgorithm::Wang8());
    const VariantAlgorithm w = VariantAlgorithm::Wang8();

    const Material alone = wall.get_variant_with_neighbours(3, 0, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(alone, Material::Build(key("##c"), Variant{w, 1}));
    const Material left = Material::Build(key("##c"), Variant{w, 4});
    // A left neighbour with number 4 leaves the candidates 4, 5, 6 and 7; the index (-1) mod 4 = 3
    // picks 7.
    EXPECT_EQ(wall.get_variant_with_neighbours(1, 1, 0, left, std::nullopt), Material::Build(key("##c"), Variant{w, 7}));
    // A neighbour of another colour, or undecided, does not count.
    const Material other = Material::Build(key("##d"), Variant{w, 4});
    // Getting the same result as alone, for the same a, shows that both neighbours were treated as
    // absent.
    EXPECT_EQ(wall.get_variant_with_neighbours(3, 1, 0, other, Material::Build(key("##c"))), alone);
    EXPECT_EQ(wall.get_variant_with_neighbours(3, 1, 0, Material::RkFull(1, 1), std::nullopt), alone);
    // Every resolved member has a ready entry; colour 3 ("c") keeps the row's collider.
    for (uint32_t a = 0; a < 64; ++a) {
        // The unsigned product wraps at 32 bits, which is well defined, and spreads the small loop
        // values over widely different draws.
        const Material m = wall.get_variant_with_neighbours(a * 2654435761u, a, 0, std::nullopt, std::nullopt);
        ASSERT_NE(t.find(m), nullptr) << m.to_string();
        EXPECT_EQ(t.find(m)->physics, MaterialPhysics::Solid);
        // The shipped row starts at tile 16, so number 5, for example, must draw tile 21.
        EXPECT_EQ(t.find(m)->tile, 16u + m.variant()->i);
        EXPECT_EQ(t.find(m.opposite())->physics, MaterialPhysics::Solid);
    }
    // A key without an entry takes Oob's Fixed drawing.
    log::start_capture();
    EXPECT_EQ(Material::Build(key("Q?a")).get_variant_with_neighbours(3, 0, 0, std::nullopt, std::nullopt),
              Material::Build(key("Q?a"), Variant{VariantAlgorithm::Fixed(), 0}));
    // The captured text is dropped without a check, since the returned material is what counts
    // here.
    log::take_capture();
}

TEST(MaterialTest, OppositeMirrorsBuildColoursOnly) {
    // 257 is 1 * 256 + 1: the second tile with flip H. Mirroring changes the case of the colour
    // and leaves this number alone.
    const Variant v{VariantAlgorithm::AnyOf(4, Flip::H()), 257};
    const Material plain = Material::Build(key("Bfc"), v);
    const Material mirrored = plain.opposite();
    EXPECT_EQ(mirrored, Material::Build(key("BfC"), v));
    EXPECT_EQ(mirrored.opposite(), plain);
    EXPECT_EQ(Material::Build(key("Bf.")).opposite(), Material::Build(key("Bf,")));
    EXPECT_EQ(Material::RkWall(true).opposite(), Material::RkWall(true));
    // Needs a shipped "Bf" row that offers AnyOf(4, H). Without entries both sides would read the
    // flip of the same Oob entry and the comparison would fail.
    EXPECT_EQ(mirrored.props().flip, plain.props().flip ^ Flip::H());
}

TEST(MaterialTest, PackedValueRoundTrips) {
    // Several numbers sit at the top of their range, 255 * 256 + 7 = 65287 and 256 * 8 - 1 = 2047,
    // so a packed field that is too narrow would lose bits and show up here.
    const Variant variants[] = {
        {VariantAlgorithm::Fixed(), 0},
        {VariantAlgorithm::AnyOf(256, Flip::from_bits(7)), 255 * 256 + 7},
        {VariantAlgorithm::Wang1(256), 2047},
        {VariantAlgorithm::Truchet({3, 1}), 7},
        {VariantAlgorithm::Wang8(), 5},
    };
    // The first two characters take two bytes each in UTF-8, so the key must keep whole characters
    // and not single bytes.
    const BuildKey k = key("éߞI");
    for (const Variant& v : variants) {
        const Material m = Material::Build(k, v);
        EXPECT_EQ(m.build_key(), k);
        ASSERT_TRUE(m.variant());
        EXPECT_EQ(*m.variant(), v);
        // Even number 0 of Fixed must differ from having no variant, or a decided material would
        // look undecided.
        EXPECT_NE(m, Material::Build(k));
    }
    EXPECT_FALSE(Material::Build(k).variant());
    EXPECT_EQ(Material::Glyph(Glyph::cx(3, 9)).glyph(), Glyph::cx(3, 9));
    EXPECT_EQ(Material::RkTruchet({2, 77}).truchet(), (TruchetPattern{2, 77}));
    EXPECT_NE(Material::RkIn(true, false), Material::RkIn(false, true));
    // Equal materials must hash alike, or lookups in hash containers would miss them.
    EXPECT_EQ(std::hash<Material>{}(Material::GrWall(true, 1)), std::hash<Material>{}(Material::GrWall(true, 1)));
}

TEST(MaterialTest, DebugForms) {
    EXPECT_EQ(Material::Oob().to_string(), "Oob");
    EXPECT_EQ(Material::RkFull(3, 2).to_string(), "RkFull(3, 2)");
    EXPECT_EQ(Material::Decal(U'Ø').to_string(), "Decal('Ø')");
    EXPECT_EQ(Material::GrFlower(true, false, 1).to_string(), "GrFlower(true, false, 1)");
    EXPECT_EQ(Material::RkFinal(227, Flip::HV()).to_string(), "RkFinal { tile: 227, flip: Flip(H | V) }");
    EXPECT_EQ(Material::RkTruchet({0, 2}).to_string(), "RkTruchet(TruchetPattern(0, 2))");
    EXPECT_EQ(Material::Glyph(Glyph::cx(1, 2)).to_string(), "Glyph(" + Glyph::cx(1, 2).to_debug() + ")");
    // The first comma is the colour character of the key; the second separates the fields.
    EXPECT_EQ(Material::Build(key("ab,")).to_string(), "Build(ab,, None)");
    EXPECT_EQ(Material::Build(key("abC"), Variant{VariantAlgorithm::Wang8(), 3}).to_string(),
              "Build(abC, Some(Variant { algorithm: Wang8, i: 3 }))");
}

// Each fault of the file stops loading with the file's message instead of failing later.
TEST(MaterialTableTest, BadRowsStopAtLoadNamingTheFile) {
    // The rows cover short keys, sizes and flips out of range, patterns outside the Truchet table,
    // an unknown physics name, and missing, negative or repeated fields. 4294967296 is 2^32, which
    // would become 0 if it were cut to 32 bits before the check.
    const char* bad[] = {
        R"((name: "a", key: "a", tile: 1))",
        R"((name: "a", key: "", tile: 1))",
        R"((name: "a", key: "ab", tile: 1, variants: Wang1(0)))",
        R"((name: "a", key: "ab", tile: 1, variants: Wang1(1000000000)))",
        R"((name: "a", key: "ab", tile: 1, variants: AnyOf(tiles: 4294967296)))",
        R"((name: "a", key: "ab", tile: 1, variants: AnyOf(tiles: 2, flips: Flip("0xff"))))",
        R"((name: "a", key: "ab", tile: 1, flip: Flip("0x8")))",
        R"((name: "a", key: "ab", tile: 1, variants: Truchet((99, 0))))",
        R"((name: "a", key: "ab", tile: 1, variants: Truchet((0, 99))))",
        R"((name: "a", key: "ab", tile: 1, physics: Sticky))",
        R"((name: "a", key: "ab"))",
        R"((key: "ab", tile: 1))",
        R"((name: "a", key: "ab", tile: -1))",
        R"((name: "a", key: "ab", tile: 1, tile: 2))",
        R"((name: "a", key: "ab", tile: 1, flip: Flip("H |")))",
    };
    for (const char* row : bad) {
        try {
            // The failure below is reached only when the row loads. An exception of another type
            // is not caught here and fails the test too.
            table_of(row);
            ADD_FAILURE() << row;
        } catch (const Fatal& e) {
            EXPECT_THAT(e.what(), StartsWith("Could not read decoration config file \"test/materials.ron\": "))
                << row;
        }
    }
}

TEST(MaterialTableTest, MissingFileStops) {
    try {
        build_materials("/nonexistent/dir/materials.ron");
        ADD_FAILURE();
    } catch (const Fatal& e) {
        // A missing file says "find" where a faulty one says "read", so the two causes can be told
        // apart.
        EXPECT_THAT(e.what(), StartsWith("Could not find decoration config file \"/nonexistent/dir/materials.ron\": "));
    }
}

TEST(MaterialTableTest, ShippedFileLoads) {
    const MaterialTable t = build_materials(get_asset_path("materials.ron"));
    // Any size above the built-in count proves that the file added at least one entry.
    EXPECT_GT(t.size(), 363u);
    const Material painted = Material::Build(key("Bfc"));
    ASSERT_NE(t.find(painted), nullptr);
    for (const char* k : {"##a", "##c", "##,", "Bfc", "BfC"}) EXPECT_NE(t.find(Material::Build(key(k))), nullptr) << k;
    // The resolved drawing of every undecided shipped colour has an entry, and its tile lies in the
    // atlas area the cave's own materials leave free.
    const std::string text = read_file(get_asset_path("materials.ron"), {});
    // Parses the file a second time to get the rows themselves, because the table holds the
    // expanded entries.
    for (const MaterialData& row : ron::from_str<std::vector<MaterialData>>(text)) {
        for (const Variant& v : row.variants.all_variants()) {
            const Material m = Material::Build(*BuildKey::from_key(row.key, 1), v);
            ASSERT_NE(t.find(m), nullptr) << m.to_string();
            EXPECT_GT(t.find(m)->tile, 0u) << row.name;
            // The tile includes the variant offset, so the last variant counts as well: a Wang8
            // row starting at 170 would reach 176 at number 6 and fail.
            EXPECT_LT(t.find(m)->tile, 176u) << row.name;
        }
    }
}

// A bad colour character in stored text is a reader error: the record holding it is skipped as
// any unreadable record, and the program goes on.
TEST(BuildKeyStoredFormTest, BadColourIsAReaderError) {
    // The codec throws ron::Error and not Fatal, which lets a caller catch it for one record and
    // carry on.
    EXPECT_THROW(ron::from_str<BuildKey>("\"ab-\""), ron::Error);
    EXPECT_THROW(ron::from_str<BuildKey>("\"abj\""), ron::Error);
    EXPECT_EQ(ron::from_str<BuildKey>("\"abC\""), key("abC"));
}

}  // namespace
}  // namespace brennic
