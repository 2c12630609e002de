#pragma once
// The logging facade every library of ours writes through (spdlog underneath). Our loggers are
// named "brennic" or "brennic::<module>"; everything else (third-party output) is filtered
// separately, so the filter and --debug-messages quiet or show every line alike.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace brennic::log {

enum class Level { Trace, Debug, Info, Warn, Error, Off };

inline constexpr std::string_view kDefaultFilter = "warn,brennic=debug";

// Filter directives "level,prefix=level,...": a logger takes the level of the
// longest prefix naming it (whole "::" segments), else the bare level; the base
// level (Info, or Debug with --debug-messages) is a floor for every logger.
Level level_for(std::string_view logger, std::string_view filter, Level base);

// Sets the filter and base level for existing and future loggers.
void init(Level base, std::string_view filter = kDefaultFilter);

// Our logger of this name, created on first use with the stderr sink.
std::shared_ptr<spdlog::logger> get(const std::string& name);

// Writes one line at `level` to our logger `logger`.
void write(Level level, std::string_view message, const std::string& logger = "brennic");
inline void trace(std::string_view m) { write(Level::Trace, m); }
inline void debug(std::string_view m) { write(Level::Debug, m); }
inline void info(std::string_view m) { write(Level::Info, m); }
inline void warn(std::string_view m) { write(Level::Warn, m); }
inline void error(std::string_view m) { write(Level::Error, m); }

// Whether a line at `level` to `logger` would be shown, for messages costly to build.
bool enabled(Level level, const std::string& logger = "brennic");

// Collects the text of every line our loggers write while it lives, whatever the filter (tests
// read diagnostics through it). Lines still go to standard error as usual.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const;
    std::string text() const;  // every line, each ended by '\n'

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The same as a start and stop pair, for tests written in that shape: take_capture() ends what
// start_capture() began and gives its text.
void start_capture();
std::string take_capture();

}  // namespace brennic::log
