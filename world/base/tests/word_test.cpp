#include "world/base/word.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace brennic {
namespace {

using u128 = unsigned __int128;

constexpr u128 kTwo64 = u128{1} << 64;

std::string hex(u128 v) {
    std::ostringstream os;
    os << std::hex << static_cast<uint64_t>(v >> 64) << ':' << static_cast<uint64_t>(v);
    return os.str();
}

TEST(LetterTables, MapsAndSizes) {
    EXPECT_EQ(SIZES[0], 10u);
    EXPECT_EQ(SIZES[1], 11u);
    EXPECT_EQ(SIZES[2], 5u);
    EXPECT_EQ(SIZES[3], 7u);
    EXPECT_EQ(LETTERS[kConsonants].letter[9], 'v');
    EXPECT_EQ(LETTERS[kConsonantTails].letter[0], '4');
    EXPECT_EQ(LETTERS[kConsonantTails].letter[10], 'h');
    EXPECT_EQ(LETTERS[kVowelTails].digit_of('h'), 6);
    EXPECT_EQ(LETTERS[kVowels].digit_of('y'), std::nullopt);
    EXPECT_EQ(LETTERS[kVowels].digit_of('\xc3'), std::nullopt);
    for (const LetterMapping& m : LETTERS)
        for (uint8_t d = 0; d < m.size; ++d) EXPECT_EQ(m.digit_of(m.letter[d]), d);
}

TEST(Word, WorkedExamples) {
    struct Case {
        u128 number;
        const char* latin;
        const char* english;
    };
    const Case cases[] = {
        {0, "", ""},
        {1, "val", "Valu"},
        {2, "vne", "Ner"},
        {3, "zeh", "Zehu"},
        {5, "jimk", "Jingi"},
        {42, "vhuf", "Vhufi"},
        {1000, "klisfa", "Klisfar"},
        {65536, "tiwoyduxgaw", "Tioydu Gah"},
        {kTwo64 + 12345, "bungsujolxpawefrusfl", "Bun Ujol Paefrusfla"},
    };
    for (const Case& c : cases) {
        const Word w = Word::from_number(c.number);
        EXPECT_EQ(w.to_latin(), c.latin) << hex(c.number);
        EXPECT_EQ(w.to_english(), c.english) << hex(c.number);
        EXPECT_EQ(w.to_number(), c.number) << hex(c.number);
        const auto read = Word::from_latin(c.latin);
        ASSERT_TRUE(read) << c.latin;
        EXPECT_EQ(read->to_number(), c.number) << c.latin;
    }
}

TEST(Word, GlyphsOfTwo) {
    // 2 * 419 = 838, not a filler; Cx(9, 8) "vn" then V(1) "e".
    EXPECT_EQ(Word::from_number(2).glyphs, (std::vector<Glyph>{Glyph::cx(9, 8), Glyph::v(1)}));
}

TEST(Word, NumberRoundTripsAtTheEdges) {
    const u128 max = ~u128{0};
    for (u128 x : {u128{0}, u128{1}, u128{0xffffffff}, u128{1} << 32, kTwo64 + 12345, kTwo64 - 1, kTwo64,
                   max, max - 1, max >> 1, u128{1} << 127})
        EXPECT_EQ(Word::from_number(x).to_number(), x) << hex(x);
}

TEST(Word, RandomNumbersRoundTripThroughLatinText) {
    std::mt19937_64 gen(20261217);
    for (int i = 0; i < 20000; ++i) {
        // Mix widths so short and long words are both exercised.
        u128 x = (u128{gen()} << 64) | gen();
        x >>= gen() % 128;
        const Word w = Word::from_number(x);
        ASSERT_EQ(w.to_number(), x) << hex(x);
        const std::string latin = w.to_latin();
        const auto read = Word::from_latin(latin);
        ASSERT_TRUE(read) << latin;
        ASSERT_EQ(read->to_number(), x) << latin;
        // Reading drops fillers only, so writing the word read gives the same text without them.
        std::string without_fillers;
        for (char c : latin)
            if (c != 'x' && c != 'q') without_fillers += c;
        ASSERT_EQ(read->to_latin(), without_fillers);
        ASSERT_FALSE(w.to_english().empty() && x != 0);
    }
}

// The first scrambled numbers whose remainder mod 97 asks for each filler.
TEST(Word, LeadingFillers) {
    // Unscrambling n gives x with from_number(x) starting from n.
    auto number_for = [](u128 n) {
        return (n & ~u128{0xffffffff}) | static_cast<uint32_t>(static_cast<uint32_t>(n) * 1978350091u);
    };
    struct Case {
        u128 scrambled;
        Glyph first;
        char letter;
    };
    const Case cases[] = {{8 + 97 * 5, Glyph::space(), 'x'}, {9 + 97 * 7, Glyph::space(), 'x'},
                          {10 + 97 * 11, Glyph::hyphen(), 'q'}};
    for (const Case& c : cases) {
        const Word w = Word::from_number(number_for(c.scrambled));
        ASSERT_FALSE(w.glyphs.empty());
        EXPECT_EQ(w.glyphs.front(), c.first);
        const std::string latin = w.to_latin();
        EXPECT_EQ(latin.front(), c.letter);
        const std::string english = w.to_english();
        ASSERT_FALSE(english.empty());
        // The filler is skipped: the same display form as without it.
        const Word rest{std::vector<Glyph>(w.glyphs.begin() + 1, w.glyphs.end())};
        EXPECT_EQ(english, rest.to_english()) << latin;
        EXPECT_NE(english.front(), ' ');
        EXPECT_NE(english.front(), '-');
        EXPECT_EQ(w.to_number(), number_for(c.scrambled));
    }
}

TEST(Word, FromLatinGlyphs) {
    struct Case {
        const char* text;
        std::optional<std::vector<Glyph>> glyphs;
    };
    const Case cases[] = {
        {"kaw", std::vector<Glyph>{Glyph::cx(0, 0)}},
        {"k4", std::vector<Glyph>{Glyph::cx(0, 0)}},
        {"kew", std::vector<Glyph>{Glyph::cx(0, 1)}},
        {"k3", std::vector<Glyph>{Glyph::cx(0, 1)}},
        {"kow", std::vector<Glyph>{Glyph::cx(0, 2)}},
        {"k0", std::vector<Glyph>{Glyph::cx(0, 2)}},
        {"kiw", std::vector<Glyph>{Glyph::cx(0, 3)}},
        {"k1", std::vector<Glyph>{Glyph::cx(0, 3)}},
        {"ay", std::vector<Glyph>{Glyph::vx(0, 0)}},
        {"vne", std::vector<Glyph>{Glyph::cx(9, 8), Glyph::v(1)}},
        {"x-q-val", std::vector<Glyph>{Glyph::c(9), Glyph::vx(0, 2)}},
        // A "w" after anything but a, e, i, o is ignored.
        {"kwu", std::vector<Glyph>{Glyph::c(0), Glyph::v(4)}},
        {"", std::vector<Glyph>{}},
        {"x", std::vector<Glyph>{}},
        {"w", std::vector<Glyph>{}},
        {"xqw-", std::vector<Glyph>{}},
        {"aw", std::nullopt},
        {"y", std::nullopt},
        {"Kaw", std::nullopt},
        {"vAl", std::nullopt},
        {"va l", std::nullopt},
        {"v\xc3\xa9", std::nullopt},
        {"\xc3\xa9", std::nullopt},
        {"kk4", std::vector<Glyph>{Glyph::c(0), Glyph::cx(0, 0)}},
        {"44", std::nullopt},
        {"ky!", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto w = Word::from_latin(c.text);
        if (!c.glyphs) {
            EXPECT_FALSE(w) << '"' << c.text << "\" read as " << *w;
        } else {
            ASSERT_TRUE(w) << '"' << c.text << '"';
            EXPECT_EQ(w->glyphs, *c.glyphs) << '"' << c.text << '"';
        }
    }
}

TEST(Glyph, LatinChars) {
    EXPECT_EQ(Glyph::c(3).latin_chars(), "f");
    EXPECT_EQ(Glyph::c(3).latin_chars(true), "f-");
    EXPECT_EQ(Glyph::v(4).latin_chars(true), "u ");
    EXPECT_EQ(Glyph::cx(1, 2).latin_chars(), "dow");
    EXPECT_EQ(Glyph::cx(1, 3).latin_chars(true), "diw-");
    EXPECT_EQ(Glyph::cx(1, 10).latin_chars(), "dh");
    EXPECT_EQ(Glyph::vx(2, 6).latin_chars(true), "ih ");
    EXPECT_EQ(Glyph::space().latin_chars(true), "x");
    EXPECT_EQ(Glyph::hyphen().latin_chars(true), "q");
    // A hand-built glyph with a digit past its table shows a placeholder instead of reading past it.
    EXPECT_EQ(Glyph::c(12).latin_chars(), "?");
    EXPECT_EQ(Glyph::vx(1, 9).latin_chars(), "e?");
}

TEST(Glyph, SimpleAndComplex) {
    EXPECT_EQ(Glyph::simple('z'), Glyph::c(8));
    EXPECT_EQ(Glyph::simple('o'), Glyph::v(3));
    EXPECT_EQ(Glyph::simple('y'), std::nullopt);
    EXPECT_EQ(Glyph::simple('4'), std::nullopt);
    EXPECT_EQ(Glyph::complex('t', '1'), Glyph::cx(2, 3));
    EXPECT_EQ(Glyph::complex('t', 'h'), Glyph::cx(2, 10));
    EXPECT_EQ(Glyph::complex('u', 'h'), Glyph::vx(4, 6));
    EXPECT_EQ(Glyph::complex('u', '4'), std::nullopt);
    EXPECT_EQ(Glyph::complex('y', 's'), std::nullopt);
    EXPECT_EQ(Glyph::cx(1, 2).to_debug(), "Cx(1, 2)");
    EXPECT_EQ(Glyph::space().to_debug(), "Space");
}

// English forms of hand-built words, one rule of the respelling table each.
TEST(Word, EnglishRespelling) {
    struct Case {
        const char* latin;
        const char* english;
    };
    const Case cases[] = {
        {"dame", "Damer"},           // plain letters, suffix r after a vowel
        {"bamd", "Banni"},           // "md" -> "nn"
        {"bamt", "Banni"},           // "mt" -> "nn"
        {"banb", "Bammi"},           // "nb" -> "mm"
        {"banp", "Bammi"},           // "np" -> "mm"
        {"bamg", "Bangi"},           // "mg" -> "ng"
        {"bamk", "Bangi"},           // "mk" -> "ng"
        {"kmad", "Myadi"},           // "km" -> "my" before the next letter
        {"gnu", "Nyur"},             // "gn" -> "ny"
        {"daks", "Da a"},            // ending in "ks": a blank, then the uncapitalised suffix
        {"fiybe", "Fieber"},         // "iy" -> "ie"
        {"jya", "Char"},             // "jy" -> "ch"
        {"zlo", "Slor"},             // "zl" -> "sl"
        {"jro", "Ror"},              // "jr" drops the "j"
        {"bso", "Shor"},             // "bs" -> "sh"
        {"dla", "Slar"},             // "dl" -> "sl"
        {"pma", "Mar"},              // "pm" drops the "p"
        {"tna", "Nar"},              // "tn" drops the "t"
        {"kaw", "Kah"},              // consonant with a written "w" tail: suffix h
        {"kh", "Kha"},               // consonant with another tail: suffix a
        {"kiy", "Kiet"},             // "iy" vowel glyph: suffix t
        {"kay", "Kayu"},             // other vowel tail: suffix u
    };
    for (const Case& c : cases) {
        const auto w = Word::from_latin(c.latin);
        ASSERT_TRUE(w) << c.latin;
        EXPECT_EQ(w->to_english(), c.english) << c.latin;
    }
}

}  // namespace
}  // namespace brennic
