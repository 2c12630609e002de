#pragma once
// Pronounceable words for 128-bit numbers: the text form of addresses and the default names of
// places, lineages and characters. number -> word -> number is exact for every 128-bit number.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brennic {

// One digit-to-letter map and its inverse.
struct LetterMapping {
    std::array<char, 11> letter{};          // digit -> letter
    uint8_t size = 0;                       // number of digits used
    std::array<int8_t, 128> digit{};        // ASCII letter -> digit, -1 when absent

    constexpr std::optional<uint8_t> digit_of(char c) const {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 128 || digit[u] < 0) return std::nullopt;
        return static_cast<uint8_t>(digit[u]);
    }
};

// Builds both directions of a map from (digit, letter) entries, digits counted from 0.
template <size_t N>
constexpr LetterMapping build_mapping(const char (&letters)[N]) {
    LetterMapping m{};
    for (auto& d : m.digit) d = -1;
    for (size_t i = 0; i + 1 < N; ++i) {
        m.letter[i] = letters[i];
        m.digit[static_cast<unsigned char>(letters[i])] = static_cast<int8_t>(i);
    }
    m.size = static_cast<uint8_t>(N - 1);
    return m;
}

// The four maps: consonants, consonant tails, vowels, vowel tails. Consonant tails 0 to 3 are
// kept as the digit characters "4", "3", "0", "1" and written "aw", "ew", "ow", "iw".
inline constexpr std::array<LetterMapping, 4> LETTERS = {
    build_mapping("kdtfgbpjzv"),
    build_mapping("4301yslmnrh"),
    build_mapping("aeiou"),
    build_mapping("yslmnrh"),
};
inline constexpr size_t kConsonants = 0;
inline constexpr size_t kConsonantTails = 1;
inline constexpr size_t kVowels = 2;
inline constexpr size_t kVowelTails = 3;

// The radix of each map: 10, 11, 5, 7.
inline constexpr std::array<unsigned __int128, 4> SIZES = {
    LETTERS[0].size, LETTERS[1].size, LETTERS[2].size, LETTERS[3].size};

struct Glyph {
    enum class Kind : uint8_t { C, V, Cx, Vx, Space, Hyphen };
    Kind kind = Kind::Space;
    uint8_t digit = 0;  // consonant or vowel digit (C, V, Cx, Vx)
    uint8_t tail = 0;   // tail digit (Cx, Vx)

    static constexpr Glyph c(uint8_t d) { return {Kind::C, d, 0}; }
    static constexpr Glyph v(uint8_t d) { return {Kind::V, d, 0}; }
    static constexpr Glyph cx(uint8_t d, uint8_t t) { return {Kind::Cx, d, t}; }
    static constexpr Glyph vx(uint8_t d, uint8_t t) { return {Kind::Vx, d, t}; }
    static constexpr Glyph space() { return {Kind::Space, 0, 0}; }
    static constexpr Glyph hyphen() { return {Kind::Hyphen, 0, 0}; }

    // The glyph's letters; with `spaced`, "-" after a consonant glyph and a blank after a vowel
    // glyph (fillers never spaced).
    std::string latin_chars(bool spaced = false) const;
    // A consonant gives C, a vowel V, anything else nothing.
    static std::optional<Glyph> simple(char letter);
    // A consonant and a consonant-tail character give Cx; a vowel and a vowel tail Vx.
    static std::optional<Glyph> complex(char first, char second);

    // Debug form, e.g. "Cx(9, 8)".
    std::string to_debug() const;

    friend constexpr bool operator==(const Glyph& a, const Glyph& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case Kind::C:
            case Kind::V: return a.digit == b.digit;
            case Kind::Cx:
            case Kind::Vx: return a.digit == b.digit && a.tail == b.tail;
            default: return true;
        }
    }
};

std::ostream& operator<<(std::ostream& os, const Glyph& g);

struct Word {
    std::vector<Glyph> glyphs;  // the first glyph holds the least significant digits

    static Word from_number(unsigned __int128 x);
    unsigned __int128 to_number() const;

    // Reads Latin text; nothing when a letter cannot be placed. Fillers are dropped.
    static std::optional<Word> from_latin(std::string_view text);
    // The plain letters of the glyphs in order.
    std::string to_latin() const;
    // The display form: respelled consonant clusters, a suffix letter, a capital first letter.
    std::string to_english() const;

    bool empty() const { return glyphs.empty(); }
    friend bool operator==(const Word&, const Word&) = default;
};

std::ostream& operator<<(std::ostream& os, const Word& w);

}  // namespace brennic
