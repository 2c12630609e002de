// Loading the world-data trees and saving changed places, with the faults a disk can hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file.h"

#include "world/geography/tests/geography_test_util.h"

namespace brennic {
namespace {

namespace fs = std::filesystem;
using test::latin;
using test::read_text;
using test::log_of;
using test::TempDir;
using test::Unprivileged;
using test::world_file;
using test::write_text;

const char* const kSettlementText = "zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige";
// The settlement and the two rooms below share their first five words and therefore one world
// file. The other settlement parts from them at the fourth word and has a file of its own.
const Address kSettlement = latin(kSettlementText);
const Address kRoom = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-gawitufowey");
const Address kRoom2 = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-geksufowey");
const Address kOtherSettlement = latin("zagonga-dikewivaw-jmuldodow-femkanfiw-gowonjosfaw");

// The trailing comma lets entries be joined by plain concatenation; RON accepts one after the last
// entry.
std::string entry(const Address& a, const std::string& place) { return "\"" + a.to_latin() + "\": " + place + ", "; }

// Loads a tree and fails the test on a loading error.
void load(Geography& g, const fs::path& dir) {
    const std::optional<ron::Error> error = g.add_from_pathbuf(dir);
    // A fatal assertion leaves only this function, not the calling test, which goes on with what
    // was loaded before the error.
    ASSERT_FALSE(error) << error->what();
}

// The settlement file of kRoom and kRoom2, relative to a tree.
const fs::path kRoomFile = "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron";

// While it lives, the process can open no further file (as under `ulimit -n` with every number
// taken): the holes below the highest open descriptor are filled and the limit set just above.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        // The standard streams take 0 to 2, so the search for the highest open number starts
        // there.
        int highest = 2;
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) highest = std::max(highest, std::stoi(e.path().filename().string()));
        for (;;) {
            // `open` returns the lowest free number. With 0, 1, 2 and 5 open, the fillers become
            // 3, 4 and 6; 6 is above the highest, so the loop ends and the limit becomes 7, with 0
            // to 6 all taken.
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            // Failure here means that no number is left under the present limit, which is already
            // the state wanted.
            if (fd < 0) break;
            fillers_.push_back(fd);
            if (fd > highest) break;
        }
        rlimit limit = old_;
        // The limit is one more than the highest number allowed. Only the soft value is lowered;
        // the hard one stays, so the destructor may raise the soft one again.
        limit.rlim_cur = static_cast<rlim_t>(fillers_.empty() ? highest + 1 : fillers_.back() + 1);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoFreeDescriptors() {
        ::setrlimit(RLIMIT_NOFILE, &old_);
        // The fillers are closed here and nowhere else, which is why copying is ruled out: a copy
        // would close the same numbers twice.
        for (int fd : fillers_) ::close(fd);
    }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit old_{};
    std::vector<int> fillers_;
};

// `lstat` describes the entry itself, so a link put in place of a file would show up as a link.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
}

// ---- loading ---------------------------------------------------------------------------

TEST(GeographyLocalDataDir, XdgDataHomeWhenAbsoluteElseHome) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The values are copied before the environment is changed, because the pointers from `getenv`
    // may not outlive a `setenv` of the same name.
    const std::optional<std::string> saved_xdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;
    const std::optional<std::string> saved_home = home ? std::optional<std::string>(home) : std::nullopt;
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(Geography::local_data_dir(), fs::path("/data/brennic-0/world"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative XDG_DATA_HOME is ignored as if it were unset, and the path under HOME is used.
    EXPECT_EQ(Geography::local_data_dir(), fs::path("/home/someone/.local/share/brennic-0/world"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Geography::local_data_dir(), fs::path("/home/someone/.local/share/brennic-0/world"));
    ::unsetenv("HOME");
    // With neither variable there is no place for user data, which is reported as an empty result
    // and not as a relative path.
    EXPECT_EQ(Geography::local_data_dir(), std::nullopt);
    // Both variables are unset by now, so one that was absent at the start needs no restoring.
    if (saved_xdg) ::setenv("XDG_DATA_HOME", saved_xdg->c_str(), 1);
    if (saved_home) ::setenv("HOME", saved_home->c_str(), 1);
}

TEST(GeographyLoad, MissingTreeLoadsNothing) {
    TempDir tmp;
    Geography g;
    std::string err;
    // A user who has never saved has no tree yet, so this is neither an error nor worth a log
    // line.
    err = log_of([&] { load(g, tmp / "absent"); });
    EXPECT_EQ(err, "");
    EXPECT_TRUE(g.live_places().empty());
    EXPECT_EQ(g.loaded_place_count(), 0u);
}

TEST(GeographyLoad, UserTreeWinsAndRejectedRecordsAreSetAside) {
    TempDir user, dist;
    // File names play no part: the tree read first wins.
    write_text(user / "z.ron", world_file(entry(kRoom, "(name: \"user\")") + entry(kRoom2, "(name: \"old\", reject: \"broken\")")));
    write_text(dist / "a.ron",
               world_file(entry(kRoom, "(name: \"dist\", lineage: \"zagonga\")") + entry(kRoom2, "(name: \"dist2\")") +
                          entry(kSettlement, "(lineage: \"zagonga\")")));
    Geography g;
    const std::string err = log_of([&] {
        load(g, user.path());
        load(g, dist.path());
    });
    EXPECT_EQ(g.get_name(kRoom), "user");
    // The user's record for this room carries a message and is set aside, so the distribution's
    // record, read later, can take the address.
    EXPECT_EQ(g.get_name(kRoom2), "dist2");
    ASSERT_EQ(g.rejected_places().count(kRoom2), 1u);
    EXPECT_EQ(g.rejected_places().at(kRoom2).name, "old");
    EXPECT_NE(err.find("Skipped " + kRoom2.to_debug() + ": broken\n"), std::string::npos) << err;
    EXPECT_NE(err.find("- \"" + (user / "z.ron").string() + "\"\n"), std::string::npos) << err;
    // Only records that became live count; of those, the ones with a lineage.
    EXPECT_EQ(g.loaded_place_count(), 3u);
    // Three records are live: both rooms and the settlement. The distribution also gives kRoom a
    // lineage, but that record lost to the user's, so only the settlement's lineage counts.
    EXPECT_EQ(g.loaded_lineage_count(), 1u);
    // Loading marks nothing.
    EXPECT_TRUE(g.dirty_files().empty());
    EXPECT_TRUE(g.carousel().empty());
}

TEST(GeographyLoad, DuplicatesAcrossFilesOfOneTreeKeepTheFirstReadAndReportEachRejection) {
    TempDir dist;
    write_text(dist / "one.ron", world_file(entry(kRoom, "(name: \"one\")") + entry(kRoom2, "(reject: \"r1\")")));
    write_text(dist / "two.ron", world_file(entry(kRoom, "(name: \"two\")") + entry(kRoom2, "(reject: \"r2\")")));
    Geography g;
    const std::string err = log_of([&] { load(g, dist.path()); });
    // The two files disagree on both rooms, so these two values together tell which file was read
    // first.
    const std::string name = *g.get_name(kRoom);
    const std::string kept = *g.rejected_places().at(kRoom2).reject;
    // The same file's record wins in both maps: which file comes first is the file system's order.
    EXPECT_TRUE((name == "one" && kept == "r1") || (name == "two" && kept == "r2")) << name << " " << kept;
    // Only one rejected record is kept, but the message of each is logged, so neither fault goes
    // unnoticed.
    EXPECT_NE(err.find(": r1\n"), std::string::npos);
    EXPECT_NE(err.find(": r2\n"), std::string::npos);
    // kRoom counts once in spite of its two records, and the rejected kRoom2 does not count at
    // all.
    EXPECT_EQ(g.loaded_place_count(), 1u);
}

TEST(GeographyLoad, OnlyRegularFilesEndingInDotRonAreRead) {
    TempDir dist;
    struct Case {
        const char* file;
        bool read;
    };
    const Case cases[] = {
        {"upper.RON", false}, {"backup.ron.bak", false}, {".ron", false}, {"noext", false},
        {"several.dots.ron", true}, {"deep/er/nested.ron", true}, {".hidden.ron", true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The three low bits of `i` choose one half at each step, which gives each of the seven
        // files an address of its own; 5, for example, takes halves 1, 0 and 1.
        const Address a = kSettlement.subdivide(Division::Building, i & 1)
                              .subdivide(Division::Building, (i >> 1) & 1)
                              .subdivide(Division::Building, (i >> 2) & 1);
        // The place is named after its file, so looking up the name later tells whether that file
        // was read.
        write_text(dist / cases[i].file, world_file(entry(a, "(name: \"" + std::string(cases[i].file) + "\")")));
    }
    // Links are not followed, neither to files nor to folders.
    write_text(dist.path().parent_path() / (dist.path().filename().string() + "-outside") / "x.ron",
               world_file(entry(kOtherSettlement, "()")));
    fs::create_directory_symlink(dist.path().parent_path() / (dist.path().filename().string() + "-outside"), dist / "linked-dir");
    fs::create_symlink(dist / "several.dots.ron", dist / "linked.ron");

    Geography g;
    const std::string err = log_of([&] { load(g, dist.path()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The slash in front is needed: the case ".ron" would otherwise match the end of the log
        // line of another file that was read.
        EXPECT_EQ(err.find("/" + std::string(c.file) + "\"\n") != std::string::npos, c.read) << err;
        EXPECT_EQ(g.find_name(c.file).has_value(), c.read);
    }
    // Each link is named in a line of its own, and nothing behind it is read.
    for (const char* link : {"linked-dir", "linked.ron"})
        EXPECT_NE(err.find("Skipped \"" + (dist / link).string() + "\": it is a symbolic link"), std::string::npos) << err;
    EXPECT_EQ(err.find("- \"" + (dist / "linked").string()), std::string::npos) << err;
    // That is the system's wording for a refused link, and it would mislead a reader of the log,
    // so links must be reported in plain words.
    EXPECT_EQ(err.find("Too many levels"), std::string::npos) << err;
    EXPECT_FALSE(g.find(kOtherSettlement));
    // This folder lies beside the temporary one, not in it, so it is removed by hand.
    fs::remove_all(dist.path().parent_path() / (dist.path().filename().string() + "-outside"));

    // A path naming one file reads just that file.
    Geography single;
    log_of([&] { load(single, dist / "several.dots.ron"); });
    EXPECT_EQ(single.live_places().size(), 1u);
}

// The refusal to follow links covers entries met on the way down. The path the caller names is
// resolved first, whether it leads to a folder or a file.
TEST(GeographyLoad, AStartPathThatIsALinkIsFollowed) {
    TempDir real, links;
    write_text(real / "tree" / "deep" / "one.ron", world_file(entry(kRoom, "(name: \"through the link\")")));
    fs::create_directory_symlink(real / "tree", links / "to-tree");
    fs::create_symlink(real / "tree" / "deep" / "one.ron", links / "to-file.ron");
    for (const char* start : {"to-tree", "to-file.ron"}) {
        SCOPED_TRACE(start);
        Geography g;
        const std::string err = log_of([&] { load(g, links / start); });
        EXPECT_EQ(g.get_name(kRoom), "through the link") << err;
        EXPECT_EQ(err.find("symbolic link"), std::string::npos) << err;
    }
}

TEST(GeographyLoad, BrokenFileEndsTheLoadWithItsPositionAndKeepsWhatWasMerged) {
    TempDir user, dist;
    write_text(user / "u.ron", world_file(entry(kRoom, "(name: \"user\")")));
    // The bad value stands on the third line: the header is the first and the opening of the map
    // the second. The name is a number where text is expected.
    write_text(dist / "bad.ron", "#![enable(implicit_some)]\n(places: {\n  \"" + kRoom2.to_latin() + "\": (name: 5),\n})");
    Geography g;
    std::optional<ron::Error> error;
    log_of([&] {
        load(g, user.path());
        error = g.add_from_pathbuf(dist.path());
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->pos().line, 3u);
    // The tree loaded earlier is not rolled back when a later one fails.
    EXPECT_EQ(g.get_name(kRoom), "user");
    EXPECT_FALSE(g.find(kRoom2));

    // Without the header line a bare optional value is an error.
    TempDir plain;
    // The header is what lets an optional value stand without `Some(...)`, so the same record
    // fails to parse here.
    write_text(plain / "p.ron", "(places: {\"" + kRoom.to_latin() + "\": (name: \"x\")})");
    Geography h;
    log_of([&] { error = h.add_from_pathbuf(plain.path()); });
    EXPECT_TRUE(error);
}

// ---- saving ----------------------------------------------------------------------------

TEST(GeographySave, NothingMarkedOrNoUserTreeWritesNothing) {
    TempDir user;
    Geography g(user.path());
    EXPECT_TRUE(g.save().written.empty());
    // Without a user tree a marked place has nowhere to go; the save passes over it quietly and
    // reports no file.
    Geography nowhere;
    nowhere.set_name(kRoom, "x");
    EXPECT_TRUE(nowhere.save().written.empty());
    EXPECT_TRUE(test::files_under(user.path()).empty());
}

TEST(GeographySave, PathsFollowTheKeysWords) {
    struct Case {
        const char* address;
        const char* path;
    };
    // An address of seven words is cut to its first five, and shorter ones keep all their words.
    // An "i" follows the last word, so "zagongai.ron" can stand next to a folder named "zagonga".
    const Case cases[] = {
        {"zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-gawitufowey",
         "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron"},
        {"zagonga-dikewivaw-jmuldodow", "zagonga/dikewivaw/jmuldodowi.ron"},
        {"zagonga", "zagongai.ron"},
        // Empty words keep a folder level of their own, so these two never share a file.
        {"val--vne", "val/_/vnei.ron"},
        {"val-vne", "val/vnei.ron"},
        {"val-", "val/i.ron"},
    };
    TempDir user;
    Geography g(user.path());
    for (const Case& c : cases) {
        EXPECT_EQ(Geography::relative_file_path(Geography::file_key(latin(c.address))), c.path) << c.address;
        // Each place is named after its own address, so two addresses sharing a file by mistake,
        // or one read back wrongly, would show in the last loop.
        g.set_name(latin(c.address), c.address);
    }
    SaveResult saved;
    log_of([&] { saved = g.save(); });
    EXPECT_TRUE(saved.ok());
    // Six addresses must give six files; a collision would make this number smaller.
    EXPECT_EQ(saved.written.size(), std::size(cases));
    Geography back;
    log_of([&] { load(back, user.path()); });
    for (const Case& c : cases) EXPECT_EQ(back.get_name(latin(c.address)), c.address);
}

TEST(GeographySave, WritesEveryPlaceOfEachMarkedKeyAndOnlyThose) {
    TempDir user, dist;
    // Three of the four places belong to one file key. The fourth is there to show that keys
    // without a mark are not written.
    const std::string dist_text = world_file(entry(kRoom, "(name: \"room\")") + entry(kRoom2, "(name: \"old\", reject: \"why\")") +
                                             entry(kSettlement, "(name: \"town\")") + entry(kOtherSettlement, "(name: \"other\")"));
    write_text(dist / "d.ron", dist_text);
    Geography g(user.path());
    log_of([&] { load(g, dist.path()); });
    g.set_name(kRoom2, "new");  // a live record beside the rejected one
    SaveResult saved;
    log_of([&] { saved = g.save(); });
    const fs::path file = user / "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron";
    // A file is written as a whole, so the two unmarked neighbours loaded from the distribution
    // have to go in with the renamed room.
    EXPECT_EQ(saved.written, (std::vector<fs::path>{file}));
    EXPECT_EQ(test::files_under(user.path()), (std::vector<std::string>{"zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron"}));
    // The distribution's tree is only read; changed places go to the user's tree, wherever they
    // were loaded from.
    EXPECT_EQ(read_text(dist / "d.ron"), dist_text);

    const std::string text = read_text(file);
    // A reverse search limited to position 0 is a test that the text starts with the header,
    // without which the optional values would not load again.
    EXPECT_EQ(text.rfind("#![enable(implicit_some)]\n", 0), 0u);
    // The settlement first, then its rooms in address order; the live record of kRoom2 only.
    const size_t s = text.find(kSettlementText + std::string("\": "));
    const size_t r1 = text.find(kRoom.to_latin());
    const size_t r2 = text.find(kRoom2.to_latin());
    // The settlement's text was searched for together with its closing quote, because the keys of
    // its rooms begin with the same words.
    EXPECT_LT(s, r1);
    EXPECT_LT(r1, r2);
    // The new live record takes the place of the rejected one for the same address, so the old
    // message is not carried along.
    EXPECT_EQ(text.find("why"), std::string::npos);
    EXPECT_EQ(text.find(kOtherSettlement.to_latin()), std::string::npos);

    // Saving again writes the same files.
    SaveResult again;
    log_of([&] { again = g.save(); });
    // The marks survive a save, so a second one writes the same files with the same text.
    EXPECT_EQ(again.written, saved.written);
    EXPECT_EQ(read_text(file), text);
}

TEST(GeographySave, RejectedRecordsOfMarkedKeysAreWrittenWithTheirMessage) {
    TempDir user, dist;
    write_text(dist / "d.ron", world_file(entry(kRoom2, "(name: \"old\", reject: \"why\")")));
    Geography g(user.path());
    log_of([&] { load(g, dist.path()); });
    // The edit is to the other room, but it marks the file both share. The rejected record must be
    // written too, or its message would be lost.
    g.set_name(kRoom, "new");
    log_of([&] { g.save(); });
    Geography back;
    const std::string err = log_of([&] { load(back, user.path()); });
    EXPECT_NE(err.find("Skipped " + kRoom2.to_debug() + ": why"), std::string::npos);
    EXPECT_EQ(back.get_name(kRoom), "new");
}

TEST(GeographySave, MarkedKeyWithoutRecordsLeavesItsFileAlone) {
    TempDir user;
    const fs::path file = user / "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron";
    write_text(file, "keep me");
    Geography g(user.path());
    g.mark(kRoom);
    // With no records for the key, writing would replace the existing file by an empty world, so
    // the key is passed over.
    EXPECT_TRUE(g.save().written.empty());
    EXPECT_EQ(read_text(file), "keep me");
}

// ---- faults ----------------------------------------------------------------------------

// Two keys marked: one whose file cannot be written because of `fault`, and one that can.
struct FaultCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing. Each one
    // prepares the user tree, and `outside` is where the links lead.
    void (*fault)(const fs::path& user, const fs::path& outside);
    const char* error;  // part of the logged reason
};

const FaultCase kFaults[] = {
    {"a regular file where a folder should be",
     [](const fs::path& user, const fs::path&) { write_text(user / "zagonga/dikewivaw", "old file"); }, "Not a directory"},
    {"a folder where the file should be",
     [](const fs::path& user, const fs::path&) {
         fs::create_directories(user / "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron/inside");
     },
     "directory"},
    {"a link to a folder outside the tree",
     [](const fs::path& user, const fs::path& outside) {
         // The link stands at the third level of the path, so a save that followed it would create
         // the file in the outside tree.
         fs::create_directories(user / "zagonga/dikewivaw");
         fs::create_directory_symlink(outside, user / "zagonga/dikewivaw/jmuldodow");
     },
     "symbolic link"},
    {"a link in place of the file",
     [](const fs::path& user, const fs::path& outside) {
         // The target has content of its own, so that writing through the link would be noticed
         // below.
         write_text(outside / "target.ron", "outside");
         fs::create_directories(user / "zagonga/dikewivaw/jmuldodow/jrulkawud");
         fs::create_symlink(outside / "target.ron", user / "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron");
     },
     "it is a symbolic link"},
};

TEST(GeographySaveFaults, AFailedFileKeepsItsOldVersionIsLoggedAndTheOthersAreWritten) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        TempDir user, outside;
        c.fault(user.path(), outside.path());
        // These listings are taken after the fault is set up and before the save, so the fault's
        // own files are part of what must stay.
        const std::vector<std::string> before = test::files_under(user.path());
        const std::vector<std::string> outside_before = test::files_under(outside.path());

        Geography g(user.path());
        g.set_name(kRoom, "blocked");
        g.set_name(latin("val-vne"), "fine");
        SaveResult saved;
        const std::string err = log_of([&] { saved = g.save(); });

        const fs::path blocked = user / "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron";
        // One blocked file must not keep the save from reaching the others.
        EXPECT_EQ(saved.written, (std::vector<fs::path>{user / "val/vnei.ron"}));
        ASSERT_EQ(saved.failed.size(), 1u);
        EXPECT_EQ(saved.failed[0].path, blocked);
        // The reason is returned to the caller as well as logged, and only a part of it is
        // compared.
        EXPECT_NE(saved.failed[0].error.find(c.error), std::string::npos) << saved.failed[0].error;
        EXPECT_EQ(saved.failed[0].error.find("Too many levels"), std::string::npos) << saved.failed[0].error;
        EXPECT_NE(err.find("Couldn't save \"" + blocked.string() + "\": "), std::string::npos) << err;
        // Whatever stood there is unchanged, inside the tree and outside it.
        std::vector<std::string> after = test::files_under(user.path());
        // The one file that was rightly written is taken out; what is left must equal the earlier
        // listing, which also rules out leftover partial files.
        std::erase(after, "val/vnei.ron");
        EXPECT_EQ(after, before);
        EXPECT_EQ(test::files_under(outside.path()), outside_before);
        // Only one of the faults creates this target, hence the condition. The listings compare
        // names, so its content is looked at separately.
        if (fs::exists(outside / "target.ron")) {
            EXPECT_EQ(read_text(outside / "target.ron"), "outside");
        }
        if (fs::is_regular_file(user / "zagonga/dikewivaw")) {
            EXPECT_EQ(read_text(user / "zagonga/dikewivaw"), "old file");
        }
    }
}

TEST(GeographySaveFaults, AnUnreadableUserTreeIsNeverOverwritten) {
    const fs::path rel = "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron";
    const std::string good = world_file(entry(kRoom, "(name: \"saved\")") + entry(kRoom2, "(name: \"saved2\")"));
    struct Case {
        const char* name;
        std::string text;
    };
    // The literal is split because a hex escape takes in all hex digits that follow it, and the
    // "E" would count as one.
    static const char kGarbage[] = "\x7f" "ELF\x01\x02\x03\0\xff\xfe junk";
    const Case cases[] = {
        {"truncated mid-way", good.substr(0, good.size() / 2)},
        {"garbage", std::string(kGarbage, sizeof kGarbage - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir user;
        write_text(user / rel, c.text);
        // This file is sound. It shows that the refusal covers the whole tree and not only the
        // broken file.
        write_text(user / "val/vnei.ron", world_file(entry(latin("val-vne"), "(name: \"kept\")")));
        Geography g(user.path());
        std::optional<ron::Error> error;
        log_of([&] { error = g.add_from_pathbuf(user.path()); });
        ASSERT_TRUE(error);  // the caller stops the program; the store must not make it worse
        g.set_name(kRoom, "edited");
        g.set_name(latin("val-vne"), "edited");
        SaveResult saved;
        const std::string err = log_of([&] { saved = g.save(); });
        // The failed load may have missed any number of records, so a save could drop them from
        // their files. The store therefore writes nothing to this tree.
        EXPECT_TRUE(saved.written.empty());
        EXPECT_NE(err.find("Not saving"), std::string::npos) << err;
        EXPECT_EQ(read_text(user / rel), c.text);
        EXPECT_EQ(read_text(user / "val/vnei.ron"), world_file(entry(latin("val-vne"), "(name: \"kept\")")));
    }
}

TEST(GeographySaveFaults, AFileThatCouldNotBeOpenedIsLeftOutOfTheSave) {
    TempDir user;
    const fs::path file = user / "zagonga/dikewivaw/jmuldodow/jrulkawud/kimtligei.ron";
    write_text(file, world_file(entry(kRoom, "(name: \"hidden\")")));
    // The folder is opened to everyone so that the unprivileged user can get in, and the failure
    // comes from the file's own mode alone.
    fs::permissions(user.path(), fs::perms::all);
    fs::permissions(file, fs::perms::none);
    Geography g(user.path());
    std::string load_err;
    {
        // Permissions do not stop root: load as an unprivileged user, then save as root again.
        struct Unprivileged {
            // Only the effective user changes; the real one stays root, which is what allows the
            // way back.
            bool dropped = ::geteuid() == 0 && ::seteuid(65534) == 0;
            ~Unprivileged() {
                // Going on as the wrong user would distort the tests that follow, so the process
                // stops instead.
                if (dropped && ::seteuid(0) != 0) std::abort();
            }
        } as_nobody;
        if (::geteuid() == 0) GTEST_SKIP() << "cannot drop root's privileges here";
        // An unreadable file does not end the load, unlike one with broken content: `load` sees no
        // error and the file is only noted.
        load_err = log_of([&] { load(g, user.path()); });
    }
    EXPECT_NE(load_err.find("- \"" + file.string() + "\""), std::string::npos) << load_err;
    EXPECT_NE(load_err.find("Couldn't read \"" + file.string() + "\": Permission denied (os error 13)"), std::string::npos)
        << load_err;
    EXPECT_TRUE(g.live_places().empty());
    g.set_name(kRoom, "edited");
    g.set_name(latin("val-vne"), "fine");
    SaveResult saved;
    const std::string err = log_of([&] { saved = g.save(); });
    // Here the damage is limited to one known file, so the rest of the tree is still saved.
    EXPECT_EQ(saved.written, (std::vector<fs::path>{user / "val/vnei.ron"}));
    ASSERT_EQ(saved.failed.size(), 1u);
    EXPECT_NE(err.find("Couldn't save \"" + file.string() + "\": the file could not be read"), std::string::npos) << err;
    // Reading is allowed again just so that the test can look at the content.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_NE(read_text(file).find("hidden"), std::string::npos);
}

// A world file the load could not reach, and a second marked key elsewhere: the save writes the
// second and leaves the first as it is, saying why.
void expect_left_alone(Geography& g, const fs::path& user, const std::string& kept_text, const std::string& why) {
    g.set_name(kRoom, "edited");
    g.set_name(latin("val-vne"), "fine");
    SaveResult saved;
    const std::string err = log_of([&] { saved = g.save(); });
    EXPECT_EQ(saved.written, (std::vector<fs::path>{user / "val/vnei.ron"}));
    // One failure and one written file account for both marked keys.
    ASSERT_EQ(saved.failed.size(), 1u);
    EXPECT_EQ(saved.failed[0].path, user / kRoomFile);
    EXPECT_NE(err.find("Couldn't save \"" + (user / kRoomFile).string() + "\": " + why), std::string::npos) << err;
    EXPECT_EQ(read_text(user / kRoomFile), kept_text);
}

TEST(GeographySaveFaults, NothingIsWrittenBelowAFolderTheLoadCouldNotListOrExamine) {
    // Listing a folder needs read permission and examining an entry in it needs search permission,
    // so taking away one at a time reaches two different steps of the load.
    struct Case {
        const char* name;
        fs::perms folder_mode;  // of the folder holding the world file
        const char* load_line;  // the logged line, after the path
        const char* why;        // the save's reason, after the path of the file
    };
    const Case cases[] = {
        {"write and search, no read: the folder cannot be listed", fs::perms::owner_write | fs::perms::owner_exec,
         "Couldn't read the folder \"{folder}\": Permission denied (os error 13); nothing below it will be saved",
         "\"{folder}\" could not be read when the world was loaded"},
        {"read, no search: the file cannot be examined", fs::perms::owner_read | fs::perms::owner_write,
         "Couldn't examine \"{file}\": Permission denied (os error 13)",
         "\"{file}\" could not be read when the world was loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir user;
        const std::string text = world_file(entry(kRoom, "(name: \"saved\")") + entry(kRoom2, "(name: \"saved too\")"));
        write_text(user / kRoomFile, text);
        const fs::path folder = (user / kRoomFile).parent_path();
        // The temporary paths are known only while the test runs, so the table holds placeholders
        // that are filled in here.
        auto fill = [&](std::string line) {
            for (auto [key, value] : {std::pair<std::string, fs::path>{"{folder}", folder}, {"{file}", user / kRoomFile}})
                if (const size_t at = line.find(key); at != std::string::npos) line.replace(at, key.size(), value.string());
            return line;
        };
        Geography g(user.path());
        std::string load_err;
        {
            Unprivileged as_owner(user.path());
            // The check comes before the mode is changed, so a skipped test leaves the folder
            // usable.
            if (!as_owner.ok()) GTEST_SKIP() << "cannot drop root's privileges here";
            fs::permissions(folder, c.folder_mode);
            load_err = log_of([&] { load(g, user.path()); });
            // The mode is put back before the save. Otherwise a refusal by the system could be
            // taken for a refusal by the store.
            fs::permissions(folder, fs::perms::owner_all);
        }
        EXPECT_NE(load_err.find(fill(c.load_line)), std::string::npos) << load_err;
        EXPECT_TRUE(g.live_places().empty());
        // Saved with every permission (as root, when the tests run as root): only the store's
        // memory of the failed load keeps the file.
        expect_left_alone(g, user.path(), text, fill(c.why));
    }
}

TEST(GeographySaveFaults, RunningOutOfFileDescriptorsAtLoadWritesNothingBelowTheTree) {
    TempDir user;
    const std::string text = world_file(entry(kRoom, "(name: \"saved\")"));
    write_text(user / kRoomFile, text);
    {
        // The sanitizers need descriptors of their own the first time they check a type, so the
        // same calls run once beforehand.
        Geography warm(user.path());
        log_of([&] {
            load(warm, user.path());
            log::warn("warm");
        });
    }
    // The store is built before the descriptors run out, so that only the load meets the shortage.
    Geography g(user.path());
    std::string load_err;
    {
        // The inner block frees the descriptors before the save, which could then write, and has
        // to refuse because of what it remembers.
        NoFreeDescriptors exhausted;
        load_err = log_of([&] { load(g, user.path()); });
    }
    // The very first folder could not be listed, so the store knows nothing of the tree and
    // everything below the top counts as unread.
    EXPECT_NE(load_err.find("Couldn't read the folder \"" + user.path().string() + "\": Too many open files (os error 24)"),
              std::string::npos) << load_err;
    EXPECT_TRUE(g.live_places().empty());
    g.set_name(kRoom, "edited");
    g.set_name(latin("val-vne"), "blocked too");
    SaveResult saved;
    const std::string err = log_of([&] { saved = g.save(); });
    EXPECT_TRUE(saved.written.empty());
    // The second key fails too, although it has no file yet: the store cannot know that there is
    // nothing to lose.
    EXPECT_EQ(saved.failed.size(), 2u);
    EXPECT_NE(err.find("Couldn't save \"" + (user / kRoomFile).string() + "\": "), std::string::npos) << err;
    EXPECT_EQ(read_text(user / kRoomFile), text);
    // The listing shows that no new file was created for that second key either.
    EXPECT_EQ(test::files_under(user.path()), (std::vector<std::string>{kRoomFile.string()}));
}

TEST(GeographySaveFaults, AFileTooLargeOrNotRegularIsLoggedAndLeftOutOfTheSave) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        const char* reason;
    };
    const Case cases[] = {
        {"far above any real world file",
         [](const fs::path& file) {
             // `resize_file` needs an existing file, so an empty one is written first. One byte
             // above the limit is the smallest size that must be refused.
             write_text(file, "");
             fs::resize_file(file, kWorldFileLimit + 1);  // sparse: no disk space taken
         },
         "larger than"},
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir user;
        const fs::path file = user / kRoomFile;
        fs::create_directories(file.parent_path());
        c.make(file);
        // Type and size are noted before the load, to show later that the save did not put an
        // ordinary world file in their place.
        const mode_t type = mode_of(file) & S_IFMT;
        // A size has a meaning only for a regular file, so 0 stands in for the FIFO and is not
        // compared later.
        const uintmax_t size = fs::is_regular_file(file) ? fs::file_size(file) : 0;
        Geography g(user.path());
        const std::string load_err = log_of([&] { load(g, user.path()); });
        EXPECT_NE(load_err.find("Couldn't read \"" + file.string() + "\": it is " + c.reason), std::string::npos)
            << load_err;
        g.set_name(kRoom, "edited");
        g.set_name(latin("val-vne"), "fine");
        SaveResult saved;
        const std::string err = log_of([&] { saved = g.save(); });
        EXPECT_EQ(saved.written, (std::vector<fs::path>{user / "val/vnei.ron"}));
        EXPECT_NE(err.find("Couldn't save \"" + file.string() + "\": the file could not be read"), std::string::npos) << err;
        EXPECT_EQ(mode_of(file) & S_IFMT, type);
        if (type == S_IFREG) {
            EXPECT_EQ(fs::file_size(file), size);
        }
    }
}

TEST(GeographySave, APrivateWorldFileStaysPrivate) {
    TempDir user;
    const fs::path file = user / kRoomFile;
    write_text(file, world_file(entry(kRoom, "(name: \"secret\")")));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    Geography g(user.path());
    log_of([&] { load(g, user.path()); });
    // The second room shares the file with the first, so this edit makes the save rewrite the
    // private file.
    g.set_name(kRoom2, "more");
    SaveResult saved;
    log_of([&] { saved = g.save(); });
    ASSERT_EQ(saved.written, (std::vector<fs::path>{file}));
    // The mask keeps all permission bits, including the special ones, so the mode must be exactly
    // 0600 and not the default for new files.
    EXPECT_EQ(mode_of(file) & 07777, 0600u);
    // The new name shows that the file was really rewritten, without which an unchanged mode would
    // prove nothing.
    EXPECT_NE(read_text(file).find("more"), std::string::npos);
}

}  // namespace
}  // namespace brennic
