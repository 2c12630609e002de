#pragma once
// The player character's bag: an ordered stack of carried goods, each an expertise with a weight,
// bounded by a total weight capacity. The last entry is the top.
#include <cstdint>
#include <optional>
#include <vector>

#include "world/geography/expertise.h"
#include "world/geography/speciality.h"

namespace brennic {

class Pouch {
public:
    struct Entry {
        Expertise expertise;
        uint32_t weight = 0;
        uint64_t count = 0;  // at least 1
    };

    explicit Pouch(uint32_t capacity) : capacity_(capacity) {}

    // Adds one good of an inhabitant's speciality; false when it has no weight or expertise, or
    // does not fit.
    bool insert(const Speciality& speciality);
    // Adds one natural good (a Botanist or Zoologist expertise, weighing its number of species);
    // false for other expertise or when it does not fit.
    bool insert_natural(const Expertise& expertise);
    // The count of the lowest entry carrying the speciality's expertise, whatever its weight.
    std::optional<uint64_t> find_speciality(const Speciality& speciality) const;
    // Takes one good from the top.
    std::optional<Expertise> pop();
    // The top good, left in place.
    std::optional<Expertise> peek() const;
    // The total weight of the goods.
    uint32_t weight() const;

    uint32_t capacity() const { return capacity_; }
    // Bottom (oldest) first.
    const std::vector<Entry>& contents() const { return contents_; }

private:
    bool fits(uint32_t w) const;
    void add(const Expertise& e, uint32_t w);

    // Insertion-ordered; a pouch holds few distinct goods, so a list is searched in place.
    std::vector<Entry> contents_;
    uint32_t capacity_;
};

}  // namespace brennic
