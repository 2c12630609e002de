#include "world/material/build_key.h"

#include "ron/fatal.h"

namespace brennic {

namespace chars {
void append_utf8(std::string& out, char32_t c) {
    const uint32_t u = c;
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

char32_t next_utf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) -> int {
        if (i + k >= s.size()) return -1;
        const auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int n = 0;
    uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) n = 1, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) n = 2, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) n = 3, cp = b0 & 0x07;
    else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= n; ++k) {
        const int c = cont(static_cast<size_t>(k));
        if (c < 0) {
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | static_cast<uint32_t>(c);
    }
    i += static_cast<size_t>(n) + 1;
    return cp;
}
}  // namespace chars

std::optional<BuildKey::ColourChar> BuildKey::colour_of(char32_t c) {
    if (c == U',') return ColourChar{0, false};
    if (c == U'.') return ColourChar{0, true};
    if (c >= U'a' && c <= U'i') return ColourChar{static_cast<uint8_t>(c - U'a' + 1), false};
    if (c >= U'A' && c <= U'I') return ColourChar{static_cast<uint8_t>(c - U'A' + 1), true};
    return std::nullopt;
}

char32_t BuildKey::colour_char(uint8_t colour, bool mirrored) {
    if (colour == 0) return mirrored ? U'.' : U',';
    return static_cast<char32_t>((mirrored ? U'A' : U'a') + colour - 1);
}

BuildKey BuildKey::make(char32_t c1, char32_t c2, char32_t c3) {
    const auto cc = colour_of(c3);
    if (!cc) {
        std::string msg = "Unrecognized build colour ";
        chars::append_utf8(msg, c3);
        throw Fatal(msg);
    }
    return BuildKey{c1, c2, cc->mirrored, cc->colour};
}

std::optional<BuildKey> BuildKey::from_key(std::string_view key, uint8_t colour) {
    size_t i = 0;
    if (i >= key.size()) return std::nullopt;
    const char32_t a = chars::next_utf8(key, i);
    if (i >= key.size()) return std::nullopt;
    const char32_t b = chars::next_utf8(key, i);
    return BuildKey{a, b, false, colour};
}

namespace {
// Splits text into at most four characters; count is how many were found (4 means "more").
struct Chars {
    char32_t c[3]{};
    int count = 0;
};
Chars split3(std::string_view text) {
    Chars out;
    size_t i = 0;
    while (i < text.size()) {
        const char32_t c = chars::next_utf8(text, i);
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
    chars::append_utf8(out, first);
    chars::append_utf8(out, second);
    chars::append_utf8(out, colour_char(colour, mirrored));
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
        chars::append_utf8(msg, ch.c[2]);
        throw custom(v, msg);
    }
    return BuildKey{ch.c[0], ch.c[1], cc->mirrored, cc->colour};
}

Value Codec<BuildKey>::encode(const BuildKey& k) { return Value::string(k.to_string()); }
}  // namespace ron

}  // namespace brennic
