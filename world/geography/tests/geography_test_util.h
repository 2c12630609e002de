#pragma once
// Shared helpers of the world-store tests: addresses and real rooms of the maze, world-data
// files; with the helpers of every world test (temporary trees, captured diagnostics).
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "world/base/tests/address_test_util.h"
#include "world/cave/maze.h"
#include "world/geography/geography.h"
#include "world/util/tests/world_test_util.h"

namespace brennic::test {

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

// One world-data file holding the given text as its `places` map body.
inline std::string world_file(const std::string& places) {
    return "#![enable(implicit_some)]\n(places: {" + places + "})";
}

}  // namespace brennic::test
