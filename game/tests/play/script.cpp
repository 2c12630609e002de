/*
 * Turns the text of a play script into a list of typed events, or stops at the first bad line with
 * a message saying where and why. The text is cut into lines, each line into words with a flag for
 * quoted ones, and the first word then decides which event is built and how its arguments are
 * checked. The helpers report trouble by returning an empty optional or a plain message, and the
 * line number is put in front only at the outermost level. Nothing is pressed or waited for here,
 * and apart from the constant key table no state is kept between calls.
 */
#include "game/tests/play/script.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace brennic::game::testing {

namespace {

struct NamedKey {
    std::string_view name;
    SDL_Scancode code;
};

// The position names of the keys a script can press, beyond KeyA..KeyZ, Digit0..Digit9 and F1..F12.
constexpr NamedKey kKeys[] = {
    {"Enter", SDL_SCANCODE_RETURN},        {"Escape", SDL_SCANCODE_ESCAPE},
    {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Tab", SDL_SCANCODE_TAB},
    {"Space", SDL_SCANCODE_SPACE},         {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS},        {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET}, {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"Semicolon", SDL_SCANCODE_SEMICOLON}, {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"Backquote", SDL_SCANCODE_GRAVE},     {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD},       {"Slash", SDL_SCANCODE_SLASH},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK},   {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK}, {"Pause", SDL_SCANCODE_PAUSE},
    {"Insert", SDL_SCANCODE_INSERT},       {"Home", SDL_SCANCODE_HOME},
    {"PageUp", SDL_SCANCODE_PAGEUP},       {"Delete", SDL_SCANCODE_DELETE},
    {"End", SDL_SCANCODE_END},             {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"ArrowRight", SDL_SCANCODE_RIGHT},    {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowDown", SDL_SCANCODE_DOWN},      {"ArrowUp", SDL_SCANCODE_UP},
    {"Copy", SDL_SCANCODE_COPY},           {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT},    {"AltLeft", SDL_SCANCODE_LALT},
    {"MetaLeft", SDL_SCANCODE_LGUI},       {"ControlRight", SDL_SCANCODE_RCTRL},
    {"ShiftRight", SDL_SCANCODE_RSHIFT},   {"AltRight", SDL_SCANCODE_RALT},
    {"MetaRight", SDL_SCANCODE_RGUI},
};

// The carriage return counts as a blank so that a script with Windows line ends reads the same:
// "close\r" gives the word "close".
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line split at blanks; a double-quoted word keeps its blanks and loses its quotes and escapes.
struct Words {
    std::vector<std::string> words;
    // Runs parallel to words: quoted[i] tells whether words[i] stood in quotes, which can no
    // longer be seen once the quotes are removed.
    std::vector<bool> quoted;
    // Empty on success. When it is set, words may still hold what was read before the fault, so
    // the caller looks at it first.
    std::string error;
};

// Each pass of the outer loop skips one blank, stops at a comment or reads one whole word, with i
// left just after what was used.
Words split(std::string_view line) {
    Words out;
    size_t i = 0;
    while (i < line.size()) {
        if (is_space(line[i])) {
            ++i;
            continue;
        }
        // Reached only where a word could begin, so '#' inside quotes or within a bare word is
        // ordinary text: "5#x" stays one word.
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character has nothing to escape. Leaving the loop
                    // with closed still false reports it as a missing quote instead of reading
                    // past the end.
                    if (i == line.size()) break;
                    const char e = line[i++];
                    if (e == '"' || e == '\\') word += e;
                    else if (e == 'n') word += '\n';
                    else {
                        out.error = std::string("unknown escape \\") + e + " in quoted text (\\\" \\\\ \\n are known)";
                        return out;
                    }
                } else {
                    word += c;
                }
            }
            if (!closed) {
                out.error = "quoted text without its closing \"";
                return out;
            }
            // Without this check, "a"b would silently become the two words a and b. A '#' right
            // after the closing quote is refused as well.
            if (i < line.size() && !is_space(line[i])) {
                out.error = "text after a closing \" must be set apart by a blank";
                return out;
            }
            // An empty pair of quotes still gives a word, so the event can complain about it as an
            // empty argument instead of a missing one.
            out.words.push_back(std::move(word));
            out.quoted.push_back(true);
            continue;
        }
        while (i < line.size() && !is_space(line[i])) word += line[i++];
        // A bare word runs to the next blank, and a quote in its middle is kept as a character.
        out.words.push_back(std::move(word));
        out.quoted.push_back(false);
    }
    return out;
}

// The whole word must be one integer of at least `least`. For "1.5" from_chars stops at the point,
// so the end test fails; "-3" parses but falls below the limit; a number too large for int comes
// back as an error code.
std::optional<int> count(const std::string& word, int least) {
    int n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size() || n < least) return std::nullopt;
    return n;
}

std::optional<double> seconds(const std::string& word) {
    double s = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), s);
    // Written as !(s > 0) so that NaN is refused too, since every comparison with it is false.
    // from_chars also accepts "inf", hence the test for finite values.
    if (ec != std::errc() || end != word.data() + word.size() || !(s > 0) || !std::isfinite(s)) return std::nullopt;
    return s;
}

// With no dot or slash allowed, the name of a shot stays a single plain file name when the picture
// is saved under it.
bool valid_name(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::optional<MouseButtonName> button(const std::string& word) {
    if (word == "left") return MouseButtonName::Left;
    if (word == "middle") return MouseButtonName::Middle;
    if (word == "right") return MouseButtonName::Right;
    return std::nullopt;
}

// One line's event, or an error without the line number.
std::variant<ScriptEvent, std::string> parse_line(const std::vector<std::string>& w, const std::vector<bool>& quoted) {
    // The caller passes at least one word, so w[0] exists. Past that, w[i] may be read only once
    // args is known to be i or more, which is why each branch checks the count first.
    const std::string& verb = w[0];
    const size_t args = w.size() - 1;
    // Gives a message when the count is wrong and nothing when it is right, so callers return
    // whatever it holds.
    auto arity = [&](size_t n, std::string_view form) -> std::optional<std::string> {
        if (args == n) return std::nullopt;
        return "\"" + verb + "\" takes " + std::string(form);
    };
    // Splits a chord at each '+' and keeps the order as written, which decides the order of
    // pressing. After a trailing plus, start equals the word's length; substr allows that and
    // gives an empty name, reported as an unknown key.
    auto keys = [&](const std::string& word) -> std::variant<std::vector<SDL_Scancode>, std::string> {
        std::vector<SDL_Scancode> out;
        size_t start = 0;
        while (true) {
            const size_t plus = word.find('+', start);
            const std::string name = word.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            const SDL_Scancode code = scancode_of(name);
            if (code == SDL_SCANCODE_UNKNOWN) return "unknown key name \"" + name + "\"";
            for (SDL_Scancode k : out)
                if (k == code) return "key \"" + name + "\" twice in one chord";
            out.push_back(code);
            if (plus == std::string::npos) return out;
            start = plus + 1;
        }
    };
    if (verb == "wait") {
        // "wait until" alone fits neither this form nor the next and drops to the general message
        // at the end of the branch, as does "wait 3 4".
        if (args == 1 && w[1] != "until") {
            if (auto n = count(w[1], 1)) return Wait{*n};
            return "\"wait\" needs a whole number of frames above 0, not \"" + w[1] + "\"";
        }
        if (args >= 2 && w[1] == "until") {
            WaitUntil u;
            if (!valid_name(w[2])) return "bad condition name \"" + w[2] + "\" (letters, digits, '-' and '_')";
            u.condition = w[2];
            // Without "within", the time limit stays at the default that WaitUntil sets.
            if (args == 2) return u;
            if (args == 4 && w[3] == "within") {
                if (auto s = seconds(w[4])) {
                    u.seconds = *s;
                    return u;
                }
                return "\"within\" needs a number of seconds above 0, not \"" + w[4] + "\"";
            }
        }
        return std::string("\"wait\" takes a number of frames, or \"until\" a condition and optionally \"within\" seconds");
    }
    if (verb == "down" || verb == "up" || verb == "tap" || verb == "hold") {
        const bool hold = verb == "hold";
        // Must come before the key is parsed, because w[1], and w[2] for "hold", may not exist.
        if (auto e = arity(hold ? 2 : 1, hold ? "a key (or chord) and a number of frames" : "a key, or a chord like ControlLeft+Escape"))
            return *e;
        auto parsed = keys(w[1]);
        if (auto* e = std::get_if<std::string>(&parsed)) return *e;
        Key k;
        k.keys = std::get<0>(std::move(parsed));
        k.kind = verb == "down" ? Key::Kind::Down : verb == "up" ? Key::Kind::Up : hold ? Key::Kind::Hold : Key::Kind::Tap;
        if (hold) {
            auto n = count(w[2], 1);
            if (!n) return "\"hold\" needs a whole number of frames above 0, not \"" + w[2] + "\"";
            k.frames = *n;
        }
        return k;
    }
    if (verb == "text") {
        // The count is tested first, so quoted[1] is read only when there is such a word.
        if (args != 1 || !quoted[1]) return std::string("\"text\" takes one double-quoted text");
        if (w[1].empty()) return std::string("\"text\" with nothing to type");
        return Text{w[1]};
    }
    if (verb == "mouse") {
        if (args >= 1 && w[1] == "move") {
            if (args != 3) return std::string("\"mouse move\" takes x and y");
            // Zero is a valid coordinate here, unlike in the frame counts. There is no upper
            // limit, as the window's size is not known at this point.
            auto x = count(w[2], 0);
            auto y = count(w[3], 0);
            if (!x || !y) return "\"mouse move\" needs whole numbers from 0, not \"" + w[2] + " " + w[3] + "\"";
            return MouseMove{*x, *y};
        }
        if (args == 2 && (w[1] == "down" || w[1] == "up" || w[1] == "click")) {
            auto b = button(w[2]);
            if (!b) return "unknown mouse button \"" + w[2] + "\" (left, middle, right)";
            MouseButtonEvent m;
            m.kind = w[1] == "down" ? MouseButtonEvent::Kind::Down
                   : w[1] == "up"   ? MouseButtonEvent::Kind::Up
                                    : MouseButtonEvent::Kind::Click;
            m.button = *b;
            return m;
        }
        return std::string("\"mouse\" takes \"move X Y\", or \"down\", \"up\" or \"click\" and a button");
    }
    if (verb == "mark" || verb == "shot") {
        if (auto e = arity(1, "a name")) return *e;
        // Quotes are refused even around a good name, so shot "x" is an error.
        if (quoted[1] || !valid_name(w[1])) return "bad " + verb + " name \"" + w[1] + "\" (letters, digits, '-' and '_')";
        if (verb == "mark") return Mark{w[1]};
        return Shot{w[1]};
    }
    if (verb == "close") {
        if (auto e = arity(0, "nothing")) return *e;
        return Close{};
    }
    if (verb == "loop") {
        if (auto e = arity(0, "nothing")) return *e;
        return Loop{};
    }
    return "unknown event \"" + verb + "\"";
}

}  // namespace

// Letters, digits and function keys are worked out from their place in SDL's numbering; other
// names are looked up in the table. Case matters throughout.
SDL_Scancode scancode_of(std::string_view name) {
    if (name.size() == 4 && name.substr(0, 3) == "Key" && name[3] >= 'A' && name[3] <= 'Z')
        return SDL_Scancode(SDL_SCANCODE_A + (name[3] - 'A'));
    // SDL numbers the digit row 1 to 9 and then 0, so Digit0 needs its own case, while Digit3 is
    // SDL_SCANCODE_1 + 2.
    if (name.size() == 6 && name.substr(0, 5) == "Digit" && name[5] >= '0' && name[5] <= '9')
        return name[5] == '0' ? SDL_SCANCODE_0 : SDL_Scancode(SDL_SCANCODE_1 + (name[5] - '1'));
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        // The test on name[1] refuses a leading zero, so F01 is not a second spelling of F1. F13
        // and above are left out because SDL does not number them on from F12.
        if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 12 && name[1] != '0')
            return SDL_Scancode(SDL_SCANCODE_F1 + (n - 1));
    }
    for (const NamedKey& k : kKeys)
        if (k.name == name) return k.code;
    return SDL_SCANCODE_UNKNOWN;
}

ScriptParse parse_play_script(std::string_view text) {
    ScriptParse out;
    int number = 0;
    size_t start = 0;
    // The <= lets an empty text pass through once as a single empty line, and a text ending in a
    // newline have one last empty line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        // Moved on before any `continue`, so that a skipped line cannot be read again.
        start = end + 1;
        Words words = split(line);
        if (!words.error.empty()) {
            out.error = "line " + std::to_string(number) + ": " + words.error;
            return out;
        }
        if (words.words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        if (words.quoted[0]) {
            out.error = "line " + std::to_string(number) + ": a line starts with an event name, not quoted text";
            return out;
        }
        auto parsed = parse_line(words.words, words.quoted);
        // The events read before the fault stay in out.script, so a caller has to check the error
        // before using the lines.
        if (auto* e = std::get_if<std::string>(&parsed)) {
            out.error = "line " + std::to_string(number) + ": " + *e;
            return out;
        }
        ScriptEvent event = std::get<ScriptEvent>(std::move(parsed));
        if (std::holds_alternative<Loop>(event)) {
            // Looks back through the events kept so far, since the message also names the line of
            // the first loop.
            for (const ScriptLine& l : out.script.lines) {
                if (std::holds_alternative<Loop>(l.event)) {
                    out.error = "line " + std::to_string(number) + ": a second \"loop\" (the first is on line " +
                                std::to_string(l.line) + ")";
                    return out;
                }
            }
        }
        out.script.lines.push_back({number, std::move(event)});
        if (end == text.size()) break;
    }
    return out;
}

}  // namespace brennic::game::testing
