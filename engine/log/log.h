#pragma once
// Logging set-up. Our loggers are named "brennic" or "brennic::<module>";
// everything else (third-party output) is filtered separately.
#include <memory>
#include <string>
#include <string_view>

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

}  // namespace brennic::log
