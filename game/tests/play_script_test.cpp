// The play script's text form: what each line becomes, and the line number and reason of the
// first bad line.
#include <gtest/gtest.h>

#include "game/tests/play/script.h"

namespace brennic::game::testing {
namespace {

TEST(PlayScript, EveryEventInOrder) {
    const ScriptParse parsed = parse_play_script(
        "# the start\n"
        "\n"
        "wait 30\n"
        "wait until running\n"
        "wait until born-here within 2.5   # a comment after an event\n"
        "down ControlLeft\n"
        "up ControlLeft\n"
        "tap ControlLeft+Escape\n"
        "hold KeyD 40\n"
        "text \"Wren \\\"the\\\" \\\\ #1\"\n"
        "mouse move 640 360\n"
        "mouse down left\n"
        "mouse up middle\n"
        "mouse click right\n"
        "mark on_floor\n"
        "shot standing-2\n"
        "loop\n"
        "  close");
    ASSERT_EQ(parsed.error, "");
    const auto& l = parsed.script.lines;
    // An ASSERT, because the checks below index up to l[15] and would read past the end of a
    // shorter list.
    ASSERT_EQ(l.size(), 16u);
    EXPECT_EQ(l[0].line, 3);
    EXPECT_EQ(std::get<Wait>(l[0].event).frames, 30);
    EXPECT_EQ(std::get<WaitUntil>(l[1].event).condition, "running");
    // The line has no "within", so this is the default of WaitUntil.
    EXPECT_EQ(std::get<WaitUntil>(l[1].event).seconds, 60.0);
    EXPECT_EQ(std::get<WaitUntil>(l[2].event).condition, "born-here");
    // Exact comparison is fine here: 2.5 has an exact binary form.
    EXPECT_EQ(std::get<WaitUntil>(l[2].event).seconds, 2.5);
    EXPECT_EQ(std::get<Key>(l[3].event).kind, Key::Kind::Down);
    EXPECT_EQ(std::get<Key>(l[3].event).keys, std::vector<SDL_Scancode>{SDL_SCANCODE_LCTRL});
    EXPECT_EQ(std::get<Key>(l[4].event).kind, Key::Kind::Up);
    const Key& chord = std::get<Key>(l[5].event);
    EXPECT_EQ(chord.kind, Key::Kind::Tap);
    // The order matters as well as the members, since a tap presses in this order and releases in
    // reverse.
    EXPECT_EQ(chord.keys, (std::vector<SDL_Scancode>{SDL_SCANCODE_LCTRL, SDL_SCANCODE_ESCAPE}));
    EXPECT_EQ(std::get<Key>(l[6].event).kind, Key::Kind::Hold);
    EXPECT_EQ(std::get<Key>(l[6].event).frames, 40);
    EXPECT_EQ(std::get<Text>(l[7].event).utf8, "Wren \"the\" \\ #1");
    EXPECT_EQ(std::get<MouseMove>(l[8].event).x, 640);
    EXPECT_EQ(std::get<MouseMove>(l[8].event).y, 360);
    EXPECT_EQ(std::get<MouseButtonEvent>(l[9].event).kind, MouseButtonEvent::Kind::Down);
    EXPECT_EQ(std::get<MouseButtonEvent>(l[9].event).button, MouseButtonName::Left);
    EXPECT_EQ(std::get<MouseButtonEvent>(l[10].event).button, MouseButtonName::Middle);
    EXPECT_EQ(std::get<MouseButtonEvent>(l[11].event).kind, MouseButtonEvent::Kind::Click);
    EXPECT_EQ(std::get<Mark>(l[12].event).name, "on_floor");
    EXPECT_EQ(std::get<Shot>(l[13].event).name, "standing-2");
    // Loop and Close have no fields to compare, so only the kind of event is checked.
    EXPECT_TRUE(std::holds_alternative<Loop>(l[14].event));
    EXPECT_TRUE(std::holds_alternative<Close>(l[15].event));
    // The last line is indented and has no newline after it, and neither changes its number or its
    // event.
    EXPECT_EQ(l[15].line, 18);
}

// Takes both ends of each computed range (KeyA and KeyZ, Digit1 and Digit0, F1 and F12) and some
// names from the table. The unknown ones are near misses: a wrong length, a wrong case, a number
// outside 1 to 12, a leading zero and an empty name.
TEST(PlayScript, KeyNamesArePositionsOnAUsKeyboard) {
    const std::pair<const char*, SDL_Scancode> cases[] = {
        {"KeyA", SDL_SCANCODE_A},        {"KeyZ", SDL_SCANCODE_Z},       {"Digit1", SDL_SCANCODE_1},
        {"Digit0", SDL_SCANCODE_0},      {"F1", SDL_SCANCODE_F1},        {"F12", SDL_SCANCODE_F12},
        {"Enter", SDL_SCANCODE_RETURN},  {"Backquote", SDL_SCANCODE_GRAVE}, {"ArrowUp", SDL_SCANCODE_UP},
        {"Pause", SDL_SCANCODE_PAUSE},   {"Copy", SDL_SCANCODE_COPY},    {"ShiftLeft", SDL_SCANCODE_LSHIFT},
        {"Ka", SDL_SCANCODE_UNKNOWN},    {"Keya", SDL_SCANCODE_UNKNOWN}, {"F13", SDL_SCANCODE_UNKNOWN},
        {"F0", SDL_SCANCODE_UNKNOWN},    {"F01", SDL_SCANCODE_UNKNOWN},  {"Digit", SDL_SCANCODE_UNKNOWN},
        {"enter", SDL_SCANCODE_UNKNOWN}, {"", SDL_SCANCODE_UNKNOWN},
    };
    // The name is printed on failure, as the scancodes alone would not say which row is wrong.
    for (const auto& [name, code] : cases) EXPECT_EQ(scancode_of(name), code) << name;
}

// Each row pairs a script with the beginning of the message it must give. The rows go through the
// events in turn and then through faults in quoting, names and argument counts.
TEST(PlayScript, TheFirstBadLineIsNamedWithItsReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "line 1: unknown event \"jump\""},
        {"wait 10\n\nwait", "line 3: \"wait\" takes a number of frames"},
        {"wait 0", "line 1: \"wait\" needs a whole number of frames above 0, not \"0\""},
        {"wait -3", "line 1: \"wait\" needs a whole number of frames above 0"},
        {"wait 1.5", "line 1: \"wait\" needs a whole number of frames above 0"},
        {"wait until", "line 1: \"wait\" takes a number of frames, or \"until\""},
        {"wait until x within 0", "line 1: \"within\" needs a number of seconds above 0, not \"0\""},
        {"wait until x within soon", "line 1: \"within\" needs a number of seconds above 0"},
        {"wait until x after 3", "line 1: \"wait\" takes"},
        {"wait until a.b", "line 1: bad condition name \"a.b\""},
        {"tap KeyQQ", "line 1: unknown key name \"KeyQQ\""},
        {"tap ControlLeft+", "line 1: unknown key name \"\""},
        {"tap KeyA+KeyA", "line 1: key \"KeyA\" twice in one chord"},
        {"down", "line 1: \"down\" takes a key"},
        {"up KeyA KeyB", "line 1: \"up\" takes a key"},
        {"hold KeyD", "line 1: \"hold\" takes a key (or chord) and a number of frames"},
        {"hold KeyD 0", "line 1: \"hold\" needs a whole number of frames above 0"},
        {"text Wren", "line 1: \"text\" takes one double-quoted text"},
        {"text \"\"", "line 1: \"text\" with nothing to type"},
        {"text \"Wren", "line 1: quoted text without its closing \""},
        {"text \"a\\tb\"", "line 1: unknown escape \\t"},
        {"text \"a\"b", "line 1: text after a closing \" must be set apart by a blank"},
        {"\"mark\" x", "line 1: a line starts with an event name"},
        {"mouse move 10", "line 1: \"mouse move\" takes x and y"},
        {"mouse move -1 4", "line 1: \"mouse move\" needs whole numbers from 0"},
        {"mouse down thumb", "line 1: unknown mouse button \"thumb\""},
        {"mouse wheel 3", "line 1: \"mouse\" takes"},
        {"mark", "line 1: \"mark\" takes a name"},
        {"mark born here", "line 1: \"mark\" takes a name"},
        {"shot a/b", "line 1: bad shot name \"a/b\""},
        {"shot \"x\"", "line 1: bad shot name \"x\""},
        {"close now", "line 1: \"close\" takes nothing"},
        {"loop 3", "line 1: \"loop\" takes nothing"},
        {"loop\nwait 1\nloop", "line 3: a second \"loop\" (the first is on line 1)"},
    };
    for (const auto& [text, error] : cases) {
        const ScriptParse parsed = parse_play_script(text);
        // rfind with position 0 can match only at the very start, so this is a prefix test, and a
        // row may leave out the tail of a long message. A script that is wrongly accepted fails
        // too: its error is empty, and rfind then gives npos.
        EXPECT_EQ(parsed.error.rfind(error, 0), 0u) << text << "\n gave: " << parsed.error;
    }
}

// Covers the edges of cutting the text into lines: no text at all, nothing but blanks and
// comments, carriage returns, and a last line without a newline.
TEST(PlayScript, EmptyScriptsAndLineEnds) {
    // Even an empty text goes through the loop once, as one empty line that gives no event.
    EXPECT_EQ(parse_play_script("").script.lines.size(), 0u);
    EXPECT_EQ(parse_play_script("\n# only a comment\n\n").script.lines.size(), 0u);
    // Windows line ends and a last line without one.
    const ScriptParse parsed = parse_play_script("wait 2\r\nclose\r\nwait 1");
    // If the carriage return were not taken as a blank, the first count would be read as "2\r" and
    // refused as not a whole number.
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.script.lines.size(), 3u);
    // The last line ends with the text and not with a newline, and must still be read and numbered
    // like the others.
    EXPECT_EQ(parsed.script.lines[2].line, 3);
}

}  // namespace
}  // namespace brennic::game::testing
