#pragma once
// Helpers shared by the tests of every world layer: temporary trees, file text, captured log lines
// and readable names for parameterised tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"

namespace brennic::test {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brennic-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

// Writes the text to the file, making its folders first.
inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every regular file under a directory, relative to it, sorted.
inline std::vector<std::string> files_under(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Runs f and gives the lines it logged, each ended by a newline.
template <class F>
std::string log_of(F&& f) {
    log::Capture capture;
    f();
    return capture.text();
}

// A test name made of a case's description: letters and digits kept, comparisons spelt out
// ("<" lt, "<=" le, ">" gt, ">=" ge), every other run of characters one '_'.
// "5 not first c > 9 stays, no draw" -> "5_not_first_c_gt_9_stays_no_draw".
inline std::string test_name(std::string_view what) {
    std::string out;
    auto separate = [&] {
        if (!out.empty() && out.back() != '_') out += '_';
    };
    for (size_t i = 0; i < what.size(); ++i) {
        const char ch = what[i];
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            out += ch;
        } else if (ch == '<' || ch == '>') {
            const bool or_equal = i + 1 < what.size() && what[i + 1] == '=';
            separate();
            out += ch == '<' ? (or_equal ? "le" : "lt") : (or_equal ? "ge" : "gt");
            separate();
            if (or_equal) ++i;
        } else {
            separate();
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "unnamed" : out;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for parameters with a `what` description.
struct NameFromWhat {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return test_name(info.param.what);
    }
};

}  // namespace brennic::test
