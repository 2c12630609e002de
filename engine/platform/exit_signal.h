#pragma once

namespace brennic::platform {

// Turns SIGINT and SIGTERM into an exit request that the frame loop sees, so the normal exit path
// (and the save at exit) runs. A second signal of the same kind ends the process the default way.
void install_exit_signal_handlers();
bool exit_signal_received();
// For tests and for a loop that handled the request and goes on.
void clear_exit_signal();

}  // namespace brennic::platform
