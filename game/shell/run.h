#pragma once
// The whole program: command line, loading, the window and the frame loop, and the save at exit.
#include <iosfwd>

namespace brennic::game {

// Returns the process's exit status: 0 after a normal run; 1 when the program was stopped (the
// message is then the last line on `err`, printed once the application and with it the saving
// resources are gone) or when a save at exit failed; the parser's status for help, version and
// usage errors. Start-up progress lines go to `err`, help and version to `out`.
int run_game(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace brennic::game
