/*
 * Exercises the typed layer on top of the reader: values are decoded from RON text, encoded again
 * and compared, and bad texts are checked for their error kind and often their position. The types
 * at the top come with Codec specializations, which from_str, to_string_pretty and encode go
 * through. Each of these types has a member-wise ==, so a round trip compares every field. The
 * tests then take one subject each: layout, omitted fields, type names, the header extensions,
 * variants, integer ranges, containers and error text. They share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ron/codec.h"
#include "ron/tests/ron_test_util.h"

namespace brennic::ron {

// A small record in the style of the data files: omitted fields when default, optional bare.
struct Sample {
    std::string name;
    int32_t count = 0;
    std::optional<std::string> hint;
    std::vector<uint8_t> bytes;
    bool operator==(const Sample&) const = default;
};

// The two halves have to agree on what an omitted field means. count is left out when it is 0 and
// or_default reads a missing one as 0; if the condition in encode named another value, that value
// would be lost in a round trip. name has no default, so it is written even when empty.
template <>
struct Codec<Sample> {
    static Sample decode(const Value& v, const Ctx& ctx) {
        RecordReader r(v, ctx, "Sample");
        Sample s;
        s.name = r.required<std::string>("name");
        s.count = r.or_default<int32_t>("count");
        s.hint = r.optional<std::string>("hint");
        s.bytes = r.or_default<std::vector<uint8_t>>("bytes");
        return s;
    }
    static Value encode(const Sample& s) {
        return RecordWriter()
            .field("name", s.name)
            .field_if(s.count != 0, "count", s.count)
            .optional("hint", s.hint)
            .field_if(!s.bytes.empty(), "bytes", s.bytes)
            .finish();
    }
};

// All fields omittable: the all-default value is written `()`.
struct Defaults {
    std::optional<int> a;
    std::vector<int> b;
    bool operator==(const Defaults&) const = default;
};

template <>
struct Codec<Defaults> {
    // The braces evaluate from left to right, so a is read before b. Neither field is required,
    // which is why an empty record decodes.
    static Defaults decode(const Value& v, const Ctx& ctx) {
        RecordReader r(v, ctx, "Defaults");
        return Defaults{r.optional<int>("a"), r.or_default<std::vector<int>>("b")};
    }
    static Value encode(const Defaults& d) {
        return RecordWriter().optional("a", d.a).field_if(!d.b.empty(), "b", d.b).finish();
    }
};

// The order of the enumerators matters to UnitEnumListsItsNames, which pairs them with a list of
// names by index.
enum class Shape { Dot, Circle, Line, Box };

// One pair of numbers serves all shapes: Circle uses a, Line uses both, Box stores w in a and h in
// b. Numbers a shape does not use stay 0, otherwise the comparison after a round trip would fail.
struct Figure {
    Shape shape = Shape::Dot;
    int32_t a = 0, b = 0;
    bool operator==(const Figure&) const = default;
};

template <>
struct Codec<Figure> {
    static Figure decode(const Value& v, const Ctx& ctx) {
        // Splits the value into the variant's name, its form and its position; the branches below
        // then ask for the payload in the form they expect. The text passed along with each
        // request ends up in the error message, as the test Variants checks.
        VariantView var = variant(v, "Figure");
        if (var.name == "Dot" && var.shape == VariantView::Shape::Unit) return {};
        if (var.name == "Circle") return {Shape::Circle, var.single<int32_t>(ctx, "tuple variant Figure::Circle with 1 element"), 0};
        if (var.name == "Line") {
            // args checks the number of elements, so e[0] and e[1] exist afterwards; `Line(1)` is
            // an InvalidLength error.
            const auto& e = var.args(2, "tuple variant Figure::Line with 2 elements");
            // The namespace has to be spelled out: inside this struct a plain decode would find
            // the member function, which takes no type argument.
            return {Shape::Line, ron::decode<int32_t>(e[0], ctx), ron::decode<int32_t>(e[1], ctx)};
        }
        if (var.name == "Box") {
            RecordReader r = var.record(ctx);
            return {Shape::Box, r.required<int32_t>("w"), r.or_default<int32_t>("h")};
        }
        throw unknown_variant(var.pos, var.name, "Figure");
    }
    static Value encode(const Figure& f) {
        switch (f.shape) {
            case Shape::Dot: return Value::unit_variant("Dot");
            case Shape::Circle: return Value::tuple_variant("Circle", {ron::encode(f.a)});
            case Shape::Line: return Value::tuple_variant("Line", {ron::encode(f.a), ron::encode(f.b)});
            // w is written even when it is 0 because the reader requires it, while h is written
            // only when it differs from its default.
            case Shape::Box: return RecordWriter().field("w", f.a).field_if(f.b != 0, "h", f.b).finish("Box");
        }
        return {};
    }
};

// A newtype struct around a text, like a tile flip: Tag("x").
struct Tag {
    std::string text;
    bool operator==(const Tag&) const = default;
};

// newtype_inner deals with the wrapper and the header flag, so this codec sees only the wrapped
// value. Encoding writes the full `Tag(\"x\")`, the form that reads with or without the header.
template <>
struct Codec<Tag> {
    static Tag decode(const Value& v, const Ctx& ctx) {
        return Tag{ron::decode<std::string>(newtype_inner(v, ctx, "Tag"), ctx)};
    }
    static Value encode(const Tag& t) { return Value::tuple({Value::string(t.text)}, "Tag"); }
};

// Puts the newtype inside a record, to show that the header's flag reaches nested fields through
// ctx and that errors carry the field's position.
struct Tagged {
    Tag tag;
    bool operator==(const Tagged&) const = default;
};

template <>
struct Codec<Tagged> {
    static Tagged decode(const Value& v, const Ctx& ctx) { return {RecordReader(v, ctx, "Tagged").required<Tag>("tag")}; }
    static Value encode(const Tagged& t) { return RecordWriter().field("tag", t.tag).finish(); }
};

// An enumeration whose variants each hold one value: a record, a pair, a number.
struct Held {
    // Number is the default, so the Number branch of the decoder sets only the number. Payloads of
    // the other variants stay at their defaults, as == compares all of them.
    enum { Record, Pair, Number } which = Number;
    Sample record;
    std::pair<int32_t, int32_t> pair;
    int32_t number = 0;
    bool operator==(const Held&) const = default;
};

template <>
struct Codec<Held> {
    static Held decode(const Value& v, const Ctx& ctx) {
        VariantView vv = variant(v, "Held");
        Held h;
        if (vv.name == "Record") {
            h.which = Held::Record;
            // single decodes the one wrapped value; it also accepts the payload's fields or
            // elements directly in the variant's parentheses when the header allows it. The
            // branches therefore need no case of their own for the unwrapped form.
            h.record = vv.single<Sample>(ctx, "newtype variant Held::Record");
        } else if (vv.name == "Pair") {
            h.which = Held::Pair;
            h.pair = vv.single<std::pair<int32_t, int32_t>>(ctx, "newtype variant Held::Pair");
        } else if (vv.name == "Number") {
            h.number = vv.single<int32_t>(ctx, "newtype variant Held::Number");
        } else {
            throw unknown_variant(vv.pos, vv.name, "Held");
        }
        return h;
    }
    static Value encode(const Held&) { return {}; }
};

namespace {

// A Sample with everything but the name at its default.
Sample named(std::string name) {
    Sample s;
    s.name = std::move(name);
    return s;
}

using test::decode_error;

TEST(RonCodec, RecordRoundTripAndLayout) {
    Sample s{"It's", -3, "maybe", {1, 2}};
    const std::string text = to_string_pretty(s);
    // Compares the text character by character, so it pins the header line, the escaped
    // apostrophe, four blanks per level, one list element per line and the trailing commas. A
    // change to any of these in the writer shows up here.
    EXPECT_EQ(text, "#![enable(implicit_some)]\n(\n    name: \"It\\'s\",\n    count: -3,\n    hint: \"maybe\",\n"
                    "    bytes: [\n        1,\n        2,\n    ],\n)");
    EXPECT_EQ(from_str<Sample>(text), s);
    // Defaults are left out and read back as defaults.
    EXPECT_EQ(to_string_pretty(named("x")), "#![enable(implicit_some)]\n(\n    name: \"x\",\n)");
    EXPECT_EQ(from_str<Sample>(to_string_pretty(named("x"))), named("x"));
}

TEST(RonCodec, RecordWithEveryFieldOmittedIsEmpty) {
    EXPECT_EQ(to_string_pretty(Defaults{}), "#![enable(implicit_some)]\n()");
    EXPECT_EQ(from_str<Defaults>("()"), Defaults{});
    // The type name is optional in front of a record, and an empty one may carry it too.
    EXPECT_EQ(from_str<Defaults>("Defaults()"), Defaults{});
    EXPECT_EQ(from_str<Defaults>("Defaults(b: [],)"), Defaults{});
}

TEST(RonCodec, TypeNames) {
    EXPECT_EQ(from_str<Sample>("Sample(name: \"a\")").name, "a");
    Error e = decode_error<Sample>("\n  Other(name: \"a\")");
    EXPECT_EQ(e.kind(), ErrorKind::TypeNameMismatch);
    EXPECT_EQ(e.pos().line, 2u);
    EXPECT_EQ(e.pos().col, 3u);
    EXPECT_EQ(decode_error<Sample>("[1]").kind(), ErrorKind::InvalidType);
    EXPECT_EQ(decode_error<Sample>("Sample(\"a\")").kind(), ErrorKind::InvalidType);
}

TEST(RonCodec, UnknownFieldsSkippedMissingFieldsReported) {
    // The skipped field holds nested containers, so skipping has to work for a whole subtree and
    // not just for a single number or string.
    EXPECT_EQ(from_str<Sample>("(later: Some([1, {2: 3}]), name: \"a\", extra: ())"), named("a"));
    Error e = decode_error<Sample>("(\n    nmae: \"a\",\n)");
    EXPECT_EQ(e.kind(), ErrorKind::MissingField);
    EXPECT_EQ(e.pos().line, 1u);
    EXPECT_NE(e.message().find("`name`"), std::string::npos);
    // The skipped value must still be well-formed.
    EXPECT_EQ(decode_error<Sample>("(later: [1,, 2], name: \"a\")").kind(), ErrorKind::Syntax);
    // Comes from the reader, which refuses a repeated field name before the codec sees the record.
    EXPECT_EQ(decode_error<Sample>("(name: \"a\", name: \"b\")").kind(), ErrorKind::DuplicateField);
}

TEST(RonCodec, ImplicitSome) {
    using Opt = std::optional<int32_t>;
    EXPECT_EQ(from_str<Opt>("Some(5)"), Opt(5));
    EXPECT_EQ(from_str<Opt>("None"), Opt());
    // The header decides: without implicit_some a bare 5 is the wrong type for an optional. With
    // it, as below, both `5` and `Some(5)` give 5.
    EXPECT_EQ(decode_error<Opt>("5").kind(), ErrorKind::InvalidType);
    EXPECT_EQ(decode_error<Opt>("Some(5, 6)").kind(), ErrorKind::InvalidLength);
    const std::string header = "#![enable(implicit_some)]\n";
    EXPECT_EQ(from_str<Opt>(header + "5"), Opt(5));
    EXPECT_EQ(from_str<Opt>(header + "Some(5)"), Opt(5));
    EXPECT_EQ(from_str<Opt>(header + "None"), Opt());
    // Through a record: a file without the header needs Some(...), and fails on a bare value.
    EXPECT_EQ(from_str<Sample>("(name: \"a\", hint: Some(\"h\"))").hint, "h");
    EXPECT_EQ(from_str<Sample>("(name: \"a\", hint: None)").hint, std::nullopt);
    Error e = decode_error<Sample>("(name: \"a\", hint: \"h\")");
    EXPECT_EQ(e.kind(), ErrorKind::InvalidType);
    // Column of the bare value, not of the field name: `hint` starts at column 13 and its value at
    // 19.
    EXPECT_EQ(e.pos().col, 19u);
    EXPECT_EQ(from_str<Sample>(header + "(name: \"a\", hint: \"h\")").hint, "h");
}

TEST(RonCodec, UnwrapNewtypes) {
    const std::string header = "#![enable(unwrap_newtypes)]\n";
    // The wrapped forms read in every file; the bare value only where the header allows it.
    for (const std::string& h : {std::string(), header}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(from_str<Tag>(h + "Tag(\"a\")").text, "a");
        EXPECT_EQ(from_str<Tag>(h + "(\"a\")").text, "a");
        EXPECT_EQ(decode_error<Tag>(h + "Tag(\"a\", \"b\")").kind(), ErrorKind::InvalidLength);
    }
    EXPECT_EQ(from_str<Tag>(header + "\"a\"").text, "a");
    EXPECT_EQ(from_str<Tagged>(header + "(tag: \"b\")").tag.text, "b");
    EXPECT_EQ(from_str<Tagged>("#![enable(implicit_some, unwrap_newtypes)] (tag: \"c\")").tag.text, "c");
    struct Bad {
        std::string text;
        ErrorKind kind;
        uint32_t line, col;
    };
    // The first three have no header and fail on the bare form or on a wrong name. The fourth has
    // the right header, but the bare value is a number where a text is wanted. The last shows that
    // implicit_some alone does not allow bare newtypes.
    const Bad bad[] = {
        {"\"a\"", ErrorKind::InvalidType, 1, 1},
        {"(tag: \"b\")", ErrorKind::InvalidType, 1, 7},
        {"Other(\"a\")", ErrorKind::InvalidType, 1, 1},
        {header + "(tag: 5)", ErrorKind::InvalidType, 2, 7},
        {"#![enable(implicit_some)]\n(tag: \"b\")", ErrorKind::InvalidType, 2, 7},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        // Texts with a lower-case `tag` field are records and go to Tagged; the others are decoded
        // as a Tag directly.
        Error e = b.text.find("tag") != std::string::npos ? decode_error<Tagged>(b.text) : decode_error<Tag>(b.text);
        EXPECT_EQ(e.kind(), b.kind) << e.what();
        EXPECT_EQ(e.pos().line, b.line) << e.what();
        EXPECT_EQ(e.pos().col, b.col) << e.what();
    }
}

TEST(RonCodec, UnwrapVariantNewtypes) {
    const std::string header = "#![enable(unwrap_variant_newtypes)]\n";
    Held record;
    record.which = Held::Record;
    record.record = named("a");
    record.record.count = 2;
    Held pair;
    pair.which = Held::Pair;
    pair.pair = {1, -2};
    Held number;
    // which is left alone as Number is its default.
    number.number = 3;
    // The wrapped forms read in every file.
    for (const std::string& h : {std::string(), header}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(from_str<Held>(h + "Record((name: \"a\", count: 2))"), record);
        EXPECT_EQ(from_str<Held>(h + "Record(Sample(name: \"a\", count: 2))"), record);
        EXPECT_EQ(from_str<Held>(h + "Pair((1, -2))"), pair);
        EXPECT_EQ(from_str<Held>(h + "Number(3)"), number);
    }
    // The unwrapped forms only with the header.
    EXPECT_EQ(from_str<Held>(header + "Record(name: \"a\", count: 2)"), record);
    EXPECT_EQ(from_str<Held>(header + "Pair(1, -2)"), pair);
    EXPECT_EQ(decode_error<Held>("Record(name: \"a\", count: 2)").kind(), ErrorKind::InvalidType);
    // Without the header, Pair must hold exactly one value and is given two, hence a wrong length.
    // The record form above fails by type instead.
    EXPECT_EQ(decode_error<Held>("Pair(1, -2)").kind(), ErrorKind::InvalidLength);
    // Errors inside an unwrapped payload keep their own positions.
    Error e = decode_error<Held>(header + "Record(\n  count: 2)");
    EXPECT_EQ(e.kind(), ErrorKind::MissingField);
    EXPECT_EQ(e.pos().line, 2u);
    EXPECT_EQ(e.pos().col, 1u);
    e = decode_error<Held>(header + "Pair(1, \"x\")");
    EXPECT_EQ(e.kind(), ErrorKind::InvalidType);
    // The `\"x\"` stands at column 9 of its line, so the error belongs to the second element and
    // not to the pair.
    EXPECT_EQ(e.pos().col, 9u);
    // Three elements do not fit the pair even when unwrapping is on.
    EXPECT_EQ(decode_error<Held>(header + "Pair(1, 2, 3)").kind(), ErrorKind::InvalidLength);
}

TEST(RonCodec, Variants) {
    // Covers each variant, and Box both with h omitted and with h written.
    for (const Figure& f : {Figure{}, Figure{Shape::Circle, 4, 0}, Figure{Shape::Line, 1, -2},
                            Figure{Shape::Box, 3, 0}, Figure{Shape::Box, 3, 5}})
        EXPECT_EQ(from_str<Figure>(to_string_pretty(f)), f);
    // write_pretty_body gives the value without the header line that to_string_pretty puts first.
    EXPECT_EQ(write_pretty_body(encode(Figure{Shape::Box, 3, 0})), "Box(\n    w: 3,\n)");
    EXPECT_EQ(from_str<Figure>("Box(w: 2)"), (Figure{Shape::Box, 2, 0}));
    Error e = decode_error<Figure>("Line(1)");
    EXPECT_EQ(e.kind(), ErrorKind::InvalidLength);
    EXPECT_EQ(e.message(), "invalid length 1, expected tuple variant Figure::Line with 2 elements");
    EXPECT_EQ(decode_error<Figure>("Circle").kind(), ErrorKind::InvalidType);
    EXPECT_EQ(decode_error<Figure>("Box(1)").kind(), ErrorKind::InvalidType);
    // A quoted name is a string, and a variant has to be a bare identifier. The next line has
    // parentheses but no name, so there is no variant to choose either.
    EXPECT_EQ(decode_error<Figure>("\"Dot\"").kind(), ErrorKind::InvalidType);
    EXPECT_EQ(decode_error<Figure>("(1, 2)").kind(), ErrorKind::InvalidType);
    EXPECT_EQ(decode_error<Figure>("Star").kind(), ErrorKind::UnknownVariant);
}

TEST(RonCodec, UnitEnumListsItsNames) {
    static constexpr std::string_view kNames[] = {"Open", "Password", "Md5", "Locked"};
    // Names map to enumerators by index: `Md5` is at index 2 and Shape::Line is the third
    // enumerator. The names need not match those of the enumeration.
    EXPECT_EQ(decode_unit_enum<Shape>(parse("Md5").root, kNames, "EditPolicy"), Shape::Line);
    try {
        decode_unit_enum<Shape>(parse("\n Shut").root, kNames, "EditPolicy");
        // Without this the test would pass if nothing were thrown.
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::UnknownVariant);
        EXPECT_EQ(std::string(e.what()),
                  "2:2: unknown variant `Shut` for EditPolicy, expected one of `Open`, `Password`, `Md5` or `Locked`");
    }
}

// Decodes text as T. An accepted number must also print as the same text, which catches a value
// that was silently cut to fit. `-0` is the one exception: it reads as 0 and prints without the
// sign.
template <class T>
void expect_range(const char* text, bool ok) {
    SCOPED_TRACE(text);
    if (ok) {
        EXPECT_NO_THROW(from_str<T>(text));
        EXPECT_EQ(write_pretty_body(encode(from_str<T>(text))), std::string(text) == "-0" ? "0" : text);
    } else {
        EXPECT_EQ(decode_error<T>(text).kind(), ErrorKind::IntegerOutOfRange);
    }
}

// Takes each width at its limits and one step beyond: for int8_t 127 and -128 pass, 128 and -129
// fail. An unsigned type refuses -1 but takes -0, whose magnitude is 0.
TEST(RonCodec, IntegerWidths) {
    expect_range<int8_t>("127", true);
    expect_range<int8_t>("128", false);
    expect_range<int8_t>("-128", true);
    expect_range<int8_t>("-129", false);
    expect_range<uint8_t>("255", true);
    expect_range<uint8_t>("256", false);
    expect_range<uint8_t>("-1", false);
    expect_range<uint8_t>("-0", true);
    expect_range<int16_t>("-32768", true);
    expect_range<int16_t>("32768", false);
    expect_range<uint16_t>("65535", true);
    expect_range<uint16_t>("65536", false);
    expect_range<int32_t>("-2147483648", true);
    expect_range<int32_t>("2147483648", false);
    expect_range<uint32_t>("4294967295", true);
    expect_range<uint32_t>("4294967296", false);
    // The magnitude here is 2^63, one more than the largest positive int64_t. It is valid only
    // together with the minus sign, as the next line shows.
    expect_range<int64_t>("-9223372036854775808", true);
    expect_range<int64_t>("9223372036854775808", false);
    expect_range<int64_t>("-9223372036854775809", false);
    expect_range<uint64_t>("18446744073709551615", true);
    expect_range<uint64_t>("18446744073709551616", false);
    // This is 2^128 - 1, the largest magnitude the reader itself can hold.
    expect_range<unsigned __int128>("340282366920938463463374607431768211455", true);
    expect_range<unsigned __int128>("-1", false);
    EXPECT_EQ(from_str<uint32_t>("0xffff_ffff"), 0xffffffffu);
    // A float is not accepted for an integer even when it is whole, but an integer is accepted for
    // a float, as the lines below show.
    EXPECT_EQ(decode_error<uint32_t>("1.0").kind(), ErrorKind::InvalidType);
    EXPECT_EQ(from_str<float>("3"), 3.0f);
    EXPECT_EQ(from_str<double>("-2"), -2.0);
}

TEST(RonCodec, Containers) {
    using M = std::map<std::string, std::array<int, 2>>;
    M m{{"a", {1, 2}}, {"b", {3, 4}}};
    // An array is written as a tuple and stays on one line, while a map puts each entry on a line
    // of its own.
    EXPECT_EQ(to_string_pretty(m), "#![enable(implicit_some)]\n{\n    \"a\": (1, 2),\n    \"b\": (3, 4),\n}");
    EXPECT_EQ(from_str<M>(to_string_pretty(m)), m);
    // A later duplicate key replaces the earlier value.
    EXPECT_EQ((from_str<std::map<int, int>>("{1: 1, 2: 2, 1: 3}")), (std::map<int, int>{{1, 3}, {2, 2}}));
    // A hash map is written sorted by its keys' text, whatever order its entries were made in.
    std::unordered_map<std::string, int> forwards, backwards;
    const char* keys[] = {"delta", "alpha", "charlie", "bravo", "echo", "foxtrot", "golf", "hotel"};
    // Both maps get the same eight pairs, put in from opposite ends: forwards starts with delta =
    // 0, backwards with hotel = 7.
    for (int i = 0; i < 8; ++i) forwards[keys[i]] = i, backwards[keys[7 - i]] = 7 - i;
    const std::string text = to_string_pretty(forwards);
    EXPECT_EQ(to_string_pretty(backwards), text);
    // The search has to succeed right behind the header and the opening brace, which proves that
    // alpha is the first entry and not merely that the four follow one another.
    EXPECT_EQ(text.find("\"alpha\": 1,\n    \"bravo\": 3,\n    \"charlie\": 2,\n    \"delta\": 0,"),
              std::string("#![enable(implicit_some)]\n{\n    ").size());
    using P = std::pair<std::string, char32_t>;
    EXPECT_EQ(from_str<P>("(\"x\", 'y')"), P("x", U'y'));
    EXPECT_EQ(decode_error<P>("(\"x\")").kind(), ErrorKind::InvalidLength);
    // Pairs and arrays are read from tuples, vectors from lists in square brackets; the two are
    // not interchangeable.
    EXPECT_EQ(decode_error<std::vector<int>>("(1, 2)").kind(), ErrorKind::InvalidType);
}

TEST(RonCodec, ErrorText) {
    Error e = decode_error<std::vector<int>>("[\n  1,\n  \"two\",\n]");
    // The text starts with line and column. Two blanks stand before `\"two\"` on the third line,
    // hence 3:3.
    EXPECT_EQ(std::string(e.what()), "3:3: invalid type: a string, expected an integer");
}

}  // namespace
}  // namespace brennic::ron
