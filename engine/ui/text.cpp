/*
 * Turns styled spans into positioned glyphs. Shaping cuts each span into atoms (one word cluster,
 * one space cluster or one line feed), line breaking groups the atoms into lines for a width, and
 * arranging shifts each line sideways. Each stage caches its result and resets the stages after
 * it, so a change of width does not shape again and a change of justification does not break lines
 * again. Glyph placement and x_at only read these results, so shaping and arranging have to come
 * first.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

namespace brennic::ui {

namespace {

// Widths equal up to rounding must not break a line that was measured to fit.
constexpr float fit_tolerance = 1e-3f;

// Other blanks, such as the no-break space, count as part of a word, so no line is broken at them.
bool is_space(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

// The index must be below the text's length, as the first byte is read unchecked. It moves on by
// at least one byte even for bad input, which guarantees that loops over a text come to an end.
char32_t next_code_point(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(text[k]); };
    uint8_t b0 = byte(i);
    // The high bits of the first byte give the length: 0xE2 shifted right by four is 0xE, so three
    // bytes. A stray continuation byte such as 0x80 matches nothing and yields 0.
    size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return U'\uFFFD';
    }
    char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (size_t k = 1; k < length; ++k) {
        // Just the first byte is skipped here, so the byte that broke the sequence is read afresh:
        // C3 41 gives U+FFFD and then "A".
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3, and 3 * 64 + 0x29 is 0xE9.
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return c;
}

FontMetrics MonospaceShaper::metrics(const TextFont& font) {
    return {0.8f * font.size, 0.2f * font.size, line_height_ * font.size};
}

// Gives one glyph per code point, with the code point as glyph number and its first byte as
// cluster, so text positions can be worked out by hand.
void MonospaceShaper::shape(const TextFont& font, std::string_view text, std::vector<ShapedGlyph>& out) {
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cluster = uint32_t(i);
        char32_t c = next_code_point(text, i);
        out.push_back({uint32_t(c), cluster, advance_ * font.size, 0.0f, 0.0f});
    }
}

// Returns true when the text, fonts or line breaking changed and shaping is needed again. New
// colours alone return false and keep the glyphs, because placed glyphs refer to their span by
// index.
bool Paragraph::assign(std::vector<Span> spans, LineBreak line_break, TextJustify justify) {
    bool same_shape = spans.size() == spans_.size() && line_break == line_break_;
    for (size_t i = 0; same_shape && i < spans.size(); ++i) {
        same_shape = spans[i].text == spans_[i].text && spans[i].font == spans_[i].font;
    }
    spans_ = std::move(spans);
    line_break_ = line_break;
    // Justification affects nothing but the lines' x, so the glyphs and line breaks stay valid.
    if (justify != justify_) {
        justify_ = justify;
        arranged_width_ = -1.0f;
    }
    if (!same_shape) {
        shaped_ = false;
        lines_width_ = -1.0f;
        arranged_width_ = -1.0f;
    }
    return !same_shape;
}

// Does nothing if the same shaper object has already shaped the current spans. Shapers are told
// apart by address, so a change inside one goes unnoticed here.
void Paragraph::shape(TextShaper& shaper) {
    if (shaped_ && shaped_with_ == &shaper) return;
    glyphs_.clear();
    atoms_.clear();
    metrics_.clear();
    std::vector<ShapedGlyph> run;
    for (uint32_t s = 0; s < spans_.size(); ++s) {
        const Span& span = spans_[s];
        metrics_.push_back(shaper.metrics(span.font));
        std::string_view text = span.text;
        size_t start = 0;
        // Runs between line feeds are shaped alone; each line feed is an atom of its own.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            run.clear();
            if (end > start) shaper.shape(span.font, text.substr(start, end - start), run);
            // Group glyphs of one cluster into an atom; the run is in visual (left to right) order.
            size_t g = 0;
            while (g < run.size()) {
                size_t h = g + 1;
                while (h < run.size() && run[h].cluster == run[g].cluster) ++h;
                uint32_t byte_begin = uint32_t(start + run[g].cluster);
                // The cluster ends where the next cluster begins, or at the run's end.
                uint32_t next = uint32_t(end);
                // The whole run is searched because right-to-left text lists its clusters in
                // falling order. With clusters 4, 2, 0 in six bytes, the cluster at 2 ends at 4,
                // although 4 comes before it.
                for (size_t k = 0; k < run.size(); ++k) {
                    uint32_t c = uint32_t(start + run[k].cluster);
                    if (c > byte_begin && c < next) next = c;
                }
                Atom atom{s, uint32_t(glyphs_.size()), 0, byte_begin, next, 0.0f, AtomKind::Word};
                bool all_spaces = true;
                for (size_t b = byte_begin; b < next;) {
                    if (!is_space(next_code_point(text, b))) all_spaces = false;
                }
                atom.kind = all_spaces ? AtomKind::Space : AtomKind::Word;
                for (size_t k = g; k < h; ++k) {
                    atom.advance += run[k].advance;
                    ShapedGlyph glyph = run[k];
                    // The shaper counted bytes from the start of the run; from here on they count
                    // from the start of the span.
                    glyph.cluster = uint32_t(start + glyph.cluster);
                    glyphs_.push_back(glyph);
                }
                atom.glyph_end = uint32_t(glyphs_.size());
                atoms_.push_back(atom);
                g = h;
            }
            // A text ending in a line feed goes round once more with an empty run and stops here,
            // so the feed is the last atom and an empty line follows it.
            if (end == text.size()) break;
            uint32_t glyph_at = uint32_t(glyphs_.size());
            atoms_.push_back({s, glyph_at, glyph_at, uint32_t(end), uint32_t(end + 1), 0.0f, AtomKind::LineFeed});
            start = end + 1;
        }
    }
    shaped_ = true;
    shaped_with_ = &shaper;
    ++shape_count_;
    lines_width_ = -1.0f;
    arranged_width_ = -1.0f;
    measure_intrinsic();
}

// Finds the widest word and the widest line between line feeds, leaving out trailing spaces. For
// "ab cd " with advances of 10, the minimum is 20 and the maximum 50, not 60.
void Paragraph::measure_intrinsic() {
    min_content_ = 0.0f;
    max_content_ = 0.0f;
    float word = 0.0f, line = 0.0f, line_visible = 0.0f;
    for (const Atom& a : atoms_) {
        switch (a.kind) {
            case AtomKind::Word:
                word += a.advance;
                line += a.advance;
                line_visible = line;
                min_content_ = std::max(min_content_, word);
                break;
            case AtomKind::Space:
                word = 0.0f;
                line += a.advance;
                break;
            case AtomKind::LineFeed:
                word = 0.0f;
                max_content_ = std::max(max_content_, line_visible);
                line = line_visible = 0.0f;
                break;
        }
    }
    max_content_ = std::max(max_content_, line_visible);
    // Text that may not wrap cannot get narrower than its longest line.
    if (line_break_ == LineBreak::NoWrap) min_content_ = max_content_;
}

void Paragraph::line_metrics(Line& line, uint32_t fallback_span) const {
    float above = 0.0f, below = 0.0f;
    bool any = false;
    auto take = [&](uint32_t span) {
        const FontMetrics& m = metrics_[span];
        // Extra line height is split evenly above and below: ascent 16, descent 4 and line height
        // 24 give 2 on each side, so 18 above the baseline and 6 below.
        float half_leading = (m.line_height - (m.ascent + m.descent)) * 0.5f;
        above = std::max(above, half_leading + m.ascent);
        below = std::max(below, m.descent + half_leading);
        any = true;
    };
    for (uint32_t a = line.atom_begin; a < line.atom_end; ++a) {
        if (atoms_[a].kind != AtomKind::LineFeed) take(atoms_[a].span);
    }
    // A line without atoms takes its height from the given span, so a blank line is not flat.
    if (!any && fallback_span < metrics_.size()) take(fallback_span);
    line.baseline = line.top + above;
    line.height = above + below;
}

void Paragraph::break_lines(float max_width) {
    if (line_break_ == LineBreak::NoWrap) max_width = unbounded;
    // The width is compared exactly, and the line positions are dropped only when the lines are
    // really broken again.
    if (lines_width_ == max_width && !lines_.empty()) return;
    lines_.clear();
    lines_width_ = max_width;
    arranged_width_ = -1.0f;
    const float limit = max_width + fit_tolerance;
    const uint32_t n = uint32_t(atoms_.size());

    Line line;
    float x = 0.0f;           // pen position, trailing spaces included
    bool has_word = false;    // a word (or part of one) is on the line
    float top = 0.0f;
    auto finish = [&](uint32_t end, uint32_t fallback_span) {
        line.atom_end = end;
        line.top = top;
        line_metrics(line, fallback_span);
        top += line.height;
        lines_.push_back(line);
        line = Line{};
        line.atom_begin = end;
        x = 0.0f;
        has_word = false;
    };

    uint32_t i = 0;
    while (i < n) {
        const Atom& atom = atoms_[i];
        if (atom.kind == AtomKind::LineFeed) {
            // The line feed belongs to neither line: this one ends before it and the next starts
            // after it.
            finish(i, atom.span);
            line.atom_begin = ++i;
            continue;
        }
        if (atom.kind == AtomKind::Space) {
            // The pen moves but line.width does not, so trailing spaces neither cause a break nor
            // disturb centring.
            x += atom.advance;  // spaces hang past the end of a line
            ++i;
            continue;
        }
        uint32_t word_end = i;
        float word = 0.0f;
        while (word_end < n && atoms_[word_end].kind == AtomKind::Word) word += atoms_[word_end++].advance;
        if (x + word <= limit) {
            x += word;
            line.width = x;
            has_word = true;
            i = word_end;
        } else if (has_word) {
            // The index stays where it is, so the same word is tried again on the empty line.
            finish(i, atom.span);  // the word moves to the next line
        } else if (line_break_ == LineBreak::WordOrCharacter && word > limit) {
            // Alone on its line and still too wide: break between characters.
            while (i < word_end) {
                float advance = atoms_[i].advance;
                // A line takes at least one character even if that is too wide; otherwise the loop
                // would never move on. Five characters of 10 in a width of 25 become lines of two,
                // two and one.
                if (has_word && x + advance > limit) {
                    finish(i, atoms_[i].span);
                    continue;
                }
                x += advance;
                line.width = x;
                has_word = true;
                ++i;
            }
        } else {
            x += word;  // overflows
            line.width = x;
            has_word = true;
            i = word_end;
        }
    }
    // Runs even without atoms, so an empty paragraph still has one line.
    finish(n, spans_.empty() ? 0 : (n ? atoms_[n - 1].span : 0));
}

// Measuring replaces the current lines, so arrange() has to run again before glyphs are placed.
float Paragraph::height_for_width(float max_width) {
    break_lines(max_width);
    return arranged_height();
}

void Paragraph::arrange(float width) {
    break_lines(width);
    if (arranged_width_ == width) return;
    arranged_width_ = width;
    for (Line& line : lines_) {
        // An unbounded width has no free space to share out, and an overflowing line gets zero
        // rather than a negative shift.
        float free = std::isfinite(width) ? std::max(0.0f, width - line.width) : 0.0f;
        line.x = justify_ == TextJustify::Center ? free * 0.5f : justify_ == TextJustify::Right ? free : 0.0f;
    }
}

void Paragraph::placed_glyphs(std::vector<PlacedGlyph>& out) const {
    for (const Line& line : lines_) {
        float pen = line.x;
        for (uint32_t a = line.atom_begin; a < line.atom_end; ++a) {
            const Atom& atom = atoms_[a];
            if (atom.kind == AtomKind::Word) {
                for (uint32_t g = atom.glyph_begin; g < atom.glyph_end; ++g) {
                    const ShapedGlyph& glyph = glyphs_[g];
                    // Glyph offsets point up while y grows downwards, hence the minus sign.
                    out.push_back({atom.span, glyph.glyph, pen + glyph.x_offset, line.baseline - glyph.y_offset});
                    pen += glyph.advance;
                }
            } else {
                pen += atom.advance;
            }
        }
    }
}

float Paragraph::x_at(uint32_t span, uint32_t offset) const {
    for (const Line& line : lines_) {
        float pen = line.x;
        for (uint32_t a = line.atom_begin; a < line.atom_end; ++a) {
            const Atom& atom = atoms_[a];
            // Stops at the first atom that ends after the offset, so an offset inside a cluster
            // gives that cluster's left edge. An offset past the end gives the end of the last
            // line.
            if (atom.span > span || (atom.span == span && atom.byte_end > offset)) return pen;
            pen += atom.advance;
        }
        if (&line == &lines_.back()) return pen;
    }
    return 0.0f;
}

}  // namespace brennic::ui
