/*
 * Turns a 128-bit number into a word of consonant and vowel glyphs and back, and spells that word
 * in Latin letters or in an English-looking form. from_number scrambles the low 32 bits, then
 * peels glyphs off by division, lowest digits first; to_number rebuilds the value from the last
 * glyph and undoes the scramble. from_latin reads what to_latin writes, except that it drops the
 * fillers, which carry no value. to_english goes one way only, since different spellings can
 * merge: "md" and "mt" both become "nn".
 */
#include "world/base/word.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace brennic {

namespace {

using u128 = unsigned __int128;

// Being odd, it has an inverse modulo 2^32, so no two numbers scramble to the same value. Changing
// it means changing kUnscramble too, and gives existing numbers different words.
constexpr uint32_t kScramble = 419;
constexpr uint32_t kUnscramble = 1978350091;  // 419 * 1978350091 = 1 (mod 2^32)
static_assert(static_cast<uint32_t>(kScramble * kUnscramble) == 1u);

// Replaces the low 32 bits by their product with `factor`, modulo 2^32.
u128 scale_low(u128 n, uint32_t factor) {
    // The 32-bit product drops its overflow, which is the modulo. The upper 96 bits pass through
    // unchanged.
    const uint32_t low = static_cast<uint32_t>(n) * factor;
    return (n & ~u128{0xffffffffu}) | low;
}

// A glyph built by hand may carry a digit past its map; it shows as "?" rather than reading
// past the table.
char letter_of(size_t map, uint8_t digit) {
    return digit < LETTERS[map].size ? LETTERS[map].letter[digit] : '?';
}

// The first four consonant tails are the digits 4, 3, 0 and 1 in the letter table but are written
// as a vowel and "w". The order here must match that table, because from_latin maps "aw", "ew",
// "ow" and "iw" back to those digits. Returns null for other tails, which are written as their
// table letter.
const char* tail_spelling(uint8_t tail) {
    static constexpr const char* kSpelled[4] = {"aw", "ew", "ow", "iw"};
    return tail < 4 ? kSpelled[tail] : nullptr;
}

}  // namespace

std::string Glyph::latin_chars(bool spaced) const {
    std::string out;
    switch (kind) {
        case Kind::C:
            out += letter_of(kConsonants, digit);
            // from_latin skips '-' but rejects a blank, so a spaced form containing a vowel glyph
            // can't be read back.
            if (spaced) out += '-';
            break;
        case Kind::V:
            out += letter_of(kVowels, digit);
            if (spaced) out += ' ';
            break;
        case Kind::Cx:
            out += letter_of(kConsonants, digit);
            if (const char* t = tail_spelling(tail)) out += t;
            else out += letter_of(kConsonantTails, tail);
            if (spaced) out += '-';
            break;
        case Kind::Vx:
            out += letter_of(kVowels, digit);
            out += letter_of(kVowelTails, tail);
            if (spaced) out += ' ';
            break;
        case Kind::Space: out += 'x'; break;
        case Kind::Hyphen: out += 'q'; break;
    }
    return out;
}

std::optional<Glyph> Glyph::simple(char letter) {
    if (auto d = LETTERS[kConsonants].digit_of(letter)) return Glyph::c(*d);
    if (auto d = LETTERS[kVowels].digit_of(letter)) return Glyph::v(*d);
    return std::nullopt;
}

// The first letter decides which tail table applies: 'h' is tail 10 after a consonant but 6 after
// a vowel, and '4' after 'u' gives nullopt.
std::optional<Glyph> Glyph::complex(char first, char second) {
    if (auto d = LETTERS[kConsonants].digit_of(first)) {
        if (auto t = LETTERS[kConsonantTails].digit_of(second)) return Glyph::cx(*d, *t);
        return std::nullopt;
    }
    if (auto d = LETTERS[kVowels].digit_of(first)) {
        if (auto t = LETTERS[kVowelTails].digit_of(second)) return Glyph::vx(*d, *t);
    }
    return std::nullopt;
}

std::string Glyph::to_debug() const {
    switch (kind) {
        case Kind::C: return "C(" + std::to_string(digit) + ")";
        case Kind::V: return "V(" + std::to_string(digit) + ")";
        case Kind::Cx: return "Cx(" + std::to_string(digit) + ", " + std::to_string(tail) + ")";
        case Kind::Vx: return "Vx(" + std::to_string(digit) + ", " + std::to_string(tail) + ")";
        case Kind::Space: return "Space";
        case Kind::Hyphen: return "Hyphen";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& os, const Glyph& g) { return os << g.to_debug(); }

Word Word::from_number(u128 x) {
    const u128 c_radix = SIZES[kConsonants], ct_radix = SIZES[kConsonantTails];
    const u128 v_radix = SIZES[kVowels], vt_radix = SIZES[kVowelTails];
    Word w;
    u128 n = scale_low(x, kScramble);
    while (n != 0) {
        // Taken from the value left before each consonant, so a given number always gets the same
        // fillers. A filler leaves n unchanged, which is why to_number can ignore it. A scrambled
        // value of 493 is 8 + 97 * 5, so its word starts with Space.
        const unsigned filler = static_cast<unsigned>(n % 97);
        if (filler == 8 || filler == 9) w.glyphs.push_back(Glyph::space());
        else if (filler == 10) w.glyphs.push_back(Glyph::hyphen());

        u128 h = n >> 1;
        // The low bit tells a plain glyph (1) from one with a tail (0). For x = 1, n is 419: odd,
        // h = 209, giving C(9) and n = 20. That is even, h = 10, giving Vx(0, 2) and n = 0, which
        // spells "val".
        if (n & 1) {
            w.glyphs.push_back(Glyph::c(static_cast<uint8_t>(h % c_radix)));
            n = h / c_radix;
        } else {
            const u128 rest = h / c_radix;
            w.glyphs.push_back(Glyph::cx(static_cast<uint8_t>(h % c_radix), static_cast<uint8_t>(rest % ct_radix)));
            n = rest / ct_radix;
        }
        // Without this, a number used up by its consonant would gain a needless Vx(0, 0), written
        // "ay".
        if (n == 0) break;

        h = n >> 1;
        if (n & 1) {
            w.glyphs.push_back(Glyph::v(static_cast<uint8_t>(h % v_radix)));
            n = h / v_radix;
        } else {
            const u128 rest = h / v_radix;
            w.glyphs.push_back(Glyph::vx(static_cast<uint8_t>(h % v_radix), static_cast<uint8_t>(rest % vt_radix)));
            n = rest / vt_radix;
        }
    }
    return w;
}

u128 Word::to_number() const {
    const u128 c_radix = SIZES[kConsonants], ct_radix = SIZES[kConsonantTails];
    const u128 v_radix = SIZES[kVowels], vt_radix = SIZES[kVowelTails];
    u128 a = 0;
    // The last glyph holds the highest digits, so it goes in first. For "val", Vx(0, 2) gives (2 *
    // 5 + 0) * 2 = 20, then C(9) gives (20 * 10 + 9) * 2 + 1 = 419, which unscrambles to 1. A word
    // too long for 128 bits wraps around.
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it) {
        switch (it->kind) {
            case Glyph::Kind::C: a = (a * c_radix + it->digit) * 2 + 1; break;
            case Glyph::Kind::V: a = (a * v_radix + it->digit) * 2 + 1; break;
            case Glyph::Kind::Cx: a = ((a * ct_radix + it->tail) * c_radix + it->digit) * 2; break;
            case Glyph::Kind::Vx: a = ((a * vt_radix + it->tail) * v_radix + it->digit) * 2; break;
            case Glyph::Kind::Space:
            case Glyph::Kind::Hyphen: break;
        }
    }
    return scale_low(a, kUnscramble);
}

std::optional<Word> Word::from_latin(std::string_view text) {
    // Read from the end so that a tail is seen before the letter it follows.
    Word w;
    bool w_mark = false;
    size_t i = text.size();
    while (i > 0) {
        --i;
        char c = text[i];
        if (c == '-' || c == 'q' || c == 'x') continue;
        if (c == 'w') {
            w_mark = true;
            continue;
        }
        // In "kaw" the mark turns 'a' into '4', which is no simple letter, so it is joined with
        // the 'k' before it as Cx(0, 0). Before any other letter the mark has no effect.
        if (w_mark) {
            switch (c) {
                case 'a': c = '4'; break;
                case 'e': c = '3'; break;
                case 'i': c = '1'; break;
                case 'o': c = '0'; break;
                default: break;
            }
        }
        if (auto g = Glyph::simple(c)) {
            w.glyphs.push_back(*g);
        } else {
            // A tail needs a letter directly before it, so "aw" and "y" fail here. A separator
            // between the two fails as well, since text[i - 1] is not skipped over.
            if (i == 0) return std::nullopt;
            auto g2 = Glyph::complex(text[i - 1], c);
            if (!g2) return std::nullopt;
            w.glyphs.push_back(*g2);
            --i;
        }
        w_mark = false;
    }
    std::reverse(w.glyphs.begin(), w.glyphs.end());
    return w;
}

std::string Word::to_latin() const {
    std::string out;
    for (const Glyph& g : glyphs) out += g.latin_chars(false);
    return out;
}

std::string Word::to_english() const {
    if (glyphs.empty()) return {};

    // Markers outside the letters' range.
    constexpr int kStart = -1;
    constexpr int kEnd = -2;

    const std::string latin = to_latin();
    std::string out;
    int p = kStart;
    bool capitalise = true;

    auto write_letter = [&](char letter) {
        out += capitalise ? static_cast<char>(std::toupper(static_cast<unsigned char>(letter))) : letter;
    };

    // p holds a letter back until the next one is known, because a pair may be respelled. The
    // extra pass with kEnd matches no pair and so flushes the last letter.
    for (size_t i = 0; i <= latin.size(); ++i) {
        const int c = i < latin.size() ? static_cast<unsigned char>(latin[i]) : kEnd;
        auto is = [&](std::string_view set) { return c >= 0 && set.find(static_cast<char>(c)) != std::string_view::npos; };
        // Each branch: what to write, the next pending letter, and the flag.
        if (p == kStart) {
            // Leading fillers are skipped, so the text never opens with a blank or a hyphen.
            if (!is("qx")) p = c;
            continue;
        }
        // The 'w' of a tail is not shown; the suffix below marks it if it ends the word.
        if (p == 'w') {
            p = c;
            continue;
        }
        // Rows that swallow the pending letter and keep the flag.
        auto drop = [&](int next) { p = next; };
        // Rows that write a letter, then turn the flag off.
        auto emit = [&](char letter, int next) {
            write_letter(letter);
            capitalise = false;
            p = next;
        };
        // The second letter of a replacement stays pending, so it can still combine with the
        // letter after it.
        switch (p) {
            case 'b':
                if (is("m")) { drop('m'); continue; }
                if (is("s")) { emit('s', 'h'); continue; }
                break;
            case 'd':
                if (is("l")) { emit('s', 'l'); continue; }
                if (is("n")) { drop('n'); continue; }
                if (is("s")) { emit('s', 'h'); continue; }
                break;
            case 'f':
            case 'v':
                if (is("m")) { drop('m'); continue; }
                if (is("n")) { drop('n'); continue; }
                if (is("s")) { emit('s', 'h'); continue; }
                break;
            case 'g':
            case 'k':
                if (is("m")) { emit('m', 'y'); continue; }
                if (is("n")) { emit('n', 'y'); continue; }
                // Turns the pair into a pending filler, so "daks" ends in a blank before its
                // suffix: "Da a".
                if (is("s")) { drop('x'); continue; }
                break;
            case 'i':
                if (is("y")) { emit('i', 'e'); continue; }
                break;
            case 'j':
            case 'z':
                if (is("l")) { emit('s', 'l'); continue; }
                if (is("m")) { emit('s', 'm'); continue; }
                if (is("n")) { emit('s', 'n'); continue; }
                if (is("r")) { drop('r'); continue; }
                if (is("s")) { emit('s', 'h'); continue; }
                if (is("y")) { emit('c', 'h'); continue; }
                break;
            case 'm':
                if (is("dt")) { emit('n', 'n'); continue; }
                if (is("gk")) { emit('n', 'g'); continue; }
                break;
            case 'n':
                if (is("bp")) { emit('m', 'm'); continue; }
                break;
            case 'p':
                if (is("m")) { drop('m'); continue; }
                break;
            case 'q':
                out += '-';
                capitalise = false;
                p = c;
                continue;
            case 't':
                if (is("n")) { drop('n'); continue; }
                break;
            case 'x':
                out += ' ';
                capitalise = true;
                p = c;
                continue;
            default: break;
        }
        emit(static_cast<char>(p), c);
    }

    // The suffix depends on the last glyph, not on the respelled text. Tails 0 to 3 are those
    // written with "w", so "kaw" becomes "Kah" while "kh" becomes "Kha".
    const Glyph& last = glyphs.back();
    switch (last.kind) {
        case Glyph::Kind::C: out += 'i'; break;
        case Glyph::Kind::V: out += 'r'; break;
        case Glyph::Kind::Cx: out += last.tail <= 3 ? 'h' : 'a'; break;
        case Glyph::Kind::Vx:
            out += (letter_of(kVowels, last.digit) == 'i' && letter_of(kVowelTails, last.tail) == 'y') ? 't' : 'u';
            break;
        case Glyph::Kind::Space:
        case Glyph::Kind::Hyphen: break;
    }
    // A word made only of fillers leaves out empty, so out[0] must be guarded.
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

std::ostream& operator<<(std::ostream& os, const Word& w) {
    os << "Word[";
    for (size_t i = 0; i < w.glyphs.size(); ++i) os << (i ? ", " : "") << w.glyphs[i];
    return os << "] \"" << w.to_latin() << '"';
}

}  // namespace brennic
