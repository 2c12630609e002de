#pragma once
// How a place's puzzle is solved, and the unlock that records it was opened.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/geography/expertise.h"
#include "world/geography/proof.h"
#include "world/geography/puzzle.h"

namespace brennic {

// Which room a room solution asks for.
struct RoomCondition {
    enum class Kind : uint8_t { Any, Style, Address };
    Kind kind = Kind::Any;
    RoomStyle style{};        // Style
    brennic::Address address{};  // Address

    static RoomCondition any() { return {}; }
    static RoomCondition of_style(RoomStyle s) { return RoomCondition{Kind::Style, s, {}}; }
    static RoomCondition of_address(const brennic::Address& a) { return RoomCondition{Kind::Address, {}, a}; }

    // Debug form: Any, Style(Grove), Address(Room(val-vne)).
    std::string to_string() const;
    friend bool operator==(const RoomCondition& a, const RoomCondition& b);
};

// Where a puzzle was opened and the proof of it.
struct Unlock {
    Address at{};
    Proof proof{};

    std::string to_string() const;
    friend bool operator==(const Unlock&, const Unlock&) = default;
};

struct Solution {
    enum class Kind : uint8_t { Jaunt, EnterRoom, InteractWithRoom, Encounter, Collect, ProvideSecret, ProvideProof };
    static constexpr size_t kCount = 7;

    // Only the payload of `kind` is meaningful; the others stay at their defaults.
    Kind kind = Kind::Jaunt;
    RoomCondition condition{};  // EnterRoom, InteractWithRoom
    Expertise expertise{};      // Encounter, Collect
    uint64_t count = 0;         // Collect
    std::string secret;         // ProvideSecret
    Proof proof{};              // ProvideProof

    static Solution jaunt() { return {}; }
    static Solution enter_room(RoomCondition c);
    static Solution interact_with_room(RoomCondition c);
    static Solution encounter(Expertise e);
    static Solution collect(Expertise e, uint64_t count);
    static Solution provide_secret(std::string text);
    static Solution provide_proof(Proof p);

    // The unlock of this solution of `puzzle` at `place`, opened at `at`.
    Unlock get_unlock(const Address& place, Puzzle puzzle, const Address& at) const;
    // Whether `unlock` opens this solution of `puzzle` at `place`.
    bool is_unlocked_by(const Address& place, Puzzle puzzle, const Unlock& unlock) const;

    static std::string_view name(Kind k);
    // Debug form: Jaunt, EnterRoom(Any), Collect(Botanist(...), 3), ProvideSecret("x").
    std::string to_string() const;
    friend bool operator==(const Solution& a, const Solution& b);
};

// A place's (or a secret holder's) puzzles; written in no defined order.
using Solutions = std::unordered_map<Puzzle, Solution>;

namespace ron {
template <>
struct Codec<RoomCondition> {
    static RoomCondition decode(const Value& v, const Ctx& ctx);
    static Value encode(const RoomCondition& c);
};
template <>
struct Codec<Solution> {
    static Solution decode(const Value& v, const Ctx& ctx);
    static Value encode(const Solution& s);
};
template <>
struct Codec<Unlock> {
    static Unlock decode(const Value& v, const Ctx& ctx);
    static Value encode(const Unlock& u);
};
}  // namespace ron

}  // namespace brennic
