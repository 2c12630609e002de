/*
 * The signal handler only sets a flag; a FrameEnd hook polls it and asks the world to exit, so no
 * exit work runs inside a signal handler.
 */
#include "engine/platform/exit_signal.h"

#include <csignal>

#include "engine/ecs/app.h"

namespace brennic::platform {

namespace {
volatile std::sig_atomic_t received = 0;

void on_signal(int) { received = 1; }
}  // namespace

void install_exit_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND works per signal: after a SIGINT, a first SIGTERM is still caught. SA_RESTART
    // lets interrupted system calls resume.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool exit_signal_received() { return received != 0; }

void clear_exit_signal() { received = 0; }

namespace {
struct ExitSignalsAdded {};
}  // namespace

void add_exit_signals(ecs::App& app) {
    if (app.world().contains_resource<ExitSignalsAdded>()) return;
    app.world().init_resource<ExitSignalsAdded>();
    install_exit_signal_handlers();
    app.add_hook(ecs::Hook::FrameEnd, [](ecs::World& w) {
        if (exit_signal_received()) w.request_exit();
    });
}

}  // namespace brennic::platform
