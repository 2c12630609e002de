#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "world/cave/geology.h"
#include "world/base/species.h"

namespace brennic {
namespace {

TEST(RockMaterial, Cases) {
    struct Case {
        float g0, g1, g2;
        Material want;
    };
    const Case cases[] = {
        {0.1f, 0.3f, 5.5f, Material::RkFull(6, 0)},   // fmod(0.2 + 0.1, 2) = 0.3 < 0.4
        // Veins: n = sat((fmod(v, 0.5) · 5) · 2) truncates in f32, where 5.3f lies just above
        // 5.3 and 3.3f just below 3.3.
        {22.02f, 3.3f, 5.3f, Material::VeinTolt(3)},
        {3.3f, 11.01f, 5.3f, Material::VeinFima(2)},
        {3.3f, 5.3f, 33.0f, Material::VeinMuot(3)},
        {5.9f, 1.6f, 0.1f, Material::RkFull(2, 0)},   // the third value is near a cube face
    };
    for (const Case& c : cases)
        EXPECT_EQ(Geology::rock_material(c.g0, c.g1, c.g2), c.want) << c.g0 << "," << c.g1 << "," << c.g2;
}

TEST(RockMaterial, DeepInsideACubeIsMostlyFullRockAndSometimesTruchet) {
    // Points at the centre of many cubes: no vein, no face. About 32 in 256 become truchet rock,
    // decided per cube, not per point within it.
    int truchet = 0, full = 0;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const float g0 = 1.0f + 2.0f * i, g1 = 1.0f + 2.0f * j, g2 = 1.0f + 2.0f * ((i * 7 + j) % 5);
            if (std::fmod(g0, 11.0f) < 0.05f || std::fmod(g1, 11.0f) < 0.05f || std::fmod(g2, 11.0f) < 0.05f)
                continue;
            const Material m = Geology::rock_material(g0, g1, g2);
            const Material again = Geology::rock_material(g0 + 0.3f, g1 + 0.3f, g2 + 0.3f);
            EXPECT_EQ(m.kind(), again.kind());
            if (m.is(MaterialKind::RkTruchet)) {
                ++truchet;
                EXPECT_GE(m.truchet().tranche, 1u);
                EXPECT_LE(m.truchet().tranche, 3u);
            } else {
                ASSERT_TRUE(m.is(MaterialKind::RkFull)) << m.to_string();
                ++full;
            }
        }
    EXPECT_GT(truchet, 50);
    EXPECT_GT(full, truchet * 3);
}

// An integer point: on lattice row 7 of the hot-spot table and away from veins, with a rock
// colour strong enough that 0.1 · n does not force rock.
Geology integer_point_with_red_at_least(float a_min, float g3) {
    for (int i = 1; i < 200; ++i) {
        const Geology g{static_cast<float>(2 * i + 1), 4.0f, 6.0f, g3};
        if (std::fmod(g.g0, 11.0f) < 0.05f) continue;
        if (g.elements().e0 >= a_min) return g;
    }
    ADD_FAILURE() << "no point found";
    return {};
}

TEST(GeologyCell, HotSpotForageOnLatticeRow7) {
    const Geology g = integer_point_with_red_at_least(0.31f, 5.0f);
    const Cell c = g.cell(100.0f);
    ASSERT_TRUE(c.is_material()) << c.to_string();
    EXPECT_EQ(c.colour, CellColour::Growth());
    EXPECT_TRUE(c.material == Material::Background(0) || c.material == Material::GrJungle()) << c.to_string();
    ASSERT_EQ(c.occasion.kind, Occasion<Actor>::Kind::SparseOrEmpty);
    EXPECT_EQ(c.occasion.odds, 2.0f);  // max(2 − (5 − 5), 1)
    EXPECT_EQ(c.occasion.value, (Actor::Forage{Captivity::Wild, Species(0x00300C03 & g.elements().species_value())}));
    ASSERT_TRUE(g.get_hot_spot_actor().has_value());
}

TEST(GeologyCell, NestRegardlessOfTheHotSpotTable) {
    const Geology g = integer_point_with_red_at_least(0.31f, 4.5f);
    const Cell c = g.cell(100.0f);
    ASSERT_TRUE(c.is_material()) << c.to_string();
    EXPECT_EQ(c.material, Material::Nest());
    EXPECT_EQ(c.colour, CellColour::Growth());
    ASSERT_EQ(c.occasion.kind, Occasion<Actor>::Kind::SparseOrEmpty);
    const auto* fauna = c.occasion.value.get_if<Actor::Fauna>();
    ASSERT_TRUE(fauna) << c.to_string();
    const Elements el = g.elements();
    const uint32_t m = fauna->species.value;
    EXPECT_EQ(m & ~(el.species_value() & Species::mask(9)), 0u);
    EXPECT_EQ(fauna->count, static_cast<uint64_t>(std::popcount(m) / 2 + 1));
    EXPECT_EQ(c.occasion.odds, static_cast<float>(std::popcount(m) + 2) * (100.0f / (el.e0 + 0.000001f)));
}

TEST(GeologyCell, ForageAwayFromHotSpots) {
    // g3 above 5 off every hot-spot lattice: forage with odds from the growth width.
    const Geology g{3.27f, 4.61f, 6.33f, 7.0f};
    ASSERT_FALSE(g.get_hot_spot_actor().has_value());
    const Cell c = g.cell(100.0f);
    ASSERT_TRUE(c.is_material()) << c.to_string();
    ASSERT_EQ(c.occasion.kind, Occasion<Actor>::Kind::SparseOrEmpty);
    const auto* forage = c.occasion.value.get_if<Actor::Forage>();
    ASSERT_TRUE(forage) << c.to_string();
    const Elements el = g.elements();
    const uint32_t m = forage->species.value;
    EXPECT_EQ(m & ~el.species_value(), 0u);
    EXPECT_EQ(c.occasion.odds,
              std::fmax(static_cast<float>(std::popcount(m)) - (7.0f - 5.0f), 1.0f) * 10.0f / (el.e4 + 0.000001f));
}

TEST(GeologyCell, OpenSpaceOnLattice0WithLargeOpenness) {
    for (const float g3 : {0.0f, 1.0f, 3.9f}) {
        const Cell c = Geology{2.5f, 4.5f, 6.5f, g3}.cell(100.0f);
        EXPECT_TRUE(c.is(Cell::Kind::Empty) || c.is(Cell::Kind::Cavern)) << c.to_string();
    }
    const Cell grown = Geology{2.5f, 4.5f, 6.5f, -1.0f}.cell(100.0f);
    EXPECT_TRUE(grown.is_material()) << grown.to_string();
}

TEST(GeologyCell, TwoVeinsGiveDarkGrowth) {
    const Cell c = Geology{22.02f, 11.01f, 6.3f, 1.0f}.cell(100.0f);
    EXPECT_EQ(c, Cell::Material(CellColour::Dark(), Material::GrFull()));
}

TEST(GeologyCell, LowOpennessGivesRock) {
    // With no hot-spot term and a weak rock colour term, most places away from open lattices are rock.
    int rock = 0;
    for (int i = 0; i < 100; ++i) {
        const Geology g{1.0f + 0.37f * i, 2.0f + 0.23f * i, 3.0f + 0.11f * i, 1.0f};
        const Cell c = g.cell(0.05f);
        if (c.is_material() && c.colour == CellColour::Rock()) {
            ++rock;
            EXPECT_EQ(c.material, Geology::rock_material(g.g0, g.g1, g.g2));
        }
    }
    EXPECT_GT(rock, 10);
}

}  // namespace
}  // namespace brennic
