#pragma once
// A play script: timed keyboard, mouse and text events for driving the game in a real window,
// one event per line. Lines run in order; only the wait lines (and marks and shots, which wait
// for the frame to be on screen) let frames pass, so timing is counted in frames or in named
// conditions, never in wall-clock time:
//
//   # a comment; blank lines are skipped
//   wait 30                         let 30 frames pass
//   wait until running within 90    a named condition holds (at most 90 s, by default 60 s)
//   down ControlLeft                key down; keys by their US-layout position names (KeyA,
//   up ControlLeft                    Digit1, ArrowLeft, Enter, Escape, F12, ControlLeft, ...)
//   tap ControlLeft+Escape          down in order, then up in reverse order, within one frame
//   hold KeyD 40                    down, 40 frames, up
//   text "Wren"                     typed text, as the keyboard layout would produce it
//   mouse move 640 360              the cursor, in window coordinates
//   mouse down left                 a button: left, middle or right
//   mouse up left
//   mouse click right               down and up within one frame
//   mark born                       the test's check named "born" runs
//   shot standing                   the window's picture is saved as standing.png
//   close                           the window is closed, as by its close button
//   loop                            the lines after it run again while the harness asks for
//                                     more (a long benchmark flight); once by default
//
// Names of marks, shots and conditions are letters, digits, '-' and '_'.
#include <SDL_scancode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brennic::game::testing {

enum class MouseButtonName : uint8_t { Left = 1, Middle = 2, Right = 3 };

struct Wait {
    int frames = 0;
};
struct WaitUntil {
    std::string condition;
    double seconds = 60.0;
};
struct Key {
    enum class Kind : uint8_t { Down, Up, Tap, Hold };
    Kind kind = Kind::Tap;
    std::vector<SDL_Scancode> keys;  // one, or a chord held together
    int frames = 0;                  // Hold only
};
struct Text {
    std::string utf8;
};
struct MouseMove {
    int x = 0, y = 0;
};
struct MouseButtonEvent {
    enum class Kind : uint8_t { Down, Up, Click };
    Kind kind = Kind::Click;
    MouseButtonName button = MouseButtonName::Left;
};
struct Mark {
    std::string name;
};
struct Shot {
    std::string name;
};
struct Close {};
struct Loop {};

using ScriptEvent = std::variant<Wait, WaitUntil, Key, Text, MouseMove, MouseButtonEvent, Mark, Shot, Close, Loop>;

struct ScriptLine {
    int line = 0;  // from 1, in the script's text
    ScriptEvent event;
};

struct PlayScript {
    std::vector<ScriptLine> lines;
};

// The script, or the first error as "line N: what is wrong".
struct ScriptParse {
    PlayScript script;
    std::string error;  // empty on success
};
ScriptParse parse_play_script(std::string_view text);

// The scancode of a key's position name ("KeyA", "ArrowLeft"), or SDL_SCANCODE_UNKNOWN.
SDL_Scancode scancode_of(std::string_view name);

}  // namespace brennic::game::testing
