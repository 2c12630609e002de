#pragma once
// A place's conversation script: states by key, each with its texts, an optional action and the
// player's possible responses.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ron/codec.h"
#include "world/geography/action.h"
#include "world/base/voice.h"

namespace brennic {

struct ScriptKey {
    enum class Kind : uint8_t { Initial, New, Vacant, Occupied, Monologue, Dialogue, Speciality, State, End };
    static constexpr size_t kCount = 9;

    Kind kind = Kind::Initial;  // Initial is the default: an absent `then` means it
    std::string state;          // State only: the author's name of the state

    ScriptKey() = default;
    ScriptKey(Kind k) : kind(k) {}  // implicit: `ScriptKey k = ScriptKey::Kind::End`
    static ScriptKey named(std::string name) {
        ScriptKey k(Kind::State);
        k.state = std::move(name);
        return k;
    }

    static std::string_view name(Kind k);
    // Debug form: the name; State("text") with the text quoted and escaped.
    std::string to_string() const;

    friend bool operator==(const ScriptKey& a, const ScriptKey& b) {
        return a.kind == b.kind && (a.kind != Kind::State || a.state == b.state);
    }
};

// One reply the player can give.
struct ScriptResponse {
    Voice voice = default_voice();
    std::string line;
    std::vector<Action> actions;
    ScriptKey then;
    bool bounce = false;  // open the room's interaction menu again afterwards

    static Voice default_voice();
    friend bool operator==(const ScriptResponse&, const ScriptResponse&) = default;
};

// One state of a script.
struct ScriptState {
    std::optional<std::string> description;
    std::optional<std::string> line;
    std::optional<Action> action;  // sent when the player replies or leaves
    std::vector<ScriptResponse> responses;
    ScriptKey then;  // the state that follows when the player leaves without replying

    friend bool operator==(const ScriptState&, const ScriptState&) = default;
};

namespace ron {
template <>
struct Codec<ScriptKey> {
    static ScriptKey decode(const Value& v, const Ctx& ctx);
    static Value encode(const ScriptKey& k);
};
template <>
struct Codec<ScriptResponse> {
    static ScriptResponse decode(const Value& v, const Ctx& ctx);
    static Value encode(const ScriptResponse& r);
};
template <>
struct Codec<ScriptState> {
    static ScriptState decode(const Value& v, const Ctx& ctx);
    static Value encode(const ScriptState& s);
};
}  // namespace ron

}  // namespace brennic

template <>
struct std::hash<brennic::ScriptKey> {
    size_t operator()(const brennic::ScriptKey& k) const noexcept {
        const size_t h = static_cast<size_t>(k.kind);
        return k.kind == brennic::ScriptKey::Kind::State ? h ^ (std::hash<std::string>{}(k.state) << 4) : h;
    }
};
