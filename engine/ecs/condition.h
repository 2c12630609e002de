#pragma once
// Run conditions. A condition sees the world and the tick of its system's last
// run, so it keeps no memory of its own: "changed" means changed since the
// system last ran, and two run_if conditions behave like one combined with &&.
// Combine with &&, || and !.
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/ecs/query.h"
#include "engine/ecs/state.h"
#include "engine/ecs/world.h"

namespace brennic::ecs {

class Condition {
public:
    // f(World&, Tick last_run) or f(World&).
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Condition> && std::is_invocable_r_v<bool, F&, World&, Tick>)
    Condition(F f) : f_(std::move(f)) {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Condition> && !std::is_invocable_v<F&, World&, Tick> &&
                 std::is_invocable_r_v<bool, F&, World&>)
    Condition(F f) : f_([f = std::move(f)](World& w, Tick) mutable { return f(w); }) {}

    // Whether the system runs; last_run is the tick of its previous run (0 before the first).
    bool operator()(World& w, Tick last_run) { return f_(w, last_run); }

    friend Condition operator&&(Condition a, Condition b) {
        return Condition(
            [a = std::move(a), b = std::move(b)](World& w, Tick t) mutable { return a(w, t) && b(w, t); });
    }
    friend Condition operator||(Condition a, Condition b) {
        return Condition(
            [a = std::move(a), b = std::move(b)](World& w, Tick t) mutable { return a(w, t) || b(w, t); });
    }
    friend Condition operator!(Condition a) {
        return Condition([a = std::move(a)](World& w, Tick t) mutable { return !a(w, t); });
    }

private:
    std::function<bool(World&, Tick)> f_;
};

template <class S>
Condition in_state(S value) {
    return Condition([v = std::move(value)](World& w) {
        auto* s = w.try_resource<State<S>>();
        return s && s->current == v;
    });
}
template <class S>
Condition not_in_state(S value) {
    return Condition([v = std::move(value)](World& w) {
        auto* s = w.try_resource<State<S>>();
        return s && !(s->current == v);
    });
}
template <class T>
Condition resource_exists() {
    return Condition([](World& w) { return w.contains_resource<T>(); });
}
// True when T was inserted or mutably accessed since the system last ran.
template <class T>
Condition resource_changed() {
    return Condition([](World& w, Tick last_run) {
        auto* r = w.resource_ticks<T>();
        return r && r->changed > last_run;
    });
}
template <class T>
Condition any_with_component() {
    return Condition([](World& w) { return !w.query<With<T>>().empty(); });
}
// Exactly one entity matches the query terms Q; Added and Changed compare with the system's last run.
template <class... Q>
Condition exactly_one() {
    return Condition([](World& w, Tick last_run) { return w.query<Q...>(last_run).count() == 1; });
}

}  // namespace brennic::ecs
