/*
 * Runs write_file_atomic, read_file and from_file against real files. The fixture gives each test
 * its own empty directory; a test writes through the library, then checks the bytes on disk and a
 * recursive listing, in which a leftover temporary file would show up as an extra entry. Failure
 * tests compare listings taken before and after the call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "ron/codec.h"

namespace brennic::ron {
namespace {

namespace fs = std::filesystem;

class RonFile : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id separates test binaries running at once, the test name separates tests
        // within one run.
        dir = fs::temp_directory_path() /
              ("ron_file_test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // A file that can't be opened reads as an empty string, so the expected text must not be
        // empty.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Everything in the directory tree but the given paths (leftover temporary files).
    std::vector<fs::path> entries() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path());
        return out;
    }

    // The listings hold paths only, so a caller that cares about contents has to check them with
    // slurp as well.
    void expect_failure_keeps(const fs::path& target, const std::vector<fs::path>& before) {
        EXPECT_THROW(write_file_atomic(target, "new"), std::system_error);
        EXPECT_EQ(entries(), before);
    }
};

TEST_F(RonFile, WritesCreatingDirectoriesAndReplaces) {
    const fs::path target = dir / "a" / "b" / "places.ron";
    write_file_atomic(target, "first");
    EXPECT_EQ(slurp(target), "first");
    write_file_atomic(target, "second, longer");
    EXPECT_EQ(slurp(target), "second, longer");
    EXPECT_EQ(read_file(target), "second, longer");
    // Nothing but the directories and the target.
    EXPECT_EQ(entries().size(), 3u);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a").c_str(), &st), 0);
    // umask can only be read by setting it, hence the immediate restore. With a mask of 022 the
    // directory must be 0755 and the file 0644, so a private mode such as mkstemp's 0600 must not
    // survive on the target.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask);
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(RonFile, FailuresLeaveTargetAndNoTemporaryFile) {
    // The target's parent is a file.
    write_file_atomic(dir / "plain", "old");
    // The target is a directory.
    fs::create_directories(dir / "folder.ron" / "inner");
    // The target is a symbolic link (to a file that must keep its contents).
    write_file_atomic(dir / "real.ron", "real");
    fs::create_symlink(dir / "real.ron", dir / "link.ron");
    const auto before = entries();

    expect_failure_keeps(dir / "plain" / "x.ron", before);
    expect_failure_keeps(dir / "folder.ron", before);
    expect_failure_keeps(dir / "link.ron", before);
    // A link is neither replaced by a regular file nor written through to real.ron.
    EXPECT_TRUE(fs::is_symlink(dir / "link.ron"));
    EXPECT_EQ(slurp(dir / "real.ron"), "real");
    EXPECT_EQ(slurp(dir / "plain"), "old");
    try {
        write_file_atomic(dir / "plain" / "x.ron", "new");
    } catch (const std::system_error& e) {
        // The message must name the parent that is not a directory. A call that returns needs no
        // FAIL here, as the same call was required to throw above.
        EXPECT_NE(std::string(e.what()).find((dir / "plain").string()), std::string::npos) << e.what();
        EXPECT_TRUE(e.code());
    }
}

TEST_F(RonFile, ReadFailureIsIoErrorAtZero) {
    try {
        read_file(dir / "missing.ron");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Io);
        // Positions in text start at 1, so 0:0 marks an error that belongs to no place in it.
        EXPECT_EQ(e.pos().line, 0u);
        EXPECT_EQ(e.pos().col, 0u);
        EXPECT_EQ(std::string(e.what()).rfind("0:0: No such file or directory", 0), 0u) << e.what();
    }
    EXPECT_THROW(read_file(dir), Error);  // a directory
    EXPECT_THROW(from_file<int>(dir / "missing.ron"), Error);
}

TEST_F(RonFile, LargeWriteAndTypedRead) {
    // Each string is 21 bytes in UTF-8, over 400 kB in total, and its quotes must be escaped on
    // writing and restored on reading.
    std::vector<std::string> big(20000, "some text \u00e9 \"quoted\"");
    write_file_atomic(dir / "big.ron", to_string_pretty(big));
    EXPECT_EQ(from_file<std::vector<std::string>>(dir / "big.ron"), big);
}

}  // namespace
}  // namespace brennic::ron
