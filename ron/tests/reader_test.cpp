/*
 * Feeds RON text to parse and checks the resulting Document: value kinds, header flags, decoded
 * strings and numbers, and source positions. Bad input goes through parse_error, which hands back
 * the thrown Error so its kind, position and message can be compared. Table-driven tests attach
 * the text of the current case to a failure. Lines and columns count from 1, and a column is one
 * character, not one byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ron/reader.h"
#include "ron/tests/ron_test_util.h"

namespace brennic::ron {
namespace {

using K = Value::Kind;

// The text doubles as the label of the failure. If parse accepts it, the test is marked failed and
// a Custom error with an empty message comes back, so the caller's checks still run.
Error parse_error(std::string_view text) {
    return test::ron_error([&] { parse(text); }, text);
}

TEST(RonReader, ValuesOfEveryKind) {
    // In this raw literal the \t in "a\tb" is a backslash and a letter, so turning it into a tab
    // is left to the parser.
    Document d = parse(R"(
        // a line comment
        Top /* a /* nested */ block */ (
            unit: (),
            yes: true,
            no: false,
            int: -42,
            float: 2.5,
            ch: 'x',
            text: "a\tb",
            raw: r##"say "#hi"#"##,
            name: Botanist,
            rawname: r#true,
            tuple: (1, "two",),
            newtype: Botanist(5),
            empty_named: Circle(),
            list: [1, 2, 3,],
            map: {"k": 1, Second(2): (depth: 7)},
        )
    )");
    const Value& r = d.root;
    EXPECT_FALSE(d.implicit_some);
    ASSERT_EQ(r.kind(), K::Record);
    EXPECT_EQ(r.text(), "Top");
    EXPECT_EQ(r.field("unit")->kind(), K::Unit);
    EXPECT_TRUE(r.field("yes")->as_bool());
    EXPECT_FALSE(r.field("no")->as_bool());
    EXPECT_TRUE(r.field("int")->negative());
    EXPECT_EQ(r.field("int")->magnitude(), 42u);
    EXPECT_EQ(r.field("float")->as_double(), 2.5);
    EXPECT_EQ(r.field("ch")->as_char(), U'x');
    EXPECT_EQ(r.field("text")->text(), "a\tb");
    // Two hashes open the string, so a quote followed by a single hash is content and only a quote
    // with two hashes ends it.
    EXPECT_EQ(r.field("raw")->text(), "say \"#hi\"#");
    // The parsed value has a source position and the built one was given none, so equality must
    // ignore positions.
    EXPECT_EQ(*r.field("name"), Value::ident("Botanist"));
    // The r# prefix makes a plain identifier of a word that would otherwise be a boolean.
    EXPECT_EQ(*r.field("rawname"), Value::ident("true"));
    EXPECT_EQ(*r.field("tuple"), Value::tuple({Value::integer(1), Value::string("two")}));
    EXPECT_EQ(*r.field("newtype"), Value::tuple_variant("Botanist", {Value::integer(5)}));
    // Empty parentheses after a name give a record variant without fields, not a tuple variant;
    // without a name they are the unit value.
    EXPECT_EQ(*r.field("empty_named"), Value::record_variant("Circle", {}));
    EXPECT_EQ(r.field("list")->elements().size(), 3u);
    EXPECT_EQ(*r.field("map"),
              Value::map({{Value::string("k"), Value::integer(1)},
                          {Value::tuple_variant("Second", {Value::integer(2)}),
                           Value::record({{"depth", Value::integer(7)}})}}));
}

TEST(RonReader, HeaderLines) {
    struct Case {
        const char* text;
        bool implicit_some, unwrap_newtypes, unwrap_variant_newtypes;
    };
    // Flags from several headers add up, and a header may be empty, end its list with a comma,
    // contain spaces or follow a comment.
    const Case cases[] = {
        {"5", false, false, false},
        {"#![enable(implicit_some)]\n5", true, false, false},
        {"// c\n#![enable(implicit_some,)] #![enable()] 5", true, false, false},
        {"#![enable(unwrap_newtypes)]\n\"H\"", false, true, false},
        {"#![enable(unwrap_variant_newtypes)] 5", false, false, true},
        {"#![enable(implicit_some, unwrap_newtypes, unwrap_variant_newtypes)] 5", true, true, true},
        {"#![enable(unwrap_newtypes)]\n/* c */ #![ enable ( implicit_some ) ]\n5", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Document d = parse(c.text);
        EXPECT_EQ(d.implicit_some, c.implicit_some);
        EXPECT_EQ(d.unwrap_newtypes, c.unwrap_newtypes);
        EXPECT_EQ(d.unwrap_variant_newtypes, c.unwrap_variant_newtypes);
    }
    EXPECT_EQ(parse_error("#![enable(implicit_some, unwrap_all)] 5").message(),
              "unknown extension `unwrap_all`, expected one of `implicit_some`, `unwrap_newtypes` or "
              "`unwrap_variant_newtypes`");
}

TEST(RonReader, LeadingByteOrderMarkIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    Document d = parse(bom + "#![enable(implicit_some)]\n(a: [1])");
    EXPECT_TRUE(d.implicit_some);
    EXPECT_EQ(d.root.field("a")->pos().col, 5u);  // columns count from the character after it
    // Here the mark shares the line with the error. Its three bytes take no column: the bracket is
    // 1, the digit 2, the comma 3, the space 4 and the question mark 5.
    Error e = parse_error(bom + "[1, ?]");
    EXPECT_EQ(e.pos().col, 5u);
    EXPECT_EQ(e.message(), "unexpected `?`, expected a value");
    // Only one is skipped; another, or one further on, is named rather than shown invisibly.
    for (const std::string& text : {bom + bom + "5", "[1, " + bom + "2]"}) {
        e = parse_error(text);
        EXPECT_EQ(e.kind(), ErrorKind::Syntax);
        EXPECT_EQ(e.message(), "unexpected U+FEFF, expected a value");
    }
}

TEST(RonReader, Strings) {
    struct Case {
        const char* text;
        // Two cases contain a NUL, which would cut a C string short; they are built with an
        // explicit length of 7.
        std::string want;
    };
    // \xe9 names a code point, so it decodes to the two UTF-8 bytes c3 a9 and not to the single
    // byte e9. Raw strings keep their backslashes, and a line break inside quotes is kept.
    const Case cases[] = {
        {R"("\0\t\n\r\"\'\\")", std::string("\0\t\n\r\"'\\", 7)},
        {R"("\x41\xe9")", "A\xc3\xa9"},
        {R"("\u{301}\u{1F600}\u{0}")", std::string("\xcc\x81\xf0\x9f\x98\x80\0", 7)},
        {"\"line one\nline two\"", "line one\nline two"},
        {R"(r"no \escapes")", "no \\escapes"},
        {R"(r#"a "quoted" word"#)", "a \"quoted\" word"},
        {R"("é ✓")", "é ✓"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = parse(c.text).root;
        ASSERT_EQ(v.kind(), K::String);
        EXPECT_EQ(v.text(), c.want);
    }
    EXPECT_EQ(parse(R"('\'')").root.as_char(), U'\'');
    EXPECT_EQ(parse(R"('\\')").root.as_char(), U'\\');
    EXPECT_EQ(parse("'\xc3\xa9'").root.as_char(), U'é');
    EXPECT_EQ(parse(R"('\u{1F600}')").root.as_char(), U'\U0001F600');
}

TEST(RonReader, Numbers) {
    // All 128 bits set, 2^128 - 1. The sign is stored apart from the magnitude, so the same limit
    // holds for negative numbers and -0 stays negative.
    constexpr auto kMax = ~static_cast<unsigned __int128>(0);
    struct IntCase {
        const char* text;
        bool negative;
        unsigned __int128 magnitude;
    };
    const IntCase ints[] = {
        {"0", false, 0},
        {"-0", true, 0},
        {"+7", false, 7},
        {"1_000_000", false, 1000000},
        {"0x1F", false, 31},
        {"0xff_ff", false, 0xffff},
        {"-0b101", true, 5},
        {"0o17", false, 15},
        {"340282366920938463463374607431768211455", false, kMax},
        {"-340282366920938463463374607431768211455", true, kMax},
        {"0xffffffffffffffffffffffffffffffff", false, kMax},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        Value v = parse(c.text).root;
        ASSERT_EQ(v.kind(), K::Int);
        EXPECT_EQ(v.negative(), c.negative);
        EXPECT_TRUE(v.magnitude() == c.magnitude);
    }
    struct FloatCase {
        const char* text;
        double want;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A float too large for double becomes infinity and one too small becomes 0, whereas an
    // integer beyond its limit is an error.
    const FloatCase floats[] = {
        {"1.5", 1.5}, {"-2.25", -2.25}, {"1e3", 1000}, {"2.5E-3", 0.0025}, {"1.", 1}, {".5", 0.5},
        {"1_0.2_5", 10.25}, {"inf", inf}, {"-inf", -inf}, {"+inf", inf}, {"1e999", inf}, {"-1e999", -inf},
        {"1e-999", 0}, {"0.1", 0.1}, {"1e+20", 1e20},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.text);
        Value v = parse(c.text).root;
        ASSERT_EQ(v.kind(), K::Float);
        // The comparison is exact, so the parser must round to the same double as the compiler
        // does for the literal.
        EXPECT_EQ(v.as_double(), c.want);
    }
    // -0.0 == 0 is true, so only signbit shows that the sign was kept. NaN equals nothing, itself
    // included, so it can't go in the table either.
    const double neg_zero = parse("-0.0").root.as_double();
    EXPECT_TRUE(neg_zero == 0 && std::signbit(neg_zero));
    EXPECT_TRUE(std::isnan(parse("NaN").root.as_double()));
}

TEST(RonReader, PositionsCountLinesAndCharacters) {
    Document d = parse("(\n  a: \"é✓\", b: [\n\t7,\n  ],\n)");
    EXPECT_EQ(d.root.pos().line, 1u);
    EXPECT_EQ(d.root.pos().col, 1u);
    const Value& a = *d.root.field("a");
    EXPECT_EQ(a.pos().line, 2u);
    // A field's value reports where the value starts, here the opening quote, not where the name
    // starts.
    EXPECT_EQ(a.pos().col, 6u);
    const Value& b = *d.root.field("b");
    // "é" and "✓" are one column each.
    EXPECT_EQ(b.pos().line, 2u);
    // Counted in bytes this would be 18, since the two characters take two and three bytes.
    EXPECT_EQ(b.pos().col, 15u);
    EXPECT_EQ(b.elements()[0].pos().line, 3u);
    // A tab counts as one column, so the 7 after it is at column 2.
    EXPECT_EQ(b.elements()[0].pos().col, 2u);
}

struct Malformed {
    std::string text;
    ErrorKind kind;
    uint32_t line;
    uint32_t col;
};

TEST(RonReader, MalformedInputsGiveKindAndPosition) {
    // An unclosed list or record is reported at the end of the text: "(a: 1" has five characters
    // and fails at column 6. An unclosed string or comment is reported where it opens. A bad
    // escape points at its backslash, a repeated field at its second name, and an integer out of
    // range at its sign or first digit.
    const Malformed cases[] = {
        {"", ErrorKind::Eof, 1, 1},
        {"  // only a comment\n", ErrorKind::Eof, 2, 1},
        {"(a: 1", ErrorKind::Eof, 1, 6},
        {"(a: 1,, )", ErrorKind::Syntax, 1, 7},
        {"(a: 1 b: 2)", ErrorKind::Syntax, 1, 7},
        {"(a: 1, 2)", ErrorKind::Syntax, 1, 8},
        {"{1 2}", ErrorKind::Syntax, 1, 4},
        {"[1, 2] x", ErrorKind::TrailingCharacters, 1, 8},
        {"5 /* ok */ // ok\n 6", ErrorKind::TrailingCharacters, 2, 2},
        {"\"abc", ErrorKind::Eof, 1, 1},
        {"r#\"abc\"", ErrorKind::Eof, 1, 1},
        {"'ab'", ErrorKind::Syntax, 1, 3},
        {"''", ErrorKind::Syntax, 1, 1},
        {"\"a\\qb\"", ErrorKind::Syntax, 1, 3},
        {"\"\\u{d800}\"", ErrorKind::Syntax, 1, 2},
        {"\"\\u{110000}\"", ErrorKind::Syntax, 1, 2},
        {"\"\\u{1234567}\"", ErrorKind::Syntax, 1, 2},
        {"\"\\x4\"", ErrorKind::Syntax, 1, 2},
        {"(a: 1, b: 2, a: 3)", ErrorKind::DuplicateField, 1, 14},
        {"#![enable(implicit_some, unwrap_everything)] 1", ErrorKind::Syntax, 1, 26},
        {"#![disable(implicit_some)] 1", ErrorKind::Syntax, 1, 4},
        {"\xff", ErrorKind::Utf8, 1, 1},
        {"[\n  \"\xc3\xa9\", \xc3]", ErrorKind::Utf8, 2, 8},
        {"\"\xed\xa0\x80\"", ErrorKind::Utf8, 1, 2},      // an encoded surrogate
        {"\"\xc0\xaf\"", ErrorKind::Utf8, 1, 2},          // an overlong form
        {"340282366920938463463374607431768211456", ErrorKind::IntegerOutOfRange, 1, 1},
        {"[-0x1_0000_0000_0000_0000_0000_0000_0000_0000]", ErrorKind::IntegerOutOfRange, 1, 2},
        {"0x", ErrorKind::Syntax, 1, 1},
        {"0b102", ErrorKind::Syntax, 1, 5},
        {"/* unterminated /* */", ErrorKind::Eof, 1, 1},
        {"-x", ErrorKind::Syntax, 1, 2},
        {"\xc3\xa9", ErrorKind::Syntax, 1, 1},
        {"\t[1,\n\t\t2,\n\t\t?]", ErrorKind::Syntax, 3, 3},
        {"(: 1)", ErrorKind::Syntax, 1, 2},
        {"Name(a: 1", ErrorKind::Eof, 1, 10},
        {"[1, 2", ErrorKind::Eof, 1, 6},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.text);
        Error e = parse_error(c.text);
        EXPECT_EQ(e.kind(), c.kind) << e.what();
        EXPECT_EQ(e.pos().line, c.line) << e.what();
        EXPECT_EQ(e.pos().col, c.col) << e.what();
        // what() is the message with "line:col: " in front, so message() must not contain the
        // position itself.
        EXPECT_EQ(std::string(e.what()),
                  std::to_string(c.line) + ":" + std::to_string(c.col) + ": " + e.message());
    }
}

TEST(RonReader, DuplicateFieldInLongRecord) {
    std::string text = "(";
    for (int i = 0; i < 40; ++i) text += "f" + std::to_string(i) + ": " + std::to_string(i) + ", ";
    // The text ends in a comma and a space, and it parses because a trailing comma is allowed.
    EXPECT_EQ(parse(text + ")").root.fields().size(), 40u);
    Error e = parse_error(text + "f33: 0)");
    EXPECT_EQ(e.kind(), ErrorKind::DuplicateField);
    // The repeated name starts right after the existing text, which is ASCII, so its size in bytes
    // plus one is the column.
    EXPECT_EQ(e.pos().col, text.size() + 1);
}

// Puts all openers before all closers with nothing between: "[" and "]" at depth 3 give "[[[]]]".
// With an empty closer it yields openers alone, as the comment case below uses.
std::string nested(const std::string& open, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(RonReader, NestingLimit) {
    for (auto [open, close] : {std::pair{"[", "]"}, {"(", ",)"}, {"Some(", ")"}, {"{1:", "}"}, {"(a:", ")"}}) {
        SCOPED_TRACE(open);
        // Exactly 128 levels must be accepted. Forms other than the list need something inside the
        // innermost level, so they use 127 levels plus a "[]" inserted where the openers end, for
        // example at index 381 for the three characters of "{1:".
        std::string ok = nested(open, close, 128);
        // The innermost one must not be empty unit "()" for the tuple forms.
        if (std::string(open) == "(" || std::string(open) == "Some(" || std::string(open) == "(a:" ||
            std::string(open) == "{1:")
            ok = nested(open, close, 127), ok.insert(127 * std::string(open).size(), "[]");
        EXPECT_NO_THROW(parse(ok));
        std::string deep = ok;
        // One more list around the accepted text makes 129 levels, whichever form is nested
        // inside.
        deep.insert(0, "[");
        deep += "]";
        Error e = parse_error(deep);
        EXPECT_EQ(e.kind(), ErrorKind::RecursionLimit);
    }
    Error e = parse_error(nested("[", "]", 129));
    EXPECT_EQ(e.kind(), ErrorKind::RecursionLimit);
    // The error is at the first bracket past the limit, not at the end of the text.
    EXPECT_EQ(e.pos().col, 129u);
    // Far deeper input fails cleanly instead of exhausting the stack.
    EXPECT_EQ(parse_error(std::string(1000000, '[')).kind(), ErrorKind::RecursionLimit);
    // Comment nesting doesn't count towards the limit: 100000 unclosed comments end as an ordinary
    // Eof error.
    EXPECT_EQ(parse_error(nested("/*", "", 100000)).kind(), ErrorKind::Eof);
}

}  // namespace
}  // namespace brennic::ron
