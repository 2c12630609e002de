/*
 * Turns a Value tree into RON text by appending to one growing string. The public functions create
 * a short-lived Writer, whose value() calls itself for children, passing down the indent level and
 * the nesting count; small helpers append escaped text, numbers and names. An Error leaves through
 * every level of that recursion, and the half-written text goes with the Writer. Text escaping
 * rests on append_escaped, which value() and escape_string share, while character literals go
 * through escape_char.
 */
#include "ron/writer.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "ron/error.h"
#include "ron/reader.h"
#include "ron/unicode_tables.h"
#include "ron/utf8.h"

namespace brennic::ron {

namespace {

constexpr std::string_view kHeader = "#![enable(implicit_some)]\n";

void append_hex_escape(std::string& out, char32_t c) {
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(c), 16);
    out += "\\u{";
    out.append(buf, r.ptr);
    out += '}';
}

void append_escaped(std::string& out, std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Plain printable ASCII is copied in runs.
        size_t run = i;
        while (run < s.size()) {
            const char ch = s[run];
            // Works whether char is signed or not: a byte of 0x80 or more is either negative, so
            // below 0x20, or above 0x7E. Both end the run and send the byte to the UTF-8 decoder.
            if (ch < 0x20 || ch > 0x7E || ch == '"' || ch == '\'' || ch == '\\') break;
            ++run;
        }
        out.append(s.data() + i, run - i);
        i = run;
        if (i >= s.size()) break;
        // next_utf8 moves i past what it decoded, so start is kept to copy the original bytes and
        // to measure their length.
        const size_t start = i;
        const char32_t c = next_utf8(s, i);
        switch (c) {
            case 0: out += "\\0"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\'': out += "\\'"; break;
            case '\\': out += "\\\\"; break;
            default:
                // The three-byte test tells a genuine U+FFFD in the text, whose encoding is three
                // bytes long and can be copied, from a replacement of another length, where
                // copying would put the bad bytes into the output.
                if (detail::needs_unicode_escape(c)) append_hex_escape(out, c);
                else if (c == 0xFFFD && i - start != 3) append_utf8(out, c);  // replaced invalid byte
                else out.append(s.data() + start, i - start);
        }
    }
}

// Digits are produced from the lowest up, so the buffer is filled from its end. The largest value
// has 39 digits and fits in 40; the do-while still writes "0" for zero.
void append_u128(std::string& out, unsigned __int128 m) {
    char buf[40];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + static_cast<unsigned>(m % 10));
        m /= 10;
    } while (m != 0);
    out.append(p, buf + sizeof buf);
}

void append_float(std::string& out, double d, bool f32) {
    // NaN and infinities leave early, because their text has neither '.' nor 'e' and would
    // otherwise get ".0" appended below.
    if (std::isnan(d)) {
        out += "NaN";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-inf" : "inf";
        return;
    }
    char buf[64];
    // Narrowing first gives the shortest text for single precision: 0.1f prints as 0.1, where its
    // double value would need 0.10000000149011612. A whole number such as 3 prints as "3" and
    // becomes "3.0" below, while "1e+20" stays as it is.
    auto r = f32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                 : std::to_chars(buf, buf + sizeof buf, d);
    const std::string_view text(buf, size_t(r.ptr - buf));
    out += text;
    // Keep it a float when read back.
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

bool plain_ident(std::string_view name) {
    if (name.empty()) return false;
    const auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!start(name[0])) return false;
    for (char c : name)
        if (!start(c) && !(c >= '0' && c <= '9')) return false;
    // Words the reader takes for values rather than names.
    return name != "true" && name != "false" && name != "inf" && name != "NaN";
}

// Wider than plain_ident: a leading digit, dots and signs pass, so "2x" and "a.b" can be written
// after r#.
bool raw_ident(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '.' || c == '+' || c == '-'))
            return false;
    return true;
}

class Writer {
public:
    std::string out;

    // Scalars return from the first switch, before nesting is counted, so a scalar inside the
    // deepest permitted container is still written. nesting is passed by value: siblings start
    // from the same count, and only containers on the path from the root add up.
    void value(const Value& v, int level, int nesting) {
        switch (v.kind()) {
            case Value::Kind::Unit: out += "()"; return;
            case Value::Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
            case Value::Kind::Int:
                // A zero magnitude drops the sign, so "-0" is not written for an integer.
                if (v.negative() && v.magnitude() != 0) out += '-';
                append_u128(out, v.magnitude());
                return;
            case Value::Kind::Float: append_float(out, v.as_double(), v.is_f32()); return;
            case Value::Kind::Char:
                out += '\'';
                out += escape_char(v.as_char());
                out += '\'';
                return;
            case Value::Kind::String:
                out += '"';
                append_escaped(out, v.text());
                out += '"';
                return;
            case Value::Kind::Ident: ident(v, v.text()); return;
            default: break;
        }
        if (++nesting > kNestingLimit)
            throw Error(ErrorKind::RecursionLimit, v.pos(),
                        "nesting deeper than " + std::to_string(kNestingLimit) + " levels");
        switch (v.kind()) {
            case Value::Kind::Tuple: {
                if (!v.text().empty()) ident(v, v.text());
                out += '(';
                bool first = true;
                for (const Value& e : v.elements()) {
                    if (!first) out += ", ";
                    first = false;
                    // Elements stay on the current line, so level is passed on unchanged. A list
                    // in a tuple at level 1 puts its elements at 8 blanks and its closing bracket
                    // at 4.
                    value(e, level, nesting);
                }
                out += ')';
                return;
            }
            case Value::Kind::Record:
                if (!v.text().empty()) ident(v, v.text());
                if (v.fields().empty()) {
                    out += "()";
                    return;
                }
                out += "(\n";
                for (const auto& [name, f] : v.fields()) {
                    indent(level + 1);
                    // A field name carries no position of its own here, so an unwritable one is
                    // reported at the position of its record.
                    ident(v, name);
                    out += ": ";
                    value(f, level + 1, nesting);
                    out += ",\n";
                }
                indent(level);
                out += ')';
                return;
            case Value::Kind::List:
                if (v.elements().empty()) {
                    out += "[]";
                    return;
                }
                out += "[\n";
                for (const Value& e : v.elements()) {
                    indent(level + 1);
                    value(e, level + 1, nesting);
                    out += ",\n";
                }
                indent(level);
                out += ']';
                return;
            case Value::Kind::Map:
                if (v.entries().empty()) {
                    out += "{}";
                    return;
                }
                out += "{\n";
                for (const auto& [k, e] : v.entries()) {
                    indent(level + 1);
                    // Keys are full values, so a container can be a key; it counts towards nesting
                    // just as the mapped value does.
                    value(k, level + 1, nesting);
                    out += ": ";
                    value(e, level + 1, nesting);
                    out += ",\n";
                }
                indent(level);
                out += '}';
                return;
            default: return;
        }
    }

private:
    void indent(int level) { out.append(size_t(level) * 4, ' '); }

    void ident(const Value& owner, std::string_view name) {
        // The order matters: each plain name also passes raw_ident, so testing that first would
        // put r# before all of them.
        if (plain_ident(name)) {
            out += name;
        } else if (raw_ident(name)) {
            out += "r#";
            out += name;
        } else {
            throw Error(ErrorKind::Custom, owner.pos(), "cannot write `" + std::string(name) + "` as an identifier");
        }
    }
};

}  // namespace

std::string write_pretty(const Value& top) {
    Writer w;
    w.out.reserve(4096);
    w.out += kHeader;
    w.value(top, 0, 0);
    // The result is a member of a local, not a local itself, so without std::move the return would
    // copy the text.
    return std::move(w.out);
}

std::string write_pretty_body(const Value& v) {
    Writer w;
    w.value(v, 0, 0);
    return std::move(w.out);
}

std::string escape_string(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    append_escaped(out, utf8);
    return out;
}

// Only the backslash and the single quote get an escape; other characters, control characters
// included, go out as UTF-8, unlike in append_escaped.
std::string escape_char(char32_t c) {
    if (c == '\\') return "\\\\";
    if (c == '\'') return "\\'";
    std::string out;
    // A value that is no Unicode scalar cannot be stored as UTF-8.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    append_utf8(out, c);
    return out;
}

}  // namespace brennic::ron
