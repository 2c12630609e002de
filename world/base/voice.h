#pragma once
// The speaker of a line of text, named by one markup character.
#include <cstdint>
#include <string>

#include "ron/codec.h"
#include "world/base/address.h"

namespace brennic {

struct Voice {
    enum class Kind : uint8_t {
        Narrator, Gatherer, Title, Song, Observer, Character, CharacterInterested, CharacterExcited,
        Npc, Hint, Prompt, Division,
    };
    Kind kind = Kind::Narrator;
    brennic::Division division = brennic::Division::None;  // Kind::Division only

    static constexpr Voice of(Kind k) { return Voice{k, brennic::Division::None}; }
    static constexpr Voice of(brennic::Division d) { return Voice{Kind::Division, d}; }

    // The voice of a markup character; any other character stops the program with
    // "No voice for char " and the character.
    static Voice from_char(char32_t c);

    std::string to_string() const;  // "Narrator", "Division(Settlement)"
    friend constexpr bool operator==(const Voice& a, const Voice& b) {
        return a.kind == b.kind && (a.kind != Kind::Division || a.division == b.division);
    }
};

namespace ron {
// Unit variants by name; Division(Settlement) as a newtype variant.
template <>
struct Codec<Voice> {
    static Voice decode(const Value& v, const Ctx& ctx);
    static Value encode(const Voice& voice);
};
}  // namespace ron

}  // namespace brennic
