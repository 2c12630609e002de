// The background consistency check: one place per step.
#include "world/cave/maze.h"
#include "world/geography/geography.h"
#include "world/geography/template.h"

namespace brennic {

bool Geography::advance_carousel() {
    if (carousel_.empty()) {
        carousel_.reserve(live_places_.size());
        for (const auto& [address, place] : live_places_) carousel_.push_back(address);
        carousel_size_ = carousel_.size();
        return true;
    }
    const Address address = carousel_.back();
    carousel_.pop_back();
    std::optional<std::string> result = check_address(address);
    if (result) dirty_files_.insert(file_key(address));
    if (const auto it = live_places_.find(address); it != live_places_.end()) it->second.reject = std::move(result);
    return false;
}

std::optional<std::string> Geography::check_address(const Address& address) {
    const auto it = live_places_.find(address);
    if (it == live_places_.end()) return std::nullopt;

    // The fallback template place sits at a fixed address that the maze lays out inside a larger
    // room. Setting it aside would write it to the user tree and drop it at the next start,
    // leaving unknown templates with no interior, so it is exempt from the room test.
    const std::optional<RoomInfo> room = Maze::locate_path(room_path(address), address.division);
    if (!room && address != no_source_template()) return "Address does not correspond to a room";

    const Address* target = it->second.link(Link::NpcMoved);
    if (target && room) {
        const Place* other = find(*target);
        if (!other) return "NpcMoved link to room with no associated data";
        const std::optional<RoomInfo> other_room = Maze::locate_path(room_path(*target), target->division);
        if (!other_room) return "NpcMoved link to address that does not correspond to a room";
        const Address* back = other->link(Link::NpcMoved);
        if (!back) return "NpcMoved link to room with no reciprocal NpcMoved link";
        if (*back != address)
            return "NpcMoved link should be reciprocal, but linked room has NpcMoved link to " + back->to_debug();
        const bool home = room->style == RoomStyle::Kind::Home;
        const bool other_home = other_room->style == RoomStyle::Kind::Home;
        if (home && other_home) return "NpcMoved destination from Home should not also be Home";
        if (!home && !other_home)
            return "NpcMoved destination from " + room->style.to_string() + " should be Home, not " +
                   other_room->style.to_string();
    }

    // Plain secret answers are stored as proofs from now on.
    bool converted = false;
    auto convert = [&](Solutions& solutions) {
        for (auto& [puzzle, solution] : solutions) {
            const auto* secret = solution.get_if<Solution::ProvideSecret>();
            if (!secret) continue;
            solution = Solution::ProvideProof{Proof::xps(address, puzzle, secret->secret)};
            converted = true;
        }
    };
    Place& place = it->second;
    convert(place.solutions);
    if (place.speciality)
        if (auto* holder = place.speciality->get_if<Speciality::SecretHolder>()) convert(holder->solutions);
    if (converted) mark(address);
    return std::nullopt;
}

}  // namespace brennic
