/*
 * Tests asset loading against real files in a temporary folder, and debug_quote on its own. The
 * AssetRoot fixture saves the environment variable and creates the folders, each test then points
 * the variable where it needs it, and TearDown puts the old value back. Loading tests start a log
 * capture first, so that the announcement can be compared or kept out of the test output.
 */
#include "core/log.h"
#include "world/util/asset.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "world/util/tests/world_test_util.h"

using namespace std::string_view_literals;

namespace brennic {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Sets the asset-root variable for one test and restores it afterwards.
class AssetRoot : public ::testing::Test {
protected:
    // saved_ stays empty when the variable was not set, which tells TearDown to unset it instead
    // of restoring an empty string.
    void SetUp() override {
        if (const char* v = std::getenv(kAssetRootVariable)) saved_ = v;
        fs::create_directories(dir_ / "assets" / "pools");
    }
    void TearDown() override {
        if (saved_) ::setenv(kAssetRootVariable, saved_->c_str(), 1);
        else ::unsetenv(kAssetRootVariable);
    }
    void write(const std::string& name, const std::string& text) { test::write_text(dir_ / "assets" / name, text); }

    std::optional<std::string> saved_;
    test::TempDir root_;
    // Initialised from root_, so it has to be declared after it.
    const fs::path dir_ = root_.path();
};

TEST_F(AssetRoot, PathFromTheVariableOrTheCurrentDirectory) {
    ::unsetenv(kAssetRootVariable);
    EXPECT_EQ(get_asset_path("items.ron"), fs::path("./assets/items.ron"));
    EXPECT_EQ(get_asset_path("pools/home.ron"), fs::path("./assets/pools/home.ron"));
    ::setenv(kAssetRootVariable, "/opt/game", 1);
    EXPECT_EQ(get_asset_path("items.ron"), fs::path("/opt/game/assets/items.ron"));
    EXPECT_EQ(get_asset_path("pools/home.ron"), fs::path("/opt/game/assets/pools/home.ron"));
    // Not valid text: the current directory.
    ::setenv(kAssetRootVariable, "/opt/\xff\xfe", 1);
    // 0xff can never begin a UTF-8 sequence, so the whole value is ignored rather than repaired.
    EXPECT_EQ(get_asset_path("items.ron"), fs::path("./assets/items.ron"));
    ::setenv(kAssetRootVariable, "/opt/gam\xc3\xa9", 1);
    // c3 a9 is a well-formed two-byte sequence, so a value outside ASCII is still accepted.
    EXPECT_EQ(get_asset_path("items.ron"), fs::path("/opt/gam\xc3\xa9/assets/items.ron"));
}

TEST_F(AssetRoot, LoadsAndAnnouncesTheFile) {
    ::setenv(kAssetRootVariable, dir_.c_str(), 1);
    // The leading comment line also shows that the reader skips comments.
    write("pools/home.ron", "// a comment\n[1, 2, 3]\n");
    log::start_capture();
    const auto v = load_ron_asset<std::vector<int>>("pools/home.ron");
    const std::string err = log::take_capture();
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(err, "Loading \"pools/home.ron\"\n");
}

TEST_F(AssetRoot, MissingFileStopsWithCouldNotFind) {
    ::setenv(kAssetRootVariable, dir_.c_str(), 1);
    log::start_capture();
    try {
        load_ron_asset<int>("items.ron");
        // Reached only if the load returns; without it, a missing exception would let the test
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const Fatal& e) {
        const std::string expected =
            "Could not find \"" + (dir_ / "assets" / "items.ron").string() + "\": No such file or directory (os error 2)";
        EXPECT_EQ(std::string(e.what()), expected);
    }
    // The name is logged before the file is opened, so even a failed load announces itself.
    EXPECT_EQ(log::take_capture(), "Loading \"items.ron\"\n");
}

TEST_F(AssetRoot, WrongShapeStopsWithCouldNotReadAndThePosition) {
    ::setenv(kAssetRootVariable, dir_.c_str(), 1);
    // The string sits on the third line of the text, which is where the "3:" in the expected
    // prefix comes from.
    write("items.ron", "[\n  1,\n  \"two\",\n]\n");
    log::start_capture();
    try {
        load_ron_asset<std::vector<int>>("items.ron");
        ADD_FAILURE() << "no error";
    } catch (const Fatal& e) {
        const std::string prefix = "Could not read \"" + (dir_ / "assets" / "items.ron").string() + "\": 3:";
        // Only the line number is fixed; the column and the reader's wording may change freely.
        EXPECT_THAT(std::string(e.what()), StartsWith(prefix));
    }
    log::take_capture();
}

TEST_F(AssetRoot, ExtensionsOnlyWhenTheFileEnablesThem) {
    ::setenv(kAssetRootVariable, dir_.c_str(), 1);
    write("a.ron", "5\n");
    write("b.ron", "#![enable(implicit_some)]\n5\n");
    log::start_capture();
    // A bare 5 is not accepted as an optional by default; b.ron reads the same value because its
    // first line enables implicit_some.
    EXPECT_THROW(load_ron_asset<std::optional<int>>("a.ron"), Fatal);
    EXPECT_EQ(load_ron_asset<std::optional<int>>("b.ron"), 5);
    log::take_capture();
}

TEST_F(AssetRoot, DirectoryStopsWithCouldNotRead) {
    ::setenv(kAssetRootVariable, dir_.c_str(), 1);
    log::start_capture();
    try {
        // SetUp created this folder, so the path exists and the failure must not be worded as a
        // missing file.
        load_ron_asset<int>("pools");
        ADD_FAILURE() << "no error";
    } catch (const Fatal& e) {
        EXPECT_THAT(std::string(e.what()), StartsWith("Could not read \""));
    }
    log::take_capture();
}

TEST(DebugQuote, EscapesLikeADebugString) {
    EXPECT_EQ(debug_quote("./assets/items.ron"), "\"./assets/items.ron\"");
    EXPECT_EQ(debug_quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // The sv suffix keeps the length, since a plain C string would end at the embedded \0 and lose
    // the e.
    EXPECT_EQ(debug_quote("l\n\t\r\0e"sv), "\"l\\n\\t\\r\\0e\"");
    EXPECT_EQ(debug_quote("\x1b\x7f"), "\"\\u{1b}\\u{7f}\"");
    EXPECT_EQ(debug_quote("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    // The two bytes fail for different reasons: 0xff is no lead byte, while 0xc3 is one whose
    // continuation is cut off by the end of the text.
    EXPECT_EQ(debug_quote("bad\xff\xc3"), "\"bad\\xff\\xc3\"");
}

}  // namespace
}  // namespace brennic
