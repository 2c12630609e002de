/*
 * Pins the exact text the pretty writer produces and checks that the reader gets the same values
 * back from it. The tests cover layout, escapes in strings and characters, numbers, identifiers
 * and the nesting limit. They use write_pretty, which puts the implicit_some header line first,
 * and write_pretty_body, which leaves it out. Several also parse the output, so a change to the
 * format has to stay readable as well as match the literals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ron/codec.h"
#include "ron/unicode_tables.h"

namespace brennic::ron {
namespace {

// The comparison is by bytes, so the indentation, the comma after the last item of a multi-line
// container and the lack of a final newline are all part of the expectation.
constexpr std::string_view kIllustrative = R"(#![enable(implicit_some)]
(
    title: "It\'s here",
    count: -3,
    open: true,
    mark: '\'',
    tags: [
        "one",
        "two",
    ],
    empty_list: [],
    nested: (),
    pair: ("left", Right),
    lookup: {
        First: 1,
        Second(2): (
            depth: 7,
        ),
    },
    shape: Circle(
        radius: 4,
    ),
    hint: "maybe",
))";

// Takes the nested field as a parameter because the two directions differ: the writer is given an
// empty record, but its `()` parses as the unit value. The hint field goes through encode() as an
// optional and is written without Some, in line with the implicit_some header.
Value illustrative(Value nested) {
    return Value::record({
        {"title", Value::string("It's here")},
        {"count", Value::integer(-3)},
        {"open", Value::boolean(true)},
        {"mark", Value::character(U'\'')},
        {"tags", Value::list({Value::string("one"), Value::string("two")})},
        {"empty_list", Value::list({})},
        {"nested", std::move(nested)},
        {"pair", Value::tuple({Value::string("left"), Value::unit_variant("Right")})},
        {"lookup", Value::map({
                       {Value::unit_variant("First"), Value::integer(1)},
                       {Value::tuple_variant("Second", {Value::integer(2)}),
                        Value::record({{"depth", Value::integer(7)}})},
                   })},
        {"shape", Value::record_variant("Circle", {{"radius", Value::integer(4)}})},
        {"hint", encode(std::optional<std::string>("maybe"))},
    });
}

TEST(RonWriter, IllustrativeFileByteForByte) {
    const std::string text = write_pretty(illustrative(Value::record({})));
    EXPECT_EQ(text, kIllustrative);
    EXPECT_EQ(text.back(), ')');
    // An empty record reads back as `()`, which record readers take as the empty record.
    Document d = parse(text);
    EXPECT_TRUE(d.implicit_some);
    EXPECT_EQ(d.root, illustrative(Value::unit()));
    RecordReader nested(*d.root.field("nested"), Ctx{}, "Nested");
    EXPECT_EQ(nested.find("anything"), nullptr);
    EXPECT_EQ(write_pretty(d.root), kIllustrative);
}

TEST(RonWriter, LayoutOfNestedShapes) {
    // Tuples stay on their line; a record inside a tuple still breaks lines at its own level.
    Value v = Value::record({
        {"t", Value::tuple({Value::integer(1), Value::record({{"a", Value::list({Value::integer(2)})}})})},
        {"m", Value::map({})},
        {"v", Value::tuple_variant("Pair", {Value::integer(1), Value::string("x")})},
        {"e", Value::record_variant("Circle", {})},
        {"l", Value::list({Value::list({}), Value::tuple({}, "Some")})},
    });
    // The tuple adds no indentation of its own: t is at four spaces, a in the tuple's record at
    // eight, and 2 in the list at twelve. Empty containers stay on one line.
    EXPECT_EQ(write_pretty_body(v), R"((
    t: (1, (
        a: [
            2,
        ],
    )),
    m: {},
    v: Pair(1, "x"),
    e: Circle(),
    l: [
        [],
        Some(),
    ],
))");
    EXPECT_EQ(write_pretty_body(Value::record({})), "()");
    EXPECT_EQ(write_pretty(Value::record({})), "#![enable(implicit_some)]\n()");
}

TEST(RonWriter, TextEscapes) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Strings escape the single quote as well as the double one. The case with NUL passes its
    // length of 5, since the text would otherwise end at the first byte, and the last input is
    // split into two literals because \xffb would be read as a single hex escape.
    const Case cases[] = {
        {"It's", R"(It\'s)"},
        {"a\nb", R"(a\nb)"},
        {"\xcc\x81", R"(\u{301})"},                           // combining acute on its own
        {"e\xcc\x81", R"(e\u{301})"},                         // ... and after a letter
        {std::string("\0\t\r\"\\", 5), R"(\0\t\r\"\\)"},
        {"\x01\x1f\x7f", R"(\u{1}\u{1f}\u{7f})"},             // controls
        {"\xc2\xa0|\xe2\x80\xa8|\xe2\x80\xa9", R"(\u{a0}|\u{2028}|\u{2029})"},  // spaces, separators
        {"\xe2\x80\x8b\xef\xbb\xbf", R"(\u{200b}\u{feff})"},  // format characters
        {"\xee\x80\x80", R"(\u{e000})"},                      // private use
        {"\xf0\x9f\x98\x80 \xc3\xa9 \xe2\x9c\x93", "\xf0\x9f\x98\x80 \xc3\xa9 \xe2\x9c\x93"},
        {"\xcd\xb8", R"(\u{378})"},                           // unassigned
        {"\xe2\x80\x8d", R"(\u{200d})"},                      // zero-width joiner
        {"a\xff" "b", "a\xef\xbf\xbd" "b"},                   // a stray byte becomes U+FFFD
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(escape_string(c.in), c.out);
        // Only the last case has 0xff as its second byte, and it can't return to its input: the
        // writer has already replaced that byte with U+FFFD.
        EXPECT_EQ(parse("\"" + c.out + "\"").root.text(), c.in[1] == '\xff' ? "a\xef\xbf\xbd" "b" : c.in);
    }
    EXPECT_EQ(write_pretty_body(Value::string("x\"y")), R"("x\"y")");
}

TEST(RonWriter, UnicodeTable) {
    // The expected escapes depend on this version: U+0378 is escaped because it is unassigned, and
    // another version may assign such a code point or change its properties.
    EXPECT_STREQ(detail::unicode_version(), "14.0.0");
    for (char32_t c : {U'\u0301', U'\u200c', U'\u09be', U'\uff9e', U'\U000e0020', U'\u3000',
                       U'\U0010ffff', U'\U000e01ef', U'\u0085'})
        EXPECT_TRUE(detail::needs_unicode_escape(c)) << std::hex << uint32_t(c);
    // U+0903 is a spacing combining mark and stays as it is, whereas U+09BE above, a spacing mark
    // too, is escaped.
    for (char32_t c : {U' ', U'a', U'~', U'\u00e9', U'\u00a1', U'\u2713', U'\U0001f600', U'\u4e00', U'\ufffd',
                       U'\u0903'})
        EXPECT_FALSE(detail::needs_unicode_escape(c)) << std::hex << uint32_t(c);
}

TEST(RonWriter, CharacterEscapes) {
    EXPECT_EQ(write_pretty_body(Value::character(U'\\')), R"('\\')");
    EXPECT_EQ(write_pretty_body(Value::character(U'\'')), R"('\'')");
    // Nothing else is escaped in a character.
    EXPECT_EQ(write_pretty_body(Value::character(U'"')), R"('"')");
    EXPECT_EQ(write_pretty_body(Value::character(U'\n')), "'\n'");
    EXPECT_EQ(write_pretty_body(Value::character(U'\u0301')), "'\xcc\x81'");
    for (char32_t c : {U'\\', U'\'', U'"', U'\n', U'\u0301', char32_t(0)})
        EXPECT_EQ(parse(write_pretty_body(Value::character(c))).root.as_char(), c);
}

TEST(RonWriter, Numbers) {
    struct Case {
        Value v;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Floats keep a decimal point, an exponent or a word such as inf, so they read back as Float
    // and not as Int. The floating_f32 cases expect the shortest text for a float: 0.1f widened to
    // double is 0.10000000149011612, yet 0.1 is enough to get the same float back. A negative zero
    // integer loses its sign.
    const Case cases[] = {
        {Value::integer(0), "0"},
        {Value::integer(-3), "-3"},
        {Value::integer(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Value::integer_u64(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {Value::integer_u128(~static_cast<unsigned __int128>(0)), "340282366920938463463374607431768211455"},
        {Value::integer_sign_magnitude(true, 0), "0"},
        {Value::floating(1), "1.0"},
        {Value::floating(-0.0), "-0.0"},
        {Value::floating(0.1), "0.1"},
        {Value::floating(1e300), "1e+300"},
        {Value::floating(123456789012345680000.0), "123456789012345683968.0"},
        {Value::floating(5e-324), "5e-324"},
        {Value::floating(inf), "inf"},
        {Value::floating(-inf), "-inf"},
        {Value::floating(std::nan("")), "NaN"},
        {Value::floating_f32(0.1f), "0.1"},
        {Value::floating_f32(16777216.0f), "16777216.0"},
        {Value::floating_f32(3.4028235e38f), "3.4028235e+38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(write_pretty_body(c.v), c.text);
        EXPECT_EQ(parse(c.text).root, c.v);
    }
    // The single-precision text reads back as the same float through the codec.
    for (float f : {0.1f, 1.0f / 3.0f, 1e-45f, 3.4028235e38f, -2.5e-10f, 7.0f})
        EXPECT_EQ(from_str<float>(to_string_pretty(f)), f) << to_string_pretty(f);
}

TEST(RonWriter, Identifiers) {
    // The bare word would read back as a boolean, so the r# prefix marks it as an identifier.
    EXPECT_EQ(write_pretty_body(Value::ident("true")), "r#true");
    EXPECT_EQ(write_pretty_body(Value::ident("a.b-c")), "r#a.b-c");
    EXPECT_EQ(write_pretty_body(Value::record({{"NaN", Value::integer(1)}})), "(\n    r#NaN: 1,\n)");
    EXPECT_EQ(parse("r#true").root, Value::ident("true"));
    EXPECT_EQ(parse("(r#NaN: 1)").root, Value::record({{"NaN", Value::integer(1)}}));
    // A name with a space and an empty name have no valid spelling even with r#, so writing fails
    // with Error.
    EXPECT_THROW(write_pretty_body(Value::ident("two words")), Error);
    EXPECT_THROW(write_pretty_body(Value::ident("")), Error);
}

// The innermost empty list counts as a level, hence the loop from 1: a depth of 1 gives [] and a
// depth of 3 gives [[[]]].
Value nested_lists(int depth) {
    Value v = Value::list({});
    for (int i = 1; i < depth; ++i) v = Value::list({std::move(v)});
    return v;
}

TEST(RonWriter, NestingLimit) {
    const std::string text = write_pretty(nested_lists(128));
    EXPECT_EQ(parse(text).root, nested_lists(128));
    try {
        write_pretty(nested_lists(129));
        FAIL() << "wrote 129 levels";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::RecursionLimit);
    }
    // Tuples count for the limit as they do when reading.
    Value t = Value::unit();
    // Wraps the unit value in 129 tuples, one more than the limit allows.
    for (int i = 0; i < 129; ++i) t = Value::tuple({std::move(t)}, "Some");
    EXPECT_THROW(write_pretty(t), Error);
}

}  // namespace
}  // namespace brennic::ron
