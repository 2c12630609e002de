/*
 * Converts between the three-character text of a build colour and its fields, in both directions.
 * The colour character is read by colour_of and written by colour_char, which undo each other for
 * colours 0 to 9. make, parse and the decoder all rely on colour_of and differ in how they fail: a
 * Fatal, an empty result, or a reader error tied to the value.
 */
#include "world/material/build_key.h"

#include "core/fatal.h"

namespace brennic {


std::optional<BuildKey::ColourChar> BuildKey::colour_of(char32_t c) {
    if (c == U',') return ColourChar{0, false};
    if (c == U'.') return ColourChar{0, true};
    if (c >= U'a' && c <= U'i') return ColourChar{static_cast<uint8_t>(c - U'a' + 1), false};
    if (c >= U'A' && c <= U'I') return ColourChar{static_cast<uint8_t>(c - U'A' + 1), true};
    return std::nullopt;
}

// Colour 3 mirrored gives 'A' + 3 - 1 = 'C', which colour_of reads back as 3 and mirrored. Colour
// 0 has no letter, hence the two punctuation marks.
char32_t BuildKey::colour_char(uint8_t colour, bool mirrored) {
    if (colour == 0) return mirrored ? U'.' : U',';
    return static_cast<char32_t>((mirrored ? U'A' : U'a') + colour - 1);
}

BuildKey BuildKey::make(char32_t c1, char32_t c2, char32_t c3) {
    const auto cc = colour_of(c3);
    if (!cc) {
        std::string msg = "Unrecognized build colour ";
        ron::append_utf8(msg, c3);
        throw Fatal(msg);
    }
    return BuildKey{c1, c2, cc->mirrored, cc->colour};
}

// The size is tested before each read, so an empty or one-character key ends here without a read
// past its end. Characters after the second are ignored.
std::optional<BuildKey> BuildKey::from_key(std::string_view key, uint8_t colour) {
    size_t i = 0;
    if (i >= key.size()) return std::nullopt;
    const char32_t a = ron::next_utf8(key, i);
    if (i >= key.size()) return std::nullopt;
    const char32_t b = ron::next_utf8(key, i);
    return BuildKey{a, b, false, colour};
}

namespace {
// Splits text into at most four characters; count is how many were found (4 means "more").
struct Chars {
    char32_t c[3]{};
    int count = 0;
};
// Finding a fourth character is enough to know the text is too long, so the rest is not decoded.
// next_utf8 moves i past the character it returns.
Chars split3(std::string_view text) {
    Chars out;
    size_t i = 0;
    while (i < text.size()) {
        const char32_t c = ron::next_utf8(text, i);
        if (out.count < 3) out.c[out.count] = c;
        if (++out.count > 3) break;
    }
    return out;
}
}  // namespace

std::optional<BuildKey> BuildKey::parse(std::string_view text) {
    const Chars ch = split3(text);
    if (ch.count != 3) return std::nullopt;
    const auto cc = colour_of(ch.c[2]);
    if (!cc) return std::nullopt;
    return BuildKey{ch.c[0], ch.c[1], cc->mirrored, cc->colour};
}

void BuildKey::push_to(std::string& out) const {
    ron::append_utf8(out, first);
    ron::append_utf8(out, second);
    ron::append_utf8(out, colour_char(colour, mirrored));
}

std::string BuildKey::to_string() const {
    std::string s;
    push_to(s);
    return s;
}

namespace ron {
BuildKey Codec<BuildKey>::decode(const Value& v, const Ctx&) {
    if (v.kind() != Value::Kind::String) throw invalid_type(v, "a string");
    const Chars ch = split3(v.text());
    if (ch.count != 3) throw custom(v, "String value could not be parsed as a BuildKey");
    const auto cc = BuildKey::colour_of(ch.c[2]);
    if (!cc) {
        std::string msg = "Unrecognized build colour ";
        ron::append_utf8(msg, ch.c[2]);
        throw custom(v, msg);
    }
    return BuildKey{ch.c[0], ch.c[1], cc->mirrored, cc->colour};
}

Value Codec<BuildKey>::encode(const BuildKey& k) { return Value::string(k.to_string()); }
}  // namespace ron

}  // namespace brennic
