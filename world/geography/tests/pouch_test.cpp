/*
 * Covers a weight-limited pouch of goods and the register of items read from a RON table. Goods
 * enter the pouch as an inhabitant's speciality or as a natural expertise, equal ones share a
 * counted entry, and popping takes single units from the end of the contents. The item tests check
 * the shipped table for consistent lookups, then use small texts to pin what the reader accepts
 * and refuses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fatal.h"
#include "world/util/asset.h"
#include "world/base/item.h"
#include "world/geography/pouch.h"

namespace brennic {
namespace {

using ::testing::StartsWith;

Address place(unsigned bit) { return Address::root().subdivide(Division::Realm, bit); }

// Weight and origin are both optional so that the refusal test can leave out either one.
Speciality maker(std::optional<uint32_t> weight, std::optional<Address> origin) {
    Speciality::Maker m;
    m.weight = weight;
    m.origin = origin;
    return m;
}

Speciality botanist(std::optional<Species> species) {
    Speciality::Botanist b;
    b.species = species;
    return b;
}

TEST(PouchTest, CapacityBoundsTheTotalWeight) {
    Pouch p(100);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.insert(maker(30, place(0))));
    // Three equal goods of weight 30 become one entry with count 3, while the total still counts
    // each unit: 90.
    ASSERT_EQ(p.contents().size(), 1u);
    EXPECT_EQ(p.contents()[0].count, 3u);
    // 90 + 11 is 101, over the limit, and the refused insert leaves the total alone. The next good
    // brings it to exactly 100, which is allowed.
    EXPECT_FALSE(p.insert(maker(11, place(1))));
    EXPECT_EQ(p.weight(), 90u);
    EXPECT_TRUE(p.insert(maker(10, place(1))));
    EXPECT_EQ(p.weight(), 100u);
    // Weight 0 always fits; a weight near the 32-bit limit does not wrap into fitting.
    EXPECT_TRUE(p.insert_natural(Expertise::Botanist{Species(0)}));
    // In 32-bit arithmetic 100 + 0xffffffff would wrap to 99 and seem to fit.
    EXPECT_FALSE(p.insert(maker(0xffffffffu, place(2))));
    EXPECT_EQ(p.weight(), 100u);
}

TEST(PouchTest, NaturalGoodsWeighTheirSpecies) {
    Pouch p(100);
    // The weight matches the number of set bits in the species: 0b1011 weighs 3, and 0b1 adds 1 to
    // make 4.
    EXPECT_TRUE(p.insert_natural(Expertise::Botanist{Species(0b1011)}));
    EXPECT_EQ(p.weight(), 3u);
    EXPECT_TRUE(p.insert_natural(Expertise::Zoologist{Species(0b1)}));
    EXPECT_EQ(p.weight(), 4u);
    // Only 4 of 100 is used, so these two are turned away for their kind and not for lack of room.
    EXPECT_FALSE(p.insert_natural(Expertise::Storyteller{"cycle", 2}));
    EXPECT_FALSE(p.insert_natural(Expertise::Maker{place(0)}));
    EXPECT_EQ(p.weight(), 4u);
}

TEST(PouchTest, RefusesGoodsWithoutWeightOrExpertise) {
    Pouch p(100);
    // The pouch is empty, so capacity plays no part in these refusals. A maker needs both its
    // weight and its origin; having one of them is not enough.
    EXPECT_FALSE(p.insert(maker(std::nullopt, place(0))));
    EXPECT_FALSE(p.insert(maker(5, std::nullopt)));
    EXPECT_FALSE(p.insert(botanist(std::nullopt)));
    EXPECT_FALSE(p.insert(Speciality::Trader{}));
    EXPECT_FALSE(p.insert(Speciality::Storyteller{"cycle", 1, std::nullopt}));
    EXPECT_TRUE(p.contents().empty());
}

TEST(PouchTest, StacksInOrderAndPopsFromTheTop) {
    Pouch p(100);
    const Expertise a = Expertise::Botanist{Species(0b11)};
    const Expertise b = Expertise::Zoologist{Species(0b1)};
    ASSERT_TRUE(p.insert_natural(a));
    ASSERT_TRUE(p.insert_natural(b));
    // The second `a` joins the entry already lying under `b` and moves it to the top. The order
    // becomes `b` once, then `a` twice.
    ASSERT_TRUE(p.insert_natural(a));
    ASSERT_EQ(p.contents().size(), 2u);
    EXPECT_EQ(p.contents()[0].expertise, b);
    EXPECT_EQ(p.contents()[1].expertise, a);
    EXPECT_EQ(p.contents()[1].count, 2u);
    EXPECT_EQ(p.peek(), a);
    // Each pop takes one unit, so the entry with count 2 has to be popped twice before `b`
    // appears.
    EXPECT_EQ(p.pop(), a);
    EXPECT_EQ(p.pop(), a);
    EXPECT_EQ(p.peek(), b);
    EXPECT_EQ(p.pop(), b);
    // Popping or peeking at an empty pouch gives no value instead of failing.
    EXPECT_EQ(p.pop(), std::nullopt);
    EXPECT_EQ(p.peek(), std::nullopt);
    // The removed units weighed 2, 2 and 1, so the total must return exactly to zero.
    EXPECT_EQ(p.weight(), 0u);
}

TEST(PouchTest, FindSpeciality) {
    Pouch p(100);
    EXPECT_EQ(p.find_speciality(Speciality::Trader{}), std::nullopt);
    const Species s(0b101);
    ASSERT_TRUE(p.insert_natural(Expertise::Botanist{s}));
    ASSERT_TRUE(p.insert_natural(Expertise::Botanist{s}));
    // The result is the count held, not a position in the contents.
    EXPECT_EQ(p.find_speciality(botanist(s)), 2u);
    // An inhabitant's good of the same species stacks with the natural ones.
    ASSERT_TRUE(p.insert(botanist(s)));
    EXPECT_EQ(p.find_speciality(botanist(s)), 3u);
    // Species must match exactly: 0b111 is not found although it contains the bits of 0b101.
    EXPECT_EQ(p.find_speciality(botanist(Species(0b111))), std::nullopt);
    EXPECT_EQ(p.find_speciality(botanist(std::nullopt)), std::nullopt);
    // The lowest entry counts, whatever its weight.
    ASSERT_TRUE(p.insert(maker(4, place(1))));
    ASSERT_TRUE(p.insert(maker(6, place(1))));
    ASSERT_TRUE(p.insert(maker(6, place(1))));
    // Different weights from one origin form separate entries, weight 4 once and above it weight 6
    // twice. Asking with weight 6 still answers 1, from the lower entry.
    EXPECT_EQ(p.find_speciality(maker(6, place(1))), 1u);
}

TEST(ItemTest, ShippedTable) {
    const ItemRegister& items = ITEMS();
    // The checks below index tranches 0 and 1, so fewer than two must stop the test here.
    ASSERT_GE(items.tranches.size(), 2u);
    for (size_t t = 0; t < items.tranches.size(); ++t) {
        ASSERT_FALSE(items.tranches[t].empty());
        for (const Item& item : items.tranches[t]) {
            EXPECT_LE(item.sprite_index, 767u);
            EXPECT_FALSE(item.sprite_index >= 512 && item.sprite_index <= 543) << item.to_string();
            // The lookup leads from an item back to its tranche and sprite index. It holds one
            // tranche per item, so a sprite shared by two tranches would fail here for one of
            // them.
            EXPECT_EQ(items.lookup.at(item), std::make_pair(static_cast<uint64_t>(t), item.sprite_index));
        }
    }
    const auto& zero = items.tranches[0];
    const uint32_t len = static_cast<uint32_t>(zero.size());
    // Numbers beyond the tranche wrap around: `len + 1` lands on index 1. This needs at least two
    // items in the first tranche.
    EXPECT_EQ(Item::from_tranche(0, len + 1), zero[1]);
    EXPECT_EQ(Item::from_tranche(1, 0xffffffffu), items.tranches[1][0xffffffffu % items.tranches[1].size()]);
    // An unknown tranche yields a default item, not an error.
    EXPECT_EQ(Item::from_tranche(999, 3), Item{});
    EXPECT_EQ(Item{12}.to_string(), "Item(12)");
}

TEST(ItemTest, ReadingTheTable) {
    // Items may be written with or without the struct name, and an unknown field such as `x` is
    // ignored.
    const ItemRegister reg = items_from_str(R"([
        [(name: "a", sprite_index: 5), ItemData(name: "b", sprite_index: 6), (name: "c", sprite_index: 7, x: 1)],
        [(name: "d", sprite_index: 6)],
    ])", "x/items.ron");
    ASSERT_EQ(reg.tranches.size(), 2u);
    EXPECT_EQ(reg.tranches[0], (std::vector<Item>{{5}, {6}, {7}}));
    // Sprite 6 occurs in both tranches, and the later one wins the lookup.
    EXPECT_EQ(reg.lookup.at(Item{6}), std::make_pair(uint64_t{1}, uint64_t{6}));
    EXPECT_EQ(reg.lookup.at(Item{7}), std::make_pair(uint64_t{0}, uint64_t{7}));

    // An empty tranche is refused, even beside a filled one. Numbers are reduced by the tranche's
    // length, and a length of 0 has no remainder.
    const char* bad[] = {
        "[[(name: \"a\", sprite_index: 1)], []]",
        "[[]]",
        "[[(name: \"a\")]]",
        "[[(sprite_index: 1)]]",
        "[(name: \"a\", sprite_index: 1)]",
    };
    for (const char* text : bad) {
        try {
            items_from_str(text, "x/items.ron");
            ADD_FAILURE() << text;
        } catch (const Fatal& e) {
            EXPECT_THAT(e.what(), StartsWith("Could not read \"x/items.ron\": ")) << text;
        }
    }
    // A table with no tranches is accepted, though a tranche with no items is not.
    EXPECT_TRUE(items_from_str("[]", "x/items.ron").tranches.empty());
}

}  // namespace
}  // namespace brennic
