// The command line of the built program: help, version, usage errors, every option, and the
// start target, each checked by its output and exit status. Run with no display at all, so a run
// that gets as far as the window says so ("Cannot open the window"); an early exit must not.
#include <gtest/gtest.h>

#include <fstream>

#include "game/shell/start.h"
#include "game/tests/process_util.h"
#include "world/geography/config.h"
#include "world/geography/geography.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::TempDir;

// Printed when a run gets past every early stop and tries to open its window, so the tests look
// for it to prove a full start and for its absence to prove an early exit.
constexpr const char* kNoWindow = "Cannot open the window";

// The status stays -1 when the child has not ended in time. No test expects -1, so a run that
// hangs shows up as a status mismatch.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the game in a fresh data folder with no display.
Outcome run(const TempDir& dir, std::vector<std::string> args) {
    // The program's path goes in front as argument zero. The list is taken by value, so the
    // table's own copy stays as written.
    args.insert(args.begin(), testing::game_binary().string());
    // Both display variables are dropped and SDL is held to x11, so the run cannot open a window
    // on the desktop of whoever runs the tests. The data and home folders point into the test's
    // own folder, which keeps the player's real configuration out of it.
    Child child(args,
                {{"XDG_DATA_HOME", (dir / "xdg").string()},
                 {"HOME", (dir / "home").string()},
                 {"DISPLAY", std::nullopt},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"SDL_VIDEODRIVER", "x11"}},
                dir / "out.txt", dir / "err.txt");
    EXPECT_TRUE(child.started());
    Outcome r;
    // The wait comes before the output is read, so the texts are those of a finished run. It is
    // limited to 60 seconds.
    r.status = child.wait(std::chrono::seconds(60)).value_or(-1);
    r.out = child.out();
    r.err = child.err();
    return r;
}

// The text must be a valid address, since the result is dereferenced without a check.
Address latin(std::string_view text) { return *Address::from_latin(text); }

// A user tree in which the start room is named.
void write_named_place(const fs::path& user, const std::string& name) {
    // The file's place in the tree is derived from the address by the same Geography functions the
    // world uses, so the test does not spell out a folder layout. The implicit_some line lets the
    // optional name be written as a bare string.
    const Address room = latin(kStartAddress);
    const fs::path file = user / Geography::relative_file_path(Geography::file_key(room));
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a run reads it.
    std::ofstream(file) << "#![enable(implicit_some)]\n(\n    places: {\n        \"" << kStartAddress
                        << "\": (\n            name: \"" << name << "\",\n        ),\n    },\n)\n";
}

// One command line and what it must give. Status 0 is for help and version, 2 for usage errors,
// and 1 for a run that stops later, including at the missing display. Setting window to true
// checks nothing by itself: such a case must also list kNoWindow among its stderr texts.
struct Case {
    std::string what;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;  // texts stdout holds (empty: stdout is empty)
    std::vector<std::string> err;  // texts stderr holds, in this order
    bool window;                   // got as far as opening the window
};

TEST(CommandLine, TableOfCommandLines) {
    // A room subdivision of the start address still reads as an address, but no place can be
    // derived from it, so it gets past recognition and fails at the later step.
    const std::string unlocatable = latin(kStartAddress).subdivide(Division::Room, 1).to_latin();
    const std::string start_debug = latin(kStartAddress).to_debug();
    const std::string start(kStartAddress);
    // Cells are given in hexadecimal: 80000000 is 2147483648, which is how the requested target
    // prints it. They count as a destination only with --debug-messages; without it the same text
    // is not recognised.
    const std::vector<Case> cases = {
        {"help", {"--help"}, 0,
         {"Usage: ", "--start-at WARP", "wordified position of a structure to start at", "--config CONFIG",
          "path to the user's config file (also includes remembered places)", "--user-data USER_DATA",
          "--dist-data DIST_DATA", "--debug-fps", "--debug-physics", "--debug-messages", "--no-vsync", "--windowed",
          "--version"},
         {},
         false},
        {"version", {"--version"}, 0, {"brennic-game 0.27.0\n"}, {}, false},
        {"unknown option", {"--fly"}, 2, {}, {"--fly"}, false},
        {"positional argument", {"somewhere"}, 2, {}, {"somewhere"}, false},
        {"short form of a long option", {"-w"}, 2, {}, {"-w"}, false},
        {"missing value", {"--start-at"}, 2, {}, {"--start-at"}, false},
        {"flag with a value", {"--windowed=no"}, 2, {}, {"windowed"}, false},
        {"empty config path", {"--config", ""}, 2, {}, {"--config", "the path is empty"}, false},
        {"empty user data path", {"--user-data="}, 2, {}, {"--user-data"}, false},
        {"empty dist data path", {"--dist-data", ""}, 2, {}, {"--dist-data", "the path is empty"}, false},
        {"start twice", {"--start-at", start, "--start-at", start}, 2, {}, {"--start-at"}, false},
        {"no start", {}, 1, {}, {"Loading user world data from \"", "Loading dist world data from \"",
                                 "Requested target None at ", "\nStarting at ", kNoWindow}, true},
        {"every flag", {"--debug-fps", "--debug-physics", "--debug-messages", "--no-vsync", "--windowed"}, 1, {},
         {"Requested target None at ", kNoWindow}, true},
        {"start by address", {"--start-at", start}, 1, {},
         {"Starting at " + start_debug + "\n", "Requested target Structure((", kNoWindow}, true},
        {"start by name", {"--start-at", "Home Sweet"}, 1, {},
         {"Starting at " + start_debug + "\n", "Requested target Structure((", kNoWindow}, true},
        {"start by cell", {"--debug-messages", "--start-at", "80000000,80000000"}, 1, {},
         {"Starting at 80000000,80000000\n", "Requested target Position((2147483648, 2147483648)) at 80000000,80000000\n",
          kNoWindow},
         true},
        {"cell without --debug-messages", {"--start-at", "80000000,80000000"}, 1, {},
         {"Supplied destination \"80000000,80000000\" was not recognized\n"}, false},
        {"not recognised", {"--start-at", "over the hills"}, 1, {},
         {"Supplied destination \"over the hills\" was not recognized\n"}, false},
        {"cannot be located", {"--start-at", unlocatable}, 1, {},
         {"Couldn't derive a path from " + latin(unlocatable).to_debug() + "\n"}, false},
        {"no grove near the cell", {"--debug-messages", "--start-at", "0,0"}, 1, {},
         {"Starting at 0,0\n", "No suitable start point near the supplied location\n"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no case sees a configuration or world file left by the
        // one before.
        TempDir dir("cli");
        // This is the default user data folder under the XDG_DATA_HOME that run() sets, so "Home
        // Sweet" is found without --user-data.
        write_named_place(dir / "xdg" / "brennic-0" / "world", "Home Sweet");
        const Outcome r = run(dir, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        }
        for (const std::string& text : c.out) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        // The search position moves past each match, so the texts must come in the listed order
        // and cannot overlap. After a miss it stays put, and the remaining texts are still looked
        // for from the last match.
        size_t at = 0;
        for (const std::string& text : c.err) {
            const size_t found = r.err.find(text, at);
            EXPECT_NE(found, std::string::npos) << text << "\n" << r.err;
            if (found != std::string::npos) at = found + text.size();
        }
        if (!c.window) {
            EXPECT_EQ(r.err.find(kNoWindow), std::string::npos) << r.err;
        }
        if (c.status != 2 && c.status != 0) {
            // The stopping message is the last line.
            ASSERT_FALSE(r.err.empty());
            // Calling back() on an empty string is undefined, which is why the check above is an
            // ASSERT. If it fails, it ends the whole table, not just this case.
            EXPECT_EQ(r.err.back(), '\n');
        }
        // Help and version write to stdout alone, usage errors to stderr alone. For status 0 this
        // is the one check that stderr stays silent.
        if (c.status == 0 || c.status == 2) {
            EXPECT_EQ(c.status == 0 ? r.err : r.out, "");
        }
    }
}

// The blocks share one folder, so files from earlier runs are still there in later ones.
TEST(CommandLine, DataPathsAndConfigOptions) {
    TempDir dir("cli-paths");
    const fs::path bad_tree = dir / "bad";
    fs::create_directories(bad_tree / "fispmeb");
    // The map is never closed, so the tree exists but its file cannot be parsed.
    std::ofstream(bad_tree / "fispmeb" / "blefrogoi.ron") << "#![enable(implicit_some)]\n( places: { oops";
    const fs::path good_tree = dir / "good";
    write_named_place(good_tree, "Over Here");
    const fs::path config = dir / "mine.ron";
    std::ofstream(config) << "#![enable(implicit_some)]\n(addresses: [(address: \"fispmeb-blefrogo\", note: \"kept\")])\n";
    const fs::path broken_config = dir / "broken.ron";
    const std::string broken_text = "(addresses: [ this is not a configuration";
    // The text is kept in a variable so it can be compared with the file after the run.
    std::ofstream(broken_config) << broken_text;

    {
        SCOPED_TRACE("user data that is no world data");
        const Outcome r = run(dir, {"--user-data", bad_tree.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Loading user world data from \"" + bad_tree.string() + "\"\n"), std::string::npos);
        EXPECT_NE(r.err.find("Error loading user world data: "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(kNoWindow), std::string::npos);
    }
    {
        SCOPED_TRACE("dist data that is no world data");
        const Outcome r = run(dir, {"--dist-data", bad_tree.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Error loading dist world data: "), std::string::npos) << r.err;
    }
    {
        SCOPED_TRACE("good trees: the user's name is found");
        // The dist folder named here does not exist, yet the run must reach the window: a missing
        // dist tree is no error, unlike a malformed one. The name can then come only from the user
        // tree.
        const Outcome r = run(dir, {"--user-data", good_tree.string(), "--dist-data", bad_tree.string() + "-missing",
                                "--start-at", "Over Here"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Starting at " + latin(kStartAddress).to_debug()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(kNoWindow), std::string::npos) << r.err;
    }
    {
        SCOPED_TRACE("a configuration that cannot be read is left alone");
        const Outcome r = run(dir, {"--config", broken_config.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Error reading config file: "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(kNoWindow), std::string::npos);
        EXPECT_EQ(testing::read_text(broken_config), broken_text);
    }
    // Root can read a file whatever its permission bits say, so under root the run would not fail
    // as expected.
    if (::geteuid() != 0) {
        SCOPED_TRACE("a configuration the player may not read");
        const fs::path locked = dir / "locked.ron";
        std::ofstream(locked) << "(addresses: [])";
        fs::permissions(locked, fs::perms::none);
        const Outcome r = run(dir, {"--config", locked.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Error reading config file: "), std::string::npos) << r.err;
        // Permissions are given back before the comparison, because the test itself could not read
        // the file otherwise.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(testing::read_text(locked), "(addresses: [])");
    }
    {
        SCOPED_TRACE("a folder where the configuration should be");
        const Outcome r = run(dir, {"--config", (dir / "good").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Error reading config file: "), std::string::npos) << r.err;
        // The folder must not have been replaced by a newly written configuration file.
        EXPECT_TRUE(fs::is_directory(dir / "good"));
    }
    {
        SCOPED_TRACE("a readable configuration is read and written back in place");
        // Earlier runs in this folder may have left a configuration at the default path. Removing
        // it makes the last check of this block speak for this run alone; removing a file that is
        // not there does no harm.
        fs::remove(dir / "xdg" / "brennic-0" / "config.ron");
        const Outcome r = run(dir, {"--config", config.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(kNoWindow), std::string::npos) << r.err;
        const auto [read, from] = Config::load(config);
        ASSERT_EQ(read.addresses.size(), 1u);
        EXPECT_EQ(read.addresses[0].note, "kept");
        EXPECT_FALSE(fs::exists(dir / "xdg" / "brennic-0" / "config.ron"));
    }
}

}  // namespace
}  // namespace brennic::game
