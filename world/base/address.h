#pragma once
// The address of a place: one bit path per division of the world tree, from Expanse down.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ron/codec.h"
#include "world/base/word.h"

namespace brennic {

enum class Division : uint8_t { Expanse, Realm, Region, District, Settlement, Building, Room, None };

inline constexpr size_t kDivisionCount = 8;
inline constexpr std::array<std::string_view, kDivisionCount> kDivisionNames = {
    "Expanse", "Realm", "Region", "District", "Settlement", "Building", "Room", "None"};

constexpr size_t division_index(Division d) { return static_cast<size_t>(d); }
constexpr std::string_view division_to_string(Division d) { return kDivisionNames[division_index(d)]; }
std::ostream& operator<<(std::ostream& os, Division d);

struct Address {
    using Level = unsigned __int128;
    static constexpr size_t kLevels = 11;
    // Texts of more words than this are not addresses.
    static constexpr size_t kMaxWords = 8;

    // Level k holds a 1 bit followed by the path inside division k; levels deeper than
    // `division` hold 1. No level is ever 0.
    std::array<Level, kLevels> levels = all_ones();
    Division division = Division::Expanse;

    // Every level 1, division Expanse: where the maze starts.
    static constexpr Address root() { return Address{}; }

    // One bit deeper at `division`, which must not be shallower than the address's own;
    // a shallower one throws brennic::Fatal("assertion failed: division >= self.division").
    Address subdivide(Division d, Level bit) const;
    // Keeps levels 0 to `d` when `d` is shallower than the address; otherwise unchanged.
    Address ancestor(Division d) const;

    // The word of division `d`: the exclusive-or of levels 0 to d.
    Word division_name(Division d) const;
    // The word of room_path mod 1000000, offered as the name of a character born here.
    Word character_name() const;

    // Latin words joined by "-", one per division from Expanse to `division`. Also the display form.
    std::string to_latin() const;
    std::string to_display() const { return to_latin(); }
    std::vector<std::string> to_latin_segments() const;
    // Nothing when the text is not an address.
    static std::optional<Address> from_latin(std::string_view text);

    // Debug form: "Division(latin)".
    std::string to_debug() const;

    friend bool operator==(const Address&, const Address&) = default;
    // By division first, then by levels 0, 1, ... 10 as unsigned numbers.
    friend std::strong_ordering operator<=>(const Address& a, const Address& b);

private:
    static constexpr std::array<Level, kLevels> all_ones() {
        std::array<Level, kLevels> l{};
        for (auto& v : l) v = 1;
        return l;
    }
};

// The address's single bit path through all its levels: the maze's key for its room.
unsigned __int128 room_path(const Address& a);

std::ostream& operator<<(std::ostream& os, const Address& a);

}  // namespace brennic

template <>
struct std::hash<brennic::Address> {
    size_t operator()(const brennic::Address& a) const noexcept;
};

namespace brennic::ron {

// Stored as the bare variant name.
template <>
struct Codec<Division> {
    static Division decode(const Value& v, const Ctx& ctx);
    static Value encode(Division d);
};

// Stored as a string holding the Latin text.
template <>
struct Codec<Address> {
    static Address decode(const Value& v, const Ctx& ctx);
    static Value encode(const Address& a);
};

}  // namespace brennic::ron
