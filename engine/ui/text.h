#pragma once
// Text with spans: shaping through a swappable shaper, line breaking and measurement.
//
// A Paragraph holds spans (each with its own text, font and colour). Shaping happens once per
// content: assigning the same spans again keeps the shaped glyphs, and a new colour alone never
// reshapes. Lines are broken at spaces within a maximum width, then, for a word wider than the
// line, between characters when the break mode allows it; a line feed always breaks.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/colour.h"

namespace brennic::ui {

using render::LinearRgba;

using FontId = uint32_t;

// A font file at a pixel size and weight. Sizes are logical pixels.
struct TextFont {
    FontId font = 0;
    float size = 28.0f;
    uint16_t weight = 400;

    bool operator==(const TextFont&) const = default;
};

// Vertical metrics of a font at a size, in logical pixels; descent is positive downwards.
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_height = 0.0f;
};

// One shaped glyph. cluster is the byte offset in the shaped text of the character(s) it shows.
struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    float advance = 0.0f;
    float x_offset = 0.0f;
    float y_offset = 0.0f;  // upwards
};

// Turns text into glyphs. The real one uses the font files; tests use MonospaceShaper, so layout
// can be checked headless and exactly.
class TextShaper {
public:
    virtual ~TextShaper() = default;
    virtual FontMetrics metrics(const TextFont& font) = 0;
    // Appends the glyphs of one run of text without line feeds, in visual order.
    virtual void shape(const TextFont& font, std::string_view text, std::vector<ShapedGlyph>& out) = 0;
};

// Every character advances by `advance` × size; ascent 0.8 × size, descent 0.2 × size and a line
// height of `line_height` × size. The glyph number is the code point.
class MonospaceShaper final : public TextShaper {
public:
    explicit MonospaceShaper(float advance = 0.5f, float line_height = 1.25f)
        : advance_(advance), line_height_(line_height) {}
    FontMetrics metrics(const TextFont& font) override;
    void shape(const TextFont& font, std::string_view text, std::vector<ShapedGlyph>& out) override;

private:
    float advance_;
    float line_height_;
};

enum class TextJustify : uint8_t { Left, Center, Right };
enum class LineBreak : uint8_t {
    WordBoundary,     // at spaces only; a longer word overflows its line
    WordOrCharacter,  // at spaces, and between characters for a word wider than the line
    NoWrap,           // only at line feeds
};

struct Span {
    std::string text;
    TextFont font;
    LinearRgba colour;

    bool operator==(const Span&) const = default;
};

// Decodes one code point at `i` (advancing it); malformed bytes read as U+FFFD one byte at a time.
char32_t next_code_point(std::string_view text, size_t& i);

class Paragraph {
public:
    static constexpr float unbounded = std::numeric_limits<float>::infinity();

    struct Line {
        uint32_t atom_begin = 0, atom_end = 0;  // atoms of the line, trailing spaces included
        float width = 0.0f;                     // without trailing spaces
        float top = 0.0f;
        float height = 0.0f;
        float baseline = 0.0f;  // from the paragraph's top
        float x = 0.0f;         // justification offset in the arranged width
    };
    // A glyph placed in the arranged paragraph: x from the left, y the baseline, both from the
    // paragraph's top left.
    struct PlacedGlyph {
        uint32_t span;
        uint32_t glyph;
        float x, y;
    };

    // Replaces the spans; returns true when the shape changed (text, font, break mode).
    bool assign(std::vector<Span> spans, LineBreak line_break = LineBreak::WordOrCharacter,
                TextJustify justify = TextJustify::Left);
    const std::vector<Span>& spans() const { return spans_; }
    LineBreak line_break() const { return line_break_; }
    TextJustify justify() const { return justify_; }

    // Shapes the spans unless they were shaped already with this shaper.
    void shape(TextShaper& shaper);
    bool shaped() const { return shaped_; }
    // Times the spans were actually shaped (measurement cache checks).
    uint64_t shape_count() const { return shape_count_; }

    // Widest word (the narrowest width without overflow at word breaks) and the widest line
    // without soft breaks. Both exclude trailing spaces.
    float min_content_width() const { return min_content_; }
    float max_content_width() const { return max_content_; }
    // Size of the text broken within max_width (unbounded: only line feeds break).
    float height_for_width(float max_width);
    // Breaks the lines within `width` and places them in a box that wide, justified.
    void arrange(float width);
    const std::vector<Line>& lines() const { return lines_; }
    float arranged_height() const { return lines_.empty() ? 0.0f : lines_.back().top + lines_.back().height; }
    // Every visible glyph of the arranged lines, in order.
    void placed_glyphs(std::vector<PlacedGlyph>& out) const;
    // The x position of the boundary before byte `offset` of span `span`, on its arranged line
    // (for carets: the paragraph is then a single line).
    float x_at(uint32_t span, uint32_t offset) const;

private:
    enum class AtomKind : uint8_t { Word, Space, LineFeed };
    // The unit of breaking: one cluster of glyphs (a character, or a ligature's characters).
    struct Atom {
        uint32_t span;
        uint32_t glyph_begin, glyph_end;
        uint32_t byte_begin, byte_end;
        float advance;
        AtomKind kind;
    };
    void break_lines(float max_width);
    void measure_intrinsic();
    void line_metrics(Line& line, uint32_t fallback_span) const;

    std::vector<Span> spans_;
    LineBreak line_break_ = LineBreak::WordOrCharacter;
    TextJustify justify_ = TextJustify::Left;
    bool shaped_ = false;
    TextShaper* shaped_with_ = nullptr;
    uint64_t shape_count_ = 0;
    std::vector<ShapedGlyph> glyphs_;
    std::vector<Atom> atoms_;
    std::vector<FontMetrics> metrics_;  // per span
    float min_content_ = 0.0f, max_content_ = 0.0f;
    std::vector<Line> lines_;
    float lines_width_ = -1.0f;  // the width the lines were broken for
    float arranged_width_ = -1.0f;
};

}  // namespace brennic::ui
