// The script of place names. A name is written two rows high: each column holds a consonant
// sign over a vowel sign. Consonant signs hang from a head line that runs the full width of the
// cell, so the consonants of one word join into one line and words stand apart; vowel signs sit
// under them like diacritics. A tail (a consonant or vowel with a following sound) adds a mark at
// the foot of the sign; the same sound has the same mark under a consonant and under a vowel.
#include <vector>

#include "tools/atlas/kit.h"
#include "tools/atlas/tiles.h"

namespace brennic::atlas {
namespace {

constexpr float kStroke = 3.0f;
constexpr float kMark = 2.2f;
const Rgba kInkWhite = grey(1.0f);

void stroke(Canvas& c, std::vector<Point> pts, float w = kStroke) { c.polyline(pts, w, kInkWhite); }
void bend(Canvas& c, Point a, Point k, Point b, float w = kStroke) { c.curve(a, k, b, w, kInkWhite); }

// The ten consonant bodies, hanging from the head line (rows 4 to 6) into rows 7 to 21.
void consonant_body(Canvas& c, int d) {
    switch (d) {
        case 0:  // k: a stem with a ring beside it
            stroke(c, {{22, 6}, {22, 21}});
            c.ring(12.0f, 14.0f, 2.6f, 5.6f, kInkWhite);
            stroke(c, {{17, 14}, {22, 14}});
            break;
        case 1:  // d: a hook to the left
            bend(c, {17, 6}, {17, 23}, {8, 18});
            break;
        case 2:  // t: a stem crossed by a bar
            stroke(c, {{15.5f, 6}, {15.5f, 21}});
            stroke(c, {{8, 14}, {23, 14}});
            break;
        case 3:  // f: a peak
            stroke(c, {{15.5f, 6}, {23, 20}, {8, 20}, {15.5f, 6}});
            break;
        case 4:  // g: a cup
            stroke(c, {{9, 6}, {9, 15}});
            stroke(c, {{22, 6}, {22, 15}});
            bend(c, {9, 15}, {9, 21}, {15.5f, 21});
            bend(c, {15.5f, 21}, {22, 21}, {22, 15});
            break;
        case 5:  // b: a ring on a short neck
            stroke(c, {{15.5f, 6}, {15.5f, 8}});
            c.ring(15.5f, 14.5f, 3.6f, 6.8f, kInkWhite);
            break;
        case 6:  // p: a stem with a diagonal
            stroke(c, {{9, 6}, {9, 21}});
            stroke(c, {{22, 6}, {9, 19}});
            break;
        case 7:  // j: a zigzag
            stroke(c, {{21, 6}, {9, 13}, {22, 15}, {10, 21}});
            break;
        case 8:  // z: a box on a neck
            stroke(c, {{15.5f, 6}, {15.5f, 9}});
            stroke(c, {{8, 9}, {23, 9}, {23, 20}, {8, 20}, {8, 9}});
            break;
        default:  // v: a valley
            stroke(c, {{8, 6}, {15.5f, 21}, {23, 6}});
            break;
    }
}

// The five vowel bodies, in rows 2 to 16 of the lower cell.
void vowel_body(Canvas& c, int d) {
    switch (d) {
        case 0:  // a: a dot
            c.disc(15.5f, 8.0f, 4.2f, kInkWhite);
            break;
        case 1:  // e: a bar with a stem
            stroke(c, {{8, 10}, {23, 10}});
            stroke(c, {{15.5f, 3}, {15.5f, 10}});
            break;
        case 2:  // i: a stroke
            stroke(c, {{15.5f, 2}, {15.5f, 15}});
            break;
        case 3:  // o: a ring
            c.ring(15.5f, 9.0f, 3.0f, 6.4f, kInkWhite);
            break;
        default:  // u: a cup
            bend(c, {8, 3}, {15.5f, 22}, {23, 3});
            break;
    }
}

// The marks of following sounds, centred on row cy.
enum class Mark { Y, S, L, M, N, R, H, X, Aw, Ew, Ow, Iw };

void zigzag(Canvas& c, float x, float cy) {
    stroke(c, {{x, cy - 2.5f}, {x + 2.2f, cy + 2}, {x + 4.4f, cy - 1}, {x + 6.6f, cy + 2}, {x + 8.8f, cy - 2.5f}}, 2.0f);
}

void mark(Canvas& c, Mark m, float cy) {
    switch (m) {
        case Mark::Y:
            c.disc(11.5f, cy, 2.0f, kInkWhite);
            c.disc(19.5f, cy, 2.0f, kInkWhite);
            break;
        case Mark::S: stroke(c, {{8, cy + 1}, {11, cy - 2}, {15, cy + 1}, {19, cy - 2}, {23, cy + 1}}, kMark); break;
        case Mark::L: stroke(c, {{15.5f, cy - 3}, {15.5f, cy + 3}}, kMark + 0.4f); break;
        case Mark::M: stroke(c, {{9, cy}, {22, cy}}, kMark + 0.4f); break;
        case Mark::N: stroke(c, {{9, cy - 3}, {15.5f, cy + 3}, {22, cy - 3}}, kMark); break;
        case Mark::R: bend(c, {12, cy - 3}, {12, cy + 5}, {21, cy + 2}, kMark); break;
        case Mark::H: c.ring(15.5f, cy, 1.8f, 4.0f, kInkWhite); break;
        case Mark::X:
            stroke(c, {{11, cy - 3}, {20, cy + 3}}, kMark);
            stroke(c, {{20, cy - 3}, {11, cy + 3}}, kMark);
            break;
        case Mark::Aw:
            c.disc(10.0f, cy, 2.2f, kInkWhite);
            zigzag(c, 15.0f, cy);
            break;
        case Mark::Ew:
            stroke(c, {{6, cy}, {12, cy}}, kMark);
            zigzag(c, 15.0f, cy);
            break;
        case Mark::Ow:
            c.ring(10.0f, cy, 1.2f, 3.0f, kInkWhite);
            zigzag(c, 15.0f, cy);
            break;
        case Mark::Iw:
            stroke(c, {{10, cy - 3}, {10, cy + 3}}, kMark);
            zigzag(c, 15.0f, cy);
            break;
    }
}

// Consonant tails: "aw", "ew", "ow", "iw", then y, s, l, m, n, r, h.
constexpr Mark kConsonantTail[11] = {Mark::Aw, Mark::Ew, Mark::Ow, Mark::Iw, Mark::Y, Mark::S,
                                     Mark::L,  Mark::M,  Mark::N,  Mark::R,  Mark::H};
// Vowel tails: y, s, l, m, n, r, h (and one spare that the table reserves).
constexpr Mark kVowelTail[8] = {Mark::Y, Mark::S, Mark::L, Mark::M, Mark::N, Mark::R, Mark::H, Mark::X};

Canvas finish(Canvas c) {
    c.outline(kInk);
    return c;
}

Canvas consonant(int d, int tail) {
    Canvas c(T, T);
    c.fill_rect(0, 4, T, 3, kInkWhite);  // the head line
    consonant_body(c, d);
    if (tail >= 0) mark(c, kConsonantTail[tail], 27.0f);
    return finish(c);
}

Canvas vowel(int d, int tail) {
    Canvas c(T, T);
    vowel_body(c, d);
    if (tail >= 0) mark(c, kVowelTail[tail], 23.0f);
    return finish(c);
}

}  // namespace

void draw_glyph_tiles(Atlas& a) {
    for (int d = 0; d < 10; ++d) {
        a.put(320 + static_cast<uint64_t>(d), consonant(d, -1));
        for (int t = 0; t <= 10; ++t) a.put(336 + 16 * static_cast<uint64_t>(t) + static_cast<uint64_t>(d), consonant(d, t));
    }
    for (int d = 0; d < 5; ++d) {
        a.put(331 + static_cast<uint64_t>(d), vowel(d, -1));
        for (int t = 0; t <= 7; ++t) a.put(347 + 16 * static_cast<uint64_t>(t) + static_cast<uint64_t>(d), vowel(d, t));
    }
}

}  // namespace brennic::atlas
