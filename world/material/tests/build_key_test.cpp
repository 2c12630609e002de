/*
 * Checks the text form of BuildKey: two key characters, then one colour character whose case tells
 * plain from mirrored. Text goes through the RON reader and back out, while other tests build keys
 * directly with make and from_key. The failure paths differ: bad stored text must raise ron::Error
 * with a position, make raises Fatal, and from_key returns an empty result for a short key.
 */
#include "world/material/build_key.h"

#include <gtest/gtest.h>

#include "core/fatal.h"

namespace brennic {
namespace {

BuildKey read(const std::string& text) { return ron::from_str<BuildKey>(text); }

TEST(BuildKey, ReadsColourCharacters) {
    struct Case {
        const char* text;
        uint8_t colour;
        bool mirrored;
    };
    // Letters count from 1, so 'C' gives colour 3, mirrored; colour 0 has no letter and uses ','
    // plain or '.' mirrored.
    const Case cases[] = {
        {"\"ab,\"", 0, false}, {"\"ab.\"", 0, true}, {"\"aba\"", 1, false},
        {"\"abC\"", 3, true},  {"\"abi\"", 9, false}, {"\"abI\"", 9, true},
    };
    for (const Case& c : cases) {
        const BuildKey k = read(c.text);
        EXPECT_EQ(k.first, U'a') << c.text;
        EXPECT_EQ(k.second, U'b') << c.text;
        EXPECT_EQ(k.colour, c.colour) << c.text;
        EXPECT_EQ(k.mirrored, c.mirrored) << c.text;
        // to_string gives the bare characters, so the RON quotes are put back before comparing.
        std::string quoted = "\"" + k.to_string() + "\"";
        EXPECT_EQ(quoted, c.text);
    }
}

TEST(BuildKey, WritesEveryColourBackToItsCharacter) {
    for (uint8_t colour = 0; colour <= 9; ++colour)
        for (bool mirrored : {false, true}) {
            const BuildKey k{U'x', U'y', mirrored, colour};
            EXPECT_EQ(read(ron::write_pretty_body(ron::encode(k))), k);
        }
}

TEST(BuildKey, WrongLengthIsAReaderError) {
    for (const char* text : {"\"ab\"", "\"abcd\"", "\"\""}) {
        try {
            read(text);
            ADD_FAILURE() << text;
        } catch (const ron::Error& e) {
            EXPECT_EQ(e.message(), "String value could not be parsed as a BuildKey") << text;
            EXPECT_EQ(e.pos().line, 1u);
        }
    }
}

// A bad colour in a data file must not stop the game: it fails that file's reading only.
TEST(BuildKey, BadColourInStoredTextIsAReaderError) {
    // 'j' and 'J' fall just past colour 9; the accented letter must appear whole in the message,
    // not as a single byte.
    for (const char* colour : {"-", "j", "J", "\u00e9"}) {
        const std::string text = std::string("\n  \"ab") + colour + "\"";
        try {
            read(text);
            ADD_FAILURE() << text;
        } catch (const ron::Error& e) {
            EXPECT_EQ(e.message(), std::string("Unrecognized build colour ") + colour);
            EXPECT_EQ(e.pos().line, 2u);
            // The position is that of the opening quote, after two spaces, not of the bad
            // character at column 6.
            EXPECT_EQ(e.pos().col, 3u);
        }
    }
}

TEST(BuildKey, MakeStopsOnBadColour) {
    EXPECT_EQ(BuildKey::make(U'a', U'b', U'C'), (BuildKey{U'a', U'b', true, 3}));
    try {
        BuildKey::make(U'a', U'b', U'-');
        ADD_FAILURE();
    } catch (const Fatal& e) {
        EXPECT_STREQ(e.what(), "Unrecognized build colour -");
    }
    EXPECT_THROW(BuildKey::make(U'a', U'b', U'j'), Fatal);
}

TEST(BuildKey, NonAsciiKeyCharactersRoundTrip) {
    const std::string text = "\"\u00e9\u4e2dd\"";
    const BuildKey k = read(text);
    EXPECT_EQ(k.first, U'\u00e9');
    EXPECT_EQ(k.second, U'\u4e2d');
    EXPECT_EQ(k.colour, 4);
    EXPECT_EQ(ron::write_pretty_body(ron::encode(k)), text);
}

TEST(BuildKey, FromKey) {
    const auto k = BuildKey::from_key("rock", 4);
    // Stops here on an empty result, since the next line dereferences it.
    ASSERT_TRUE(k);
    EXPECT_EQ(k->to_string(), "rod");
    EXPECT_FALSE(BuildKey::from_key("r", 4));
    EXPECT_FALSE(BuildKey::from_key("", 4));
    // Characters, not bytes.
    EXPECT_EQ(BuildKey::from_key("\u00e9\u00e8x", 0)->to_string(), "\u00e9\u00e8,");
    // Two bytes in UTF-8 but one character, so a byte count would wrongly accept it.
    EXPECT_FALSE(BuildKey::from_key("\u00e9", 1));
}

TEST(BuildKey, DebugForm) { EXPECT_EQ(read("\"xyE\"").to_string(), "xyE"); }

TEST(BuildKey, NotAStringIsAReaderError) { EXPECT_THROW(read("3"), ron::Error); }

}  // namespace
}  // namespace brennic
