#pragma once
// Plays the real game in-process from a play script: the program's own start-up (command line,
// world store, configuration, window, renderer, every plugin), with the script's key, mouse and
// text events put on SDL's event queue so that they travel the platform's normal input path.
// The test hears back at each mark, can wait on named conditions of the ECS world, and gets the
// window's picture saved at each shot.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/system.h"
#include "engine/platform/tests/x_server.h"
#include "engine/render/image.h"
#include "game/base/modal.h"
#include "game/tests/play/script.h"
#include "world/cave/room.h"
#include "world/geography/action.h"

namespace brennic::game::testing {

// A private X server with the process's display variables pointing at it, and a fresh data
// folder for the game (XDG_DATA_HOME and HOME inside it), removed at the end, when the variables
// get their old values back.
class PlayEnvironment {
public:
    // `screen` as Xvfb takes it: width x height x depth.
    explicit PlayEnvironment(const std::string& tag, const std::string& screen = "1280x720x24");
    ~PlayEnvironment();
    PlayEnvironment(const PlayEnvironment&) = delete;
    PlayEnvironment& operator=(const PlayEnvironment&) = delete;

    // Empty when the server runs; else why not (no Xvfb, or it did not start).
    const std::string& problem() const { return problem_; }
    const std::string& display() const { return server_.display(); }
    const std::filesystem::path& folder() const { return folder_; }
    // The game's per-user data folder: brennic-0 under XDG_DATA_HOME.
    std::filesystem::path game_data() const { return folder_ / "xdg" / "brennic-0"; }

private:
    brennic::testing::XServer server_;
    std::filesystem::path folder_;
    std::string problem_;
    std::map<std::string, std::optional<std::string>> saved_;  // the variables' values before
};

// Frame times of one step: the frames from a mark to the next (the first step, "start", runs
// from the first frame to the first mark).
struct StepTimes {
    std::string step;
    std::vector<double> frame_ms;
};

struct PlayReport {
    int status = -1;                    // run_game's exit status
    std::string err;                    // what the program wrote on standard error, itself
    std::string log;                    // our loggers' lines, at every level (unless not kept)
    std::vector<std::string> failures;  // the harness's own: timeouts, unknown names, no exit
    std::vector<StepTimes> steps;
    std::optional<double> first_frame_ms;  // from the call to the end of the first frame
    long frames = 0;
    long peak_rss_kb = 0;   // the most resident memory seen during the run
    long final_rss_kb = 0;  // at the last frame
    // Resident memory every second from the first frame: (seconds since the first frame, kB).
    std::vector<std::pair<double, long>> rss_samples;
    std::map<std::string, std::filesystem::path> shots;
    bool script_finished = false;
};

class PlayHarness {
public:
    using Condition = std::function<bool(ecs::Ctx&)>;
    using Check = std::function<void(ecs::Ctx&)>;

    // Built-in conditions: running (PauseState Running, no rebuild pending), rebuilding (a
    // rebuild asked for or under way), paused-by-user,
    // title, no-overlay, naming, room-menu, remembering, screenshot, address-book, teleport-entry
    // (ModalState Title / None / RenameCharacter / Room / RememberAddress / TakeScreenshot /
    // JumpToAddress / Teleport), none, observer,
    // character (ControlState), grounded and airborne (the character's AirStatus).
    explicit PlayHarness(PlayScript script);

    // A condition that `wait until NAME` waits for; replaces a built-in of the same name.
    PlayHarness& condition(const std::string& name, Condition holds);
    // What `mark NAME` runs: the test's checks, and commands through the context (they apply at
    // the end of the update schedule, as a menu's would).
    PlayHarness& mark(const std::string& name, Check check);
    // Runs at every frame's update, after the game's systems (to follow a path, say).
    PlayHarness& every_frame(Check watch);
    // Where shots go (made if missing); by default the folder of the running program (build/).
    PlayHarness& shots_into(std::filesystem::path folder);
    // Seconds the game may take to end after the script's last line (by default 30).
    PlayHarness& exit_within(double seconds);
    // Asked each time the script's end is reached: true runs the lines after its "loop" again.
    PlayHarness& repeat_while(std::function<bool()> more);
    // After the script's last line the harness closes the window itself.
    PlayHarness& close_at_end();
    // Whether the report keeps the log's lines (by default it does; a long flight need not).
    PlayHarness& keep_log(bool keep);

    // Runs the program with `args` (without the program's name) until it ends. Every name the
    // script uses must be known, or nothing runs and the report says which line is at fault.
    // Needs the display of a PlayEnvironment.
    PlayReport run(const std::vector<std::string>& args);

private:
    struct Runner;
    PlayScript script_;
    std::map<std::string, Condition> conditions_;
    std::map<std::string, Check> marks_;
    std::vector<Check> watches_;
    std::filesystem::path shot_folder_;
    double exit_seconds_ = 30.0;
    std::function<bool()> more_;
    bool close_at_end_ = false;
    bool keep_log_ = true;
};

// Whether the overlay on screen is `kind`.
bool in_modal(ecs::Ctx& c, ModalState::Kind kind);
// The room of the single player, if any.
std::optional<RoomInfo> player_room(ecs::Ctx& c);
// The kinds of the room or build menu's options, in order.
std::vector<Action::Kind> option_kinds(ecs::Ctx& c);

// How many distinct colours (at 5 bits a channel) a picture holds: a blank or flat frame has a
// handful, a drawn world hundreds.
long colours_in(const render::Image& image);

// Every regular file under `folder`, relative to it, sorted.
std::vector<std::string> files_under(const std::filesystem::path& folder);

// The distribution's world data beside the assets (<asset root>/places), as `make run` uses it.
std::filesystem::path dist_places();

// Reads a script file; a file that cannot be read or parsed gives the error text in `error`.
ScriptParse load_play_script(const std::filesystem::path& file);

}  // namespace brennic::game::testing
