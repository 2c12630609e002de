#pragma once
// A private X server (Xvfb) for tests that open real windows.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace brennic::testing {

// The Xvfb program on the PATH, or empty.
inline std::string find_xvfb() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// An X server on a free display number for the length of one test; stopped (and reaped) by the
// destructor. Tests run in parallel, so a number is ours only once its lock file names our server.
class XServer {
public:
    // `screen` as Xvfb takes it: width x height x depth.
    bool start(const std::string& screen = "1280x720x24") {
        const std::string binary = find_xvfb();
        if (binary.empty()) return false;
        for (int n = 90; n < 300; ++n) {
            // Appended rather than concatenated: GCC 12 at -O3 reports a false overflow on ":" + number.
            const std::string number = std::to_string(n);
            std::string socket = "/tmp/.X11-unix/X";
            socket += number;
            std::string lock = "/tmp/.X";
            lock += number;
            lock += "-lock";
            if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
            std::string display = ":";
            display += number;
            std::vector<std::string> args = {binary, display, "-screen", "0", screen, "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0) return false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline) {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = 0;  // lost a race for this number; try the next
                    break;
                }
                if (std::filesystem::exists(socket) && lock_owner(lock) == pid_) {
                    display_ = display;
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            stop();
        }
        return false;
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }
    ~XServer() { stop(); }
    // From another thread: ends the server without reaping it (the destructor does that).
    void kill_now() const {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    const std::string& display() const { return display_; }

private:
    // The process id a lock file holds (the server writes it as text), or -1.
    static pid_t lock_owner(const std::string& lock) {
        std::ifstream in(lock);
        long pid = -1;
        if (!(in >> pid)) return -1;
        return static_cast<pid_t>(pid);
    }

    pid_t pid_ = 0;
    std::string display_;
};

}  // namespace brennic::testing
