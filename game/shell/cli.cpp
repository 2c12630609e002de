/*
 * Turns the argument list into either a filled Cli or an exit status. Flags write straight into
 * the Cli, while options that take a value go through local strings and are copied over only when
 * they were given. Help, version and usage errors leave the parser as exceptions and are all
 * answered in one catch block, so the code after it runs only for a command line that starts the
 * game.
 */
#include "game/shell/cli.h"

#include <ostream>

#include <CLI/CLI.hpp>

#include "game/version.h"

namespace brennic::game {

CliParse parse_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("", "brennic-game");
    app.set_version_flag("-V,--version", std::string("brennic-game ") + game_version());

    Cli cli;
    // The parser keeps references to these strings and fills them during parse, so they must
    // outlive that call.
    std::string warp, config, user_data, dist_data;
    auto* start_at = app.add_option("--start-at", warp, "wordified position of a structure to start at")
                         ->type_name("WARP");
    auto* config_opt = app.add_option("--config", config,
                                      "path to the user's config file (also includes remembered places)")
                           ->type_name("CONFIG");
    auto* user_opt = app.add_option("--user-data", user_data,
                                    "path to a directory for user place information (if not supplied, a suitable "
                                    "user data dir will be used)")
                         ->type_name("USER_DATA");
    auto* dist_opt = app.add_option("--dist-data", dist_data,
                                    "path to a directory for place information supplied by the distribution (or "
                                    "perhaps by a fork)")
                         ->type_name("DIST_DATA");
    // A flag takes no value: "--windowed=no" is a usage error, not a way to turn it off.
    app.add_flag("--debug-fps", cli.debug_fps)->disable_flag_override();
    app.add_flag("--debug-physics", cli.debug_physics)->disable_flag_override();
    app.add_flag("--debug-messages", cli.debug_messages)->disable_flag_override();
    app.add_flag("--no-vsync", cli.no_vsync)->disable_flag_override();
    app.add_flag("--windowed", cli.windowed)->disable_flag_override();
    // A repeated option is a usage error; neither the first nor the last value silently wins.
    for (CLI::Option* o : {start_at, config_opt, user_opt, dist_opt}) o->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    // An empty path names no file or folder.
    const CLI::Validator not_empty([](std::string& s) { return s.empty() ? std::string("the path is empty") : ""; }, "");
    for (CLI::Option* o : {config_opt, user_opt, dist_opt}) o->check(not_empty);

    try {
        // CLI11 throws for help and version too, so reaching the catch does not by itself mean
        // failure.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the text to the fitting stream and returns the parser's own code, zero for
        // help and version. The various nonzero codes are folded into 2.
        const int status = app.exit(e, out, err);
        return {std::nullopt, status == 0 ? 0 : 2};
    }
    // count() tells an option that was given from one left out, which the string alone cannot do.
    // It is meaningful only after parse.
    if (start_at->count()) cli.warp = warp;
    if (config_opt->count()) cli.config = config;
    if (user_opt->count()) cli.user_data = user_data;
    if (dist_opt->count()) cli.dist_data = dist_data;
    return {cli, 0};
}

}  // namespace brennic::game
