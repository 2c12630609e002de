/*
 * Keeps carried goods as a stack of counted entries under a weight limit. Both insert methods work
 * out a weight, test it with `fits` and only then call `add`, which does no checking itself. `add`
 * merges equal goods, so a pair of expertise and weight has at most one entry, and `pop` undoes
 * one unit at a time from the back.
 */
#include "world/geography/pouch.h"

namespace brennic {

bool Pouch::fits(uint32_t w) const {
    // Adds in 64 bits so that a large weight cannot wrap round and appear to fit. Reaching the
    // capacity exactly is allowed.
    return static_cast<uint64_t>(w) + static_cast<uint64_t>(weight()) <= capacity_;
}

// A repeated good moves to the top instead of being counted where it lay: adding A to [A x2, B x1]
// gives [B x1, A x3], so the next pop returns A.
void Pouch::add(const Expertise& e, uint32_t w) {
    uint64_t count = 1;
    for (auto it = contents_.begin(); it != contents_.end(); ++it) {
        if (it->weight == w && it->expertise == e) {
            count = it->count + 1;
            // Erasing invalidates the iterator, so the count is read before it and the loop is
            // left right after.
            contents_.erase(it);
            break;
        }
    }
    contents_.push_back(Entry{e, w, count});
}

bool Pouch::insert(const Speciality& speciality) {
    const std::optional<uint32_t> w = speciality.weight();
    if (!w) return false;
    const std::optional<Expertise> e = speciality.expertise();
    if (!e) return false;
    if (!fits(*w)) return false;
    add(*e, *w);
    return true;
}

bool Pouch::insert_natural(const Expertise& expertise) {
    uint32_t w = 0;
    if (const auto* b = expertise.get_if<Expertise::Botanist>()) {
        w = b->species.count();
    } else if (const auto* z = expertise.get_if<Expertise::Zoologist>()) {
        w = z->species.count();
    } else {
        return false;
    }
    if (!fits(w)) return false;
    add(expertise, w);
    return true;
}

std::optional<uint64_t> Pouch::find_speciality(const Speciality& speciality) const {
    const std::optional<Expertise> e = speciality.expertise();
    if (!e) return std::nullopt;
    for (const Entry& entry : contents_)
        if (entry.expertise == *e) return entry.count;
    return std::nullopt;
}

std::optional<Expertise> Pouch::pop() {
    if (contents_.empty()) return std::nullopt;
    Entry& top = contents_.back();
    if (top.count == 1) {
        // Moved out before pop_back destroys the entry that `top` refers to.
        Expertise e = std::move(top.expertise);
        contents_.pop_back();
        return e;
    }
    --top.count;
    return top.expertise;
}

std::optional<Expertise> Pouch::peek() const {
    if (contents_.empty()) return std::nullopt;
    return contents_.back().expertise;
}

uint32_t Pouch::weight() const {
    uint32_t total = 0;
    // The product is formed in 64 bits and then narrowed. Nothing is lost, since every addition
    // passed `fits` and the total therefore stays within the 32-bit capacity.
    for (const Entry& e : contents_) total += static_cast<uint32_t>(e.weight * e.count);
    return total;
}

}  // namespace brennic
