/*
 * Checks how the player's configuration is kept on disk and how its in-memory parts behave: the
 * address book, the learned knowledge and the puzzle secrets. The file tests work in temporary
 * directories and follow the program's own order: load a path, change the result, save to the path
 * that load returned, load again. Log output is captured around loads, saves and puzzle changes,
 * either to check it or to keep the test output quiet. A missing file yields the initial
 * configuration, while something present but unusable throws Fatal and is left as it was. Later
 * tests fix lookup rules and make the saved text independent of insertion order.
 */
#include "core/log.h"
#include "world/util/tests/world_test_util.h"
#include "world/geography/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/fatal.h"
#include "core/file.h"
#include "world/geography/geography.h"
#include "world/geography/tests/geography_test_util.h"

namespace brennic {
namespace {

namespace fs = std::filesystem;

// The common prefix of the places used here. It also serves as a Lineage address, so rooms built
// from it lie below that lineage.
const char* kSettlement = "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok";

// A name that does not parse is recorded as a failure, but the test runs on with a default Address
// instead of reading an empty optional.
Address at(const std::string& latin) {
    const auto a = Address::from_latin(latin);
    EXPECT_TRUE(a) << latin;
    return a.value_or(Address{});
}
Address room(const std::string& tail) { return at(std::string(kSettlement) + "-" + tail); }

using test::TempDir;

std::string slurp(const fs::path& p) { return read_file(p, {}); }

TEST(ConfigTest, RoundTripFromTheInitialConfiguration) {
    TempDir dir;
    const fs::path path = dir.path() / "nested" / "config.ron";

    // Nothing exists at the path yet, so this load takes the fallback: it returns the requested
    // path, logs no loading line and yields the initial configuration with its remembered places.
    log::start_capture();
    auto [config, used] = Config::load(path);
    const std::string out = log::take_capture();
    EXPECT_EQ(used, path);
    EXPECT_EQ(out.find("Loading config from"), std::string::npos);
    ASSERT_FALSE(config.addresses.empty()) << "the initial configuration remembers a place or two";

    Geography geography;
    // The puzzle place needs a stored solution for letter A, because the secrets are matched
    // against the geography when they are unlocked below and when they are queried after the
    // reload.
    const Address puzzle_place = room("zawugnapew-taveszsey");
    geography.set(puzzle_place, [](Place& p) { p.solutions[Puzzle::A] = Solution::Jaunt{}; });

    // One entry has a note and the other has none but is marked deleted, so both optional parts of
    // an address book item pass through the file.
    config.add_address(room("frevumbow-dludupok"), "a friend");
    config.add_address(room("glandhitaw-knojipok"), std::nullopt);
    config.addresses.back().deleted = true;
    const Lineage family{at(kSettlement)};
    config.knowledge.add(Expertise::Storyteller{"moths", 0}, family, room("frevumbow-dludupok"));
    config.knowledge.add(Expertise::Architect{"library"}, family, puzzle_place);
    log::start_capture();
    config.secrets.push(puzzle_place, Puzzle::A, room("frevumbow-dludupok"), "Wander far");
    config.secrets.push(room("frevumbow-pyosfisf"), Puzzle::C, puzzle_place, "Say the word");
    // The Jaunt solves only the first of the two puzzles pushed. One secret ends up unlocked and
    // the other stays current, so both lists have content to save.
    const auto outcome = config.secrets.unlock_current(geography, std::nullopt, Solution::Jaunt{});
    log::take_capture();
    ASSERT_EQ(outcome.revealed.size(), 1u);
    ASSERT_EQ(config.secrets.unlocked.size(), 1u);
    ASSERT_EQ(config.secrets.current.size(), 1u);

    log::start_capture();
    // save returns nullopt on success and the reason as text on failure. The nested directory was
    // not made by this test, so the save has to work without that preparation.
    EXPECT_EQ(config.save(used), std::nullopt);
    EXPECT_NE(log::take_capture().find("Saving config to \""), std::string::npos);

    log::start_capture();
    // This time the file exists, so the loading line appears and the whole configuration must
    // compare equal to the one saved.
    auto [back, back_path] = Config::load(used);
    EXPECT_NE(log::take_capture().find("Loading config from \""), std::string::npos);
    EXPECT_EQ(back_path, used);
    EXPECT_EQ(back, config);
    EXPECT_TRUE(back.secrets.is_unlocked(geography, puzzle_place, Puzzle::A));
}

TEST(ConfigTest, StoredForm) {
    // With everything at its default no field is written, and only the header and an empty record
    // remain.
    EXPECT_EQ(ron::to_string_pretty(Config{}), "#![enable(implicit_some)]\n()");

    Config c;
    // A note that is absent and a deleted flag that is false are both left out, so a plain entry
    // stores just its address.
    c.add_address(room("frevumbow-dludupok"), std::nullopt);
    EXPECT_EQ(ron::to_string_pretty(c), std::string("#![enable(implicit_some)]\n(\n    addresses: [\n        (\n"
                                                    "            address: \"") +
                                           kSettlement + "-frevumbow-dludupok\",\n        ),\n    ],\n)");

    // Unknown fields are skipped; the record name may be given.
    const Config read = ron::from_str<Config>(
        "#![enable(implicit_some)]\nConfig(adresses: [], addresses: [(address: \"" + std::string(kSettlement) +
        "\", deleted: true, note: \"n\", colour: 3)])");
    // The misspelt adresses counts as an unknown field and does not clash with addresses. The bare
    // "n" is accepted for an optional note because the header enables implicit_some.
    ASSERT_EQ(read.addresses.size(), 1u);
    EXPECT_TRUE(read.addresses[0].deleted);
    EXPECT_EQ(read.addresses[0].note, "n");

    // Three refusals: an entry without its required address, an address that does not parse, and a
    // field given twice. None of them is repaired or skipped.
    EXPECT_THROW(ron::from_str<Config>("(addresses: [(note: \"x\")])"), ron::Error);
    EXPECT_THROW(ron::from_str<Config>("(addresses: [(address: \"not an address at all\")])"), ron::Error);
    EXPECT_THROW(ron::from_str<Config>("(addresses: [], addresses: [])"), ron::Error);
}

// Puzzles in progress must survive a restart even before anything is unlocked.
TEST(ConfigTest, CurrentPuzzlesWithoutUnlocksAreSaved) {
    // The case at risk is a secrets record with an empty unlocked map. Leaving out the whole
    // record because that map is empty would lose the current puzzles.
    Config c;
    log::start_capture();
    c.secrets.push(room("frevumbow-pyosfisf"), Puzzle::B, room("frevumbow-dludupok"), "Find the grove");
    log::take_capture();
    const std::string text = ron::to_string_pretty(c);
    EXPECT_NE(text.find("secrets:"), std::string::npos);
    // Only the empty map is left out; the record around it stays because of its current entry.
    EXPECT_EQ(text.find("unlocked"), std::string::npos);
    const Config back = ron::from_str<Config>(text);
    EXPECT_EQ(back, c);
    ASSERT_EQ(back.secrets.get_current().size(), 1u);
    // The third element of a current entry is the text that was given to push.
    EXPECT_EQ(std::get<2>(back.secrets.get_current()[0]), "Find the grove");
}

TEST(ConfigTest, BrokenConfigFileStopsWithoutTouchingIt) {
    TempDir dir;
    const fs::path path = dir.path() / "config.ron";
    {
        // The stream is a temporary that closes at the end of this statement, so the truncated
        // text is on disk before the load starts.
        std::ofstream(path) << "(addresses: [(address: ";
    }
    log::start_capture();
    // Falling back here would be harmful: the next save would overwrite a file that its owner
    // could still mend. So the load throws, and the message names the file.
    try {
        (void)Config::load(path);
        ADD_FAILURE() << "a broken file must stop the program";
    } catch (const Fatal& e) {
        EXPECT_NE(std::string(e.what()).find("config.ron"), std::string::npos) << e.what();
    }
    log::take_capture();
    EXPECT_EQ(slurp(path), "(addresses: [(address: ");
}

TEST(ConfigTest, ConfigThatCannotBeReadStopsInsteadOfFallingBack) {
    TempDir dir;
    // A directory where the file should be: it exists, so the initial configuration must not
    // take its place.
    const fs::path path = dir.path() / "config.ron";
    fs::create_directories(path);
    log::start_capture();
    EXPECT_THROW((void)Config::load(path), Fatal);
    log::take_capture();
    // The folder must not have been removed or replaced on the way to the exception.
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(ConfigTest, AnythingButAMissingFileStopsTheProgramNamingThePath) {
    // One thing that can stand at the config path: make puts it there, and reason is the part of
    // the message that tells this refusal from the others.
    struct Case {
        const char* name;
        void (*make)(const fs::path& path);
        const char* reason;  // in the message, after the path
    };
    // The FIFO and the device link also guard against hanging. Opening a FIFO for reading waits
    // for a writer, and /dev/zero never ends, so the kind of file has to be checked before any
    // content is read.
    const Case cases[] = {
        {"a folder", [](const fs::path& path) { fs::create_directories(path); }, "it is a folder"},
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "it is not a regular file"},
        {"a link to a device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
         "it is not a regular file"},
        {"far above any real config",
         [](const fs::path& path) {
             // The braces matter: with parentheses this statement would declare a variable called
             // path instead of creating an empty file there.
             std::ofstream{path};
             // One byte over the limit is the smallest size that has to be refused.
             fs::resize_file(path, kConfigFileLimit + 1);  // sparse
         },
         "it is larger than"},
        {"no permission to read",
         [](const fs::path& path) {
             std::ofstream{path} << "()";
             fs::permissions(path, fs::perms::none);
         },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir.path() / "config.ron";
        c.make(path);
        struct stat before {};
        // An ASSERT that fails inside a make function leaves only that function. This check then
        // ends the test if nothing was created. lstat looks at the link itself and not at the
        // device behind it.
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        std::string message;
        {
            // Root can read a file whatever its permission bits say, so the unreadable case means
            // something only without those privileges. The block limits how long they are dropped,
            // and message is declared outside it so that it can be checked afterwards.
            test::Unprivileged as_nobody(dir.path());
            // GTEST_SKIP returns from the whole test, not just from this round of the loop.
            if (!as_nobody.ok()) GTEST_SKIP() << "cannot drop root's privileges here";
            log::Capture quiet;
            try {
                (void)Config::load(path);
                ADD_FAILURE() << "only a missing file falls back to the initial configuration";
            } catch (const Fatal& e) {
                message = e.what();
            }
        }
        EXPECT_NE(message.find("\"" + path.string() + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        // An unchanged mode rules out a chmod, and an unchanged inode rules out a new file having
        // been renamed over the old one.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

TEST(ConfigTest, ANewConfigIsPrivate) {
    TempDir dir;
    const fs::path path = dir.path() / "new" / "config.ron";
    log::Capture quiet;
    ASSERT_EQ(Config{}.save(path), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask strips the file type and keeps the permission and special bits, so exactly read and
    // write for the owner must be set and nothing else.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ConfigTest, AConfigThatIsALinkIsReadThroughItAndSavedBesideItsTarget) {
    TempDir dir;
    const fs::path dotfiles = dir.path() / "dotfiles";
    const fs::path target = dotfiles / "brennic.ron";
    const fs::path link = dir.path() / "data" / "config.ron";
    fs::create_directories(dotfiles);
    fs::create_directories(link.parent_path());
    Config kept;
    kept.add_address(room("frevumbow-dludupok"), "from the dotfiles");
    { std::ofstream(target) << ron::to_string_pretty(kept); }
    // These bits are 0640, deliberately unlike the 0600 of a new config. A save that created a
    // fresh file without carrying the bits over would be noticed.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A relative link is resolved from the directory that holds it, so the path is worked out from
    // data and not from the working directory. It comes to ../dotfiles/brennic.ron.
    fs::create_symlink(fs::relative(target, link.parent_path()), link);

    log::Capture quiet;
    auto [config, used] = Config::load(link);
    EXPECT_EQ(config, kept);
    // load reports the link and not its target, so the save below is given the link and has to
    // find the target itself.
    EXPECT_EQ(used, link);
    config.add_address(room("frevumbow-pyosfisf"), "learned this run");
    ASSERT_EQ(config.save(used), std::nullopt);

    // The link stays, the file it names holds the progress with its permission bits, and nothing
    // else appeared beside either of them.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::relative(target, link.parent_path()));
    EXPECT_EQ(Config::load(link).first, config);
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Lists everything below the temporary directory, so a leftover temporary file in either
    // folder breaks the comparison. Directory order is unspecified, hence the sort.
    std::vector<fs::path> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<fs::path>{link.parent_path(), link, dotfiles, target}));
}

TEST(ConfigTest, FailedSaveKeepsTheOldFileAndReportsIt) {
    TempDir dir;
    // A regular file is used as if it were a directory. Nothing can be created below it, whatever
    // the user's privileges, so the save is bound to fail.
    const fs::path blocker = dir.path() / "file";
    { std::ofstream(blocker) << "x"; }
    Config c;
    c.add_address(room("frevumbow-dludupok"), "kept");

    // Captures are paired: two starts need two takes. The error line is looked for in the text of
    // the first take.
    log::start_capture();
    log::start_capture();
    const auto error = c.save(blocker / "config.ron");
    const std::string err = log::take_capture();
    log::take_capture();
    ASSERT_TRUE(error);
    EXPECT_NE(err.find("Couldn't save config to"), std::string::npos);

    // A save over an existing file that fails leaves the old content.
    const fs::path target = dir.path() / "config.ron";
    fs::create_directories(target / "busy");  // renaming a file over a non-empty directory fails
    log::start_capture();
    log::start_capture();
    // The save cannot replace the folder at the target path. It has to report that and leave the
    // contents of the folder alone.
    EXPECT_TRUE(c.save(target));
    log::take_capture();
    log::take_capture();
    EXPECT_TRUE(fs::is_directory(target / "busy"));

    // The root path names no file within a directory, so the save gives up with this reason before
    // writing.
    EXPECT_EQ(c.save(fs::path("/")), "Couldn't work out the directory to save config to");
    EXPECT_EQ(c.save(fs::path("")), "Couldn't work out the directory to save config to");
}

TEST(ConfigTest, AddAddress) {
    Config c;
    const Address a = room("frevumbow-dludupok");
    c.add_address(a, "first");
    // Adding a known address again makes no second entry, and an absent note does not erase the
    // one already there.
    c.add_address(a, std::nullopt);
    ASSERT_EQ(c.addresses.size(), 1u);
    EXPECT_EQ(c.addresses[0].note, "first");

    c.addresses[0].deleted = true;
    // A note that is given does replace the old one, while the deleted flag is left as it was.
    c.add_address(a, "second");
    ASSERT_EQ(c.addresses.size(), 1u);
    EXPECT_EQ(c.addresses[0].note, "second");
    EXPECT_TRUE(c.addresses[0].deleted) << "remembering a forgotten place keeps it forgotten";

    c.add_address(room("frevumbow-pyosfisf"), std::nullopt);
    ASSERT_EQ(c.addresses.size(), 2u);
    EXPECT_FALSE(c.addresses[1].deleted);
    EXPECT_EQ(c.addresses[1].note, std::nullopt);
}

TEST(ConfigTest, NextUndeletedAddress) {
    // The book is described only by its deleted flags, one per entry. step counts live entries,
    // and its sign gives the direction.
    struct Case {
        std::vector<bool> deleted;
        size_t index;
        int64_t step;
        std::optional<size_t> expected;
    };
    // In the first book entry 1 is deleted, so one step on from 0 passes it and lands on 2, and
    // one step back wraps round to 3. Step 5 asks for more than the two other live entries and
    // returns to the start. An index of 7 in a book of three counts as 1, and four steps from
    // there go 2, 0, 1, 2. The result is empty only if no live entry exists.
    const std::vector<Case> cases = {
        {{false, true, false, false}, 0, 1, 2},
        {{false, true, false, false}, 0, 2, 3},
        {{false, true, false, false}, 0, -1, 3},
        {{false, true, false, false}, 3, 1, 0},
        {{false, true, false, false}, 2, -1, 0},
        {{false, true, false, false}, 0, 5, 0},   // every other entry counted: back to the index
        {{false, true}, 0, 1, 0},
        {{false}, 0, -1, 0},
        {{true, false, true}, 0, 1, 1},           // a deleted index
        {{false, false, false}, 7, 1, 2},         // outside the book: from 7 mod 3 = 1
        {{false, false, false}, 7, 4, 2},         // and round again without end
        {{}, 0, 1, std::nullopt},                 // an empty book
        {{true, true}, 0, 1, std::nullopt},       // every entry forgotten
        {{true, true}, 5, -1, std::nullopt},
    };
    for (const Case& k : cases) {
        Config c;
        for (size_t i = 0; i < k.deleted.size(); ++i) {
            // Entries are pushed directly because add_address would merge them: they all share one
            // address, and only the flags matter here.
            c.addresses.push_back(AddressBookItem{room("frevumbow-dludupok"), k.deleted[i], std::nullopt});
        }
        EXPECT_EQ(c.next_undeleted_address(k.index, k.step), k.expected)
            << "entries " << k.deleted.size() << " index " << k.index << " step " << k.step;
    }
    Config one;
    one.addresses.push_back(AddressBookItem{room("frevumbow-dludupok"), false, std::nullopt});
    // A step of zero names no direction and is Fatal, even though a live entry is available.
    EXPECT_THROW((void)one.next_undeleted_address(0, 0), Fatal);
}

TEST(ConfigTest, KnowledgeRegister) {
    KnowledgeRegister k;
    const Lineage family{at(kSettlement)};
    const Lineage other{room("frevumbow-dludupok")};
    const Address here = room("zawugnapew-taveszsey");
    const Address there = room("zawugnapew-gowolphitaw");

    // The same family teaches two cycles' parts in different places. The lookup has to pick by
    // place, so part 1 is the answer for here although part 0 was learned first.
    k.add(Expertise::Storyteller{"moths", 0}, family, there);
    k.add(Expertise::Storyteller{"moths", 1}, family, here);
    EXPECT_EQ(k.learned_from(Profession::Storyteller, family, here), (Expertise::Storyteller{"moths", 1}));
    EXPECT_EQ(k.learned_from(Profession::Storyteller, other, here), std::nullopt);
    EXPECT_EQ(k.learned_from(Profession::Botanist, family, here), std::nullopt);

    // An expertise not learned from the lineage is passed over.
    k.add(Expertise::Storyteller{"moths", 2}, other, here);
    // Part 0 comes first and was learned at the right place, but from another lineage. The search
    // must go on past it to part 1 instead of stopping with nothing.
    KnowledgeRegister ordered;
    ordered.add(Expertise::Storyteller{"bats", 0}, other, here);
    ordered.add(Expertise::Storyteller{"bats", 1}, family, here);
    EXPECT_EQ(ordered.learned_from(Profession::Storyteller, family, here), (Expertise::Storyteller{"bats", 1}));

    EXPECT_TRUE(k.contains(Expertise::Storyteller{"moths", 2}));
    EXPECT_FALSE(k.contains(Expertise::Storyteller{"moths", 3}));
    EXPECT_FALSE(k.contains(Expertise::Architect{"moths"}));

    // Re-learning replaces the address; the order of first learning stays.
    k.add(Expertise::Storyteller{"moths", 0}, family, here);
    EXPECT_EQ(k.learned_from(Profession::Storyteller, family, here), (Expertise::Storyteller{"moths", 0}));
    const KnowledgeRegister back = ron::from_str<KnowledgeRegister>(ron::to_string_pretty(k));
    EXPECT_EQ(back, k);
    // Asking about a Botanist and an Architect above must not have left empty entries for those
    // professions.
    EXPECT_EQ(k.professions.size(), 1u);
}

TEST(ConfigTest, AProfessionGivenTwiceInTheKnowledgeMapKeepsOnlyTheLaterEntry) {
    const Lineage family{at(kSettlement)};
    const Address here = room("zawugnapew-taveszsey");
    const Address there = room("zawugnapew-gowolphitaw");
    // The map's entries as the writer lays them out, without the braces around them.
    auto entries_of = [](const KnowledgeRegister& k) {
        const std::string text = ron::to_string_pretty(k);
        const size_t open = text.find('{');
        return text.substr(open + 1, text.rfind('}') - open - 1);
    };
    // The two registers differ so that merging would show: part 0 is only in the earlier one, and
    // part 1 has a different address in each.
    KnowledgeRegister earlier, later;
    earlier.add(Expertise(Expertise::Storyteller{"moths", 0}), family, here);
    earlier.add(Expertise(Expertise::Storyteller{"moths", 1}), family, here);
    later.add(Expertise(Expertise::Storyteller{"moths", 1}), family, there);
    // Joining the two pieces gives one map with the Storyteller key twice. This works because the
    // writer ends each entry with a comma, the last one included.
    const KnowledgeRegister read = ron::from_str<KnowledgeRegister>("#![enable(implicit_some)]\n{" + entries_of(earlier) +
                                                                    entries_of(later) + "}");
    EXPECT_EQ(read, later);
    EXPECT_FALSE(read.contains(Expertise(Expertise::Storyteller{"moths", 0})));
}

TEST(ConfigTest, Paths) {
    // The value is copied before setenv, which may invalidate the pointer from getenv. After that,
    // old_xdg only tells whether the variable was set at all.
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const std::string saved = old_xdg ? old_xdg : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    EXPECT_EQ(config::local_path(), fs::path("/tmp/xdg-data/brennic-0/config.ron"));
    EXPECT_EQ(Config::get_screenshot_path(room("frevumbow-dludupok")),
              fs::path("/tmp/xdg-data/brennic-0") / (std::string(kSettlement) + "-frevumbow-dludupok.png"));
    ::setenv("XDG_DATA_HOME", "relative", 1);
    // A relative XDG_DATA_HOME is ignored in favour of the folder below HOME. That can be checked
    // only if HOME itself is an absolute path.
    const char* home = std::getenv("HOME");
    if (home && fs::path(home).is_absolute()) {
        EXPECT_EQ(config::local_path(), fs::path(home) / ".local/share/brennic-0/config.ron");
    }
    // The environment belongs to the whole process, so later tests must find it as it was. The
    // checks above are EXPECTs, which do not return early and skip this.
    if (old_xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

// The hash maps of the file (professions, sources, unlocks) are written in one order whatever the
// order their entries were made in, so a save after a reload writes the same text.
TEST(ConfigTest, SavedTextDoesNotDependOnInsertionOrder) {
    const std::vector<Address> rooms = {room("frevumbow-dludupok"), room("zawugnapew-taveszsey"),
                                        room("glandhitaw-knojipok"), room("frevumbow-pyosfisf")};
    // One expertise per profession, so only the hash maps' order can vary.
    const std::vector<Expertise> taught = {Expertise(Expertise::Storyteller{"moths", 0}), Expertise(Expertise::Architect{"library"}),
                                           Expertise(Expertise::Botanist{Species(3)}),    Expertise(Expertise::Zoologist{Species(5)}),
                                           Expertise(Expertise::Maker{rooms[0]}),         Expertise(Expertise::SecretHolder{rooms[1]})};
    // Makes the same entries from either end of the list. Everything depends on i and not on n, so
    // only the order of insertion differs between the two results.
    auto build = [&](bool reversed) {
        Config c;
        for (size_t n = 0; n < taught.size(); ++n) {
            const size_t i = reversed ? taught.size() - 1 - n : n;
            const Address& place = rooms[i % rooms.size()];
            c.knowledge.add(taught[i], Lineage{at(kSettlement)}, place);
            c.knowledge.add(taught[i], Lineage{rooms[(i + 1) % rooms.size()]}, place);
            // Six expertises share four rooms, so rooms 0 and 1 come round again at i = 4 and 5.
            // Switching from A to C there keeps the six puzzle keys distinct; otherwise two
            // unlocks would be overwritten.
            const Puzzle letter = i < rooms.size() ? Puzzle::A : Puzzle::C;
            c.secrets.unlocked[PuzzleKey{place, letter}] = Solution(Solution::Jaunt{}).get_unlock(place, letter, place);
        }
        return c;
    };
    const Config forwards = build(false), backwards = build(true);
    // Equality comes first, since comparing the texts says something about order only if the
    // contents are the same.
    ASSERT_EQ(forwards, backwards);
    const std::string text = ron::to_string_pretty(forwards);
    EXPECT_EQ(ron::to_string_pretty(backwards), text);
    const Config reloaded = ron::from_str<Config>(text);
    EXPECT_EQ(reloaded, forwards);
    // Reading fills the maps in yet another way, and the text still has to come out the same.
    EXPECT_EQ(ron::to_string_pretty(reloaded), text);
}

}  // namespace
}  // namespace brennic
