#pragma once
// A build colour: two characters of a material key, a colour 0..9 and whether the colour is the
// mirrored (upper-case) form. Written as exactly three characters so designs can be drawn as text.
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ron/codec.h"
#include "ron/utf8.h"

namespace brennic {

struct BuildKey {
    char32_t first = 0;
    char32_t second = 0;
    bool mirrored = false;
    uint8_t colour = 0;

    // Builds a key from its three written characters. An unrecognised colour character stops the
    // program: callers in code are expected to pass valid characters.
    static BuildKey make(char32_t c1, char32_t c2, char32_t c3);

    // The colour and mirrored flag of a colour character, or none when it is not one.
    struct ColourChar {
        uint8_t colour;
        bool mirrored;
    };
    static std::optional<ColourChar> colour_of(char32_t c);
    // The colour character of a colour (0..9) and flag.
    static char32_t colour_char(uint8_t colour, bool mirrored);

    // The first two characters of a material key with the given colour, not mirrored; none when
    // the key is shorter than two characters. The colour is not checked.
    static std::optional<BuildKey> from_key(std::string_view key, uint8_t colour);

    // Parses the three-character written form; none unless it is exactly three characters with a
    // valid colour character.
    static std::optional<BuildKey> parse(std::string_view text);

    // Appends the three characters of the written form (UTF-8).
    void push_to(std::string& out) const;
    // Debug form: the three characters.
    std::string to_string() const;

    friend bool operator==(const BuildKey&, const BuildKey&) = default;
    friend auto operator<=>(const BuildKey&, const BuildKey&) = default;
};

namespace ron {
// A string of exactly three characters. Text of another length is the reader error
// "String value could not be parsed as a BuildKey"; a bad colour character is the reader error
// "Unrecognized build colour " with the character, so one bad file cannot stop the game.
template <>
struct Codec<BuildKey> {
    static BuildKey decode(const Value& v, const Ctx& ctx);
    static Value encode(const BuildKey& k);
};
}  // namespace ron

}  // namespace brennic

template <>
struct std::hash<brennic::BuildKey> {
    size_t operator()(const brennic::BuildKey& k) const noexcept {
        uint64_t h = k.first;
        h = h * 0x100000001b3ULL ^ k.second;
        h = h * 0x100000001b3ULL ^ (static_cast<uint64_t>(k.colour) << 1 | (k.mirrored ? 1 : 0));
        return std::hash<uint64_t>{}(h);
    }
};
