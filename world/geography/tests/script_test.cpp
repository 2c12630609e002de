/*
 * Covers how script states, responses and keys are read from RON and written back. Reading fills
 * absent fields with defaults and writing leaves default fields out, so short text still returns
 * an equal value. Optional fields depend on the `implicit_some` header, while a key is a plain
 * value. The exact text is pinned because a changed field name or order would alter stored
 * scripts.
 */
#include "world/geography/script.h"

#include <gtest/gtest.h>

#include "ron/tests/ron_test_util.h"

namespace brennic {
namespace {

using test::body;

TEST(ScriptState, EmptyStateHasNoFields) {
    const ScriptState s = ron::from_str<ScriptState>("()");
    EXPECT_FALSE(s.description);
    EXPECT_FALSE(s.line);
    EXPECT_FALSE(s.action);
    EXPECT_TRUE(s.responses.empty());
    // An absent `then` means the `Initial` key.
    EXPECT_EQ(s.then, ScriptKey(ScriptKey::Kind::Initial));
    EXPECT_EQ(body(s), "()");
}

TEST(ScriptState, FieldsWrittenOnlyWhenNotDefault) {
    ScriptState s;
    // An empty description differs from an unset one, so it has to be written and must come back
    // as present.
    s.description = "";
    s.action = Action(Action::Kind::Leave);
    s.then = ScriptKey::Kind::End;
    const std::string text = body(s);
    EXPECT_EQ(text, "(\n    description: \"\",\n    action: Leave,\n    then: End,\n)");
    // The body text carries no header. Without this line the bare `description` and `action`
    // values could not be read as optionals.
    const ScriptState back = ron::from_str<ScriptState>("#![enable(implicit_some)]\n" + text);
    EXPECT_EQ(back, s);
    ASSERT_TRUE(back.description);
    EXPECT_EQ(*back.description, "");
}

TEST(ScriptState, FullRoundTrip) {
    ScriptState s;
    s.line = "Welcome";
    s.action = Action::reply(2);
    // This response sets only its line, so the expected text shows that its default voice,
    // actions, key and bounce are all left out.
    ScriptResponse plain;
    plain.line = "Bye";
    ScriptResponse full;
    full.voice = Voice::of(Voice::Kind::Narrator);
    full.line = "Tell me";
    full.actions = {Action::unlock_puzzle(Puzzle::C), Action(Action::Kind::Leave)};
    full.then = ScriptKey::named("story");
    full.bounce = true;
    s.responses = {plain, full};
    s.then = ScriptKey::Kind::Dialogue;
    const std::string text = ron::to_string_pretty(s);
    // The text pins field order, indentation and trailing commas. The state's unset description
    // does not appear, and neither does the optionals' `Some`, thanks to the header.
    EXPECT_EQ(text,
              "#![enable(implicit_some)]\n"
              "(\n"
              "    line: \"Welcome\",\n"
              "    action: Reply(2),\n"
              "    responses: [\n"
              "        (\n"
              "            line: \"Bye\",\n"
              "        ),\n"
              "        (\n"
              "            voice: Narrator,\n"
              "            line: \"Tell me\",\n"
              "            actions: [\n"
              "                UnlockPuzzle(C),\n"
              "                Leave,\n"
              "            ],\n"
              "            then: State(\"story\"),\n"
              "            bounce: true,\n"
              "        ),\n"
              "    ],\n"
              "    then: Dialogue,\n"
              ")");
    EXPECT_EQ(ron::from_str<ScriptState>(text), s);
}

TEST(ScriptState, OptionalsFollowTheReaderRule) {
    // Without the header an optional must be Some(...) or None.
    EXPECT_EQ(ron::from_str<ScriptState>("(line: Some(\"x\"), action: None)").line, "x");
    // The same bare string is accepted once the header is present.
    EXPECT_THROW(ron::from_str<ScriptState>("(line: \"x\")"), ron::Error);
    // `then` is a plain value: Some(...) is not a key.
    try {
        ron::from_str<ScriptState>("#![enable(implicit_some)]\n(then: Some(End))");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        // `Some` is looked up among the key names and not found, which makes this an unknown
        // variant and not a type error.
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
    }
}

TEST(ScriptResponse, Defaults) {
    // `line` is the one field a response must have. The unknown field is skipped and does not
    // return when the response is written.
    const ScriptResponse r = ron::from_str<ScriptResponse>("(line: \"hi\", unknown: 3)");
    EXPECT_EQ(r.voice, Voice::of(Voice::Kind::Character));
    EXPECT_TRUE(r.actions.empty());
    EXPECT_EQ(r.then, ScriptKey(ScriptKey::Kind::Initial));
    EXPECT_FALSE(r.bounce);
    EXPECT_EQ(body(r), "(\n    line: \"hi\",\n)");

    try {
        ron::from_str<ScriptResponse>("(voice: Narrator)");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        // An absent voice has a default but an absent line does not, so the error must name
        // `line`.
        EXPECT_EQ(e.kind(), ron::ErrorKind::MissingField);
        EXPECT_NE(e.message().find("`line`"), std::string::npos);
    }
    // A repeated field is an error; neither value silently wins.
    EXPECT_THROW(ron::from_str<ScriptResponse>("(line: \"a\", line: \"b\")"), ron::Error);
}

TEST(ScriptKey, NamesAndDebugText) {
    EXPECT_EQ(ron::from_str<ScriptKey>("State(\"a\")"), ScriptKey::named("a"));
    // Two `State` keys are equal only if their names are equal too.
    EXPECT_NE(ScriptKey::named("a"), ScriptKey::named("b"));
    // The debug text escapes single quotes as well as double ones, giving `it\'s \"q\"` inside the
    // outer quotes.
    EXPECT_EQ(ScriptKey::named("it's \"q\"").to_string(), "State(\"it\\'s \\\"q\\\"\")");
    EXPECT_EQ(ScriptKey(ScriptKey::Kind::Monologue).to_string(), "Monologue");
    try {
        ron::from_str<ScriptKey>("Start");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
        EXPECT_NE(e.message().find("`Initial`, `New`, `Vacant`, `Occupied`, `Monologue`, `Dialogue`, "
                                   "`Speciality`, `State` or `End`"),
                  std::string::npos)
            << e.message();
    }
    // `State` is a listed name, but it is not a key without the text it carries.
    EXPECT_THROW(ron::from_str<ScriptKey>("State"), ron::Error);
}

}  // namespace
}  // namespace brennic
