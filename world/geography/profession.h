#pragma once
// The trades a character can adopt and the named levels within one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "ron/codec.h"

namespace brennic {

enum class Profession : uint8_t {
    Default,
    Botanist,
    Zoologist,
    Storyteller,
    Portal,
    Architect,
    Maker,
    SecretHolder,
};
inline constexpr int kProfessionCount = 8;

enum class ProfessionLevel : uint8_t {
    Default,
    Beginner,
    Initiate,
    Apprentice,
    Journeyman,
    Adept,
    Master,
    Elder,
};
inline constexpr int kProfessionLevelCount = 8;

std::string_view to_string(Profession p);
std::string_view to_string(ProfessionLevel l);

// Walks all professions in declaration order, Default included.
class ProfessionIter {
public:
    std::optional<Profession> next();

private:
    uint8_t front_ = 0;
    uint8_t back_ = 0;  // values taken from the back end; nothing takes from there
};

namespace ron {
template <>
struct Codec<Profession> {
    static Profession decode(const Value& v, const Ctx& ctx);
    static Value encode(Profession p);
};
// Levels are only read (catalogue keys); encode exists for symmetry in tests.
template <>
struct Codec<ProfessionLevel> {
    static ProfessionLevel decode(const Value& v, const Ctx& ctx);
    static Value encode(ProfessionLevel l);
};
}  // namespace ron

}  // namespace brennic
