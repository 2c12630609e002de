/*
 * Drives run_game from inside the test's own process: run() checks the script's names, then
 * registers an update system and a frame-end hook that share one Runner. At an update the Runner
 * calls the watches and works through script lines until one has to wait, turning input lines into
 * SDL events and marks into calls of the test's checks. At frame end it records times and memory
 * in the PlayReport. A failure stops the script and asks the game to exit, so run() still returns
 * a report. A PlayEnvironment has to be alive around run(), because it supplies the display and
 * the data folder through environment variables.
 */
#include "game/tests/play/harness.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/log.h"
#include "engine/ecs/app.h"
#include "engine/platform/window.h"
#include "engine/render/image.h"
#include "game/actions/actions.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/shell/run.h"
#include "game/tests/screen_grab.h"
#include "world/util/asset.h"

namespace brennic::game::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or 0.
long status_kb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // The colon keeps a name from matching a longer one that starts the same way. atol skips
        // the blanks and stops at the unit: "VmHWM:   51234 kB" gives 51234.
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return 0;
}

// Resident memory in kB, the second field of /proc/self/statm (in pages), or 0. Read every frame:
// the kernel writes this one line far quicker than the status file (about 50 us a frame).
long resident_kb() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[128];
    // One byte stays free for the terminator that sscanf needs, since read() adds none.
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    buf[n] = '\0';
    unsigned long size = 0, resident = 0;
    if (std::sscanf(buf, "%lu %lu", &size, &resident) != 2) return 0;
    // Pages become kB through the page size: with 4096-byte pages the factor is 4, so 25000
    // resident pages give 100000 kB.
    return long(resident * (unsigned long)(::sysconf(_SC_PAGESIZE) / 1024));
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The prefix of the harness's failure texts, with the line number counted from 1 in the script's
// text, not the index in the list of lines.
std::string describe(const ScriptLine& l) { return "line " + std::to_string(l.line); }

// Gives 0 for a key that is no modifier, so key() can apply the result to its mask without asking
// what sort of key it has.
uint16_t modifier_bit(SDL_Scancode s) {
    switch (s) {
        case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
        case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
        case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
        case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
        case SDL_SCANCODE_LALT: return KMOD_LALT;
        case SDL_SCANCODE_RALT: return KMOD_RALT;
        case SDL_SCANCODE_LGUI: return KMOD_LGUI;
        case SDL_SCANCODE_RGUI: return KMOD_RGUI;
        default: return 0;
    }
}

// False for every value while the state resource does not exist, so a condition polled early in
// the start-up just does not hold yet.
template <class S>
bool in_state(ecs::Ctx& c, const S& value) {
    const auto* st = c.try_res<ecs::State<S>>();
    return st && st->current == value;
}

// A change of CameraProps in this frame (its insertion in the first) asks for a rebuild only in
// the post-update, after this check: until then it is not running either.
bool running(ecs::Ctx& c) {
    // A pending NextState means that Running is about to be left or entered again, so the current
    // state alone would report running too early.
    const auto* next = c.try_res<ecs::NextState<PauseState>>();
    return in_state(c, PauseState::Running) && !(next && next->pending) && !c.res_changed<CameraProps>();
}

std::optional<AirStatus> air(ecs::Ctx& c) {
    // Nothing when there is no single character. An empty optional equals no AirStatus, so
    // "grounded" and "airborne" are then both false.
    auto one = c.query<const AirStatus&, ecs::With<Character>>().single();
    if (!one) return std::nullopt;
    return std::get<0>(*one);
}

}  // namespace

// ---- the environment

PlayEnvironment::PlayEnvironment(const std::string& tag, const std::string& screen) {
    static int counter = 0;
    // The process id separates test programs that run side by side, and the counter separates
    // environments within one program.
    folder_ = fs::temp_directory_path() /
              ("brennic-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // A folder of this name can be left over from an ended process that had the same id; the game
    // must start with no data. The error code keeps a missing folder from throwing.
    fs::remove_all(folder_, ec);
    fs::create_directories(folder_ / "xdg");
    fs::create_directories(folder_ / "home");
    if (brennic::testing::find_xvfb().empty()) {
        // Both early returns leave saved_ empty, so the destructor then touches no variable and
        // only stops the server and removes the folder.
        problem_ = "Xvfb is not installed: the windowed runs need it";
        return;
    }
    if (!server_.start(screen)) {
        problem_ = "could not start Xvfb";
        return;
    }
    // No value means that the variable is unset for the run. WAYLAND_DISPLAY goes and the video
    // driver is fixed to x11, so that SDL opens its window on the private server and not on the
    // desktop.
    const std::pair<const char*, std::optional<std::string>> changes[] = {
        {"DISPLAY", server_.display()},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"SDL_VIDEODRIVER", "x11"},
        {"XDG_DATA_HOME", (folder_ / "xdg").string()},
        {"HOME", (folder_ / "home").string()},
    };
    for (const auto& [name, value] : changes) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv, which may invalidate the pointer from getenv. A
        // variable that was not set is saved as such, so that it is unset again later and not left
        // as an empty string.
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
}

PlayEnvironment::~PlayEnvironment() {
    for (const auto& [name, value] : saved_) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    server_.stop();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

// Compares the kind alone, where the named conditions compare a whole ModalState through in_state.
bool in_modal(ecs::Ctx& c, ModalState::Kind kind) {
    const auto* s = c.try_res<ecs::State<ModalState>>();
    return s && s->current.kind == kind;
}

std::optional<RoomInfo> player_room(ecs::Ctx& c) {
    auto player = c.query<const InRoom&, ecs::With<PlayerControlled>>().single();
    if (!player) return std::nullopt;
    return std::get<0>(*player).room;
}

std::vector<Action::Kind> option_kinds(ecs::Ctx& c) {
    std::vector<Action::Kind> out;
    for (const ActionOption& o : c.res<ActionOptions>().options) out.push_back(o.action.kind);
    return out;
}

// Each pixel is four bytes, of which the fourth is ignored. The top 5 bits of the other three make
// a 15-bit index into `seen`: (255, 128, 8) becomes 31, 16, 1 and so 31 * 1024 + 16 * 32 + 1 =
// 32257. Shades that differ only in the low 3 bits count as one colour.
long colours_in(const render::Image& image) {
    std::vector<bool> seen(1 << 15);
    long colours = 0;
    // Written as i + 3 < size, the test also holds for an empty image, where size - 3 would wrap
    // around.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const size_t key = (image.pixels[i] >> 3) << 10 | (image.pixels[i + 1] >> 3) << 5 | image.pixels[i + 2] >> 3;
        if (!seen[key]) seen[key] = true, ++colours;
    }
    return colours;
}

std::vector<std::string> files_under(const fs::path& folder) {
    std::vector<std::string> out;
    // Throws if the folder does not exist. The iterator's order is unspecified, so the sort is
    // what makes two listings comparable.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

fs::path dist_places() { return get_asset_path("").parent_path().parent_path() / "places"; }

ScriptParse load_play_script(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ScriptParse failed;
        failed.error = "cannot read the script " + file.string();
        return failed;
    }
    std::ostringstream text;
    // An empty file makes this insertion set the stream's fail bit, but str() still gives "", so
    // the parser is handed an empty text.
    text << in.rdbuf();
    ScriptParse parsed = parse_play_script(text.str());
    if (!parsed.error.empty()) parsed.error = file.filename().string() + ", " + parsed.error;
    return parsed;
}

// ---- the runner: one run's progress through the script, driven by the app's frames

struct PlayHarness::Runner {
    // Both references are borrowed from run(): the report is a local there, so the runner must not
    // be called after run() has returned.
    const PlayHarness& harness;
    PlayReport& report;
    SDL_Window* window = nullptr;

    size_t pc = 0;  // the line to run next
    bool started = false;  // the line at pc has begun (a wait, a hold, a shot)
    // Shared by wait, hold and shot; one counter is enough because only the line at pc can be in
    // progress. `deadline` serves "wait until" in the same way.
    int frames_left = 0;
    Clock::time_point deadline;
    // The modifiers, cursor and buttons as the script has left them. Pushed events do not change
    // SDL's own device state, so each event must carry these itself, and they last from line to
    // line.
    uint16_t mods = 0;
    int mouse_x = 0, mouse_y = 0;
    uint32_t buttons = 0;
    bool aborted = false;
    // Set once, when the script has run out; the time allowed for the game to exit counts from
    // here.
    std::optional<Clock::time_point> script_end;

    // The runner is made just before run_game is called, so the first frame's time includes the
    // whole start-up.
    Clock::time_point begin = Clock::now();
    std::optional<Clock::time_point> last_frame;

    std::optional<size_t> loop_start;  // the index of the "loop" line

    Runner(const PlayHarness& h, PlayReport& r) : harness(h), report(r) {
        // frame_end adds times to steps.back(), so there must be a step before the first mark.
        // With several loop lines, the last one sets loop_start.
        report.steps.push_back({"start", {}});
        for (size_t i = 0; i < h.script_.lines.size(); ++i)
            if (std::holds_alternative<Loop>(h.script_.lines[i].event)) loop_start = i;
    }

    void fail(ecs::Ctx& c, const std::string& why) {
        report.failures.push_back(why);
        // request_exit only asks: more frames may follow, and `aborted` keeps update() from
        // running further lines or reporting a second failure in them.
        aborted = true;
        c.request_exit();
    }

    bool push(SDL_Event& e, ecs::Ctx& c, const ScriptLine& line) {
        // SDL returns 1 when the event is queued, 0 when a filter dropped it and a negative number
        // on error. A dropped event is a failure too, as the script's input would be lost.
        if (SDL_PushEvent(&e) == 1) return true;
        fail(c, describe(line) + ": SDL did not take the event: " + SDL_GetError());
        return false;
    }

    bool key(SDL_Scancode s, bool down, ecs::Ctx& c, const ScriptLine& line) {
        // The mask changes before the event is built: the press of left Control already carries
        // KMOD_LCTRL, and its release no longer does.
        if (down) mods |= modifier_bit(s);
        else mods &= uint16_t(~modifier_bit(s));
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.timestamp = SDL_GetTicks();
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = 0;
        e.key.keysym.scancode = s;
        // The script names positions, and SDL supplies the keycode that the current layout has
        // there.
        e.key.keysym.sym = SDL_GetKeyFromScancode(s);
        e.key.keysym.mod = mods;
        return push(e, c, line);
    }
    bool keys(const std::vector<SDL_Scancode>& list, bool down, ecs::Ctx& c, const ScriptLine& line) {
        if (down) {
            for (SDL_Scancode s : list)
                if (!key(s, true, c, line)) return false;
        } else {
            // Released in reverse, so the modifier outlasts the key it modifies: in "tap
            // ControlLeft+Escape", Escape's release still carries KMOD_LCTRL.
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (!key(*it, false, c, line)) return false;
        }
        return true;
    }

    bool text(const std::string& utf8, ecs::Ctx& c, const ScriptLine& line) {
        // An event holds at most 31 bytes; pieces end on whole characters.
        size_t at = 0;
        while (at < utf8.size()) {
            // Takes as much as fits, then steps back while the next piece would begin with a UTF-8
            // continuation byte (10xxxxxx). After 30 ASCII letters, a two-byte character fills
            // bytes 30 and 31: n starts at 31, drops to 30, and the character goes whole into the
            // next event.
            size_t n = std::min(utf8.size() - at, size_t(SDL_TEXTINPUTEVENT_TEXT_SIZE - 1));
            while (at + n < utf8.size() && (uint8_t(utf8[at + n]) & 0xC0) == 0x80) --n;
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            e.text.timestamp = SDL_GetTicks();
            e.text.windowID = SDL_GetWindowID(window);
            // std::string::copy writes no terminator, so the next line has to.
            utf8.copy(e.text.text, n, at);
            e.text.text[n] = '\0';
            if (!push(e, c, line)) return false;
            at += n;
        }
        return true;
    }

    bool mouse_button(MouseButtonName b, bool down, ecs::Ctx& c, const ScriptLine& line) {
        // The enum's values are SDL's button numbers, and SDL_BUTTON turns number n into bit n -
        // 1: Right is 3 and gives mask 4. The mask is kept for later motion events; the button
        // event carries the number itself.
        const uint32_t mask = SDL_BUTTON(uint32_t(b));
        buttons = down ? (buttons | mask) : (buttons & ~mask);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.timestamp = SDL_GetTicks();
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = uint8_t(b);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = mouse_x;
        e.button.y = mouse_y;
        return push(e, c, line);
    }

    bool mouse_move(int x, int y, ecs::Ctx& c, const ScriptLine& line) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.timestamp = SDL_GetTicks();
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.state = buttons;
        e.motion.x = x;
        e.motion.y = y;
        // The relative motion must be taken before the stored position is overwritten. The cursor
        // is taken to start at (0, 0), so a first move to (640, 360) reports exactly that, and a
        // second to (600, 360) reports -40 across.
        e.motion.xrel = x - mouse_x;
        e.motion.yrel = y - mouse_y;
        mouse_x = x;
        mouse_y = y;
        return push(e, c, line);
    }

    bool close(ecs::Ctx& c, const ScriptLine& line) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(window);
        return push(e, c, line);
    }

    // The window's part of the X server's screen, saved as <name>.png.
    void shot(const std::string& name, ecs::Ctx& c, const ScriptLine& line) {
        const char* display = std::getenv("DISPLAY");
        const render::Image screen = grab_screen(display ? display : "");
        // A width of 0 stands for a grab that failed.
        if (screen.width == 0) {
            fail(c, describe(line) + ": could not read the X server's screen for shot " + name);
            return;
        }
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        // Keeps the copy below inside the grabbed picture when the window reaches past the screen:
        // a window 1280 wide at x = 100 on a screen 1280 wide is saved with 1180 columns.
        x = std::clamp(x, 0, int(screen.width));
        y = std::clamp(y, 0, int(screen.height));
        w = std::clamp(w, 0, int(screen.width) - x);
        h = std::clamp(h, 0, int(screen.height) - y);
        render::Image image{uint32_t(w), uint32_t(h)};
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                std::copy_n(screen.at(uint32_t(x + col), uint32_t(y + row)), 4, image.at(uint32_t(col), uint32_t(row)));
        // The error is ignored here because write_png then fails and gives the reason.
        std::error_code ec;
        fs::create_directories(harness.shot_folder_, ec);
        const fs::path path = harness.shot_folder_ / (name + ".png");
        const std::string error = render::write_png(image, path);
        if (!error.empty()) {
            fail(c, describe(line) + ": could not save shot " + name + ": " + error);
            return;
        }
        report.shots[name] = path;
    }

    // Runs the line at pc; true when it is done and the next may run in the same frame.
    bool run_line(ecs::Ctx& c) {
        const ScriptLine& line = harness.script_.lines[pc];
        // True only in the line's first call; update() clears `started` when it moves on. Lines
        // that wait set up their counter or deadline in that call and are called again in later
        // frames.
        const bool first = !started;
        started = true;
        return std::visit(
            [&](const auto& ev) -> bool {
                using T = std::decay_t<decltype(ev)>;
                if constexpr (std::is_same_v<T, Wait>) {
                    if (first) frames_left = ev.frames;
                    // The first call only sets the counter, and each later one takes a frame off
                    // it: "wait 3" starts in one frame and finishes three frames later. "wait 0"
                    // still lets one frame pass.
                    return first ? false : --frames_left <= 0;
                } else if constexpr (std::is_same_v<T, WaitUntil>) {
                    if (first)
                        deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(ev.seconds));
                    // Asked before the deadline, and already in the first call: a condition that
                    // holds costs no frame, and one that comes true during a long frame still
                    // counts. run() has checked the names, so at() finds it.
                    if (harness.conditions_.at(ev.condition)(c)) return true;
                    if (Clock::now() > deadline) {
                        std::ostringstream why;
                        why << describe(line) << ": \"" << ev.condition << "\" did not hold within " << ev.seconds
                            << " s";
                        fail(c, why.str());
                    }
                    return false;
                } else if constexpr (std::is_same_v<T, Key>) {
                    switch (ev.kind) {
                        case Key::Kind::Down: return keys(ev.keys, true, c, line);
                        case Key::Kind::Up: return keys(ev.keys, false, c, line);
                        case Key::Kind::Tap: return keys(ev.keys, true, c, line) && keys(ev.keys, false, c, line);
                        case Key::Kind::Hold:
                            // The keys go down in the first call and up ev.frames frames later.
                            // The result of the press can be ignored: if it failed, `aborted` is
                            // set and this line is not called again.
                            if (first) {
                                frames_left = ev.frames;
                                keys(ev.keys, true, c, line);
                                return false;
                            }
                            if (--frames_left > 0) return false;
                            return keys(ev.keys, false, c, line);
                    }
                    return true;
                } else if constexpr (std::is_same_v<T, Text>) {
                    return text(ev.utf8, c, line);
                } else if constexpr (std::is_same_v<T, MouseMove>) {
                    return mouse_move(ev.x, ev.y, c, line);
                } else if constexpr (std::is_same_v<T, MouseButtonEvent>) {
                    if (ev.kind == MouseButtonEvent::Kind::Up) return mouse_button(ev.button, false, c, line);
                    if (!mouse_button(ev.button, true, c, line)) return false;
                    return ev.kind == MouseButtonEvent::Kind::Down || mouse_button(ev.button, false, c, line);
                } else if constexpr (std::is_same_v<T, Mark>) {
                    harness.marks_.at(ev.name)(c);
                    // Pushed during the update, so the frame in which the mark runs is the first
                    // one timed under the new step. A mark inside a loop adds a step of the same
                    // name in each round.
                    report.steps.push_back({ev.name, {}});
                    return true;
                } else if constexpr (std::is_same_v<T, Shot>) {
                    // A few frames, so that the picture on the screen is this frame's.
                    if (first) {
                        frames_left = 3;
                        return false;
                    }
                    if (--frames_left > 0) return false;
                    shot(ev.name, c, line);
                    // Also true when shot() failed; update() then stops because of `aborted`.
                    return true;
                } else if constexpr (std::is_same_v<T, Loop>) {
                    // The line itself does nothing; update() makes the jump at the script's end.
                    return true;
                } else {
                    return close(c, line);
                }
            },
            line.event);
    }

    // The update system: the script's lines up to the next one that waits.
    void update(ecs::Ctx& c) {
        if (aborted) return;
        // The watches run before the frame's script lines, and go on after the script has
        // finished, until the game ends or a failure stops everything.
        for (const Check& watch : harness.watches_) watch(c);
        const auto& lines = harness.script_.lines;
        while (pc < lines.size() && !aborted) {
            if (!run_line(c)) return;
            ++pc;
            started = false;
            // Each round starts in a frame of its own, so that an empty round cannot spin.
            if (pc == lines.size() && loop_start && harness.more_ && harness.more_()) {
                // Goes to the line after "loop": with 10 lines and the loop at index 4, pc goes
                // from 10 to 5.
                pc = *loop_start + 1;
                return;
            }
        }
        if (aborted) return;
        if (!script_end) {
            // Reached once, so close() is sent at most once from here; later updates take the
            // other branch and only watch the time. An empty script has no last line to name in a
            // failure, so nothing is closed for it.
            script_end = Clock::now();
            report.script_finished = true;
            if (harness.close_at_end_ && !lines.empty()) close(c, lines.back());
        } else if (std::chrono::duration<double>(Clock::now() - *script_end).count() > harness.exit_seconds_) {
            fail(c, "the game did not end within " + std::to_string(int(harness.exit_seconds_)) +
                        " s of the script's last line");
        }
    }

    // After each frame has been drawn.
    void frame_end() {
        const Clock::time_point now = Clock::now();
        // Start-up would swamp the first step's times, so the first frame is kept apart and the
        // steps hold only the gaps between later frames.
        if (!last_frame) report.first_frame_ms = ms_between(begin, now);
        else report.steps.back().frame_ms.push_back(ms_between(*last_frame, now));
        last_frame = now;
        ++report.frames;
        // The last reading is the final figure.
        report.final_rss_kb = resident_kb();
        report.peak_rss_kb = std::max(report.peak_rss_kb, report.final_rss_kb);
        const double played = (ms_between(begin, now) - report.first_frame_ms.value_or(0.0)) / 1000.0;
        // The number of samples is also the last second covered, so one is due when `played`
        // reaches the next. After a 3.2 s stall at the start, this frame and the next two add one
        // each, with their real times, until the count has caught up.
        if (played >= double(report.rss_samples.size() + 1)) report.rss_samples.emplace_back(played, report.final_rss_kb);
    }
};

// ---- the harness

PlayHarness::PlayHarness(PlayScript script) : script_(std::move(script)) {
    shot_folder_ = fs::read_symlink("/proc/self/exe").parent_path();
    conditions_["running"] = running;
    // Whatever is neither running nor the user's pause, which includes the time before any
    // PauseState exists.
    conditions_["rebuilding"] = [](ecs::Ctx& c) { return !running(c) && !in_state(c, PauseState::PausedByUser); };
    conditions_["paused-by-user"] = [](ecs::Ctx& c) { return in_state(c, PauseState::PausedByUser); };
    conditions_["title"] = [](ecs::Ctx& c) { return in_state(c, ModalState(ModalState::Kind::Title)); };
    conditions_["no-overlay"] = [](ecs::Ctx& c) { return in_state(c, ModalState(ModalState::Kind::None)); };
    conditions_["naming"] = [](ecs::Ctx& c) { return in_state(c, ModalState(ModalState::Kind::RenameCharacter)); };
    conditions_["room-menu"] = [](ecs::Ctx& c) { return in_state(c, ModalState(ModalState::Kind::Room)); };
    conditions_["remembering"] = [](ecs::Ctx& c) { return in_state(c, ModalState(ModalState::Kind::RememberAddress)); };
    conditions_["screenshot"] = [](ecs::Ctx& c) { return in_state(c, ModalState(ModalState::Kind::TakeScreenshot)); };
    conditions_["address-book"] = [](ecs::Ctx& c) { return in_state(c, ModalState(ModalState::Kind::JumpToAddress)); };
    conditions_["teleport-entry"] = [](ecs::Ctx& c) { return in_state(c, ModalState(ModalState::Kind::Teleport)); };
    conditions_["none"] = [](ecs::Ctx& c) { return in_state(c, ControlState::None); };
    conditions_["observer"] = [](ecs::Ctx& c) { return in_state(c, ControlState::Observer); };
    conditions_["character"] = [](ecs::Ctx& c) { return in_state(c, ControlState::Character); };
    conditions_["grounded"] = [](ecs::Ctx& c) { return air(c) == AirStatus::Grounded; };
    conditions_["airborne"] = [](ecs::Ctx& c) { return air(c) == AirStatus::Airborne; };
}

PlayHarness& PlayHarness::condition(const std::string& name, Condition holds) {
    // Assigned, not inserted, so that a test's own condition wins over an earlier one of that
    // name.
    conditions_[name] = std::move(holds);
    return *this;
}

PlayHarness& PlayHarness::mark(const std::string& name, Check check) {
    marks_[name] = std::move(check);
    return *this;
}

PlayHarness& PlayHarness::every_frame(Check watch) {
    // Watches add up, unlike conditions and marks, and are called in the order they were added.
    watches_.push_back(std::move(watch));
    return *this;
}

PlayHarness& PlayHarness::shots_into(fs::path folder) {
    shot_folder_ = std::move(folder);
    return *this;
}

PlayHarness& PlayHarness::exit_within(double seconds) {
    exit_seconds_ = seconds;
    return *this;
}

PlayHarness& PlayHarness::repeat_while(std::function<bool()> more) {
    // Has an effect only in a script with a "loop" line; without this call such a script plays
    // once.
    more_ = std::move(more);
    return *this;
}

PlayHarness& PlayHarness::close_at_end() {
    close_at_end_ = true;
    return *this;
}

PlayHarness& PlayHarness::keep_log(bool keep) {
    keep_log_ = keep;
    return *this;
}

// Checks all names before anything starts, so that one run lists every unknown name and at()
// cannot throw in the middle of the game. The status is still -1 when it returns early.
PlayReport PlayHarness::run(const std::vector<std::string>& args) {
    PlayReport report;
    for (const ScriptLine& line : script_.lines) {
        if (const auto* u = std::get_if<WaitUntil>(&line.event); u && !conditions_.count(u->condition))
            report.failures.push_back(describe(line) + ": no condition named \"" + u->condition + "\"");
        if (const auto* m = std::get_if<Mark>(&line.event); m && !marks_.count(m->name))
            report.failures.push_back(describe(line) + ": no check for mark \"" + m->name + "\"");
    }
    if (!report.failures.empty()) return report;

    // The program's name takes the place of argv[0]. The pointers in argv lead into these strings,
    // so `words` must not change until run_game has returned.
    std::vector<std::string> words = {"brennic-game"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());

    // The peak is this run's: the kernel's high-water mark starts again from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    // Optional so that the capture exists only when the log is kept; it has to live until its text
    // is read after the run.
    std::optional<log::Capture> capture;
    if (keep_log_) capture.emplace();
    // Shared, because the system, the hook and the checks after the run all use the same runner.
    auto runner = std::make_shared<Runner>(*this, report);
    std::ostringstream out, err;
    report.status = run_game(int(argv.size()), argv.data(), out, err, [runner](ecs::App& app, platform::Window& window) {
        // Must be set before the first update: the events take their window id from it, and shot()
        // its position and size.
        runner->window = window.handle();
        app.add_system(ecs::Schedule::Update, [runner](ecs::Ctx& c) { runner->update(c); }, "play script");
        app.add_hook(ecs::Hook::FrameEnd, [runner](ecs::World&) { runner->frame_end(); });
    });
    report.err = err.str();
    if (capture) report.log = capture->text();
    // The frame-end readings miss a peak in the middle of a frame; the kernel's own mark includes
    // it.
    report.peak_rss_kb = std::max(report.peak_rss_kb, status_kb("VmHWM"));
    // An aborted run has already given its reason. The last test keeps pc a valid index, for
    // instance with an empty script whose game ended before its first update.
    if (!report.script_finished && !runner->aborted && runner->pc < script_.lines.size())
        report.failures.push_back("the game ended before " + describe(script_.lines[runner->pc]) + " had run");
    return report;
}

}  // namespace brennic::game::testing
