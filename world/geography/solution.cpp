/*
 * Makes and checks the proofs that show a puzzle was solved, and converts solutions, room
 * conditions and unlocks to debug text and to saved values. get_unlock builds a proof from an
 * offered solution and is_unlocked_by recomputes the expected one from the stored solution, so the
 * two formulas have to be changed together. Both take their text from proof_text unless the
 * solution already carries a finished proof. The name tables serve printing, encoding and decoding
 * alike, which ties the saved names to the order of the Kind enums.
 */
#include "world/geography/solution.h"

#include <array>

#include "world/util/enum_text.h"
#include "world/util/overload.h"

namespace brennic {

namespace {
using SK = Solution::Kind;
// The index is the numeric value of the Kind: name() looks up by it and decode casts a found index
// back to a Kind. Reordering one without the other would give solutions the wrong names.
constexpr std::array<std::string_view, Solution::kCount> kSolutionNames = {
    "Jaunt", "EnterRoom", "InteractWithRoom", "Encounter", "Collect", "ProvideSecret", "ProvideProof",
};
// Decode tests these positions by number: 0 is Any, 1 is Style and what remains is Address.
constexpr std::array<std::string_view, RoomCondition::kCount> kConditionNames = {"Any", "Style", "Address"};

// The text a solution's proof is made from: the secret, or the marker for the kinds without one.
std::string_view proof_text(const Solution& s) {
    // For a secret the view points into s and is valid only as long as s is. The other kinds share
    // one marker, so a condition, expertise or count does not enter the proof; fits in the secret
    // register compares those before an unlock is made. Callers deal with ProvideProof before
    // coming here.
    const auto* secret = s.get_if<Solution::ProvideSecret>();
    return secret ? std::string_view(secret->secret) : proof_constants::kMarker;
}
}  // namespace

// ---- RoomCondition ----

std::string RoomCondition::to_string() const {
    return std::visit(Overload{
                          [](const Any&) { return std::string("Any"); },
                          [](const Style& c) { return "Style(" + c.style.to_string() + ")"; },
                          [](const Address& c) { return "Address(" + c.address.to_debug() + ")"; },
                      },
                      value);
}

// ---- Unlock ----

std::string Unlock::to_string() const { return "Unlock { at: " + at.to_debug() + ", proof: " + proof.to_string() + " }"; }

// ---- Solution ----

Unlock Solution::get_unlock(const Address& place, Puzzle puzzle, const Address& at) const {
    // The place goes in as a factor and the opening address into xps. For a puzzle of place A
    // opened at B, the proof is xps(B, puzzle, text) times the proof of address A.
    const Proof n_place = Proof::of_address(place);
    // A finished proof stands in for the xps result, so no secret text is needed.
    if (const auto* p = get_if<ProvideProof>()) return Unlock{at, p->proof * n_place};
    return Unlock{at, Proof::xps(at, puzzle, proof_text(*this)) * n_place};
}

bool Solution::is_unlocked_by(const Address& place, Puzzle puzzle, const Unlock& unlock) const {
    const Proof n_at = Proof::of_address(unlock.at);
    const auto* p = get_if<ProvideProof>();
    // Mirrors get_unlock with the addresses exchanged: for place A and an unlock made at B this is
    // xps(A, puzzle, text) times the proof of address B. When A and B are the same, both sides are
    // the same expression and equal texts give equal proofs.
    const Proof expected = p ? p->proof * n_at : Proof::xps(place, puzzle, proof_text(*this)) * n_at;
    return expected == unlock.proof;
}

// A value outside the enum makes at() throw std::out_of_range.
std::string_view Solution::name(Kind k) { return kSolutionNames.at(static_cast<size_t>(k)); }

std::string Solution::to_string() const {
    const std::string payload = std::visit(
        Overload{
            [](const Jaunt&) { return std::string(); },
            [](const EnterRoom& s) { return s.condition.to_string(); },
            [](const InteractWithRoom& s) { return s.condition.to_string(); },
            [](const Encounter& s) { return s.expertise.to_string(); },
            [](const Collect& s) { return s.expertise.to_string() + ", " + std::to_string(s.count); },
            [](const ProvideSecret& s) { return records::quoted(s.secret); },
            [](const ProvideProof& s) { return s.proof.to_string(); },
        },
        value);
    const std::string out(name(kind()));
    // Jaunt has no payload, so it is printed without parentheses.
    return kind() == Kind::Jaunt ? out : out + "(" + payload + ")";
}

namespace ron {

RoomCondition Codec<RoomCondition>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "RoomCondition");
    const int i = records::index_of(kConditionNames, vv.name);
    // The code below relies on this call not returning, as -1 matches no condition and would
    // otherwise be read as Address.
    if (i < 0) records::unknown(vv, "RoomCondition", kConditionNames);
    if (i == 0) {
        // Any carries no value, so a form with parentheses is rejected; the other two conditions
        // need exactly such a form.
        if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant RoomCondition::Any");
        return RoomCondition::Any{};
    }
    const std::string expected = "newtype variant RoomCondition::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    if (i == 1) return RoomCondition::Style{vv.single<RoomStyle>(ctx, expected)};
    return RoomCondition::Address{vv.single<Address>(ctx, expected)};
}

Value Codec<RoomCondition>::encode(const RoomCondition& c) {
    return std::visit(Overload{
                          [](const RoomCondition::Any&) { return Value::unit_variant("Any"); },
                          [](const RoomCondition::Style& x) { return Value::tuple_variant("Style", {ron::encode(x.style)}); },
                          [](const RoomCondition::Address& x) {
                              return Value::tuple_variant("Address", {ron::encode(x.address)});
                          },
                      },
                      c.value);
}

Solution Codec<Solution>::decode(const Value& v, const Ctx& ctx) {
    using S = Solution;
    const VariantView vv = variant(v, "Solution");
    const int i = records::index_of(kSolutionNames, vv.name);
    if (i < 0) records::unknown(vv, "Solution", kSolutionNames);
    const auto kind = static_cast<SK>(i);
    // Jaunt takes no argument and Collect takes two, so both are handled before the shared path
    // for kinds with a single one.
    if (kind == SK::Jaunt) {
        if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant Solution::Jaunt");
        return S::Jaunt{};
    }
    if (kind == SK::Collect) {
        constexpr std::string_view expected = "tuple variant Solution::Collect with 2 elements";
        records::require_tuple(vv, expected);
        const auto& args = vv.args(2, expected);
        // The order is expertise, then count, the same as encode writes.
        return S::Collect{ron::decode<Expertise>(args[0], ctx), ron::decode<uint64_t>(args[1], ctx)};
    }
    const std::string expected = "newtype variant Solution::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    switch (kind) {
        case SK::EnterRoom: return S::EnterRoom{vv.single<RoomCondition>(ctx, expected)};
        case SK::InteractWithRoom: return S::InteractWithRoom{vv.single<RoomCondition>(ctx, expected)};
        case SK::Encounter: return S::Encounter{vv.single<Expertise>(ctx, expected)};
        case SK::ProvideSecret: return S::ProvideSecret{vv.single<std::string>(ctx, expected)};
        // What reaches this branch is ProvideProof, since the other kinds are handled above. A
        // newly added kind would also land here unless it gets its own case.
        default: return S::ProvideProof{vv.single<Proof>(ctx, expected)};
    }
}

Value Codec<Solution>::encode(const Solution& s) {
    using S = Solution;
    // The lambdas capture this one name, so the saved form cannot differ from the table that
    // decode searches.
    const std::string name(Solution::name(s.kind()));
    return std::visit(Overload{
                          [&](const S::Jaunt&) { return Value::unit_variant(name); },
                          [&](const S::EnterRoom& x) { return Value::tuple_variant(name, {ron::encode(x.condition)}); },
                          [&](const S::InteractWithRoom& x) {
                              return Value::tuple_variant(name, {ron::encode(x.condition)});
                          },
                          [&](const S::Encounter& x) { return Value::tuple_variant(name, {ron::encode(x.expertise)}); },
                          [&](const S::Collect& x) {
                              return Value::tuple_variant(name, {ron::encode(x.expertise), ron::encode(x.count)});
                          },
                          [&](const S::ProvideSecret& x) { return Value::tuple_variant(name, {Value::string(x.secret)}); },
                          [&](const S::ProvideProof& x) { return Value::tuple_variant(name, {ron::encode(x.proof)}); },
                      },
                      s.value);
}

Unlock Codec<Unlock>::decode(const Value& v, const Ctx& ctx) {
    RecordReader r(v, ctx, "Unlock");
    Unlock u;
    // Both parts are required, because an unlock cannot be checked without the address it was made
    // at. Encode accordingly writes both unconditionally.
    u.at = r.required<Address>("at");
    u.proof = r.required<Proof>("proof");
    return u;
}

Value Codec<Unlock>::encode(const Unlock& u) {
    RecordWriter w;
    w.field("at", u.at);
    w.field("proof", u.proof);
    return w.finish();
}

}  // namespace ron

}  // namespace brennic
