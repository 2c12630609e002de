#include "world/geography/solution.h"

#include <array>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
using SK = Solution::Kind;
constexpr std::array<std::string_view, Solution::kCount> kSolutionNames = {
    "Jaunt", "EnterRoom", "InteractWithRoom", "Encounter", "Collect", "ProvideSecret", "ProvideProof",
};
constexpr std::array<std::string_view, 3> kConditionNames = {"Any", "Style", "Address"};

// The text a solution's proof is made from: the secret, or the marker for the kinds without one.
std::string_view proof_text(const Solution& s) {
    return s.kind == SK::ProvideSecret ? std::string_view(s.secret) : proof_constants::kMarker;
}
}  // namespace

// ---- RoomCondition ----

std::string RoomCondition::to_string() const {
    switch (kind) {
        case Kind::Any: return "Any";
        case Kind::Style: return "Style(" + style.to_string() + ")";
        case Kind::Address: return "Address(" + address.to_debug() + ")";
    }
    return "Any";
}

bool operator==(const RoomCondition& a, const RoomCondition& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case RoomCondition::Kind::Any: return true;
        case RoomCondition::Kind::Style: return a.style == b.style;
        case RoomCondition::Kind::Address: return a.address == b.address;
    }
    return false;
}

// ---- Unlock ----

std::string Unlock::to_string() const { return "Unlock { at: " + at.to_debug() + ", proof: " + proof.to_string() + " }"; }

// ---- Solution ----

Solution Solution::enter_room(RoomCondition c) {
    Solution s;
    s.kind = SK::EnterRoom;
    s.condition = c;
    return s;
}
Solution Solution::interact_with_room(RoomCondition c) {
    Solution s;
    s.kind = SK::InteractWithRoom;
    s.condition = c;
    return s;
}
Solution Solution::encounter(Expertise e) {
    Solution s;
    s.kind = SK::Encounter;
    s.expertise = std::move(e);
    return s;
}
Solution Solution::collect(Expertise e, uint64_t count) {
    Solution s;
    s.kind = SK::Collect;
    s.expertise = std::move(e);
    s.count = count;
    return s;
}
Solution Solution::provide_secret(std::string text) {
    Solution s;
    s.kind = SK::ProvideSecret;
    s.secret = std::move(text);
    return s;
}
Solution Solution::provide_proof(Proof p) {
    Solution s;
    s.kind = SK::ProvideProof;
    s.proof = p;
    return s;
}

Unlock Solution::get_unlock(const Address& place, Puzzle puzzle, const Address& at) const {
    const Proof n_place = Proof::of_address(place);
    if (kind == SK::ProvideProof) return Unlock{at, proof * n_place};
    return Unlock{at, Proof::xps(at, puzzle, proof_text(*this)) * n_place};
}

bool Solution::is_unlocked_by(const Address& place, Puzzle puzzle, const Unlock& unlock) const {
    const Proof n_at = Proof::of_address(unlock.at);
    const Proof expected =
        kind == SK::ProvideProof ? proof * n_at : Proof::xps(place, puzzle, proof_text(*this)) * n_at;
    return expected == unlock.proof;
}

std::string_view Solution::name(Kind k) { return kSolutionNames.at(static_cast<size_t>(k)); }

std::string Solution::to_string() const {
    std::string out(name(kind));
    switch (kind) {
        case SK::Jaunt: return out;
        case SK::EnterRoom:
        case SK::InteractWithRoom: return out + "(" + condition.to_string() + ")";
        case SK::Encounter: return out + "(" + expertise.to_string() + ")";
        case SK::Collect: return out + "(" + expertise.to_string() + ", " + std::to_string(count) + ")";
        case SK::ProvideSecret: return out + "(" + records::quoted(secret) + ")";
        case SK::ProvideProof: return out + "(" + proof.to_string() + ")";
    }
    return out;
}

bool operator==(const Solution& a, const Solution& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case SK::Jaunt: return true;
        case SK::EnterRoom:
        case SK::InteractWithRoom: return a.condition == b.condition;
        case SK::Encounter: return a.expertise == b.expertise;
        case SK::Collect: return a.expertise == b.expertise && a.count == b.count;
        case SK::ProvideSecret: return a.secret == b.secret;
        case SK::ProvideProof: return a.proof == b.proof;
    }
    return false;
}

namespace ron {

RoomCondition Codec<RoomCondition>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "RoomCondition");
    const int i = records::index_of(kConditionNames, vv.name);
    if (i < 0) records::unknown(vv, "RoomCondition", kConditionNames);
    if (i == 0) {
        if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant RoomCondition::Any");
        return RoomCondition::any();
    }
    const std::string expected = "newtype variant RoomCondition::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    if (i == 1) return RoomCondition::of_style(vv.single<RoomStyle>(ctx, expected));
    return RoomCondition::of_address(vv.single<Address>(ctx, expected));
}

Value Codec<RoomCondition>::encode(const RoomCondition& c) {
    switch (c.kind) {
        case RoomCondition::Kind::Any: return Value::unit_variant("Any");
        case RoomCondition::Kind::Style: return Value::tuple_variant("Style", {ron::encode(c.style)});
        case RoomCondition::Kind::Address: return Value::tuple_variant("Address", {ron::encode(c.address)});
    }
    return Value::unit_variant("Any");
}

Solution Codec<Solution>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "Solution");
    const int i = records::index_of(kSolutionNames, vv.name);
    if (i < 0) records::unknown(vv, "Solution", kSolutionNames);
    const auto kind = static_cast<SK>(i);
    if (kind == SK::Jaunt) {
        if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant Solution::Jaunt");
        return Solution::jaunt();
    }
    if (kind == SK::Collect) {
        constexpr std::string_view expected = "tuple variant Solution::Collect with 2 elements";
        records::require_tuple(vv, expected);
        const auto& args = vv.args(2, expected);
        return Solution::collect(ron::decode<Expertise>(args[0], ctx), ron::decode<uint64_t>(args[1], ctx));
    }
    const std::string expected = "newtype variant Solution::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    switch (kind) {
        case SK::EnterRoom: return Solution::enter_room(vv.single<RoomCondition>(ctx, expected));
        case SK::InteractWithRoom: return Solution::interact_with_room(vv.single<RoomCondition>(ctx, expected));
        case SK::Encounter: return Solution::encounter(vv.single<Expertise>(ctx, expected));
        case SK::ProvideSecret: return Solution::provide_secret(vv.single<std::string>(ctx, expected));
        default: return Solution::provide_proof(vv.single<Proof>(ctx, expected));
    }
}

Value Codec<Solution>::encode(const Solution& s) {
    const std::string name(Solution::name(s.kind));
    switch (s.kind) {
        case SK::Jaunt: return Value::unit_variant(name);
        case SK::EnterRoom:
        case SK::InteractWithRoom: return Value::tuple_variant(name, {ron::encode(s.condition)});
        case SK::Encounter: return Value::tuple_variant(name, {ron::encode(s.expertise)});
        case SK::Collect: return Value::tuple_variant(name, {ron::encode(s.expertise), ron::encode(s.count)});
        case SK::ProvideSecret: return Value::tuple_variant(name, {Value::string(s.secret)});
        case SK::ProvideProof: return Value::tuple_variant(name, {ron::encode(s.proof)});
    }
    return Value::unit_variant(name);
}

Unlock Codec<Unlock>::decode(const Value& v, const Ctx& ctx) {
    RecordReader r(v, ctx, "Unlock");
    Unlock u;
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
