#pragma once
// Shared helpers of the world-store tests: addresses, real rooms of the maze, temporary trees and
// captured diagnostics.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "world/cave/maze.h"
#include "world/geography/geography.h"

namespace brennic::test {

inline Address latin(const char* text) {
    const std::optional<Address> a = Address::from_latin(text);
    if (!a) throw std::runtime_error(std::string("not an address: ") + text);
    return *a;
}

// The shipped settlement, and a place below it by the Latin word of its last level.
inline constexpr const char* kSettlement = "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok";
inline Address settlement_room(const std::string& tail) {
    std::string text = kSettlement;
    text += '-';
    text += tail;
    return latin(text.c_str());
}

// The rooms of a few settlements of the maze (homes, monuments, cabins...), each with its real style.
inline const std::vector<RoomInfo>& sample_rooms() {
    static const std::vector<RoomInfo> rooms = Maze::list_rooms(Rectangle{0xe7521508, 0x47f42e78, 0x1000, 0x400}, Division::Room);
    return rooms;
}

// The n-th sample room of a style.
inline RoomInfo room_of_style(RoomStyle::Kind kind, size_t n = 0) {
    for (const RoomInfo& r : sample_rooms())
        if (r.style == kind && n-- == 0) return r;
    throw std::runtime_error("no such room among the samples");
}

// The n-th sample room of style Cabin: neither a home, a monument nor a grove.
inline RoomInfo plain_room(size_t n = 0) { return room_of_style(RoomStyle::Kind::Cabin, n); }

// An address one level past a leaf of the maze: no room answers it.
inline Address no_room_address() { return plain_room().address.subdivide(Division::Room, 0); }

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brennic-store-XXXXXX").string();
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

// Permissions do not stop root: while it lives, the tests run as "nobody" (who then owns the
// tree) when they run as root, else as themselves.
class Unprivileged {
public:
    explicit Unprivileged(const std::filesystem::path& tree) {
        if (::geteuid() != 0) return;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tree))
            if (::lchown(e.path().c_str(), kNobody, kNobody) != 0) return;
        if (::lchown(tree.c_str(), kNobody, kNobody) != 0) return;
        dropped_ = ::seteuid(kNobody) == 0;
    }
    ~Unprivileged() {
        if (dropped_ && ::seteuid(0) != 0) std::abort();
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
    // False when running as root and the privileges could not be dropped.
    bool ok() const { return dropped_ || ::geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool dropped_ = false;
};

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

// One world-data file holding the given text as its `places` map body.
inline std::string world_file(const std::string& places) {
    return "#![enable(implicit_some)]\n(places: {" + places + "})";
}

}  // namespace brennic::test
