/*
 * Maps professions and their levels to names and back through two tables, and steps through the
 * professions by number. Printing, encoding and decoding share the tables, so a name that is
 * written can be read again.
 */
#include "world/geography/profession.h"

#include <array>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
// Ordered as the enum, because values index it directly. A name too few would still compile and
// leave an empty last entry.
constexpr std::array<std::string_view, kProfessionCount> kProfessionNames = {
    "Default", "Botanist", "Zoologist", "Storyteller", "Portal", "Architect", "Maker", "SecretHolder",
};
constexpr std::array<std::string_view, kProfessionLevelCount> kLevelNames = {
    "Default", "Beginner", "Initiate", "Apprentice", "Journeyman", "Adept", "Master", "Elder",
};
}  // namespace

std::string_view to_string(Profession p) { return kProfessionNames.at(static_cast<size_t>(p)); }
std::string_view to_string(ProfessionLevel l) { return kLevelNames.at(static_cast<size_t>(l)); }

std::optional<Profession> ProfessionIter::next() {
    const int p = front_;
    // Computed as int before anything is stored. With `back_` at 0, a front of 7 gives 8 and still
    // yields SecretHolder; a front of 8 gives 9 and ends the walk. Pinning `front_` at the count
    // keeps later calls returning nullopt.
    if (p + 1 + back_ > kProfessionCount) {
        front_ = kProfessionCount;
        return std::nullopt;
    }
    front_ = static_cast<uint8_t>(p + 1);
    return static_cast<Profession>(p);
}

namespace ron {
Profession Codec<Profession>::decode(const Value& v, const Ctx&) {
    return records::decode_unit<Profession>(v, kProfessionNames, "Profession");
}
Value Codec<Profession>::encode(Profession p) { return Value::ident(std::string(to_string(p))); }

ProfessionLevel Codec<ProfessionLevel>::decode(const Value& v, const Ctx&) {
    return records::decode_unit<ProfessionLevel>(v, kLevelNames, "ProfessionLevel");
}
Value Codec<ProfessionLevel>::encode(ProfessionLevel l) { return Value::ident(std::string(to_string(l))); }
}  // namespace ron

}  // namespace brennic
