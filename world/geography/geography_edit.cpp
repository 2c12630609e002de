// The edits the running game makes to places; each marks every place it writes.
#include "world/geography/geography.h"
#include "world/geography/lineage_knowledge.h"
#include "world/geography/config.h"

namespace brennic {

// Returns true when the address had no live record and one was made for it; false means an
// existing place was renamed, not that the edit failed. An empty optional clears the name.
bool Geography::set_name(const Address& address, std::optional<std::string> name) {
    auto [it, created] = live_places_.try_emplace(address);
    it->second.name = std::move(name);
    mark(address);
    return created;
}

// Ties the two places together with NpcMoved links in both directions; that kind is its own
// reverse, so either end leads to the other. A refused claim writes nothing.
bool Geography::claim(const Address& settlement, const Address& home, const Lineage& lineage) {
    if (const Place* p = find(settlement); p && p->lineage) {
        // The game rules this out before asking; a second claim must not take the place over.
        log_line("Not claiming " + settlement.to_debug() + ": already claimed by " + p->lineage->to_string());
        return false;
    }
    mark(settlement);
    Place& s = live_places_[settlement];
    s.lineage = lineage;
    s.links[Link::NpcMoved] = home;
    mark(home);
    live_places_[home].links[Link::NpcMoved] = settlement;
    return true;
}

// A place takes a speciality once. One that stands for an expertise must also be new to the
// lineage found for the address, and is recorded at that lineage's home; one without an expertise
// needs no lineage.
bool Geography::set_speciality(const Address& address, Speciality speciality) {
    if (const Place* p = find(address); p && p->speciality) return false;
    if (const std::optional<Expertise> expertise = speciality.expertise()) {
        const std::optional<Lineage> lineage = get_lineage(address);
        if (!lineage) {
            log_line("No lineage for " + address.to_debug() + ", not adding knowledge");
            return false;
        }
        mark(lineage->address);
        Place& home = live_places_[lineage->address];
        if (home.knowledge) {
            // An expertise the family already has an address for ends the edit here, before the
            // place itself receives the speciality.
            if (!home.knowledge->set(*expertise, address)) return false;
        } else {
            home.knowledge = Knowledge::from_speciality(speciality, address);
        }
        log_line("Added knowledge of " + expertise->to_string() + " to " + lineage->to_string());
    }
    // Moved from only now, because from_speciality above still reads it.
    live_places_[address].speciality = std::move(speciality);
    mark(address);
    return true;
}

// Writes one end only and overwrites what that kind held; the caller sets the reverse end, as
// replace_link does.
void Geography::set_single_link(const Address& address, Link kind, const Address& other) {
    live_places_[address].links[kind] = other;
    mark(address);
}

void Geography::remove_single_link(const Address& address, Link kind) {
    live_places_[address].links.erase(kind);
    mark(address);
}

// Removes the back link only if it really points to address. If A Supplies B but B is SuppliedBy
// C, B's link belongs to C and stays.
void Geography::unlink_other_end(const Address& address, Link kind, const Address& other) {
    // Hand-written files can hold one-sided links: report them and leave the other place alone.
    const Link back = reverse(kind);
    const std::string head = address.to_debug() + " " + std::string(to_string(kind)) + " " + other.to_debug() + " ";
    const std::optional<Address> points_to = get_link(other, back);
    if (!points_to) {
        log_line(head + "but " + other.to_debug() + " has no " + std::string(to_string(back)));
    } else if (*points_to != address) {
        log_line(head + "but " + other.to_debug() + " " + std::string(to_string(back)) + " " + points_to->to_debug());
    } else {
        remove_single_link(other, back);
    }
}

// Moving A's Supplies from B to C removes B's SuppliedBy, gives C a SuppliedBy to A, overwrites
// A's own link and returns B.
LinkReplacement Geography::replace_link(const Address& address, Link kind, const Address& other) {
    const std::optional<Address> previous = get_link(address, kind);
    const Link back = reverse(kind);
    // Tested before any write, so a refusal leaves all places as they were. A back link that
    // already points to address refuses too.
    if (get_link(other, back)) return LinkReplacement::refused();
    if (previous) unlink_other_end(address, kind, *previous);
    set_single_link(other, back, address);
    set_single_link(address, kind, other);
    return LinkReplacement::accepted_with(previous);
}

// The near end goes even when the far end had no matching back link; the returned address is what
// the near end held.
std::optional<Address> Geography::remove_link(const Address& address, Link kind) {
    const std::optional<Address> other = get_link(address, kind);
    if (other) unlink_other_end(address, kind, *other);
    remove_single_link(address, kind);
    return other;
}

// Returns whether the place had no decals before this one. A decal already in the cell is
// replaced.
bool Geography::place_decal(const Address& address, const Decal& decal, uint32_t x, uint32_t y) {
    mark(address);
    Place& place = live_places_[address];
    const bool first = place.decals.empty();
    place.decals[{x, y}] = decal;
    return first;
}

// Uses find rather than operator[], so clearing a cell of an unknown place does not create a
// record for it.
void Geography::remove_decal(const Address& address, uint32_t x, uint32_t y) {
    const auto it = live_places_.find(address);
    if (it == live_places_.end()) return;
    it->second.decals.erase({x, y});
    mark(address);
}

void Geography::remove_decals(const Address& address, const Rectangle& rect) {
    const auto it = live_places_.find(address);
    if (it == live_places_.end() || it->second.decals.empty()) return;
    // 64-bit bounds: a rectangle reaching the edge of the cell space must not wrap around.
    const uint64_t x_end = uint64_t{rect.x} + rect.w;
    const uint64_t y_end = uint64_t{rect.y} + rect.h;
    const size_t before = it->second.decals.size();
    // The bounds are half-open: x = 2 with w = 3 covers cells 2, 3 and 4, and a zero width or
    // height covers none.
    std::erase_if(it->second.decals, [&](const auto& entry) {
        const auto [cx, cy] = entry.first;
        return rect.x <= cx && cx < x_end && rect.y <= cy && cy < y_end;
    });
    if (it->second.decals.size() != before) mark(address);
}

// The geography stays unchanged; what the player learns goes into the register.
std::optional<Speciality> Geography::disclose_speciality(const Address& address, KnowledgeRegister& knowledge) const {
    const Place* place = find(address);
    if (!place || !place->speciality) return std::nullopt;
    const std::optional<Lineage> lineage = get_lineage(address);
    if (!lineage) return std::nullopt;
    log_line("Disclosing based on " + place->speciality->to_string());
    Speciality disclosed = *place->speciality;
    // A storyteller tells the story the player heard from it before, else the next one the player lacks.
    if (const auto* story = disclosed.get_if<Speciality::Storyteller>(); story && story->cycle) {
        std::optional<Speciality> candidate;
        if (const std::optional<Expertise> heard = knowledge.learned_from(Profession::Storyteller, *lineage, address))
            candidate = LineageKnowledge::object_knowledge(*lineage, *heard, *this);
        else
            candidate = LineageKnowledge::unknown_story(*lineage, *this, *story->cycle, knowledge);
        // Without a candidate the place's own speciality is disclosed. story points into
        // disclosed, so its cycle must be used before this assignment.
        if (candidate) disclosed = std::move(*candidate);
    }
    log_line("Disclosing " + disclosed.to_string());
    // Recorded with this address, the one learned_from is asked about above, and for the expertise
    // actually disclosed, which may differ from the place's own.
    if (const std::optional<Expertise> e = disclosed.expertise()) knowledge.add(*e, *lineage, address);
    return disclosed;
}

}  // namespace brennic
