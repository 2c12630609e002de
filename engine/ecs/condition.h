#pragma once
// Run conditions. Each condition attached to a system keeps its own memory
// (resource_changed remembers what it has seen), so conditions are per system.
// Combine with &&, || and ! (which short-circuit: a condition left unevaluated
// keeps its memory); separate run_if conditions are all evaluated every time.
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/ecs/query.h"
#include "engine/ecs/state.h"
#include "engine/ecs/world.h"

namespace brennic::ecs {

class Condition {
public:
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Condition> && std::is_invocable_r_v<bool, F&, World&>)
    Condition(F f) : f_(std::move(f)) {}

    bool operator()(World& w) { return f_(w); }

    friend Condition operator&&(Condition a, Condition b) {
        return Condition([a = std::move(a), b = std::move(b)](World& w) mutable { return a(w) && b(w); });
    }
    friend Condition operator||(Condition a, Condition b) {
        return Condition([a = std::move(a), b = std::move(b)](World& w) mutable { return a(w) || b(w); });
    }
    friend Condition operator!(Condition a) {
        return Condition([a = std::move(a)](World& w) mutable { return !a(w); });
    }

private:
    std::function<bool(World&)> f_;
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
// True when T was inserted or mutably accessed since this condition last ran.
template <class T>
Condition resource_changed() {
    return Condition([last = Tick{0}](World& w) mutable {
        Tick now = w.increment_tick();
        auto* r = w.resource_ticks<T>();
        bool changed = r && r->changed > last;
        last = now;
        return changed;
    });
}
template <class T>
Condition any_with_component() {
    return Condition([](World& w) { return !w.query<With<T>>().empty(); });
}
// Exactly one entity matches the query terms Q.
template <class... Q>
Condition exactly_one() {
    return Condition([](World& w) { return w.query<Q...>().count() == 1; });
}

}  // namespace brennic::ecs
