/*
 * Answers questions about the places in the store and records which of them need saving and
 * checking. Lookups go through find, and a missing record becomes a null pointer, an empty
 * optional or a default Place, depending on the caller. Names fall back to words made from the
 * address, and a lineage falls back to the settlement's monument, which find_monument locates
 * through the maze.
 */
#include "world/geography/geography.h"

#include "core/log.h"
#include "world/cave/maze.h"

namespace brennic {

Geography::Geography(std::optional<std::filesystem::path> user_data_dir) : user_data_dir_(std::move(user_data_dir)) {}

void Geography::log_line(const std::string& line) { log::info(line); }

Address Geography::file_key(const Address& address) {
    if (address.division <= Division::Settlement) return address;
    return address.ancestor(Division::Settlement);
}

void Geography::mark(const Address& address) {
    // The set holds a file once however many of its places are marked, whereas the carousel below
    // may hold the same address several times.
    dirty_files_.insert(file_key(address));
    carousel_.push_back(address);
}

// The pointer survives later insertions, since unordered_map does not move its elements, but not
// the removal of this record.
const Place* Geography::find(const Address& address) const {
    const auto it = live_places_.find(address);
    return it == live_places_.end() ? nullptr : &it->second;
}

Place Geography::get(const Address& address) const {
    const Place* p = find(address);
    return p ? *p : Place{};
}

std::optional<std::string> Geography::get_name(const Address& address) const {
    const Place* p = find(address);
    return p ? p->name : std::nullopt;
}

std::string Geography::get_name_or_division(const Address& address, Division division) const {
    if (std::optional<std::string> name = get_name(address)) return *std::move(name);
    return address.division_name(division).to_english();
}

std::string Geography::get_name_or_original(const RoomInfo& room) const {
    Division d = Division::Room;
    if (room.style == RoomStyle::Kind::Monument) d = Division::Settlement;
    else if (room.style == RoomStyle::Kind::Grove) d = Division::District;
    return get_name_or_division(room.address, d);
}

std::pair<std::optional<std::string>, std::optional<std::string>> Geography::get_qualified_name(
    const Address& address) const {
    std::optional<std::string> monument_name;
    // The monument is a copy, so moving its name out leaves the store untouched. An unnamed
    // monument and no monument both give none.
    if (std::optional<Place> monument = get_monument_for(address)) monument_name = std::move(monument->name);
    return {get_name(address), std::move(monument_name)};
}

// Scans the whole store, so the cost grows with the number of live places.
std::optional<Address> Geography::find_name(std::string_view name) const {
    for (const auto& [address, place] : live_places_)
        if (place.name && *place.name == name) return address;
    return std::nullopt;
}

std::optional<RoomInfo> Geography::find_monument(const Address& address) {
    // A place above a settlement belongs to no settlement, so it has no monument; the maze's
    // search would follow last children down into one.
    if (address.division < Division::Settlement) return std::nullopt;
    return Maze::find_monument_for_address(address);
}

std::optional<Lineage> Geography::get_lineage(const Address& address) const {
    // A record without a lineage does not end the search; it goes on to the monument just as a
    // missing record does.
    if (const Place* p = find(address); p && p->lineage) return p->lineage;
    const std::optional<RoomInfo> monument = find_monument(address);
    if (!monument) return std::nullopt;
    const Place* p = find(monument->address);
    return p ? p->lineage : std::nullopt;
}

std::string Geography::get_lineage_name(const Lineage& lineage) const {
    return get_name_or_division(lineage.address, Division::Settlement);
}

std::optional<Place> Geography::get_monument_for(const Address& address) const {
    const std::optional<RoomInfo> monument = find_monument(address);
    if (!monument) return std::nullopt;
    // A monument without a record yields a default Place, so none means that there is no monument
    // at all.
    return get(monument->address);
}

std::optional<Address> Geography::get_link(const Address& address, Link kind) const {
    const Place* p = find(address);
    if (!p) return std::nullopt;
    const Address* other = p->link(kind);
    return other ? std::optional<Address>(*other) : std::nullopt;
}

}  // namespace brennic
