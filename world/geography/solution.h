#pragma once
// How a place's puzzle is solved, and the unlock that records it was opened.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/geography/expertise.h"
#include "world/geography/proof.h"
#include "world/geography/puzzle.h"

namespace brennic {

// Which room a room solution asks for.
struct RoomCondition {
    struct Any {
        friend bool operator==(const Any&, const Any&) = default;
    };
    struct Style {
        RoomStyle style;
        friend bool operator==(const Style&, const Style&) = default;
    };
    struct Address {
        brennic::Address address;
        friend bool operator==(const Address&, const Address&) = default;
    };

    // In declaration order: Kind(i) is the i-th alternative.
    enum class Kind : uint8_t { Any, Style, Address };
    static constexpr size_t kCount = 3;
    using Value = std::variant<Any, Style, Address>;
    static_assert(std::variant_size_v<Value> == kCount);

    Value value;

    RoomCondition() = default;
    template <class T, class = std::enable_if_t<std::is_constructible_v<Value, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, RoomCondition>>>
    RoomCondition(T&& v) : value(std::forward<T>(v)) {}  // implicit: `RoomCondition c = RoomCondition::Any{}`

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }

    // Debug form: Any, Style(Grove), Address(Room(val-vne)).
    std::string to_string() const;
    friend bool operator==(const RoomCondition&, const RoomCondition&) = default;
};

// Where a puzzle was opened and the proof of it.
struct Unlock {
    Address at{};
    Proof proof{};

    std::string to_string() const;
    friend bool operator==(const Unlock&, const Unlock&) = default;
};

struct Solution {
    struct Jaunt {
        friend bool operator==(const Jaunt&, const Jaunt&) = default;
    };
    struct EnterRoom {
        RoomCondition condition;
        friend bool operator==(const EnterRoom&, const EnterRoom&) = default;
    };
    struct InteractWithRoom {
        RoomCondition condition;
        friend bool operator==(const InteractWithRoom&, const InteractWithRoom&) = default;
    };
    struct Encounter {
        Expertise expertise;
        friend bool operator==(const Encounter&, const Encounter&) = default;
    };
    struct Collect {
        Expertise expertise;
        uint64_t count = 0;  // part of the solution
        friend bool operator==(const Collect&, const Collect&) = default;
    };
    struct ProvideSecret {
        std::string secret;
        friend bool operator==(const ProvideSecret&, const ProvideSecret&) = default;
    };
    struct ProvideProof {
        Proof proof;  // of the secret, which is not kept
        friend bool operator==(const ProvideProof&, const ProvideProof&) = default;
    };

    // In declaration order: Kind(i) is the i-th alternative.
    enum class Kind : uint8_t { Jaunt, EnterRoom, InteractWithRoom, Encounter, Collect, ProvideSecret, ProvideProof };
    static constexpr size_t kCount = 7;
    using Value = std::variant<Jaunt, EnterRoom, InteractWithRoom, Encounter, Collect, ProvideSecret, ProvideProof>;
    static_assert(std::variant_size_v<Value> == kCount);

    Value value;

    Solution() = default;
    template <class T, class = std::enable_if_t<std::is_constructible_v<Value, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, Solution>>>
    Solution(T&& v) : value(std::forward<T>(v)) {}  // implicit: `Solution s = Solution::Jaunt{}`

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }
    template <class T>
    T* get_if() { return std::get_if<T>(&value); }

    // The unlock of this solution of `puzzle` at `place`, opened at `at`.
    Unlock get_unlock(const Address& place, Puzzle puzzle, const Address& at) const;
    // Whether `unlock` opens this solution of `puzzle` at `place`.
    bool is_unlocked_by(const Address& place, Puzzle puzzle, const Unlock& unlock) const;

    static std::string_view name(Kind k);
    // Debug form: Jaunt, EnterRoom(Any), Collect(Botanist(...), 3), ProvideSecret("x").
    std::string to_string() const;
    friend bool operator==(const Solution&, const Solution&) = default;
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
