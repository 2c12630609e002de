#pragma once
// Application states: State<S> holds the current value, NextState<S> a request
// applied at the next state transition. S is any copyable type with == (an
// enum, a struct, or a std::variant for values that carry a payload).
#include <optional>
#include <utility>

namespace brennic::ecs {

template <class S>
struct State {
    S current;
    const S& get() const { return current; }
};

template <class S>
struct NextState {
    std::optional<S> pending;
    // The last request before the transition wins.
    void set(S value) { pending = std::move(value); }
};

}  // namespace brennic::ecs
