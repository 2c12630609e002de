/*
 * Turns RON text into a tree of values by recursive descent straight over the characters, with no
 * separate token stage. document() checks the whole text for UTF-8, reads the header lines, then
 * one value, and rejects anything left over. value() notes a position and hands on to
 * bare_value(), which picks a routine by the first characters; containers call value() again for
 * their children and gather them on stacks shared by all nesting levels. The routines share one
 * read pointer, and one that succeeds leaves it just past what it consumed. Failures are thrown as
 * Error, which ends the parse.
 */
#include "ron/reader.h"
#include "ron/unicode_tables.h"
#include "ron/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace brennic::ron {

namespace {

// Character classes of the ASCII range; every byte >= 0x80 is in none of them.
enum : uint8_t {
    kWs = 1,          // blank, tab, line feed, carriage return
    kIdentStart = 2,  // A-Z a-z _
    kIdentCont = 4,   // A-Z a-z 0-9 _
    kRawIdent = 8,    // what a raw identifier r#... may hold
    kDigit = 16,
    kNumStart = 32,   // what may begin a number: digits, sign, '.'
};

// Filled at compile time. A byte may carry several bits: '7' continues an identifier, may stand in
// a raw identifier, is a digit and starts a number, so a test masks for one bit and never compares
// the whole entry.
struct CharTable {
    uint8_t c[256] = {};
    constexpr CharTable() {
        c[uint8_t(' ')] = c[uint8_t('\t')] = c[uint8_t('\n')] = c[uint8_t('\r')] = kWs;
        for (int i = 'a'; i <= 'z'; ++i) c[i] = kIdentStart | kIdentCont | kRawIdent;
        for (int i = 'A'; i <= 'Z'; ++i) c[i] = kIdentStart | kIdentCont | kRawIdent;
        c[uint8_t('_')] = kIdentStart | kIdentCont | kRawIdent;
        for (int i = '0'; i <= '9'; ++i) c[i] = kIdentCont | kRawIdent | kDigit | kNumStart;
        // '.', '+' and '-' belong to raw identifiers but not to plain ones: `r#a-b` is the single
        // name `a-b`, while a plain `a-b` stops after `a`.
        c[uint8_t('.')] = kRawIdent | kNumStart;
        c[uint8_t('+')] = kRawIdent | kNumStart;
        c[uint8_t('-')] = kRawIdent | kNumStart;
    }
};
constexpr CharTable kClass;

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise become a
// negative index.
inline bool is(char ch, uint8_t cls) { return (kClass.c[static_cast<unsigned char>(ch)] & cls) != 0; }

// Gives -1 for a character that is no hexadecimal digit, so callers use it both as the test and as
// the conversion. It knows nothing of smaller radixes; radix_digits compares the result with its
// own radix.
int hex_value(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}


// Returns the offset of the first byte that is not part of valid UTF-8, or npos.
size_t find_invalid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Skip ASCII eight bytes at a time.
        while (i + 8 <= n) {
            uint64_t w;
            // memcpy reads the word at any alignment. The mask picks the top bit of each of the
            // eight bytes, so a non-zero result means that at least one is not ASCII, whatever the
            // byte order.
            std::memcpy(&w, s + i, 8);
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        // The word loop can stop exactly at the end: eight ASCII bytes take i from 0 to 8, and
        // reading s[8] would run past the text.
        if (i >= n) break;
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        // Smallest code point that needs this many bytes. A smaller result is an overlong form: C0
        // 80 decodes to 0, which is below 0x80, and is refused.
        char32_t min;
        char32_t c;
        if ((b & 0xE0) == 0xC0) {
            len = 2, min = 0x80, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, min = 0x800, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, c = b & 0x07;
        } else {
            return i;
        }
        // A sequence cut off by the end of the text is reported at its lead byte, before any byte
        // beyond the end is read.
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // Surrogates D800 to DFFF are not characters in UTF-8 even though their three-byte pattern
        // is well formed, and four bytes can encode numbers above 10FFFF; both are refused here.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return i;
        i += len;
    }
    return std::string_view::npos;
}

// Decodes one code point of text already checked to be valid UTF-8.
char32_t decode_utf8(const char*& p) {
    // Moves p past the sequence it decodes. Nothing is checked here, neither the length nor the
    // continuation bytes, so p must stand before the end, on the first byte of a character.
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
        ++p;
        return b;
    }
    int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    char32_t c = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(p[k]) & 0x3F);
    p += len;
    return c;
}

// Holds the state of one parse. It views the caller's text and does not own it, so the text has to
// outlive the parser; names travel as views into it until they are copied into a Value.
class Parser {
public:
    // p_ and cursor_ are set from begin_, which works because members are initialized in the order
    // of their declaration and begin_ is declared first. Keep it ahead of them.
    explicit Parser(std::string_view text)
        : begin_(skip_bom(text)), p_(begin_), end_(text.data() + text.size()), cursor_(begin_) {}

    // The UTF-8 check must come before everything else, since decode_utf8 later trusts the byte
    // patterns it meets. Header lines may be repeated and their extensions add up; they are
    // recognized only before the value. Comments and blanks may stand around each part.
    Document document() {
        if (size_t bad = find_invalid_utf8({begin_, size_t(end_ - begin_)}); bad != std::string_view::npos)
            fail(ErrorKind::Utf8, begin_ + bad, "invalid UTF-8");
        Document doc;
        skip_ws();
        while (end_ - p_ >= 2 && p_[0] == '#' && p_[1] == '!') {
            header(doc);
            skip_ws();
        }
        doc.root = value();
        skip_ws();
        if (p_ != end_) fail(ErrorKind::TrailingCharacters, p_, "trailing characters after the value");
        return doc;
    }

private:
    const char* begin_;
    const char* p_;
    const char* end_;
    // Number of containers open at the moment. enter() raises it and the container routine lowers
    // it once its closer is consumed; a thrown error leaves it raised, which is harmless as the
    // parse is over.
    int depth_ = 0;
    // The elements, fields and entries of the containers still open, innermost last. Each
    // container collects its own on top and moves them into an exactly sized vector when it
    // closes, so the tree keeps no spare capacity and growth happens on these reused stacks.
    std::vector<Value> element_stack_;
    Fields field_stack_;
    // Where the last pos_at() call stopped, with line_ and col_ describing that very place. The
    // three must change together.
    Entries entry_stack_;
    // Incremental line/column cursor: positions are asked for in (almost always) increasing order.
    const char* cursor_;
    uint32_t line_ = 1;
    uint32_t col_ = 1;

    // Editors on some systems start UTF-8 files with a byte-order mark; it is no part of the text.
    static const char* skip_bom(std::string_view text) {
        return text.starts_with("\xEF\xBB\xBF") ? text.data() + 3 : text.data();
    }

    // Moves everything from base upward into a new container and cuts the stack back to base. The
    // caller notes base before its first element; nested containers have already removed their own
    // by the time they return, so what lies above base belongs to the caller alone.
    template <class C>
    static C take_top(C& stack, size_t base) {
        C out(std::make_move_iterator(stack.begin() + std::ptrdiff_t(base)), std::make_move_iterator(stack.end()));
        stack.resize(base);
        return out;
    }

    // Counts on from the cursor, so a whole parse costs about one pass over the text instead of
    // one per value. A position before the cursor, as when an error points back at an opening
    // quote, restarts the count from the beginning.
    Pos pos_at(const char* q) {
        if (q < cursor_) {
            cursor_ = begin_;
            line_ = 1;
            col_ = 1;
        }
        for (const char* c = cursor_; c < q; ++c) {
            if (*c == '\n') {
                ++line_;
                // A line feed itself resets the column, so the character after it is column 1. In
                // \"a\\nb\", b is at 2:1.
                col_ = 1;
            } else if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) {
                ++col_;  // columns count characters, not bytes
            }
        }
        cursor_ = q;
        return Pos{line_, col_};
    }

    [[noreturn]] void fail(ErrorKind kind, const char* at, std::string message) {
        throw Error(kind, pos_at(at), std::move(message));
    }
    // Tells running out of text apart from meeting the wrong character: the first becomes Eof, the
    // second Syntax with the offending character described. describe_at decodes at p_, so the end
    // test has to come first.
    [[noreturn]] void fail_here(std::string_view expected) {
        if (p_ >= end_) fail(ErrorKind::Eof, p_, "unexpected end of text, expected " + std::string(expected));
        fail(ErrorKind::Syntax, p_, "unexpected " + describe_at(p_) + ", expected " + std::string(expected));
    }
    std::string describe_at(const char* q) const {
        const char* r = q;
        // Decoding advances a copy, so [q, r) is afterwards exactly the bytes of that one
        // character and can be quoted as it stands.
        char32_t c = decode_utf8(r);
        // Invisible characters (controls, a byte-order mark, joiners, lone accents) are named.
        if (c >= 0x20 && c != 0x7F && (c < 0x80 || !detail::needs_unicode_escape(c)))
            return "`" + std::string(q, r) + "`";
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
        return buf;
    }

    // Loops because blanks and comments can alternate. A lone '/' is left in place for the caller
    // to reject. A line comment without a line feed runs to the end of the text, which is no
    // error.
    void skip_ws() {
        for (;;) {
            while (p_ < end_ && is(*p_, kWs)) ++p_;
            if (end_ - p_ >= 2 && p_[0] == '/') {
                if (p_[1] == '/') {
                    const void* nl = std::memchr(p_, '\n', size_t(end_ - p_));
                    p_ = nl ? static_cast<const char*>(nl) + 1 : end_;
                    continue;
                }
                if (p_[1] == '*') {
                    block_comment();
                    continue;
                }
            }
            return;
        }
    }

    // Block comments nest: /* a /* b */ c */ is one comment.
    void block_comment() {
        const char* start = p_;
        const char* q = p_ + 2;
        size_t open = 1;
        while (open > 0) {
            // Both a nested opener and a closer take two characters, so with fewer than two left
            // the comment cannot end. The error points at the outermost opener, where the mistake
            // is easier to find than at the end of the text.
            if (end_ - q < 2) fail(ErrorKind::Eof, start, "unterminated block comment");
            if (q[0] == '/' && q[1] == '*') {
                ++open;
                q += 2;
            } else if (q[0] == '*' && q[1] == '/') {
                --open;
                q += 2;
            } else {
                ++q;
            }
        }
        p_ = q;
    }

    // Skips blanks and comments first, so callers need not. On a mismatch p_ stays on the
    // unexpected character and the error names it.
    void expect(char c, std::string_view what) {
        skip_ws();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return;
        }
        fail_here(what);
    }

    // #![enable(ext, ...)]
    void header(Document& doc) {
        // document() has already seen `#!`. The list may be empty or end in a comma, as the test
        // for `)` at the top of the loop covers both; an extension named twice merely sets its
        // flag again.
        p_ += 2;
        expect('[', "`[` in the header line");
        skip_ws();
        const char* word = p_;
        if (ident_or_empty() != "enable") fail(ErrorKind::Syntax, word, "expected `enable` in the header line");
        expect('(', "`(` after `enable`");
        for (;;) {
            skip_ws();
            if (p_ < end_ && *p_ == ')') break;
            const char* at = p_;
            std::string_view ext = ident_or_empty();
            if (ext.empty()) fail_here("an extension name");
            if (ext == "implicit_some") doc.implicit_some = true;
            else if (ext == "unwrap_newtypes") doc.unwrap_newtypes = true;
            else if (ext == "unwrap_variant_newtypes") doc.unwrap_variant_newtypes = true;
            else
                fail(ErrorKind::Syntax, at,
                     "unknown extension `" + std::string(ext) +
                         "`, expected one of `implicit_some`, `unwrap_newtypes` or `unwrap_variant_newtypes`");
            skip_ws();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == ')') break;
            fail_here("`,` or `)`");
        }
        ++p_;
        expect(']', "`]` closing the header line");
    }

    // Only looks ahead. It separates `r\"...\"` and `r#\"...\"#` from an identifier that begins
    // with r and from the raw identifier `r#name`: after any number of '#' there must be a quote.
    bool at_raw_string() const {
        if (p_ >= end_ || *p_ != 'r') return false;
        const char* q = p_ + 1;
        while (q < end_ && *q == '#') ++q;
        return q < end_ && *q == '"';
    }

    // An identifier (plain, or raw r#name) at p_, consumed; empty if there is none.
    // Sets *raw when it was a raw identifier.
    std::string_view ident_or_empty(bool* raw = nullptr) {
        if (p_ >= end_) return {};
        // The returned view leaves out the `r#`, so `r#a` and `a` give the same text and count as
        // the same field name. Callers that care about the difference have to ask through raw.
        if (end_ - p_ >= 3 && p_[0] == 'r' && p_[1] == '#' && is(p_[2], kRawIdent)) {
            const char* s = p_ + 2;
            const char* q = s;
            while (q < end_ && is(*q, kRawIdent)) ++q;
            p_ = q;
            if (raw) *raw = true;
            return {s, size_t(q - s)};
        }
        if (!is(*p_, kIdentStart)) return {};
        const char* s = p_;
        const char* q = p_ + 1;
        while (q < end_ && is(*q, kIdentCont)) ++q;
        p_ = q;
        if (raw) *raw = false;
        return {s, size_t(q - s)};
    }

    // Called once for each tuple, record, list or map before its children are read. Level 128 is
    // accepted and level 129 fails, which bounds the recursion of value() and with it the use of
    // the call stack.
    void enter(const char* at) {
        if (++depth_ > kNestingLimit)
            fail(ErrorKind::RecursionLimit, at, "nesting deeper than " + std::to_string(kNestingLimit) + " levels");
    }

    Value value() {
        skip_ws();
        if (p_ >= end_) fail_here("a value");
        const char* start = p_;
        // Take the position before the children's, so the line/column cursor only moves forward.
        const Pos pos = pos_at(start);
        Value v = bare_value(start);
        v.set_pos(pos);
        return v;
    }

    // The value at p_ (not blank), without its position.
    Value bare_value(const char* start) {
        const char c = *p_;
        if (c == '(') return paren({}, start);
        if (c == '[') return list(start);
        if (c == '{') return map(start);
        if (c == '"') return Value::string(quoted_string());
        if (c == '\'') return character();
        // Has to be tried before identifiers: otherwise the r of `r\"x\"` would be read as a name
        // and the quote left behind.
        if (at_raw_string()) return Value::string(raw_string());
        if (is(c, kNumStart)) return number();
        bool raw = false;
        std::string_view name = ident_or_empty(&raw);
        if (name.empty()) fail_here("a value");
        // A raw name skips the keywords, so `r#true` is an identifier spelled true and not the
        // boolean.
        if (!raw) {
            if (name == "true") return Value::boolean(true);
            if (name == "false") return Value::boolean(false);
            if (name == "inf") return Value::floating(std::numeric_limits<double>::infinity());
            if (name == "NaN") return Value::floating(std::numeric_limits<double>::quiet_NaN());
        }
        // Blanks and comments may stand between a name and its parenthesis, so `Foo (1)` is a
        // tuple named Foo. If no parenthesis follows, p_ goes back to just behind the name.
        const char* after = p_;
        skip_ws();
        if (p_ < end_ && *p_ == '(') return paren(name, start);
        p_ = after;
        return Value::ident(std::string(name));
    }

    // `(`...`)` with an optional type name before it: unit, tuple or record.
    Value paren(std::string_view name, const char* start) {
        enter(start);
        ++p_;  // (
        skip_ws();
        Value v;
        // Three cases by what follows the opener. `()` keeps the default Value, while `Name()`
        // becomes an empty record so that its name survives. `name :` starts a record; anything
        // else must be the first element of a tuple.
        if (p_ < end_ && *p_ == ')') {
            ++p_;
            if (!name.empty()) v = Value::record({}, std::string(name));
        } else if (starts_record()) {
            v = record_body(name);
        } else {
            const size_t base = element_stack_.size();
            for (;;) {
                // value() finishes before push_back runs, so nested containers have put their
                // elements on this same stack and taken them off again when the new one is added.
                element_stack_.push_back(value());
                if (!separator(')')) break;
            }
            v = Value::tuple(take_top(element_stack_, base), std::string(name));
        }
        --depth_;
        return v;
    }

    // After `,` or before the closer: true if another element follows, false once the closer
    // has been consumed.
    bool separator(char closer) {
        // One trailing comma is allowed: in `[1,]` the closer after the comma ends the list. In
        // `[1,,2]` it returns true at the second comma, and the value() call that follows reports
        // it.
        skip_ws();
        if (p_ < end_ && *p_ == ',') {
            ++p_;
            skip_ws();
            if (p_ < end_ && *p_ == closer) {
                ++p_;
                return false;
            }
            return true;
        }
        if (p_ < end_ && *p_ == closer) {
            ++p_;
            return false;
        }
        fail_here(closer == ')' ? "`,` or `)`" : closer == ']' ? "`,` or `]`" : "`,` or `}`");
    }

    // A record starts with `name :`.
    bool starts_record() {
        // Reads ahead past one name and any blanks, then puts p_ back whatever the answer, so the
        // name is read again by record_body.
        const char* save = p_;
        if (at_raw_string()) return false;
        bool is_record = false;
        if (!ident_or_empty().empty()) {
            skip_ws();
            is_record = p_ < end_ && *p_ == ':';
        }
        p_ = save;
        return is_record;
    }

    Value record_body(std::string_view name) {
        const size_t base = field_stack_.size();
        // Field names are never escaped, so each is a piece of the input and a view of it stays
        // valid while the field vector grows. Short records are checked by a scan, long ones by a set.
        constexpr size_t kScan = 16;
        std::string_view first[kScan];
        std::unordered_set<std::string_view> seen;
        for (;;) {
            skip_ws();
            const char* at = p_;
            // A raw string is refused here so that `r\"x\"` in place of a name is reported as a
            // missing field name and not read as a field called r.
            std::string_view field = at_raw_string() ? std::string_view{} : ident_or_empty();
            if (field.empty()) fail_here("a field name");
            bool dup = false;
            const size_t n = field_stack_.size() - base;
            // Names 1 to 16 go into first and are compared one by one. The 17th finds n at 16 and
            // an empty set, so the set is first filled with those 16; from then on insert does the
            // check and the storing in one step.
            if (n < kScan) {
                for (size_t i = 0; i < n; ++i)
                    if (first[i] == field) dup = true;
                first[n] = field;
            } else {
                if (seen.empty()) seen.insert(first, first + kScan);
                dup = !seen.insert(field).second;
            }
            if (dup) fail(ErrorKind::DuplicateField, at, "duplicate field `" + std::string(field) + "`");
            expect(':', "`:` after a field name");
            Value v = value();
            field_stack_.emplace_back(std::string(field), std::move(v));
            if (!separator(')')) break;
        }
        return Value::record(take_top(field_stack_, base), std::string(name));
    }

    Value list(const char* start) {
        enter(start);
        ++p_;
        skip_ws();
        const size_t base = element_stack_.size();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                element_stack_.push_back(value());
                if (!separator(']')) break;
            }
        }
        --depth_;
        return Value::list(take_top(element_stack_, base));
    }

    // Keys are full values of any kind, and equal keys are all kept, in the order of the text;
    // unlike record fields they are not checked for duplicates here.
    Value map(const char* start) {
        enter(start);
        ++p_;
        skip_ws();
        const size_t base = entry_stack_.size();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                Value k = value();
                expect(':', "`:` after a map key");
                Value v = value();
                entry_stack_.emplace_back(std::move(k), std::move(v));
                if (!separator('}')) break;
            }
        }
        --depth_;
        return Value::map(take_top(entry_stack_, base));
    }

    // One escape after a backslash at p_; returns the code point.
    char32_t escape() {
        // Kept so that errors point at the backslash and not at the character where reading
        // stopped.
        const char* at = p_;
        ++p_;  // backslash
        if (p_ >= end_) fail(ErrorKind::Eof, at, "unexpected end of text in an escape");
        const char e = *p_++;
        switch (e) {
            case '0': return 0;
            case 't': return '\t';
            case 'n': return '\n';
            case 'r': return '\r';
            case '"': return '"';
            case '\'': return '\'';
            case '\\': return '\\';
            case 'x': {
                if (end_ - p_ < 2 || hex_value(p_[0]) < 0 || hex_value(p_[1]) < 0)
                    fail(ErrorKind::Syntax, at, "expected two hexadecimal digits after \\x");
                // The two digits name a code point, not a byte: \\xE9 gives U+00E9, which the
                // string routine then stores as two UTF-8 bytes.
                char32_t c = char32_t(hex_value(p_[0]) * 16 + hex_value(p_[1]));
                p_ += 2;
                return c;
            }
            case 'u': {
                if (p_ >= end_ || *p_ != '{') fail(ErrorKind::Syntax, at, "expected `{` after \\u");
                ++p_;
                char32_t c = 0;
                int digits = 0;
                while (p_ < end_ && hex_value(*p_) >= 0) {
                    // Six digits reach at most FFFFFF, so c cannot overflow before the range test
                    // below. Leading zeros count as digits too.
                    if (++digits > 6) fail(ErrorKind::Syntax, at, "too many digits in a \\u{...} escape");
                    c = c * 16 + char32_t(hex_value(*p_++));
                }
                if (digits == 0 || p_ >= end_ || *p_ != '}')
                    fail(ErrorKind::Syntax, at, "malformed \\u{...} escape");
                ++p_;
                if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                    fail(ErrorKind::Syntax, at, "\\u{...} escape is not a Unicode scalar value");
                return c;
            }
            default: fail(ErrorKind::Syntax, at, "unknown escape");
        }
    }

    // A string without escapes is copied in one piece. Once a backslash turns up, the part read so
    // far starts out, and runs of ordinary text and decoded escapes are appended in turn. Line
    // feeds are ordinary text, so a string may span lines.
    std::string quoted_string() {
        const char* start = p_;
        ++p_;
        const char* s = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\') ++p_;
        if (p_ >= end_) fail(ErrorKind::Eof, start, "unterminated string");
        if (*p_ == '"') {
            ++p_;
            return std::string(s, p_ - 1);
        }
        std::string out(s, p_);
        for (;;) {
            if (p_ >= end_) fail(ErrorKind::Eof, start, "unterminated string");
            const char c = *p_;
            if (c == '"') {
                ++p_;
                return out;
            }
            if (c == '\\') {
                append_utf8(out, escape());
                continue;
            }
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\') ++p_;
            out.append(run, p_);
        }
    }

    std::string raw_string() {
        const char* start = p_;
        ++p_;  // r
        size_t hashes = 0;
        while (*p_ == '#') ++hashes, ++p_;
        ++p_;  // "
        const char* s = p_;
        for (;;) {
            const void* q = std::memchr(p_, '"', size_t(end_ - p_));
            if (!q) fail(ErrorKind::Eof, start, "unterminated raw string");
            const char* quote = static_cast<const char*>(q);
            // A quote closes the string only if as many '#' follow as opened it. In
            // `r##\"a\"#b\"##` the quote after a has one, so the search goes on and the text is
            // `a\"#b`.
            size_t n = 0;
            while (n < hashes && quote + 1 + n < end_ && quote[1 + n] == '#') ++n;
            if (n == hashes) {
                p_ = quote + 1 + hashes;
                return std::string(s, quote);
            }
            p_ = quote + 1;
        }
    }

    Value character() {
        const char* start = p_;
        ++p_;
        if (p_ >= end_) fail(ErrorKind::Eof, start, "unterminated character");
        char32_t c;
        if (*p_ == '\\') {
            c = escape();
        } else if (*p_ == '\'') {
            fail(ErrorKind::Syntax, start, "empty character literal");
        } else {
            // Takes one whole code point, however many bytes it has, and moves p_ past it. A base
            // letter with a separate combining accent is two code points, so the quote expected
            // next is missing and the literal fails.
            c = decode_utf8(p_);
        }
        if (p_ >= end_) fail(ErrorKind::Eof, start, "unterminated character");
        if (*p_ != '\'') fail(ErrorKind::Syntax, p_, "expected `'` closing a character literal");
        ++p_;
        return Value::character(c);
    }

    // Reads a sign, then a word, a radix prefix or decimal digits. The sign is kept apart from the
    // magnitude throughout, so the full unsigned 128-bit range is available for the digits.
    Value number() {
        const char* start = p_;
        bool negative = false;
        if (*p_ == '+' || *p_ == '-') {
            negative = *p_ == '-';
            ++p_;
        }
        // Reached only behind a sign, since bare_value sends a plain `inf` or `NaN` down the
        // identifier path.
        if (p_ < end_ && is(*p_, kIdentStart)) {
            const char* at = p_;
            std::string_view word = ident_or_empty();
            double d;
            if (word == "inf") d = std::numeric_limits<double>::infinity();
            else if (word == "NaN") d = std::numeric_limits<double>::quiet_NaN();
            else fail(ErrorKind::Syntax, at, "expected a number");
            return Value::floating(negative ? -d : d);
        }
        if (end_ - p_ >= 2 && p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'b' || p_[1] == 'o')) {
            const unsigned radix = p_[1] == 'x' ? 16 : p_[1] == 'b' ? 2 : 8;
            p_ += 2;
            return Value::integer_sign_magnitude(negative, radix_digits(radix, start));
        }
        // Decimal: an integer unless a '.' or an exponent follows the digits.
        const char* digits = p_;
        unsigned __int128 m = 0;
        bool overflow = false;
        size_t count = 0;
        constexpr unsigned __int128 kMax = ~static_cast<unsigned __int128>(0);
        while (p_ < end_ && (is(*p_, kDigit) || (*p_ == '_' && count > 0))) {
            if (*p_ != '_') {
                const unsigned d = unsigned(*p_ - '0');
                // Tests m * 10 + d > kMax without computing it. Overflow is only noted here,
                // because a '.' or exponent further on may still make this a float, where so many
                // digits are allowed.
                if (m > (kMax - d) / 10) overflow = true;
                m = m * 10 + d;
                ++count;
            }
            ++p_;
        }
        bool is_float = false;
        // `5.` and `.5` are both floats, but a lone `.` is not: without digits before the point,
        // one must follow it.
        if (p_ < end_ && *p_ == '.' && (count > 0 || (end_ - p_ >= 2 && is(p_[1], kDigit)))) {
            is_float = true;
            ++p_;
            while (p_ < end_ && (is(*p_, kDigit) || *p_ == '_')) ++p_;
        }
        if (count == 0 && !is_float) fail(ErrorKind::Syntax, start, "expected a number");
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            const char* q = p_ + 1;
            if (q < end_ && (*q == '+' || *q == '-')) ++q;
            // The exponent is taken only if a digit follows. For `1e` the number ends as the
            // integer 1 and the `e` is left for the caller, which finds no separator or end of
            // text there and fails.
            if (q < end_ && is(*q, kDigit)) {
                is_float = true;
                p_ = q;
                while (p_ < end_ && (is(*p_, kDigit) || *p_ == '_')) ++p_;
            }
        }
        if (!is_float) {
            if (overflow) fail(ErrorKind::IntegerOutOfRange, start, "integer does not fit in 128 bits");
            return Value::integer_sign_magnitude(negative, m);
        }
        return Value::floating(float_text(digits, p_, negative));
    }

    unsigned __int128 radix_digits(unsigned radix, const char* start) {
        unsigned __int128 m = 0;
        size_t count = 0;
        const unsigned shift = radix == 16 ? 4 : radix == 8 ? 3 : 1;
        // Largest m that can be shifted without losing bits. For radix 16 it is 2^124 - 1, so a
        // 33rd significant digit is refused while leading zeros never are.
        const unsigned __int128 limit = ~static_cast<unsigned __int128>(0) >> shift;
        while (p_ < end_) {
            if (*p_ == '_') {
                ++p_;
                continue;
            }
            const int d = hex_value(*p_);
            if (d < 0 || unsigned(d) >= radix) break;
            if (m > limit) fail(ErrorKind::IntegerOutOfRange, start, "integer does not fit in 128 bits");
            m = (m << shift) | unsigned(d);
            ++count;
            ++p_;
        }
        if (count == 0) fail(ErrorKind::Syntax, start, "expected digits after the radix prefix");
        // Catches a digit or letter outside the radix at the place it stands: `0b12` stops at the
        // 2 and reports it, instead of returning 1 with the 2 left over.
        if (p_ < end_ && is(*p_, kIdentCont))
            fail(ErrorKind::Syntax, p_, "invalid digit in a number");
        return m;
    }

    // Converts the float text [s, e) (digits, '.', exponent, underscores) to a double.
    static double float_text(const char* s, const char* e, bool negative) {
        // Underscores are dropped while copying, as from_chars would stop at one. The copy is
        // never longer than the source, so the source length decides whether the small buffer is
        // enough.
        char small[128];
        std::string big;
        char* buf = small;
        if (size_t(e - s) > sizeof small) {
            big.resize(size_t(e - s));
            buf = big.data();
        }
        size_t n = 0;
        for (const char* q = s; q < e; ++q)
            if (*q != '_') buf[n++] = *q;
        double d = 0;
        auto [ptr, ec] = std::from_chars(buf, buf + n, d, std::chars_format::general);
        // from_chars leaves d unchanged here and does not say which way the number went out of
        // range, so the size is judged from the text. `1e400` gives 401 and becomes infinity;
        // `1e-400` gives -399 and becomes zero.
        if (ec == std::errc::result_out_of_range) {
            // Too large is infinity, too small is zero, as the nearest representable values.
            d = decimal_exponent(buf, buf + n) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
        (void)ptr;
        // The sign goes on last, so `-0.0` keeps its negative zero and a negative overflow becomes
        // minus infinity.
        return negative ? -d : d;
    }

    // The power of ten of the first significant digit (rough; only its sign matters here).
    static long decimal_exponent(const char* s, const char* e) {
        long before_point = 0;
        long leading_zeros = 0;
        bool seen_point = false, seen_digit = false;
        const char* q = s;
        for (; q < e && *q != 'e' && *q != 'E'; ++q) {
            if (*q == '.') {
                seen_point = true;
            } else if (!seen_digit && *q == '0') {
                if (seen_point) ++leading_zeros;
            } else {
                seen_digit = true;
                if (!seen_point) ++before_point;
            }
        }
        long exp = 0;
        if (q < e) {
            ++q;
            bool neg = false;
            if (q < e && (*q == '+' || *q == '-')) neg = *q++ == '-';
            for (; q < e; ++q)
                if (exp < 100000) exp = exp * 10 + (*q - '0');
            if (neg) exp = -exp;
        }
        return exp + (before_point > 0 ? before_point : -leading_zeros);
    }
};

}  // namespace

Document parse(std::string_view text) { return Parser(text).document(); }

}  // namespace brennic::ron
