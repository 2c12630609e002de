#pragma once
// The things a player can do through the world, the conditions that can block them, and the
// menu entries that offer them.
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ron/codec.h"
#include "world/geography/profession.h"
#include "world/geography/puzzle.h"
#include "world/base/voice.h"

namespace brennic {

struct ActionObstacle {
    enum class Kind : uint8_t {
        ClaimedSettlement,
        ForeignSettlement,
        UnclaimedSettlement,
        EmptyPouch,
        HasSpeciality,
        NoSpeciality,
        SpecialityItemNotStashed,
        SuitableItemNotStashed,  // carries a profession
        NoNPCAvailable,
        NoRememberedAddresses,
        NoEditPermission,
    };
    static constexpr size_t kCount = 11;

    Kind kind = Kind::ClaimedSettlement;
    Profession profession = Profession::Default;  // SuitableItemNotStashed only

    constexpr ActionObstacle() = default;
    constexpr ActionObstacle(Kind k) : kind(k) {}  // implicit: `ActionObstacle o = Kind::EmptyPouch`
    static constexpr ActionObstacle suitable_item_not_stashed(Profession p) {
        ActionObstacle o(Kind::SuitableItemNotStashed);
        o.profession = p;
        return o;
    }

    static std::string_view name(Kind k);
    // Debug form: the name, with the profession in parentheses for SuitableItemNotStashed.
    std::string to_string() const;

    friend constexpr bool operator==(const ActionObstacle& a, const ActionObstacle& b) {
        return a.kind == b.kind && (a.kind != Kind::SuitableItemNotStashed || a.profession == b.profession);
    }
};

struct Action {
    enum class Kind : uint8_t {
        LocateSettlement,
        LocateRelic,
        Birth,
        Return,
        BirthAnywhere,
        ClaimSettlement,
        Reply,  // carries the index of the chosen reply
        RememberAddress,
        ForgetAddress,
        JumpToAddress,
        ReturnToAddress,  // carries a number
        RenameRoom,
        DescribeRoom,
        ReplaceTemplate,
        ReplaceScriptLine,
        ChangeRoomInterior,
        ExaminePouch,
        RenameSpeciality,
        AdoptProfession,  // carries a profession
        AdoptSpeciality,
        QuitSpeciality,
        SupplySpeciality,
        AcceptSpeciality,
        SetQuest,
        UnlockPuzzle,  // carries a puzzle letter
        UnlockPuzzleByInput,
        Teleport,
        TeleportRandom,
        TeleportByInput,
        Leave,
    };
    static constexpr size_t kCount = 30;

    // Only the payload of `kind` is meaningful; the others stay at their defaults.
    Kind kind = Kind::LocateSettlement;
    uint64_t number = 0;                          // Reply, ReturnToAddress
    Profession profession = Profession::Default;  // AdoptProfession
    Puzzle puzzle = Puzzle::A;                    // UnlockPuzzle

    constexpr Action() = default;
    constexpr Action(Kind k) : kind(k) {}  // implicit: `Action a = Action::Kind::Leave`
    static constexpr Action reply(uint64_t i) { return with_number(Kind::Reply, i); }
    static constexpr Action return_to_address(uint64_t i) { return with_number(Kind::ReturnToAddress, i); }
    static constexpr Action adopt_profession(Profession p) {
        Action a(Kind::AdoptProfession);
        a.profession = p;
        return a;
    }
    static constexpr Action unlock_puzzle(Puzzle p) {
        Action a(Kind::UnlockPuzzle);
        a.puzzle = p;
        return a;
    }

    // The fixed list of conditions that can block this action, a fresh list on each call.
    std::vector<ActionObstacle> get_obstacles() const;

    static std::string_view name(Kind k);
    // Debug form: the name, with the payload in parentheses for payload variants.
    std::string to_string() const;

    friend constexpr bool operator==(const Action& a, const Action& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case Kind::Reply:
            case Kind::ReturnToAddress: return a.number == b.number;
            case Kind::AdoptProfession: return a.profession == b.profession;
            case Kind::UnlockPuzzle: return a.puzzle == b.puzzle;
            default: return true;
        }
    }

private:
    static constexpr Action with_number(Kind k, uint64_t n) {
        Action a(k);
        a.number = n;
        return a;
    }
};

// One entry of an interaction menu.
struct ActionOption {
    std::vector<ActionObstacle> obstacles;
    std::optional<std::string> message;  // shown instead of the action's catalogue text
    Action action;
    Voice voice;

    // The action's own obstacles, no message.
    static ActionOption make(Action action, Voice voice);
    // The same option with `message` set (any earlier one dropped).
    ActionOption with_message(std::string text) &&;
    ActionOption with_message(std::string text) const&;
    // The same option with `more` appended after its own obstacles.
    ActionOption with_obstacles(const std::vector<ActionObstacle>& more) &&;
    ActionOption with_obstacles(const std::vector<ActionObstacle>& more) const&;
};

namespace ron {
template <>
struct Codec<Action> {
    static Action decode(const Value& v, const Ctx& ctx);
    static Value encode(const Action& a);
};
// Obstacles are only read (catalogue keys); encode exists for round trips in tests.
template <>
struct Codec<ActionObstacle> {
    static ActionObstacle decode(const Value& v, const Ctx& ctx);
    static Value encode(const ActionObstacle& o);
};
}  // namespace ron

}  // namespace brennic

template <>
struct std::hash<brennic::Action> {
    size_t operator()(const brennic::Action& a) const noexcept;
};
template <>
struct std::hash<brennic::ActionObstacle> {
    size_t operator()(const brennic::ActionObstacle& o) const noexcept;
};
