/*
 * Checks species sets, the voices picked by markup characters, and actors, along with their debug
 * texts and some stored forms. The species tests compare the generator with a fresh or an advanced
 * one after the calls, because the number of draws matters as much as the result: one draw more or
 * less would shift whatever the same generator yields next. The actor tests reuse species and
 * addresses as payloads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "core/fatal.h"
#include "world/base/actor.h"
#include "world/base/species.h"
#include "world/base/voice.h"

namespace brennic {
namespace {

using ::testing::HasSubstr;

constexpr float kInf = std::numeric_limits<float>::infinity();

// The state of Rng(seed) after the given number of next_u64 calls. Comparing a used generator with
// it shows how many draws a call has taken.
Rng advanced(uint64_t seed, int draws) {
    Rng r(seed);
    for (int i = 0; i < draws; ++i) r.next_u64();
    return r;
}

TEST(SpeciesTest, Masks) {
    // Three in each group: 0x300000 + 0xc00 + 3. Even at 9 the top bit of a group is left out.
    EXPECT_EQ(Species::mask(2), 0x300c03u);
    EXPECT_EQ(Species::mask(5), 0x1f07c1fu);
    EXPECT_EQ(Species::mask(9), 0x1ff7fdffu);
}

TEST(SpeciesTest, CommonerSpeciesThinsByTheOddsChain) {
    const Species all(0x3fffffff);
    Rng rng(7);
    EXPECT_EQ(Species::commoner_species(all, rng, kInf).value, 0x300c03u);
    // Infinite odds, like odds from 0 to 1 below, return before the loop, so the generator has not
    // moved.
    EXPECT_EQ(rng, Rng(7));
    EXPECT_EQ(Species::commoner_species(all, rng, 0.5f).value, 0x1ff7fdffu);
    EXPECT_EQ(Species::commoner_species(all, rng, 0.0f).value, 0x1ff7fdffu);
    EXPECT_EQ(rng, Rng(7));

    // A first draw that fails: r >= 0.5 for odds 2.
    uint64_t seed = 0;
    while (Rng(seed).odds(2.0f)) ++seed;
    rng = Rng(seed);
    EXPECT_EQ(Species::commoner_species(all, rng, 2.0f).value, 0x300c03u);
    EXPECT_EQ(rng, advanced(seed, 1));

    // Negative odds never fail: seven successes reach 9, and one more draw is taken.
    rng = Rng(3);
    EXPECT_EQ(Species::commoner_species(all, rng, -1.0f).value, 0x1ff7fdffu);
    EXPECT_EQ(rng, advanced(3, 8));

    // NaN fails at once after one draw.
    rng = Rng(3);
    // NaN fails both range tests, so it reaches the loop and costs a draw.
    EXPECT_EQ(Species::commoner_species(all, rng, std::numeric_limits<float>::quiet_NaN()).value, 0x300c03u);
    EXPECT_EQ(rng, advanced(3, 1));
}

TEST(SpeciesTest, ChooseFromElements) {
    Rng rng(1);
    // The levels scale to 512, 256 and 128, whose two lowest bits are 0, so the mask of 2 clears
    // them.
    EXPECT_EQ(Species::choose_from_elements(0.5f, 0.25f, 0.125f, rng, kInf).value, 0u);
    // The scaled levels 1.024, 2.048 and 3.072 are cut to 1, 2 and 3.
    EXPECT_EQ(Species::choose_from_elements(0.001f, 0.002f, 0.003f, rng, 0.5f).value, (1u << 20) | (2u << 10) | 3u);
    // A level of 1.0 carries into the group above.
    EXPECT_EQ(Species::choose_from_elements(0.0f, 0.0f, 1.0f, rng, 0.5f).value, 1u << 10);
    EXPECT_EQ(Species::choose_from_elements(0.0f, 1.0f, 0.0f, rng, 0.5f).value, 1u << 20);
    // 1024 << 20 is bit 30, above the three groups, so the mask drops it.
    EXPECT_EQ(Species::choose_from_elements(1.0f, 0.0f, 0.0f, rng, 0.5f).value, 0u);
    // Negative levels and NaN give 0, huge levels saturate (and wrap in the sum).
    EXPECT_EQ(Species::choose_from_elements(-3.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, rng, 0.5f).value, 0u);
    // The saturated 0xffffffff fills the groups, and the mask of 9 takes the top bit off each.
    EXPECT_EQ(Species::choose_from_elements(0.0f, 0.0f, 1e30f, rng, 0.5f).value, 0x1ff7fdffu);
    EXPECT_EQ(rng, Rng(1));
}

TEST(SpeciesTest, DebugAndStoredForms) {
    EXPECT_EQ(Species(0x1ff7fdff).to_string(), "0x1ff7fdff (r:1ff g:1ff b:1ff)");
    EXPECT_EQ(Species(0x5).to_string(), "0x00000005 (r:000 g:000 b:005)");
    EXPECT_EQ(Species(0b1011).count(), 3u);
    // The number is read as 32 bits wide: 2^32 - 1 fits, 2^32 is refused.
    EXPECT_EQ(ron::from_str<Species>("4294967295").value, 0xffffffffu);
    EXPECT_THROW(ron::from_str<Species>("4294967296"), ron::Error);
}

TEST(VoiceTest, MarkupCharacters) {
    // The digit is one more than the index of the division: Settlement has index 4, Expanse index
    // 0. The digit 0 stands for None, and 8 is refused below.
    EXPECT_EQ(Voice::from_char(U'5'), Voice::of(Division::Settlement));
    EXPECT_EQ(Voice::from_char(U'0'), Voice::of(Division::None));
    EXPECT_EQ(Voice::from_char(U'1'), Voice::of(Division::Expanse));
    EXPECT_EQ(Voice::from_char(U'\''), Voice::of(Voice::Kind::Narrator));
    EXPECT_EQ(Voice::from_char(U'@'), Voice::of(Voice::Kind::Character));
    EXPECT_EQ(Voice::from_char(U'!'), Voice::of(Voice::Kind::CharacterExcited));
    EXPECT_EQ(Voice::from_char(U'p'), Voice::of(Voice::Kind::Prompt));
    try {
        Voice::from_char(U'x');
        ADD_FAILURE();
    } catch (const Fatal& e) {
        EXPECT_STREQ(e.what(), "No voice for char x");
    }
    EXPECT_THROW(Voice::from_char(U'8'), Fatal);
}

TEST(VoiceTest, StoredAndDebugForms) {
    EXPECT_EQ(ron::from_str<Voice>("Division(Settlement)"), Voice::of(Division::Settlement));
    EXPECT_EQ(ron::from_str<Voice>("CharacterInterested"), Voice::of(Voice::Kind::CharacterInterested));
    try {
        ron::from_str<Voice>("Shout");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
        EXPECT_THAT(e.what(), HasSubstr("`Prompt`"));
    }
    // The Division variant needs its payload, so the bare name is refused.
    EXPECT_THROW(ron::from_str<Voice>("Division"), ron::Error);
    EXPECT_EQ(ron::from_str<Voice>(ron::write_pretty(ron::encode(Voice::of(Division::Room)))), Voice::of(Division::Room));
    EXPECT_EQ(Voice::of(Division::Settlement).to_string(), "Division(Settlement)");
    EXPECT_EQ(Voice::of(Voice::Kind::Hint).to_string(), "Hint");
}

TEST(ActorTest, DebugForms) {
    const Species s(0x3);
    const std::string sp = "0x00000003 (r:000 g:000 b:003)";
    const Address home = Address::root();
    // Plant and Light numbers print in hexadecimal, the former padded to eight digits: 0xab gives
    // 000000ab and 255 gives ff.
    const std::pair<Actor, std::string> cases[] = {
        {Actor::Forage{Captivity::Wild, s}, "Wild forage " + sp},
        {Actor::Fauna{Captivity::Caged, s, 3}, "Caged fauna " + sp + " s3"},
        {Actor::Plant{PlantKind::Giant, 0xab}, "plant Giant v000000ab"},
        {Actor::Turret{s}, "turret " + sp},
        {Actor::Light{255}, "light ff"},
        {Actor::Item{Item{12}, s}, "item Item(12) " + sp},
        {Actor::Relic{Captivity::Wild, Item{4}, s}, "Wild relic Item(4) " + sp},
        {Actor::Npc::at(std::nullopt, s), "Npc None " + sp},
        {Actor::Npc::at(home, s), "Npc Some(" + home.to_debug() + ") " + sp},
        {Actor::Wind{-1, 2, true}, "Wind -1,2 (true)"},
        {Actor::Numen{s, -3}, "Numen " + sp + " (-3)"},
        {Actor::RoomBackground{}, "RoomBackground"},
    };
    for (const auto& [actor, text] : cases) EXPECT_EQ(actor.to_string(), text);
}

TEST(ActorTest, DiscriminantAndEquality) {
    const Species s(0x3);
    const Address home = Address::root();
    EXPECT_EQ(Actor(Actor::Forage{}).discriminant(), 0u);
    // Forage is 0 and Npc 7, the places they have in the table above, counted from 0.
    EXPECT_EQ(Actor(Actor::Npc::at(home, s)).discriminant(), 7u);
    EXPECT_EQ(Actor().kind(), Actor::Kind::RoomBackground);
    // Homes compare by value, not by the shared copy.
    EXPECT_EQ(Actor(Actor::Npc::at(home, s)), Actor(Actor::Npc::at(home, s)));
    EXPECT_NE(Actor(Actor::Npc::at(home, s)), Actor(Actor::Npc::at(std::nullopt, s)));
    EXPECT_EQ(Actor::Npc::at(home, s).address(), home);
    // Same payload, another kind.
    EXPECT_NE(Actor(Actor::Forage{Captivity::Wild, s}), Actor(Actor::Turret{s}));
}

}  // namespace
}  // namespace brennic
