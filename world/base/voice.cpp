/*
 * Builds a Voice from a markup character and converts it to and from text and RON values. The
 * kinds share one name table, indexed by the Kind value, which to_string and the codec both read.
 * Division is the exception throughout: it carries a second value, so it is printed, decoded and
 * encoded on its own path.
 */
#include "world/base/voice.h"

#include <array>
#include <string_view>

#include "core/fatal.h"
#include "ron/utf8.h"

namespace brennic {

namespace {
// Must keep the order of Voice::Kind, since the enum value is the index. Division must stay last,
// because the decoding loops leave out the final entry.
constexpr std::array<std::string_view, 12> kVoiceNames = {
    "Narrator", "Gatherer", "Title", "Song", "Observer", "Character", "CharacterInterested",
    "CharacterExcited", "Npc", "Hint", "Prompt", "Division",
};
constexpr std::string_view kVoiceList =
    "Voice, expected one of `Narrator`, `Gatherer`, `Title`, `Song`, `Observer`, `Character`, "
    "`CharacterInterested`, `CharacterExcited`, `Npc`, `Hint`, `Prompt`, `Division`";
}  // namespace

Voice Voice::from_char(char32_t c) {
    switch (c) {
        case U'\'': return of(Kind::Narrator);
        case U'g': return of(Kind::Gatherer);
        case U't': return of(Kind::Title);
        case U's': return of(Kind::Song);
        case U'*': return of(Kind::Observer);
        case U'@': return of(Kind::Character);
        case U'+': return of(Kind::CharacterInterested);
        case U'!': return of(Kind::CharacterExcited);
        case U'n': return of(Kind::Npc);
        case U'h': return of(Kind::Hint);
        case U'p': return of(Kind::Prompt);
        // The digits pick the overload of of() that sets Kind::Division, so '0' gives
        // Division(None), which is not equal to Narrator although both hold Division::None.
        case U'0': return of(brennic::Division::None);
        case U'1': return of(brennic::Division::Expanse);
        case U'2': return of(brennic::Division::Realm);
        case U'3': return of(brennic::Division::Region);
        case U'4': return of(brennic::Division::District);
        case U'5': return of(brennic::Division::Settlement);
        case U'6': return of(brennic::Division::Building);
        case U'7': return of(brennic::Division::Room);
        default: break;
    }
    std::string msg = "No voice for char ";
    ron::append_utf8(msg, c);
    throw Fatal(msg);
}

std::string Voice::to_string() const {
    const std::string name(kVoiceNames[static_cast<size_t>(kind)]);
    if (kind != Kind::Division) return name;
    return name + "(" + std::string(division_to_string(division)) + ")";
}

namespace ron {

Voice Codec<Voice>::decode(const Value& v, const Ctx& ctx) {
    if (v.kind() == Value::Kind::Ident) {
        // Stops before Division, which is not valid as a bare name and gets its own type error
        // below.
        for (size_t i = 0; i + 1 < kVoiceNames.size(); ++i)
            if (kVoiceNames[i] == v.text()) return Voice::of(static_cast<Voice::Kind>(i));
        if (v.text() == "Division") throw invalid_type(v, "newtype variant Voice::Division");
        throw unknown_variant(v.pos(), v.text(), kVoiceList);
    }
    if (v.kind() == Value::Kind::Tuple && !v.text().empty()) {
        if (v.text() != "Division") {
            // A known name with a payload, such as Narrator(1), is reported as a wrong type; only
            // a name outside the table is an unknown variant.
            for (size_t i = 0; i + 1 < kVoiceNames.size(); ++i)
                if (kVoiceNames[i] == v.text()) throw invalid_type(v, "unit variant Voice::" + v.text());
            throw unknown_variant(v.pos(), v.text(), kVoiceList);
        }
        // The count is checked before elements()[0] is read, so Division() is an error and not a
        // read past the end.
        if (v.elements().size() != 1)
            throw invalid_length(v, v.elements().size(), "newtype variant Voice::Division with 1 element");
        return Voice::of(ron::decode<Division>(v.elements()[0], ctx));
    }
    throw invalid_type(v, "a Voice");
}

Value Codec<Voice>::encode(const Voice& voice) {
    if (voice.kind == Voice::Kind::Division)
        return Value::tuple_variant("Division", {ron::encode(voice.division)});
    return Value::ident(std::string(kVoiceNames[static_cast<size_t>(voice.kind)]));
}

}  // namespace ron
}  // namespace brennic
