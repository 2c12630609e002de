/*
 * Exercises Value's storage and access rules: deep copies, moves, assignments where one side lies
 * inside the other, accessors called on the wrong kind, and integers on both sides of the 64-bit
 * boundary where the magnitude moves from the node to the heap. The first test compares against
 * sample_tree(), which builds a fresh, equal tree on each call and so serves as the untouched
 * reference.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ron/reader.h"
#include "ron/value.h"

namespace brennic::ron {
namespace {

using K = Value::Kind;

constexpr unsigned __int128 kBig = static_cast<unsigned __int128>(1) << 100;

// Holds each sort of heap part: text, a large magnitude, and containers with and without a type
// name. The copy test reaches fields by index, so their order matters: 0 is the name, 1 the big
// integer, 2 the list, 3 the map.
Value sample_tree() {
    return Value::record({{"name", Value::string("a text longer than the inline buffer of a string")},
                          {"big", Value::integer_sign_magnitude(true, kBig)},
                          {"list", Value::list({Value::integer(1), Value::tuple({Value::ident("X")}, "Named")})},
                          {"map", Value::map({{Value::string("k"), Value::record({}, "Empty")}})}},
                         "Top");
}

TEST(RonValue, CopiesAreDeepAndMovesLeaveUnit) {
    const Value original = sample_tree();
    Value copy = original;
    EXPECT_EQ(copy, original);
    // The three changes land at different depths, so a copy that shared one of these heap parts
    // would show the change in original.
    copy.fields()[0].second = Value::string("changed");
    copy.fields()[2].second.elements().push_back(Value::boolean(true));
    copy.fields()[3].second.entries()[0].second.fields().emplace_back("x", Value::integer(2));
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(original, sample_tree());

    Value assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
    Value moved = std::move(assigned);
    EXPECT_EQ(moved, original);
    EXPECT_EQ(assigned.kind(), K::Unit);  // a moved-from value is defined: the unit value

    // A value may take the place of its own parent.
    Value tree = sample_tree();
    // The right side lives in the heap part that this assignment frees, so the move must detach it
    // before releasing the old tree.
    tree = std::move(tree.fields()[2].second);
    EXPECT_EQ(tree.elements().size(), 2u);
    Value self = sample_tree();
    const Value& alias = self;
    self = alias;
    EXPECT_EQ(self, sample_tree());
    Value child_copy = sample_tree();
    child_copy = child_copy.fields()[1].second;
    EXPECT_TRUE(child_copy.magnitude() == kBig);
    EXPECT_TRUE(child_copy.negative());
}

TEST(RonValue, AccessorsOfOtherKindsAreEmpty) {
    // One value of each kind, with content that is neither zero nor empty where the kind has any,
    // so each accessor is checked both ways: filled for its own kind, blank for the others.
    const Value values[] = {Value::unit(), Value::boolean(true), Value::integer(-7), Value::floating(2.5),
                            Value::character(U'x'), Value::string("s"), Value::ident("I"),
                            Value::tuple({Value::integer(1)}), Value::record({{"f", Value::unit()}}),
                            Value::list({Value::integer(1)}), Value::map({{Value::unit(), Value::unit()}})};
    for (const Value& v : values) {
        SCOPED_TRACE(int(v.kind()));
        const bool text = v.kind() == K::String || v.kind() == K::Ident;
        EXPECT_EQ(v.text().empty(), !text);
        EXPECT_EQ(v.elements().empty(), v.kind() != K::Tuple && v.kind() != K::List);
        EXPECT_EQ(v.fields().empty(), v.kind() != K::Record);
        EXPECT_EQ(v.entries().empty(), v.kind() != K::Map);
        EXPECT_EQ(v.as_bool(), v.kind() == K::Bool);
        EXPECT_EQ(v.negative(), v.kind() == K::Int);
        EXPECT_EQ(v.magnitude() != 0, v.kind() == K::Int);
        EXPECT_EQ(v.as_double() != 0, v.kind() == K::Float);
        EXPECT_EQ(v.as_char() != 0, v.kind() == K::Char);
    }
    EXPECT_EQ(Value::record({}, "Circle").text(), "Circle");
    EXPECT_EQ(Value::tuple({}, "Some").text(), "Some");
    EXPECT_FALSE(Value::record({}, "Circle") == Value::record({}));
    // These temporaries are not const, so the mutable overloads are chosen, and those throw
    // instead of giving an empty container.
    EXPECT_THROW(Value::string("s").elements(), std::logic_error);
    EXPECT_THROW(Value::list({}).fields(), std::logic_error);
    EXPECT_THROW(Value::record({}).entries(), std::logic_error);
    Value empty = Value::list({});
    // An empty list has no heap part; the mutable accessor creates one on demand.
    empty.elements().push_back(Value::integer(1));
    EXPECT_EQ(empty, Value::list({Value::integer(1)}));
}

TEST(RonValue, ParsedIntegersOfEveryWidth) {
    const Value v = parse("[0, -18446744073709551615, 18446744073709551616, -340282366920938463463374607431768211455]").root;
    const auto& e = v.elements();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_TRUE(e[1].negative() && e[1].magnitude() == 0xffffffffffffffffull);
    EXPECT_TRUE(!e[2].negative() && e[2].magnitude() == static_cast<unsigned __int128>(1) << 64);
    EXPECT_TRUE(e[3].magnitude() == ~static_cast<unsigned __int128>(0));
    EXPECT_EQ(Value(e[3]), e[3]);
    // 2^64 has all its low 64 bits clear, so comparing only the low word would make it equal to 0.
    EXPECT_FALSE(e[2] == Value::integer_u64(0));
}

}  // namespace
}  // namespace brennic::ron
