/*
 * Builds asset paths, reads asset text and words the errors for load_ron_asset, which finds the
 * path, logs the name, reads the text and then parses it. File and parse errors leave as Fatal
 * with the path quoted by debug_quote. The check of the environment variable and the escaping
 * share one UTF-8 decoder, so they agree on what counts as text.
 */
#include "world/util/asset.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "core/log.h"
#include "core/fatal.h"
#include "core/file.h"

namespace brennic {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not well-formed.
size_t utf8_sequence(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    uint32_t cp;
    // Lead bytes 0xc0 and 0xc1 could only begin overlong forms, and those above 0xf4 only values
    // past the Unicode range. For c3 a9, cp starts as 3 and becomes 0xe9.
    if (c >= 0xc2 && c <= 0xdf) n = 2, cp = c & 0x1f;
    else if (c >= 0xe0 && c <= 0xef) n = 3, cp = c & 0x0f;
    else if (c >= 0xf0 && c <= 0xf4) n = 4, cp = c & 0x07;
    else return 0;
    // Must precede the loop, which would otherwise read past the end of a truncated sequence.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return 0;
    return n;
}

bool is_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8_sequence(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string quoted(const std::filesystem::path& path) { return debug_quote(path.native()); }

}  // namespace

// The variable is read on each call, so a change applies to the next load. An empty value passes
// the check and gives a path that starts at "assets".
std::filesystem::path get_asset_path(std::string_view file_name) {
    std::filesystem::path root = ".";
    if (const char* value = std::getenv(kAssetRootVariable); value && is_utf8(value)) root = value;
    return root / "assets" / std::filesystem::path(std::string(file_name));
}

std::string debug_quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence(text, i);
        // Just one byte is consumed, so decoding resumes at the very next one: a cut-off e2 82
        // becomes \xe2\x82.
        if (n == 0) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
            ++i;
            continue;
        }
        if (n == 1) {
            const char c = text[i];
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\0': out += "\\0"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                        const unsigned char u = static_cast<unsigned char>(c);
                        out += "\\u{";
                        if (u >> 4) out += kHex[u >> 4];
                        out += kHex[u & 0xf];
                        out += '}';
                    } else {
                        out += c;
                    }
            }
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    out += '"';
    return out;
}

namespace detail {

void log_asset_loading(std::string_view file_name) {
    log::info("Loading \"" + std::string(file_name) + "\"");
}

std::string read_asset_text(const std::filesystem::path& path) {
    try {
        return read_file(path, {.limit = kAssetFileLimit});
    } catch (const FileError& e) {
        throw Fatal((e.kind() == FileError::Kind::Missing ? "Could not find " : "Could not read ") + quoted(path) +
                    ": " + e.what());
    }
}

// Never returns, which is why load_ron_asset needs no return after its catch block.
void asset_parse_failed(const std::filesystem::path& path, const ron::Error& e) {
    throw Fatal("Could not read " + quoted(path) + ": " + e.what());
}

}  // namespace detail

}  // namespace brennic
