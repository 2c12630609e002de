#pragma once
// Voiced text: who speaks each stretch of a line, and the values put into its placeholders.
//
// Marks: "|" and a voice character start a stretch in that voice, "|/" goes back to the text's
// first voice, "~1".."~9" stand for numbered values and "<name>" for named ones. Text before the
// first mark is spoken by the character.
//
// A markup is made of pieces of two kinds. Source pieces are the game's and the world authors'
// own texts (catalogue texts, descriptions, script lines): their marks are read. Plain pieces
// are data (what the player typed, names stored for places, numbers): they are shown exactly as
// they stand, so a "|" or "~" in a name can neither change a voice nor stop the program.
// Values put into placeholders as plain text become plain pieces.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/colour.h"
#include "world/base/voice.h"

namespace brennic {

// How a voice is drawn: an index into the interface's text styles (0 body, 3 italic body,
// 5 banner: the standard font table) and its colour.
struct VoiceLook {
    uint8_t style = 0;
    render::Srgba colour;
};

// The style and colour every stretch in `voice` is drawn with.
VoiceLook voice_look(Voice voice);

// The mark character of a voice ("'" narrator, "@" character, "5" settlement, ...).
char voice_mark(Voice voice);

// One stretch on its way to a text node.
struct TextSpan {
    std::string text;
    Voice voice;
    uint8_t style = 0;  // index into the standard font table
    render::Srgba colour;
};

class Markup {
public:
    Markup() = default;
    // Authored text: its marks and placeholders are read.
    explicit Markup(std::string source);
    // Data: shown exactly as it stands.
    static Markup plain(std::string text);

    // "|", the voice's mark, then this markup.
    Markup with_voice(Voice voice) const;

    // Fills "~1".."~9" of the source pieces with the values, numbered from 1, as plain text.
    // "~~" acts as one "~", a "~" ending a source piece is dropped and "~0" stands for nothing.
    // A "~" followed by anything but a digit stops the program with "variable substitution
    // must be ~0 to ~9"; a number beyond the values given stops it too.
    Markup with_vars(const std::vector<std::string>& values) const;
    // The same with markup values, whose own voices and plain pieces are kept.
    Markup with_vars(const std::vector<Markup>& values) const;

    // Fills "<name>" placeholders of the source pieces with the values, as plain text; a name
    // the map lacks becomes "?". Every "<" of a source piece is dropped; a piece after a "<"
    // without ">" is kept as it stands.
    Markup with_values(const std::unordered_map<std::string, std::string>& values) const;

    // The stretches in order. A stretch closes at every voice mark, also when it is empty, so
    // a markup that starts with a mark gives an empty first span, and an empty markup gives one
    // empty span. "|" followed by a character that is no voice's stops the program with
    // "No voice for char " and the character (a "|" right before a plain piece or at the end
    // is dropped).
    std::vector<TextSpan> spans() const;

    // The characters as they stand, pieces joined (for log lines).
    std::string to_string() const;
    bool empty() const { return pieces_.empty(); }

    Markup& operator+=(const Markup& other);
    friend Markup operator+(Markup a, const Markup& b) { return a += b; }
    friend bool operator==(const Markup&, const Markup&) = default;

private:
    struct Piece {
        std::string text;
        bool plain = false;
        friend bool operator==(const Piece&, const Piece&) = default;
    };
    void append(std::string_view text, bool plain);
    template <class Fill>
    Markup fill_numbered(size_t count, Fill&& fill) const;

    std::vector<Piece> pieces_;  // never empty texts; neighbours differ in kind
};

}  // namespace brennic
