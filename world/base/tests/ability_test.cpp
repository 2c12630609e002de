/*
 * Checks how ability levels come out of a seed or a species, how health takes damage and healing,
 * and which qualities an effect shows. The seed tests fix the levels that chosen bit patterns give
 * for a factor x; the species tests then use the same function to confirm that picked abilities
 * keep their full-table levels. The health tests reset the object between scenarios, because
 * injure, restore and apply_effect change it in place.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fatal.h"
#include "world/base/ability.h"
#include "world/base/health.h"

namespace brennic {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::Pair;
using ::testing::FloatEq;

const std::vector<Ability> kGoldenA = {Ability::EffectDuration, Ability::B2, Ability::Jump};
const std::vector<Ability> kGoldenB = {Ability::EffectDuration, Ability::B2, Ability::B3};

TEST(AbilityTest, GetAllFromSeed) {
    EXPECT_THAT(ability::get_all_from_seed(0, 3.0f),
                UnorderedElementsAre(Pair(Ability::EffectDuration, 0.5f), Pair(Ability::Walk, 0.5f),
                                     Pair(Ability::Jump, 0.5f)));
    const float x = 3.0f;
    // Bits 1 and 6 both feed B1. With x = 3, both set give 9, bit 6 alone gives 3 and bit 1 alone
    // gives 2/3.
    EXPECT_FLOAT_EQ(ability::get_all_from_seed(1u << 1 | 1u << 6, x).at(Ability::B1), x * x);
    EXPECT_FLOAT_EQ(ability::get_all_from_seed(1u << 6, x).at(Ability::B1), x);
    EXPECT_FLOAT_EQ(ability::get_all_from_seed(1u << 1, x).at(Ability::B1), 2.0f / x);
    EXPECT_FLOAT_EQ(ability::get_all_from_seed(1u << 29, x).at(Ability::R4), x);
    EXPECT_FLOAT_EQ(ability::get_all_from_seed(1u << 10, x).at(Ability::Walk), 2.0f / x);
    EXPECT_EQ(ability::get_all_from_seed(0xffffffffu, x).size(), 15u);
    EXPECT_EQ(ability::get_all_from_seed(0xc0000000u, x).size(), 3u);
    for (const auto& [a, level] : ability::get_for_character(0x12345678u)) {
        // These are the values the rules above give for a factor of 2: 2/2 = 1, 2 and 2 * 2 = 4,
        // with 0.5 left for the base entries.
        EXPECT_TRUE(level == 0.5f || level == 1.0f || level == 2.0f || level == 4.0f) << to_string(a);
        if (level == 0.5f) {
            EXPECT_TRUE(a == Ability::EffectDuration || a == Ability::Walk || a == Ability::Jump);
        }
    }
}

TEST(AbilityTest, FromSpeciesPicksByTheNumberOfSpecies) {
    struct Case {
        uint32_t species;
        size_t picks;
    };
    // The bit counts are 7, 8, 11, 12, 14, 15 and 30, so the number of picks steps up at 8, 12 and
    // 15.
    const Case cases[] = {{0x7f, 0}, {0xff, 1}, {0x7ff, 1}, {0xfff, 2}, {0x3fff, 2}, {0x7fff, 3}, {0x3fffffff, 3}};
    for (const Case& c : cases) {
        const Species s(c.species);
        const Abilities picked = ability::from_species(s);
        EXPECT_EQ(picked.size(), c.picks) << std::hex << c.species;
        const float x = static_cast<float>(s.count()) * 0.1f + 1.5f;
        const Abilities all = ability::get_all_from_seed(c.species, x);
        for (const auto& [a, level] : picked) {
            ASSERT_TRUE(all.count(a)) << to_string(a);
            EXPECT_EQ(level, all.at(a));
        }
        EXPECT_EQ(picked, ability::from_species(s));
    }
    // Eight species give x = 8 * 0.1 + 1.5 = 2.3.
    EXPECT_FLOAT_EQ(ability::from_species(Species(0xff)).begin()->second, 2.3f * 2.3f);
}

// The candidates are taken in ascending ability number, so these picks are fixed for good.
TEST(AbilityTest, FromSpeciesIsRepeatable) {
    const Abilities a = ability::from_species(Species(0x0ff003ff));
    ASSERT_EQ(a.size(), 3u);
    const Abilities b = ability::from_species(Species(0x000fffff));
    ASSERT_EQ(b.size(), 3u);
    std::vector<Ability> keys_a, keys_b;
    for (Ability x : kAllAbilities) {
        if (a.count(x)) keys_a.push_back(x);
        if (b.count(x)) keys_b.push_back(x);
    }
    EXPECT_EQ(keys_a, kGoldenA);
    EXPECT_EQ(keys_b, kGoldenB);
}

TEST(HealthTest, InjureRestoreAndNerf) {
    Health h = Health::character_like();
    EXPECT_FALSE(h.injure(2, 5.0f));
    // Level 2 stops at -1 although the damage is 5, and the levels below follow it down; those
    // above keep their values.
    EXPECT_THAT(h.levels, ElementsAre(-1, -1, -1, 1, 4));

    h = Health::character_like();
    EXPECT_TRUE(h.injure(4, 3.5f));
    // 4 - 3.5 leaves 0.5, and level 3 drops from 1 to 0.5 so that it does not exceed the level
    // above it.
    EXPECT_THAT(h.levels, ElementsAre(0, 0, 0, 0.5f, 0.5f));

    h = Health::character_like();
    h.restore(0, 2.0f);
    // Level 0 gains nothing because level 1 is also 0, while the last level has none above to hold
    // it back and rises from 4 to 6 below.
    EXPECT_THAT(h.levels, ElementsAre(0, 0, 0, 1, 4));
    h.restore(4, 2.0f);
    EXPECT_THAT(h.levels, ElementsAre(0, 0, 0, 1, 6));

    h.levels = {-0.25f, 0.5f};
    EXPECT_FLOAT_EQ(h.nerf_factor(0), 0.75f);
    EXPECT_FLOAT_EQ(h.nerf_factor(1), 1.0f);
    EXPECT_THROW(h.nerf_factor(2), Fatal);
    EXPECT_THROW(h.injure(5, 1.0f), Fatal);
    EXPECT_THROW(h.restore(2, 1.0f), Fatal);
}

TEST(HealthTest, ApplyEffect) {
    Health h = Health::character_like();
    const EffectOutcome hurt = h.apply_effect({-0.05f, 0, 0});
    EXPECT_EQ(hurt.kind, EffectOutcome::Kind::Injured);
    // Damage is the effect times 8: 0.05 * 8 = 0.4.
    EXPECT_FLOAT_EQ(hurt.damage, 0.4f);
    EXPECT_FLOAT_EQ(h.levels[0], -0.4f);

    h = Health::character_like();
    EXPECT_EQ(h.apply_effect({0.1f, 0, 0}).kind, EffectOutcome::Kind::Unchanged);
    EXPECT_EQ(h.apply_effect({}).kind, EffectOutcome::Kind::Unchanged);

    h = Health::character_like();
    const EffectOutcome larger = h.apply_effect({-0.01f, -0.1f, 0});
    EXPECT_EQ(larger.kind, EffectOutcome::Kind::Injured);
    EXPECT_FLOAT_EQ(larger.damage, 0.8f);

    h = Health::character_like();
    EXPECT_EQ(h.apply_effect({-1.0f, -0.01f}).kind, EffectOutcome::Kind::Killed);
    EXPECT_THROW(h.apply_effect({0, 0, 0, 0, 0, 0}), Fatal);
    // Damage of 8 to level 0 stops at -1; the second entry still counts, 0.01 * 8 = 0.08.
    EXPECT_EQ(h.to_string(), "Health([-1.0, -0.08, 0.0, 1.0, 4.0])");
}

TEST(EffectTest, Qualities) {
    // Amounts up to 0.01 in size give no quality here; 0.02 below already does.
    Effect quiet{{0.005f, -0.01f, 0.0f}, {}};
    EXPECT_TRUE(quiet.qualities().empty());
    Effect e{{0.5f, -0.5f, 0.02f}, {{Ability::Fly, 2.0f}}};
    EXPECT_THAT(e.qualities(), ElementsAre(Quality::of(Quality::Kind::Filling), Quality::of(Quality::Kind::Poisonous),
                                           Quality::of(Quality::Kind::Tasty), Quality::of(Ability::Fly)));
    EXPECT_EQ(Quality::of(Ability::Fly).number(), 12u);
    EXPECT_EQ(Quality::of(Quality::Kind::Nasty).number(), 30u);
    Effect short_effect{{0.5f}, {}};
    EXPECT_THROW(short_effect.qualities(), Fatal);
}

}  // namespace
}  // namespace brennic
