#pragma once

namespace brennic::ecs {
class App;
}

namespace brennic::platform {

// SIGINT and SIGTERM become an exit request that the frame loop sees, so the normal exit path
// (and the save at exit) runs. A second signal of the same kind ends the process the default way.
void install_exit_signal_handlers();
bool exit_signal_received();
// For tests and for a loop that handled the request and goes on.
void clear_exit_signal();

// Installs the handlers and turns a received signal into the app's one exit request
// (World::request_exit, the same as the quit action and a closed window) at the end of the frame
// it arrives in. Once per app.
void add_exit_signals(ecs::App& app);

}  // namespace brennic::platform
