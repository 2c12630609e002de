/*
 * Exercises write_file_atomic, read_file and is_temporary_name against real files, folders, links
 * and permission bits. Each CoreFile test starts in an empty folder of its own and sets its scene
 * mostly with put(), chmod and symlinks, without the functions under test. It then checks
 * contents, modes or the error raised. Comparing or counting the paths in the tree is how a
 * leftover temporary file is noticed.
 */
#include "core/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace brennic {
namespace {

namespace fs = std::filesystem;

class CoreFile : public ::testing::Test {
protected:
    fs::path dir;
    // The pid and the test name keep parallel runs apart; a folder left by an earlier process with
    // the same pid is cleared first.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("core_file_test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Owner rights are added back first, so a test that took them from dir can still be cleaned
    // up; ec keeps a failure of that step from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir);
    }

    // Reads without read_file(), so checking a write does not depend on the other function under
    // test.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void put(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }
    // st_mode also carries the file type; the mask leaves the permission, set-id and sticky bits.
    static mode_t mode_of(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // The umask can be read only by setting it, so it is zero for a moment and then put back. It
    // belongs to the whole process, so no other thread should create files meanwhile.
    static mode_t umask_now() {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }
    // Everything in the directory tree (leftover temporary files show up here).
    std::vector<fs::path> entries() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Compares paths only; a test that cares about the old content has to read it itself.
    void expect_failure_keeps(const fs::path& target, const std::vector<fs::path>& before) {
        EXPECT_THROW(write_file_atomic(target, "new"), std::system_error);
        EXPECT_EQ(entries(), before);
    }
    static FileError::Kind read_error(const fs::path& p, ReadOptions options = {}) {
        try {
            read_file(p, options);
        } catch (const FileError& e) {
            return e.kind();
        }
        // Reaching this point fails the test even where Io was the expected kind; the return below
        // only supplies a value.
        ADD_FAILURE() << "read of " << p << " succeeded";
        return FileError::Kind::Io;
    }
};

TEST_F(CoreFile, WritesCreatingFoldersAndReplaces) {
    const fs::path target = dir / "a" / "b" / "places.ron";
    write_file_atomic(target, "first");
    EXPECT_EQ(slurp(target), "first");
    write_file_atomic(target, "second, longer");
    EXPECT_EQ(read_file(target, {}), "second, longer");
    EXPECT_EQ(entries().size(), 3u);  // the two folders and the target, no temporary file
    // With a umask of 022 the folder is expected at 0755 and the file at 0644.
    EXPECT_EQ(mode_of(dir / "a"), 0777 & ~umask_now());
    EXPECT_EQ(mode_of(target), 0666 & ~umask_now());
}

TEST_F(CoreFile, KeepsTheOldPermissionBitsAndGivesNewFilesTheAskedMode) {
    const fs::path secret = dir / "secret.ron";
    put(secret, "old");
    // put() creates files under the umask, so the mode to be kept is set explicitly.
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    write_file_atomic(secret, "new");
    EXPECT_EQ(slurp(secret), "new");
    EXPECT_EQ(mode_of(secret), 0600u);

    const fs::path shared = dir / "shared.ron";
    put(shared, "old");
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    write_file_atomic(shared, "new", {.new_mode = 0600});
    EXPECT_EQ(mode_of(shared), 0640u);  // the old file's bits win over the mode for new files

    const fs::path fresh = dir / "config.ron";
    write_file_atomic(fresh, "new", {.new_mode = 0600});
    EXPECT_EQ(mode_of(fresh), 0600u);
}

TEST_F(CoreFile, FailuresLeaveTargetAndNoTemporaryFile) {
    put(dir / "plain", "old");                           // the target's parent is a file
    fs::create_directories(dir / "folder.ron" / "inner");  // the target is a folder
    put(dir / "real.ron", "real");                       // a link at the target is refused
    fs::create_symlink(dir / "real.ron", dir / "link.ron");
    // Taken once the whole scene is set, so the same list serves all three refused writes.
    const auto before = entries();

    expect_failure_keeps(dir / "plain" / "x.ron", before);
    expect_failure_keeps(dir / "folder.ron", before);
    expect_failure_keeps(dir / "link.ron", before);
    EXPECT_TRUE(fs::is_symlink(dir / "link.ron"));
    EXPECT_EQ(slurp(dir / "real.ron"), "real");
    // The same call was already required to throw above, so this block only looks at the error:
    // the message must name the parent path and the code must be nonzero.
    try {
        write_file_atomic(dir / "plain" / "x.ron", "new");
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "plain").string()), std::string::npos) << e.what();
        EXPECT_TRUE(e.code());
    }
}

TEST_F(CoreFile, AFollowedLinkStaysAndItsFinalTargetIsReplaced) {
    fs::create_directories(dir / "dotfiles");
    put(dir / "dotfiles" / "config.ron", "old");
    ASSERT_EQ(::chmod((dir / "dotfiles" / "config.ron").c_str(), 0600), 0);
    // A relative target resolves from the folder holding the link, so the chain is config.ron,
    // middle.ron, dotfiles/config.ron.
    fs::create_symlink("dotfiles/config.ron", dir / "middle.ron");  // relative, and two hops
    fs::create_symlink(dir / "middle.ron", dir / "config.ron");

    write_file_atomic(dir / "config.ron", "new", {.follow_links = true});
    EXPECT_TRUE(fs::is_symlink(dir / "config.ron"));
    EXPECT_TRUE(fs::is_symlink(dir / "middle.ron"));
    EXPECT_EQ(slurp(dir / "dotfiles" / "config.ron"), "new");
    EXPECT_EQ(mode_of(dir / "dotfiles" / "config.ron"), 0600u);
    // One folder, one file and two links make four; a leftover temporary file would be a fifth.
    EXPECT_EQ(entries().size(), 4u);

    // A dangling link is written where it points.
    fs::create_symlink("dotfiles/later.ron", dir / "later.ron");
    write_file_atomic(dir / "later.ron", "made", {.follow_links = true});
    EXPECT_EQ(slurp(dir / "dotfiles" / "later.ron"), "made");

    // A loop of links is an error, not a hang.
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    EXPECT_THROW(write_file_atomic(dir / "loop-a", "x", {.follow_links = true}), std::system_error);
}

TEST_F(CoreFile, ReadsRegularFilesOnlyWithinTheLimit) {
    put(dir / "ok.ron", "12345");
    // The limit is inclusive: five bytes pass at 5 and are TooLarge at 4.
    EXPECT_EQ(read_file(dir / "ok.ron", {.limit = 5}), "12345");
    EXPECT_EQ(read_error(dir / "ok.ron", {.limit = 4}), FileError::Kind::TooLarge);
    EXPECT_EQ(read_error(dir / "missing.ron"), FileError::Kind::Missing);
    EXPECT_EQ(read_error(dir), FileError::Kind::NotRegular);

    // A FIFO is refused at once instead of blocking at the open.
    ASSERT_EQ(::mkfifo((dir / "fifo.ron").c_str(), 0600), 0);
    EXPECT_EQ(read_error(dir / "fifo.ron"), FileError::Kind::NotRegular);
    // A device that never ends.
    EXPECT_EQ(read_error("/dev/zero"), FileError::Kind::NotRegular);

    // Links: followed by default, refused when asked.
    fs::create_symlink(dir / "ok.ron", dir / "link.ron");
    EXPECT_EQ(read_file(dir / "link.ron", {}), "12345");
    EXPECT_EQ(read_error(dir / "link.ron", {.follow_links = false}), FileError::Kind::Link);

    if (::geteuid() != 0) {  // root reads whatever the mode says
        // This comes last because ok.ron is unreadable from here on; TearDown can still delete it,
        // since deleting needs rights on the folder, not on the file.
        ASSERT_EQ(::chmod((dir / "ok.ron").c_str(), 0), 0);
        EXPECT_EQ(read_error(dir / "ok.ron"), FileError::Kind::Io);
    }
}

TEST_F(CoreFile, StaleTemporariesOfDeadProcessesGoAtTheFirstWriteIntoTheirFolder) {
    // A process that has ended: its pid is free until something reuses it.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of buffered output that the child inherits
    // from the test process.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, the ended child stays a zombie and still holds its pid.
    int status = 0;
    ::waitpid(child, &status, 0);

    const std::string dead = std::to_string(child);
    // The parent of the test process is a pid that is in use and is not our own.
    const std::string alive = std::to_string(::getppid());
    fs::create_directories(dir / "world");
    put(dir / "world" / (".aki.ron.tmp-" + dead + "-0"), "half");
    put(dir / "world" / (".aki.ron.tmp-" + dead + "-7"), "half");
    put(dir / "world" / (".aki.ron.tmp-" + alive + "-0"), "in flight");
    put(dir / "world" / "notes.tmp-1-2", "not ours: no leading dot");
    put(dir / "world" / ".aki.ron.tmp-x-2", "not ours: no pid");

    // put() bypasses write_file_atomic, so this is its first write into the folder.
    write_file_atomic(dir / "world" / "aki.ron", "data");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "world")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // Only the two files with the dead pid go. A digit sorts before 'x', so this order holds for
    // any parent pid.
    EXPECT_EQ(names, (std::vector<std::string>{".aki.ron.tmp-" + alive + "-0", ".aki.ron.tmp-x-2", "aki.ron",
                                               "notes.tmp-1-2"}));
}

TEST(TemporaryName, RecognisesOnlyOurForm) {
    // The accepted form is a dot, a name, ".tmp-", digits, a hyphen and digits; ".tmp-1-2" fails
    // because no name precedes ".tmp-".
    const std::pair<const char*, bool> cases[] = {
        {".aki.ron.tmp-12-0", true}, {".config.ron.tmp-1-99", true}, {"aki.ron.tmp-12-0", false},
        {".aki.ron.tmp-12-", false}, {".aki.ron.tmp--0", false},     {".aki.ron.tmp-1a-0", false},
        {".aki.ron", false},         {".tmp-1-2", false},
    };
    for (auto [name, ours] : cases) EXPECT_EQ(is_temporary_name(name), ours) << name;
}

}  // namespace
}  // namespace brennic
