/*
 * Turns actions and the obstacles that can block them into text, RON values and hash keys, and
 * pairs an action with its obstacles to form an option. Two name tables, indexed by the numeric
 * kind, serve both directions: writing looks a name up by kind, and decoding turns a name's
 * position back into a kind. A few kinds carry one payload (a number, a profession or a puzzle),
 * and the text, codec and hash code each pick it by switching or testing on the kind. A new kind
 * with a payload therefore needs a case in each of those places as well as a name.
 */
#include "world/geography/action.h"

#include <array>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
// The position of a name is the numeric value of its Action::Kind, so the order must match the
// enum: "Reply" is at index 6 and stands for kind 6. A name left out at the end would still
// compile and leave an empty string there. These spellings are also the variant names in RON data,
// so renaming one stops existing data from decoding.
constexpr std::array<std::string_view, Action::kCount> kActionNames = {
    "LocateSettlement", "LocateRelic",     "Birth",              "Return",
    "BirthAnywhere",    "ClaimSettlement", "Reply",              "RememberAddress",
    "ForgetAddress",    "JumpToAddress",   "ReturnToAddress",    "RenameRoom",
    "DescribeRoom",     "ReplaceTemplate", "ReplaceScriptLine",  "ChangeRoomInterior",
    "ExaminePouch",     "RenameSpeciality", "AdoptProfession",   "AdoptSpeciality",
    "QuitSpeciality",   "SupplySpeciality", "AcceptSpeciality",  "SetQuest",
    "UnlockPuzzle",     "UnlockPuzzleByInput", "Teleport",       "TeleportRandom",
    "TeleportByInput",  "Leave",
};
// Follows the order of ActionObstacle::Kind under the same rule as the action names.
constexpr std::array<std::string_view, ActionObstacle::kCount> kObstacleNames = {
    "ClaimedSettlement",        "ForeignSettlement",      "UnclaimedSettlement", "EmptyPouch",
    "HasSpeciality",            "NoSpeciality",           "SpecialityItemNotStashed",
    "SuitableItemNotStashed",   "NoNPCAvailable",         "NoRememberedAddresses",
    "NoEditPermission",
};
}  // namespace

// The at() call throws std::out_of_range for a kind beyond the table instead of reading past it.
std::string_view ActionObstacle::name(Kind k) { return kObstacleNames.at(static_cast<size_t>(k)); }

std::string ActionObstacle::to_string() const {
    std::string out(name(kind));
    // The namespace is spelled out because a plain to_string here would find the member function
    // and hide the free one.
    if (kind == Kind::SuitableItemNotStashed) out += "(" + std::string(brennic::to_string(profession)) + ")";
    return out;
}

std::string_view Action::name(Kind k) { return kActionNames.at(static_cast<size_t>(k)); }

// Gives the bare name, or the name with its payload in brackets, such as "Reply(2)".
std::string Action::to_string() const {
    std::string out(name(kind));
    switch (kind) {
        case Kind::Reply:
        case Kind::ReturnToAddress: out += "(" + std::to_string(number) + ")"; break;
        case Kind::AdoptProfession: out += "(" + std::string(brennic::to_string(profession)) + ")"; break;
        case Kind::UnlockPuzzle: out += "(" + std::string(brennic::to_string(puzzle)) + ")"; break;
        default: break;
    }
    return out;
}

// Lists what could stand in the way of this kind of action; whether an obstacle really applies is
// not tested here. Kinds without an entry give an empty list.
std::vector<ActionObstacle> Action::get_obstacles() const {
    using O = ActionObstacle::Kind;
    switch (kind) {
        case Kind::Birth: return {O::NoNPCAvailable};
        case Kind::ClaimSettlement: return {O::ForeignSettlement, O::ClaimedSettlement};
        case Kind::JumpToAddress: return {O::NoRememberedAddresses};
        case Kind::RenameRoom:
        case Kind::DescribeRoom:
        case Kind::ReplaceTemplate:
        case Kind::ReplaceScriptLine:
        case Kind::ChangeRoomInterior: return {O::NoEditPermission, O::UnclaimedSettlement, O::ForeignSettlement};
        case Kind::ExaminePouch: return {O::EmptyPouch};
        case Kind::AdoptProfession:
            // This obstacle carries the profession, so it tells which profession's item is needed.
            return {O::HasSpeciality, ActionObstacle::suitable_item_not_stashed(profession)};
        case Kind::AdoptSpeciality: return {O::NoSpeciality};
        case Kind::AcceptSpeciality: return {O::SpecialityItemNotStashed};
        default: return {};
    }
}

ActionOption ActionOption::make(Action action, Voice voice) {
    return ActionOption{action.get_obstacles(), std::nullopt, action, voice};
}

// The rvalue overload changes the option in place and moves it out, so chained calls on a
// temporary make no copy.
ActionOption ActionOption::with_message(std::string text) && {
    message = std::move(text);
    return std::move(*this);
}
ActionOption ActionOption::with_message(std::string text) const& {
    ActionOption copy = *this;
    // The std::move selects the rvalue overload; calling on the plain lvalue would pick this const
    // overload again and recurse without end.
    return std::move(copy).with_message(std::move(text));
}

// Appends after the obstacles already present, keeping their order and any duplicates.
ActionOption ActionOption::with_obstacles(const std::vector<ActionObstacle>& more) && {
    obstacles.insert(obstacles.end(), more.begin(), more.end());
    return std::move(*this);
}
ActionOption ActionOption::with_obstacles(const std::vector<ActionObstacle>& more) const& {
    ActionOption copy = *this;
    return std::move(copy).with_obstacles(more);
}

namespace ron {

Action Codec<Action>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "Action");
    const int i = records::index_of(kActionNames, vv.name);
    // The cast below needs a valid index, so this relies on records::unknown not returning.
    if (i < 0) records::unknown(vv, "Action", kActionNames);
    const auto kind = static_cast<Action::Kind>(i);
    switch (kind) {
        case Action::Kind::Reply:
            records::require_tuple(vv, "newtype variant Action::Reply");
            return Action::reply(vv.single<uint64_t>(ctx, "newtype variant Action::Reply"));
        case Action::Kind::ReturnToAddress:
            records::require_tuple(vv, "newtype variant Action::ReturnToAddress");
            return Action::return_to_address(vv.single<uint64_t>(ctx, "newtype variant Action::ReturnToAddress"));
        case Action::Kind::AdoptProfession:
            records::require_tuple(vv, "newtype variant Action::AdoptProfession");
            return Action::adopt_profession(vv.single<Profession>(ctx, "newtype variant Action::AdoptProfession"));
        case Action::Kind::UnlockPuzzle:
            records::require_tuple(vv, "newtype variant Action::UnlockPuzzle");
            return Action::unlock_puzzle(vv.single<Puzzle>(ctx, "newtype variant Action::UnlockPuzzle"));
        default:
            // Kinds without a payload must be written as a bare name; a payload on one is an error
            // and is not silently dropped.
            if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant Action::" + std::string(vv.name));
            return Action(kind);
    }
}

// Mirrors decode: a kind that decode reads with a payload must be written as a tuple variant here,
// or the value could not be read back.
Value Codec<Action>::encode(const Action& a) {
    const std::string name(Action::name(a.kind));
    switch (a.kind) {
        case Action::Kind::Reply:
        case Action::Kind::ReturnToAddress: return Value::tuple_variant(name, {ron::encode(a.number)});
        case Action::Kind::AdoptProfession: return Value::tuple_variant(name, {ron::encode(a.profession)});
        case Action::Kind::UnlockPuzzle: return Value::tuple_variant(name, {ron::encode(a.puzzle)});
        default: return Value::unit_variant(name);
    }
}

ActionObstacle Codec<ActionObstacle>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "ActionObstacle");
    const int i = records::index_of(kObstacleNames, vv.name);
    if (i < 0) records::unknown(vv, "ActionObstacle", kObstacleNames);
    const auto kind = static_cast<ActionObstacle::Kind>(i);
    if (kind == ActionObstacle::Kind::SuitableItemNotStashed) {
        constexpr std::string_view expected = "newtype variant ActionObstacle::SuitableItemNotStashed";
        records::require_tuple(vv, expected);
        return ActionObstacle::suitable_item_not_stashed(vv.single<Profession>(ctx, expected));
    }
    if (vv.shape != VariantView::Shape::Unit)
        throw invalid_type(v, "unit variant ActionObstacle::" + std::string(vv.name));
    return ActionObstacle(kind);
}

// Only SuitableItemNotStashed writes its profession; for other kinds the field is left out.
Value Codec<ActionObstacle>::encode(const ActionObstacle& o) {
    const std::string name(ActionObstacle::name(o.kind));
    if (o.kind == ActionObstacle::Kind::SuitableItemNotStashed)
        return Value::tuple_variant(name, {ron::encode(o.profession)});
    return Value::unit_variant(name);
}

}  // namespace ron

}  // namespace brennic

size_t std::hash<brennic::Action>::operator()(const brennic::Action& a) const noexcept {
    uint64_t payload = 0;
    switch (a.kind) {
        case brennic::Action::Kind::Reply:
        case brennic::Action::Kind::ReturnToAddress: payload = a.number; break;
        case brennic::Action::Kind::AdoptProfession: payload = static_cast<uint64_t>(a.profession); break;
        case brennic::Action::Kind::UnlockPuzzle: payload = static_cast<uint64_t>(a.puzzle); break;
        default: break;
    }
    // Multiplication binds tighter than ^, so the payload is spread over the 64 bits first and the
    // kind mixed in afterwards. Reply and ReturnToAddress with the same number thus give different
    // inputs: for number 0 they are 6 and 10.
    return std::hash<uint64_t>{}(payload * 0x9e3779b97f4a7c15ULL ^ static_cast<uint64_t>(a.kind));
}

size_t std::hash<brennic::ActionObstacle>::operator()(const brennic::ActionObstacle& o) const noexcept {
    uint64_t payload = o.kind == brennic::ActionObstacle::Kind::SuitableItemNotStashed
                           ? static_cast<uint64_t>(o.profession) + 1
                           : 0;
    // The kind fills the low eight bits and the payload sits above it, which keeps them apart
    // while kinds stay below 256. For SuitableItemNotStashed, kind 7, with a profession of value
    // 2, the payload is 3 and the input 3 * 256 + 7 = 775.
    return std::hash<uint64_t>{}(payload << 8 | static_cast<uint64_t>(o.kind));
}
