/*
 * Moves through the tree of places, and converts an address to and from words, a single bit path,
 * an order and a hash. Each level is a number whose leading 1 marks where its path begins, so a
 * level of 1 is an empty path. Words are not made from single levels but from the running
 * exclusive-or of the levels so far, which from_latin undoes. The codecs store an address as that
 * text alone, the number of words giving the division.
 */
#include "world/base/address.h"

#include <ostream>

#include "core/fatal.h"
#include "world/util/bits.h"

namespace brennic {

namespace {

using u128 = unsigned __int128;

// Levels 0 to this index carry paths; for None the deepest path level is 7.
size_t last_path_level(Division d) { return division_index(d); }

}  // namespace

std::ostream& operator<<(std::ostream& os, Division d) { return os << division_to_string(d); }

Address Address::subdivide(Division d, Level bit) const {
    // The address's own division is allowed and lengthens its path; a deeper one leaves any
    // skipped levels at 1.
    if (d < division) throw Fatal("assertion failed: division >= self.division");
    Address out = *this;
    Level& level = out.levels[division_index(d)];
    // Shifts the path up and appends the bit: from 1, bits 1 and then 0 give 3 and then 6. The bit
    // must be 0 or 1, since a larger value would spill into the path above it. A level has room
    // for 127 path bits below its leading 1.
    level = level * 2 + bit;
    out.division = d;
    return out;
}

Address Address::ancestor(Division d) const {
    if (d >= division) return *this;
    Address out = *this;
    // Deeper levels go back to 1 because equality, order and hash read all eleven, whatever the
    // division.
    for (size_t k = division_index(d) + 1; k < kLevels; ++k) out.levels[k] = 1;
    out.division = d;
    return out;
}

Word Address::division_name(Division d) const {
    u128 x = 0;
    // Levels below the address's own division hold 1 and still take part, so asking for a deeper
    // division flips the lowest bit once per extra level.
    for (size_t k = 0; k <= division_index(d); ++k) x ^= levels[k];
    return Word::from_number(x);
}

Word Address::character_name() const { return Word::from_number(room_path(*this) % 1000000); }

std::vector<std::string> Address::to_latin_segments() const {
    std::vector<std::string> out;
    u128 x = 0;
    for (size_t k = 0; k <= last_path_level(division); ++k) {
        x ^= levels[k];
        out.push_back(Word::from_number(x).to_latin());
    }
    return out;
}

std::string Address::to_latin() const {
    std::string out;
    u128 x = 0;
    for (size_t k = 0; k <= last_path_level(division); ++k) {
        // Levels 5, 3, 1 give the word numbers 5, 6, 7: each word depends on all levels above it,
        // so a change high up alters every later word.
        x ^= levels[k];
        if (k) out += '-';
        out += Word::from_number(x).to_latin();
    }
    return out;
}

std::optional<Address> Address::from_latin(std::string_view text) {
    Address a;
    size_t k = 0;
    u128 previous = 0;
    size_t start = 0;
    while (true) {
        // Checked before the next piece is read, so eight words pass and a ninth is refused before
        // it can be written.
        if (k == kMaxWords) return std::nullopt;  // a ninth word
        const size_t dash = text.find('-', start);
        const std::string_view piece =
            text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
        const std::optional<Word> w = Word::from_latin(piece);
        if (!w) return std::nullopt;
        const u128 n = w->to_number();
        // Undoes the running exclusive-or: word numbers 5, 6, 7 give back levels 5, 3, 1.
        a.levels[k] = n ^ previous;
        // Two equal neighbouring words, or a first word numbered 0, would make a level 0, which no
        // address may hold.
        if (a.levels[k] == 0) return std::nullopt;
        previous = n;
        ++k;
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    // One word is an Expanse and eight are None; levels without a word keep their initial 1.
    a.division = static_cast<Division>(k - 1);
    return a;
}

std::string Address::to_debug() const {
    return std::string(division_to_string(division)) + "(" + to_latin() + ")";
}

std::strong_ordering operator<=>(const Address& a, const Address& b) {
    if (a.division != b.division) return a.division < b.division ? std::strong_ordering::less : std::strong_ordering::greater;
    // Compares the same fields as the defaulted equality, so the order says equal exactly when ==
    // does.
    for (size_t k = 0; k < Address::kLevels; ++k) {
        if (a.levels[k] != b.levels[k])
            return a.levels[k] < b.levels[k] ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return std::strong_ordering::equal;
}

u128 room_path(const Address& a) {
    u128 p = a.levels[0];
    for (size_t k = 1; k <= last_path_level(a.division); ++k) {
        const u128 level = a.levels[k];
        if (level == 0) continue;  // never held by a valid address
        const int s = bit_length(level) - 1;  // the bits below the leading 1
        // Appends the level's path without its leading 1: levels 5 and 6 give 5 * 4 + 2 = 22, and
        // a level of 1 adds nothing. The borders between levels are lost, so 5, 1 and 1, 5 both
        // give 5. Bits pushed beyond 128 drop off the top.
        p = (p << s) + (level - (u128{1} << s));
    }
    return p;
}

std::ostream& operator<<(std::ostream& os, const Address& a) { return os << a.to_debug(); }

}  // namespace brennic

size_t std::hash<brennic::Address>::operator()(const brennic::Address& a) const noexcept {
    // Multiply-xorshift over the division and every 64-bit half of the levels.
    auto mix = [](uint64_t h, uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xbf58476d1ce4e5b9ull;
        return h ^ (h >> 31);
    };
    uint64_t h = mix(0x243f6a8885a308d3ull, static_cast<uint64_t>(a.division));
    for (const auto level : a.levels) {
        h = mix(h, static_cast<uint64_t>(level));
        // The upper half goes in separately, because the cast to 64 bits drops it and long paths
        // would then collide.
        h = mix(h, static_cast<uint64_t>(level >> 64));
    }
    return static_cast<size_t>(h);
}

namespace brennic::ron {

Division Codec<Division>::decode(const Value& v, const Ctx&) {
    return decode_unit_enum<Division>(v, kDivisionNames, "Division");
}

Value Codec<Division>::encode(Division d) { return Value::unit_variant(std::string(division_to_string(d))); }

Address Codec<Address>::decode(const Value& v, const Ctx&) {
    if (v.kind() != Value::Kind::String) throw invalid_type(v, "a string");
    std::optional<Address> a = Address::from_latin(v.text());
    // A text that fails to parse becomes a codec error tied to the value, not an empty result.
    if (!a) throw custom(v, "String value could not be parsed as an address");
    return *a;
}

Value Codec<Address>::encode(const Address& a) { return Value::string(a.to_latin()); }

}  // namespace brennic::ron
