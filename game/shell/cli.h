#pragma once
// The command line of brennic-game.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace brennic::game {

struct Cli {
    std::optional<std::string> warp;  // --start-at
    bool debug_fps = false;           // accepted; changes nothing
    bool debug_physics = false;
    bool debug_messages = false;
    bool no_vsync = false;
    bool windowed = false;
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> user_data;
    std::optional<std::filesystem::path> dist_data;
};

// The parsed command line, or the status to end with when the parser already answered: help and
// version (written to `out`, status 0) or a usage error (the parser's message on `err`, status 2).
struct CliParse {
    std::optional<Cli> cli;
    int status = 0;
};
CliParse parse_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace brennic::game
