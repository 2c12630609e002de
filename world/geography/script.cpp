/*
 * Converts script keys, responses and states between structs and the Value tree. A state holds
 * responses, and both states and responses carry a `then` key, so decoding a state works its way
 * down through the response and key codecs. Fields at their default are dropped on writing and
 * filled in on reading, which ties each encode to its decode.
 */
#include "world/geography/script.h"

#include <array>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
// Positions must match ScriptKey::Kind, since the index is cast to the kind when reading and the
// kind indexes the table when writing.
constexpr std::array<std::string_view, ScriptKey::kCount> kKeyNames = {
    "Initial", "New", "Vacant", "Occupied", "Monologue", "Dialogue", "Speciality", "State", "End",
};
}

std::string_view ScriptKey::name(Kind k) { return kKeyNames.at(static_cast<size_t>(k)); }

// State alone shows its text; without it, keys for different named states would look the same.
std::string ScriptKey::to_string() const {
    if (kind == Kind::State) return "State(" + records::quoted(state) + ")";
    return std::string(name(kind));
}

// Shared by the response's decode and encode, so the voice that is left out is the one later
// filled in.
Voice ScriptResponse::default_voice() { return Voice::of(Voice::Kind::Character); }

namespace ron {

ScriptKey Codec<ScriptKey>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "ScriptKey");
    const int i = records::index_of(kKeyNames, vv.name);
    if (i < 0) records::unknown(vv, "ScriptKey", kKeyNames);
    const auto kind = static_cast<ScriptKey::Kind>(i);
    // State must wrap exactly one string, its name. Every other kind must stand bare, so a payload
    // on one of them is an error and is not silently dropped.
    if (kind == ScriptKey::Kind::State) {
        constexpr std::string_view expected = "newtype variant ScriptKey::State";
        records::require_tuple(vv, expected);
        return ScriptKey::named(vv.single<std::string>(ctx, expected));
    }
    if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant ScriptKey::" + std::string(vv.name));
    return ScriptKey(kind);
}

Value Codec<ScriptKey>::encode(const ScriptKey& k) {
    if (k.kind == ScriptKey::Kind::State) return Value::tuple_variant("State", {Value::string(k.state)});
    return Value::unit_variant(std::string(ScriptKey::name(k.kind)));
}

ScriptResponse Codec<ScriptResponse>::decode(const Value& v, const Ctx& ctx) {
    RecordReader r(v, ctx, "ScriptResponse");
    ScriptResponse out;
    out.voice = r.or_default<Voice>("voice", ScriptResponse::default_voice());
    // Required here, though optional in ScriptState: a response without a line is refused, while a
    // state may have none.
    out.line = r.required<std::string>("line");
    out.actions = r.or_default<std::vector<Action>>("actions");
    out.then = r.or_default<ScriptKey>("then");
    out.bounce = r.or_default<bool>("bounce", false);
    return out;
}

Value Codec<ScriptResponse>::encode(const ScriptResponse& x) {
    RecordWriter w;
    w.field_if(!(x.voice == ScriptResponse::default_voice()), "voice", x.voice);
    // Written unconditionally, even when empty, because decode would reject a response that lacks
    // it.
    w.field("line", x.line);
    w.field_if(!x.actions.empty(), "actions", x.actions);
    // Dropping Initial loses nothing as long as a default ScriptKey is Initial, for that is what
    // decode puts in place of a missing `then`. The state's encode below relies on the same match.
    w.field_if(x.then.kind != ScriptKey::Kind::Initial, "then", x.then);
    w.field_if(x.bounce, "bounce", x.bounce);
    return w.finish();
}

ScriptState Codec<ScriptState>::decode(const Value& v, const Ctx& ctx) {
    RecordReader r(v, ctx, "ScriptState");
    ScriptState out;
    out.description = r.optional<std::string>("description");
    out.line = r.optional<std::string>("line");
    out.action = r.optional<Action>("action");
    // A missing list and an empty one both decode to an empty vector, so encode can leave the
    // empty list out.
    out.responses = r.or_default<std::vector<ScriptResponse>>("responses");
    out.then = r.or_default<ScriptKey>("then");
    return out;
}

Value Codec<ScriptState>::encode(const ScriptState& x) {
    RecordWriter w;
    w.optional("description", x.description);
    w.optional("line", x.line);
    w.optional("action", x.action);
    w.field_if(!x.responses.empty(), "responses", x.responses);
    w.field_if(x.then.kind != ScriptKey::Kind::Initial, "then", x.then);
    return w.finish();
}

}  // namespace ron

}  // namespace brennic
