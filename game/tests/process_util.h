/*
 * Starts a program with a changed environment, collects its output in files and keeps temporary
 * folders for it. The child writes straight to two files, so its output can be read by path while
 * it runs and after it has ended. The process id is the shared state: it is above zero only while
 * there is a child still to be reaped, and both waiting methods set it to zero once they have
 * collected the exit. A child still unreaped when its object goes away is killed.
 */
#pragma once
// Running the built brennic-game from a test: a child process with its own environment, its
// output in files, and an X server of its own where a window is wanted.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/platform/tests/x_server.h"

extern char** environ;

namespace brennic::game::testing {

namespace fs = std::filesystem;

// The game binary beside this test program.
inline fs::path game_binary() { return fs::read_symlink("/proc/self/exe").parent_path() / "brennic-game"; }

// A file that can't be opened gives an empty string, not an error.
inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder, removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter separates
        // folders within one: tag "a" in process 4711 gives brennic-a-4711-0, then
        // brennic-a-4711-1 for the next folder.
        path_ = fs::temp_directory_path() /
                ("brennic-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids get reused, so a folder left by an earlier run may bear this name.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken away rights on the folder, which would stop its removal. The error
        // code keeps a failure from throwing out of the destructor.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Environment changes: a value sets the variable, none removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

class Child {
public:
    // `args` must not be empty: its first entry is the path of the program, used as given without
    // a PATH search.
    Child(const std::vector<std::string>& args, const EnvChanges& env, const fs::path& out, const fs::path& err)
        : out_(out), err_(err) {
        std::map<std::string, std::string> vars;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            // Splits at the first '=', so A=b=c gives A the value b=c.
            const size_t eq = kv.find('=');
            if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        for (const auto& [k, v] : env) {
            if (v) vars[k] = *v;
            else vars.erase(k);
        }
        std::vector<std::string> envs;
        for (const auto& [k, v] : vars) envs.push_back(k + "=" + v);
        std::vector<char*> envp, argv;
        // Pointers are taken only when `envs` is complete, as a growing vector would move its
        // strings.
        for (auto& s : envs) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> a = args;
        for (auto& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The call returns an error number on failure; zero in `pid_` then makes started() false.
        if (posix_spawn(&pid_, a[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        // The guard matters, since kill with process id 0 would signal the test's own process
        // group.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    void signal(int sig) const {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // The exit status (128 + n for a signal n), or none when it is still running at the deadline.
    std::optional<int> wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = 0;
                // A child ended by SIGKILL, signal 9, gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    // Waits until standard error holds `text`; false when the process ends or time runs out first.
    bool wait_for_err(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (err().find(text) != std::string::npos) return true;
            int status = 0;
            if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child can be reaped only once, so after this its status comes from exited(),
                // and wait() returns none.
                pid_ = 0;
                exited_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                // Reads again, because the text may have been written between the last look and
                // the exit.
                return err().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::optional<int> exited() const { return exited_; }
    std::string out() const { return read_text(out_); }
    std::string err() const { return read_text(err_); }

private:
    pid_t pid_ = 0;
    std::optional<int> exited_;
    fs::path out_, err_;
};

using brennic::testing::XServer;
using brennic::testing::find_xvfb;

}  // namespace brennic::game::testing
