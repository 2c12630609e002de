#pragma once
// The whole program: command line, loading, the window and the frame loop, and the save at exit.
#include <functional>
#include <iosfwd>

namespace brennic::ecs {
class App;
}
namespace brennic::platform {
class Window;
}

namespace brennic::game {

// Called with the built application and its window just before the frame loop starts, for a
// caller that drives the game from outside (a test harness adds its own systems here). The window
// outlives the application.
using BeforeLoop = std::function<void(ecs::App&, platform::Window&)>;

// Returns the process's exit status: 0 after a normal run; 1 when the program was stopped (the
// message is then the last line on `err`, printed once the application and with it the saving
// resources are gone) or when a save at exit failed; the parser's status for help, version and
// usage errors. Start-up progress lines go to `err`, help and version to `out`.
int run_game(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
             const BeforeLoop& before_loop = {});

}  // namespace brennic::game
