/*
 * Pins down the text form of Blueprint and of the Rows inside its Design kind. Most Blueprint
 * checks go through three small helpers: one writes a value, one reads text, and one hands back
 * the error that a read raised. The round trips show that the writer and the reader agree on each
 * kind's defaults, so a field left out on writing returns with the same value. The rest covers
 * malformed input, the debug text and the independence of copies. The tests share no state and can
 * run in any order.
 */
#include "world/geography/blueprint.h"

#include <gtest/gtest.h>

#include <set>

#include "core/fatal.h"

namespace brennic {
namespace {

// Gives the body alone, without the enable header that ron::to_string_pretty puts in front, so
// expected texts can start at the variant name.
std::string body(const Blueprint& b) { return ron::write_pretty_body(ron::encode(b)); }
Blueprint read(const std::string& text) { return ron::from_str<Blueprint>(text); }

// Turns an expected exception into a value, so one error can be checked for kind and message. If
// the read succeeds, the failure is recorded here and an Io error is returned. No caller expects
// Io, so a later check on the kind fails too instead of passing by luck.
ron::Error read_error(const std::string& text) {
    try {
        read(text);
    } catch (const ron::Error& e) {
        return e;
    }
    ADD_FAILURE() << "read without error: " << text;
    return ron::Error(ron::ErrorKind::Io, {}, "");
}

TEST(Blueprint, DefaultsAreLeftOutWhenWritten) {
    struct Case {
        Blueprint value;
        std::string text;
    };
    // Defaults belong to the kind, not to the alignment type. Start(0) is written for
    // PartEnclosed's x but left out for its y, and Walled leaves out Middle on x and Start on y.
    // SvgBackground has Middle on both axes, so there Start(0) on y has to be written. Design's
    // tiles are written even when the list is empty, because the reader demands that field.
    const Case cases[] = {
        {Blueprint::Domed{{0, 0}}, "Domed()"},
        {Blueprint::Domed{{2, 5}}, "Domed(\n    size: (2, 5),\n)"},
        {Blueprint::PartEnclosed{{4, 3}, BuildAlign::start(), BuildAlign::start()},
         "PartEnclosed(\n    size: (4, 3),\n    x: Start(0),\n)"},
        {Blueprint::Walled{{0, 0}, BuildAlign::middle(), BuildAlign::start()}, "Walled()"},
        {Blueprint::Walled{{0, 0}, BuildAlign::middle(), BuildAlign::middle()},
         "Walled(\n    y: Middle(0),\n)"},
        {Blueprint::SvgBackground{"M0 0", BuildAlign::middle(), BuildAlign::start()},
         "SvgBackground(\n    d: \"M0 0\",\n    y: Start(0),\n)"},
        {Blueprint::SvgBackground{"M0 0"}, "SvgBackground(\n    d: \"M0 0\",\n)"},
        {Blueprint::Template{"hall", BuildAlign::end(-2)}, "Template(\n    name: \"hall\",\n    x: End(-2),\n)"},
        {Blueprint::Clone{Address::from_latin("val-vne").value()}, "Clone(\n    address: \"val-vne\",\n)"},
        {Blueprint::Design{{}}, "Design(\n    tiles: [],\n)"},
        {Blueprint::Design{{Row::parse("ab,cdE"), Row{}}, BuildAlign::avoid_start_door(1), BuildAlign::avoid_end_door(-1)},
         "Design(\n    tiles: [\n        \"ab,cdE\",\n        \"\",\n    ],\n    x: AvoidStartDoor(1),\n"
         "    y: AvoidEndDoor(-1),\n)"},
        {Blueprint::Rock{}, "Rock"},
        {Blueprint::Empty{}, "Empty"},
        {Blueprint::Doors{}, "Doors"},
        {Blueprint::Passages{}, "Passages"},
        {Blueprint::Grove{}, "Grove"},
        {Blueprint::FullWidthPassages{}, "FullWidthPassages"},
        {Blueprint::Floored{{1, 1}, BuildAlign::end(0)}, "Floored(\n    size: (1, 1),\n    x: End(0),\n)"},
        {Blueprint::Roofed{{0, 0}, BuildAlign::middle(), BuildAlign::end(3)}, "Roofed(\n    y: End(3),\n)"},
        {Blueprint::Enclosed{{7, 0}}, "Enclosed(\n    size: (7, 0),\n)"},
        {Blueprint::Description{"A \"quiet\" room"}, "Description(\"A \\\"quiet\\\" room\")"},
        {Blueprint::Values{{{"k", "v"}}}, "Values({\n    \"k\": \"v\",\n})"},
        {Blueprint::Script{ScriptKey::Kind::End, ScriptState{}}, "Script(End, ())"},
    };
    // Both directions are needed. The write shows which fields are dropped, and the read shows
    // that the dropped ones come back with the value they had.
    for (const Case& c : cases) {
        EXPECT_EQ(body(c.value), c.text);
        EXPECT_EQ(read(c.text), c.value) << c.text;
    }
    // Guards the table itself: the distinct kinds must number Blueprint::kCount, so a kind that is
    // added and counted there fails here until it gets a case above.
    std::set<Blueprint::Kind> kinds;
    for (const Case& c : cases) kinds.insert(c.value.kind());
    EXPECT_EQ(kinds.size(), Blueprint::kCount);
}

TEST(Blueprint, MissingFieldsTakeTheKindsDefaults) {
    EXPECT_EQ(read("Domed()"), Blueprint(Blueprint::Domed{{0, 0}}));
    // The blueprint needs a name of its own, because get_if returns a pointer into it that is used
    // on the following lines.
    const Blueprint read_svg = read("SvgBackground(d: \"M\")");
    const auto* svg = read_svg.get_if<Blueprint::SvgBackground>();
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->y, BuildAlign::middle());
    EXPECT_EQ(svg->x, BuildAlign::middle());
    const Blueprint walled = read("Walled(size: (1, 2))");
    ASSERT_TRUE(walled.get_if<Blueprint::Walled>());
    EXPECT_EQ(walled.get_if<Blueprint::Walled>()->y, BuildAlign::start());
    EXPECT_EQ(walled.get_if<Blueprint::Walled>()->x, BuildAlign::middle());
    // Unknown fields are skipped, well-formed or not needed.
    EXPECT_EQ(read("Walled(size: (1, 2), colour: [1, 2])"), walled);
}

TEST(Blueprint, ReaderErrors) {
    // An alignment alone is not enough for a Template: name has no default, and the message has to
    // quote the field that is absent.
    const ron::Error missing = read_error("Template(x: Start(0))");
    EXPECT_EQ(missing.kind(), ron::ErrorKind::MissingField);
    EXPECT_NE(missing.message().find("`name`"), std::string::npos) << missing.message();
    // The other required fields are address, tiles and d. Each text gives an empty record, so the
    // first absent required field is what stops the read.
    for (const char* text : {"Clone()", "Design()", "SvgBackground()"})
        EXPECT_EQ(read_error(text).kind(), ron::ErrorKind::MissingField) << text;

    // A record rejects a repeated field, unlike the map inside Values, where the later entry wins.
    EXPECT_EQ(read_error("Walled(size: (1, 2), size: (3, 4))").kind(), ron::ErrorKind::DuplicateField);

    // The message lists the accepted names in a fixed order, so reordering or renaming kinds
    // changes this text.
    const ron::Error unknown = read_error("Castle");
    EXPECT_EQ(unknown.kind(), ron::ErrorKind::UnknownVariant);
    EXPECT_NE(unknown.message().find("`Rock`, `Empty`, `PartEnclosed`, `Domed`, `Doors`, `Passages`, "
                                     "`FullWidthPassages`, `Floored`, `Roofed`, `Walled`, `Enclosed`, `Grove`, "
                                     "`Template`, `Clone`, `Design`, `SvgBackground`, `Values`, `Script` or "
                                     "`Description`"),
              std::string::npos)
        << unknown.message();

    // Script is positional and takes exactly two elements. One is too few and gives InvalidLength
    // with the expected shape in the message; for three, only the throw is checked.
    const ron::Error short_script = read_error("Script(End)");
    EXPECT_EQ(short_script.kind(), ron::ErrorKind::InvalidLength);
    EXPECT_NE(short_script.message().find("tuple variant Blueprint::Script with 2 elements"), std::string::npos)
        << short_script.message();
    EXPECT_THROW(read("Script(End, (), ())"), ron::Error);

    // 2147483648 is 2^31, one more than a signed 32-bit integer can hold. The offset is refused
    // rather than wrapped to a negative number.
    EXPECT_EQ(read_error("Walled(x: Start(2147483648))").kind(), ron::ErrorKind::IntegerOutOfRange);
    EXPECT_EQ(read_error("Walled(x: Centre(1))").kind(), ron::ErrorKind::UnknownVariant);
    EXPECT_EQ(read_error("Clone(address: \"Val\")").message(), "String value could not be parsed as an address");
    EXPECT_THROW(read("Walled"), ron::Error);        // a record kind needs its parentheses
    // Template is a record with named fields, so a bare positional value is refused even though it
    // could only be the name.
    EXPECT_THROW(read("Template(\"hall\")"), ron::Error);
}

TEST(Blueprint, ValuesKeepTheLaterOfTwoEqualKeys) {
    // Three entries with two distinct keys leave a map of two. The repeat of k overwrites the
    // first value and is no error.
    const Blueprint b = read("Values({\"k\": \"first\", \"other\": \"x\", \"k\": \"second\"})");
    ASSERT_TRUE(b.get_if<Blueprint::Values>());
    const auto& values = b.get_if<Blueprint::Values>()->values;
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at("k"), "second");
}

TEST(Row, CharactersThreeAtATime) {
    // Seven characters make two whole keys, "ab," and "cdE", with x left over. The third character
    // of a key carries two things at once: E gives both the true flag and the number 5.
    const Row seven = ron::from_str<Row>("\"ab,cdEx\"");
    ASSERT_EQ(seven.keys.size(), 2u);
    EXPECT_EQ(seven.keys[1], (BuildKey{U'c', U'd', true, 5}));
    EXPECT_EQ(ron::write_pretty_body(ron::encode(seven)), "\"ab,cdE\"");  // the trailing x is dropped
    EXPECT_TRUE(ron::from_str<Row>("\"\"").keys.empty());
    EXPECT_EQ(ron::write_pretty_body(ron::encode(Row{})), "\"\"");
    // Characters, not bytes.
    const Row wide = ron::from_str<Row>("\"\u00e9\u00e8a\u4e2d\u4e2d.\"");
    // The text has six characters but twelve bytes in UTF-8 (2 + 2 + 1 + 3 + 3 + 1). Splitting by
    // bytes would make four keys instead of two and cut characters apart.
    ASSERT_EQ(wide.keys.size(), 2u);
    EXPECT_EQ(wide.keys[0].first, U'\u00e9');
    EXPECT_EQ(wide.to_text(), "\u00e9\u00e8a\u4e2d\u4e2d.");
}

// A bad colour in a drawn design fails the file, not the game.
TEST(Row, BadColourInStoredTextIsAReaderError) {
    try {
        read("Design(tiles: [\"ab,\", \"cd-\"])");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.message(), "Unrecognized build colour -");
        // Columns count from 1. The opening quote of "cd-" is the 23rd character of the text, so
        // the position points at the string and not at the bad character within it.
        EXPECT_EQ(e.pos().col, 23u);  // the string holding the bad key
    }
    // The same kind of mistake in a direct parse, as for text written in the program, is Fatal.
    // Only the reader turns it into a ron::Error that a caller can report.
    EXPECT_THROW(Row::parse("abj"), Fatal);
}

TEST(Blueprint, DebugText) {
    // The debug text is not the stored form and cannot be read back: PartEnclosed prints as
    // EmptyRoom and SvgBackground as SvgPath. Bulky contents shrink to a count, 3 for the rows of
    // the Design and 9 for the characters of "M0 0 L1 1". Alignments follow as x,y, where <0 is a
    // start, a plain 0 a middle and 2> an end.
    const std::pair<Blueprint, std::string> cases[] = {
        {Blueprint::Template{"hall"}, "Template(hall at 0,<0)"},
        {Blueprint::Design{{Row{}, Row{}, Row{}}, BuildAlign::end(2), BuildAlign::avoid_start_door(1)},
         "Design(3 at 2>,<SD1>)"},
        {Blueprint::PartEnclosed{{4, 3}}, "EmptyRoom(4, 3)"},
        {Blueprint::Domed{{1, 2}}, "Domed(1, 2)"},
        {Blueprint::Enclosed{{0, 0}}, "Enclosed(0, 0)"},
        {Blueprint::Clone{Address::from_latin("val-vne").value(), BuildAlign::avoid_end_door(-3)},
         "Clone(val-vne at <ED-3>,<0)"},
        {Blueprint::SvgBackground{"M0 0 L1 1"}, "SvgPath(9 at 0,0)"},
        {Blueprint::Rock{}, "Rock"},
        {Blueprint::Values{{{"a", "b"}}}, "Values"},
        {Blueprint::Script{ScriptKey::Kind::New, {}}, "Script"},
        {Blueprint::Description{"text"}, "Description"},
    };
    for (const auto& [b, text] : cases) EXPECT_EQ(b.to_string(), text);
}

TEST(Blueprint, CopyIsDeep) {
    ScriptState state;
    state.line = "hello";
    Blueprint a = Blueprint::Script{ScriptKey::named("s"), state};
    Blueprint b = a;
    // Writes through the copy's own pointer. If the copy shared its ScriptState with the source,
    // the change would show up in a.
    b.get_if<Blueprint::Script>()->state.line = "changed";
    EXPECT_EQ(a.get_if<Blueprint::Script>()->state.line, "hello");
}

}  // namespace
}  // namespace brennic
