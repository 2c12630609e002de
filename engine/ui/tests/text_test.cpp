/*
 * Checks paragraph layout with exact numbers from a monospace shaper, then real font loading and
 * shaping with the font files under the asset directory. The paragraph tests go through the same
 * steps in order: assign stores the spans and modes, shape measures them, and arrange breaks them
 * into lines for a width, after which lines, glyphs and caret positions can be read. The intrinsic
 * widths need only the first two steps. The font tests need those assets on disk, and compare
 * glyphs and widths with each other or with loose bounds, since exact outlines belong to the font.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"

namespace brennic::ui {
namespace {

const TextFont small{0, 20.0f, 400};  // 10 px a character, 25 px a line
const LinearRgba white{1, 1, 1, 1};

// Needs an arranged paragraph. Spaces are not placed as glyphs, so "hello world" on one line comes
// back as "helloworld". Each glyph is narrowed to a char, so this only works for single-byte text.
std::vector<std::string> line_texts(const Paragraph& p) {
    // Rebuild each line's text from the glyphs (the monospace glyph number is the code point).
    std::vector<std::string> out;
    std::vector<Paragraph::PlacedGlyph> glyphs;
    p.placed_glyphs(glyphs);
    for (const auto& line : p.lines()) {
        std::string s;
        for (const auto& g : glyphs) {
            // A glyph's y is its baseline, which lies below the top of its line. The range is open
            // at the top and closed at the bottom, so a baseline on the border of two lines counts
            // for the upper one only.
            if (g.y > line.top && g.y <= line.top + line.height) s.push_back(char(g.glyph));
        }
        out.push_back(s);
    }
    return out;
}

// The expected lines are written without spaces, as line_texts returns them, but widest still
// counts the spaces inside a line: "b c" is listed as "bc" and measures 30. Spaces at the end of a
// line add nothing, so "ab" followed by four spaces measures 20.
struct BreakCase {
    const char* name;
    std::vector<std::string> spans;
    LineBreak mode;
    float width;
    std::vector<std::string> lines;
    float widest;
};

TEST(Paragraph, LineBreaking) {
    const BreakCase cases[] = {
        {"fits", {"hello world"}, LineBreak::WordOrCharacter, 110, {"helloworld"}, 110},
        {"breaks at the space", {"hello world"}, LineBreak::WordOrCharacter, 100, {"hello", "world"}, 50},
        {"a long word breaks between characters", {"abcdefghijkl"}, LineBreak::WordOrCharacter, 50,
         {"abcde", "fghij", "kl"}, 50},
        {"a long word moves to its own line first", {"ab abcdefgh"}, LineBreak::WordOrCharacter, 50,
         {"ab", "abcde", "fgh"}, 50},
        {"word boundaries only: it overflows", {"ab abcdefgh"}, LineBreak::WordBoundary, 50, {"ab", "abcdefgh"}, 80},
        {"no wrap", {"hello world"}, LineBreak::NoWrap, 50, {"helloworld"}, 110},
        {"line feeds always break", {"a\nb c"}, LineBreak::NoWrap, 500, {"a", "bc"}, 30},
        {"a final line feed opens an empty line", {"ab\n"}, LineBreak::WordOrCharacter, 500, {"ab", ""}, 20},
        {"trailing spaces hang", {"ab    "}, LineBreak::WordOrCharacter, 20, {"ab"}, 20},
        {"a word across spans stays whole", {"he", "llo wo", "rld"}, LineBreak::WordOrCharacter, 60,
         {"hello", "world"}, 50},
        {"empty text is one empty line", {""}, LineBreak::WordOrCharacter, 100, {""}, 0},
    };
    MonospaceShaper shaper;
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Span> spans;
        for (const auto& s : c.spans) spans.push_back({s, small, white});
        Paragraph p;
        p.assign(spans, c.mode);
        p.shape(shaper);
        p.arrange(c.width);
        EXPECT_EQ(line_texts(p), c.lines);
        float widest = 0;
        for (const auto& line : p.lines()) widest = std::max(widest, line.width);
        EXPECT_FLOAT_EQ(widest, c.widest);
        // Empty lines take full height too: "ab" with a final line feed is 50 high, and empty text
        // is 25.
        EXPECT_FLOAT_EQ(p.arranged_height(), 25.0f * float(c.lines.size()));
    }
}

TEST(Paragraph, IntrinsicWidthsAndJustification) {
    MonospaceShaper shaper;
    Paragraph p;
    p.assign({{"aa bbbb c", small, white}});
    p.shape(shaper);
    EXPECT_FLOAT_EQ(p.min_content_width(), 40.0f);  // "bbbb"
    EXPECT_FLOAT_EQ(p.max_content_width(), 90.0f);
    p.assign({{"aa bbbb c", small, white}}, LineBreak::NoWrap);
    p.shape(shaper);
    // Without wrapping there is nowhere to break, so the minimum width equals the maximum: nine
    // characters, 90.
    EXPECT_FLOAT_EQ(p.min_content_width(), 90.0f);

    Paragraph centred;
    centred.assign({{"ab\nabcd", small, white}}, LineBreak::WordOrCharacter, TextJustify::Center);
    centred.shape(shaper);
    centred.arrange(100);
    ASSERT_EQ(centred.lines().size(), 2u);
    // Each line is centred by its own width: (100 - 20) / 2 = 40 for "ab" and (100 - 40) / 2 = 30
    // for "abcd".
    EXPECT_FLOAT_EQ(centred.lines()[0].x, 40.0f);
    EXPECT_FLOAT_EQ(centred.lines()[1].x, 30.0f);
}

TEST(Paragraph, LinesTakeTheTallestFontAndShareABaseline) {
    MonospaceShaper shaper;
    Paragraph p;
    const TextFont big{0, 40.0f, 400};
    p.assign({{"ab ", small, white}, {"CD", big, white}});
    p.shape(shaper);
    p.arrange(500);
    ASSERT_EQ(p.lines().size(), 1u);
    // Line height follows font size, 25 for size 20 and so 50 for size 40; the larger one sets the
    // whole line.
    EXPECT_FLOAT_EQ(p.lines()[0].height, 50.0f);
    std::vector<Paragraph::PlacedGlyph> glyphs;
    p.placed_glyphs(glyphs);
    // Five characters but four glyphs: the space moves the pen without being placed, so index 2 is
    // "C".
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(glyphs[0].y, glyphs[3].y);
    EXPECT_FLOAT_EQ(glyphs[2].x, 30.0f);  // after "ab "
    EXPECT_EQ(glyphs[2].span, 1u);
}

TEST(Paragraph, ShapingIsCachedByContent) {
    MonospaceShaper shaper;
    Paragraph p;
    // The return value tells whether the paragraph needs shaping again; the first content does.
    EXPECT_TRUE(p.assign({{"one", small, white}, {"two", small, white}}));
    p.shape(shaper);
    p.shape(shaper);
    EXPECT_EQ(p.shape_count(), 1u);
    // The same content again, or only a new colour: nothing to shape.
    EXPECT_FALSE(p.assign({{"one", small, white}, {"two", small, {1, 0, 0, 1}}}));
    p.shape(shaper);
    EXPECT_EQ(p.shape_count(), 1u);
    // The new colour is stored even though assign returned false, so a false result does not mean
    // the spans are untouched.
    EXPECT_EQ(p.spans()[1].colour.g, 0.0f);
    // New text, a new size or a new weight reshape.
    EXPECT_TRUE(p.assign({{"one", small, white}, {"three", small, white}}));
    p.shape(shaper);
    EXPECT_EQ(p.shape_count(), 2u);
    EXPECT_TRUE(p.assign({{"one", {0, 20.0f, 700}, white}, {"three", small, white}}));
}

TEST(Paragraph, CaretPositionsAndMultibyteText) {
    MonospaceShaper shaper;
    Paragraph p;
    p.assign({{"a\xC3\xA9z", small, white}}, LineBreak::NoWrap);  // "aéz": é is two bytes
    p.shape(shaper);
    p.arrange(Paragraph::unbounded);
    EXPECT_FLOAT_EQ(p.max_content_width(), 30.0f);
    // The arguments are a line index and a byte offset, not a character count. Here "a" is byte 0,
    // é is bytes 1 and 2, "z" is byte 3, and offset 4 is the end of the text.
    EXPECT_FLOAT_EQ(p.x_at(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(p.x_at(0, 1), 10.0f);
    EXPECT_FLOAT_EQ(p.x_at(0, 2), 10.0f);  // inside é: its start
    EXPECT_FLOAT_EQ(p.x_at(0, 3), 20.0f);
    EXPECT_FLOAT_EQ(p.x_at(0, 4), 30.0f);
    // Malformed bytes read as one replacement character each.
    Paragraph bad;
    // 0xFF can never occur in UTF-8, and 0xC3 starts a two-byte character that the text ends
    // before completing. With "a" that makes three characters of 10.
    bad.assign({{std::string("a\xFF\xC3", 3), small, white}});
    bad.shape(shaper);
    EXPECT_FLOAT_EQ(bad.max_content_width(), 30.0f);
}

std::filesystem::path asset_dir() {
    // getenv returns null when the variable is unset, and a path must not be built from null, so
    // the source directory given at build time takes over.
    const char* root = std::getenv("BRENNIC_ASSET_ROOT");
    return std::filesystem::path(root ? root : BRENNIC_SOURCE_DIR) / "assets";
}

constexpr const char* regular_font = "fonts/EBGaramond-VariableFont_wght.ttf";
constexpr const char* italic_font = "fonts/EBGaramond-Italic-VariableFont_wght.ttf";

// Sums advances, so kerning shows up in the result, and a font that yields no glyphs measures 0.
float width_of(FontSystem& fonts, const TextFont& font, const std::string& text) {
    std::vector<ShapedGlyph> glyphs;
    fonts.shape(font, text, glyphs);
    float w = 0;
    for (const auto& g : glyphs) w += g.advance;
    return w;
}

TEST(FontSystem, LoadsTheShippedFontsOncePerPath) {
    FontSystem fonts(asset_dir());
    FontId regular = fonts.load(regular_font);
    FontId italic = fonts.load(italic_font);
    EXPECT_TRUE(fonts.valid(regular));
    EXPECT_TRUE(fonts.valid(italic));
    EXPECT_NE(regular, italic);
    EXPECT_EQ(fonts.load(regular_font), regular);
    FontMetrics m = fonts.metrics({regular, 28.0f, 400});
    EXPECT_GT(m.ascent, 15.0f);
    EXPECT_LT(m.ascent, 35.0f);
    EXPECT_GT(m.descent, 3.0f);
    // Descent is a positive distance below the baseline, so it adds to the ascent.
    EXPECT_GE(m.line_height, m.ascent + m.descent);
}

TEST(FontSystem, ShapesWithTheFontsKerningAndLigatures) {
    FontSystem fonts(asset_dir());
    TextFont font{fonts.load(regular_font), 100.0f, 400};
    // The shipped font joins f and i by contextual forms (an f shaped for the i, a dotless i).
    std::vector<ShapedGlyph> fi, f, i;
    fonts.shape(font, "fi", fi);
    fonts.shape(font, "f", f);
    fonts.shape(font, "i", i);
    // The pair stays two glyphs instead of merging into one, and the indexing below depends on
    // that count.
    ASSERT_EQ(fi.size(), 2u);
    EXPECT_NE(fi[0].glyph, f[0].glyph);
    EXPECT_NE(fi[1].glyph, i[0].glyph);
    // Kerning: the pair is narrower together than apart.
    EXPECT_LT(width_of(fonts, font, "AV"), width_of(fonts, font, "A") + width_of(fonts, font, "V"));
    // Weight 700 without a weight axis is emboldened: each glyph a 24th of the size wider.
    TextFont bold = font;
    bold.weight = 700;
    // The expected widening holds only for emboldening, so the test stops here if the font has a
    // weight axis. For two glyphs at size 100 it is about 8.33.
    ASSERT_FALSE(fonts.has_weight_axis(font.font));
    EXPECT_NEAR(width_of(fonts, bold, "ab") - width_of(fonts, font, "ab"), 2 * 100.0f / 24.0f, 1e-3);
}

TEST(FontSystem, AMissingFontLogsOnceAndMeasuresEmpty) {
    // Must exist before the load, whose message it collects.
    log::Capture capture;
    FontSystem fonts(asset_dir());
    FontId missing = fonts.load("fonts/no-such-font.ttf");
    // A failed path keeps its id as well, so asking again gives the same invalid id and no second
    // message.
    EXPECT_EQ(fonts.load("fonts/no-such-font.ttf"), missing);
    EXPECT_FALSE(fonts.valid(missing));
    EXPECT_EQ(width_of(fonts, {missing, 28.0f, 400}, "text"), 0.0f);
    GlyphBitmap bitmap;
    EXPECT_FALSE(fonts.rasterise(missing, 400, 28, 36, bitmap));
    // Counted after measuring and rasterising, so using the invalid id must not log anything
    // either.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("no-such-font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace brennic::ui
