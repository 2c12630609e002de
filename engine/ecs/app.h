#pragma once
// The application: schedules of systems, states, observers, messages, the
// frame loop. One update() is one frame:
//   First, PreUpdate, StateTransition, {FixedFirst, FixedUpdate, FixedLast} x 0..n,
//   Update, PostUpdate, transform propagation, Last, render hook.
// The first update() enters every state's initial value, then runs Startup.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/condition.h"
#include "engine/ecs/messages.h"
#include "engine/ecs/state.h"
#include "engine/ecs/system.h"
#include "engine/ecs/world.h"

namespace brennic::ecs {

enum class Schedule : std::uint8_t {
    Startup,
    First,  // platform: event pump, input state
    PreUpdate,
    StateTransition,  // user systems here run after the transitions
    FixedFirst,  // platform: hand buffered input to this fixed step
    FixedUpdate,
    FixedLast,  // platform: mark buffered input consumed
    Update,
    PostUpdate,
    Last,
    Count_
};

using SystemFn = std::function<void(Ctx&)>;
struct ScheduleData;
class App;

// Options of one registered system.
class SystemConfig {
public:
    SystemConfig(ScheduleData* s, std::size_t i) : s_(s), i_(i) {}
    SystemConfig& run_if(Condition c);
    // Runs after every system registered from `fn` (or labelled/named `label`) in the same schedule.
    SystemConfig& after(void (*fn)(Ctx&));
    SystemConfig& after(std::string_view label);
    SystemConfig& before(void (*fn)(Ctx&));
    SystemConfig& before(std::string_view label);
    // Adds a label (a set name) that others can order against.
    SystemConfig& in_set(std::string_view label);
    // Skips the run unless exactly one entity matches Q.
    template <class... Q>
    SystemConfig& single() {
        return run_if(exactly_one<Q...>());
    }

private:
    ScheduleData* s_;
    std::size_t i_;
};

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual void build(App& app) = 0;
};

namespace detail {
struct StateDriverBase {
    virtual ~StateDriverBase() = default;
    virtual void stage(World& w) = 0;  // takes the pending request, if any
    virtual void apply(App& app) = 0;  // runs the staged transition
    virtual void enter_initial(App& app) = 0;
    TypeId id = 0;
};
}  // namespace detail

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    World& world() { return *world_; }
    const World& world() const { return *world_; }

    template <class P>
    App& add_plugin(P&& plugin) {
        plugin.build(*this);
        return *this;
    }

    // Systems run in registration order unless ordered with after/before.
    template <class F>
    SystemConfig add_system(Schedule s, F&& fn, std::string name = {}) {
        return add_to(schedule(s), wrap(std::forward<F>(fn)), label_of(fn), std::move(name));
    }

    template <class T>
    App& insert_resource(T value) {
        world_->insert_resource<T>(std::move(value));
        return *this;
    }
    template <class T>
    App& init_resource() {
        world_->init_resource<T>();
        return *this;
    }

    // States transition in the order of their first init_state; a later call
    // only resets the value (before the first frame, that is the initial value).
    template <class S>
    App& init_state(S initial) {
        world_->insert_resource(State<S>{initial});
        world_->insert_resource(NextState<S>{});
        order_driver(driver<S>());
        return *this;
    }
    // Steps run when S enters / leaves `value` (compared with ==). The commands
    // of one step apply together after all of its systems.
    template <class S, class F>
    SystemConfig on_enter(S value, F&& fn, std::string name = {}) {
        return add_to(driver<S>().step(driver<S>().enter, std::move(value), *this), wrap(std::forward<F>(fn)),
                      label_of(fn), std::move(name));
    }
    template <class S, class F>
    SystemConfig on_exit(S value, F&& fn, std::string name = {}) {
        return add_to(driver<S>().step(driver<S>().exit, std::move(value), *this), wrap(std::forward<F>(fn)),
                      label_of(fn), std::move(name));
    }

    // Buffered messages of type M: kept for the frame they are written in and the next.
    template <class M>
    App& add_message() {
        if (!world_->contains_resource<Messages<M>>()) {
            world_->init_resource<Messages<M>>();
            add_message_updater([](World& w) {
                if (auto* m = w.try_resource_mut<Messages<M>>()) m->update();
            });
        }
        return *this;
    }

    // Observers of triggered event E, run in registration order: f(Ctx&, const E&).
    template <class E, class F>
    App& add_observer(F&& f, std::string name = {}) {
        world_->add_observer<E>(
            [f = std::forward<F>(f)](Ctx& c, const void* e) mutable { f(c, *static_cast<const E*>(e)); },
            name.empty() ? "observer" : std::move(name));
        return *this;
    }

    // Called after each frame with the finished world; it only reads.
    void set_render_hook(std::function<void(const World&)> hook);
    // The frame clock, in nanoseconds of any monotonic origin (default: steady clock).
    void set_clock(std::function<std::int64_t()> now_nanos);

    // One frame, with the delta from the clock (0 in the first frame).
    void update();
    // One frame with an injected delta.
    void update(double delta_seconds);
    // Frames until an exit request (an interrupt from the terminal is one). Returns 0, or 1 when a Fatal stopped the
    // loop; its message is then in fatal_message(). The caller destroys the App
    // as at a normal exit before printing it.
    int run();
    const std::optional<std::string>& fatal_message() const { return fatal_; }
    bool exit_requested() const { return world_->exit_requested(); }

    // Used by the state machinery.
    void run_step(ScheduleData& s);

private:
    template <class S>
    struct StateDriver final : detail::StateDriverBase {
        std::vector<std::pair<S, ScheduleData*>> enter, exit;
        std::optional<S> staged;

        ScheduleData* step(std::vector<std::pair<S, ScheduleData*>>& list, S value, App& app) {
            for (auto& [v, s] : list)
                if (v == value) return s;
            list.emplace_back(std::move(value), app.new_step());
            return list.back().second;
        }
        void stage(World& w) override {
            auto* n = w.try_resource_mut<NextState<S>>();
            if (n && n->pending) {
                staged = std::move(n->pending);
                n->pending.reset();
            }
        }
        void apply(App& app) override {
            if (!staged) return;
            S next = std::move(*staged);
            staged.reset();
            auto* st = app.world().try_resource<State<S>>();
            if (!st) return;
            S old = st->current;
            for (auto& [v, s] : exit)
                if (v == old) app.run_step(*s);
            app.world().resource_mut<State<S>>().current = next;
            for (auto& [v, s] : enter)
                if (v == next) app.run_step(*s);
        }
        void enter_initial(App& app) override {
            auto* st = app.world().try_resource<State<S>>();
            if (!st) return;
            S cur = st->current;
            for (auto& [v, s] : enter)
                if (v == cur) app.run_step(*s);
        }
    };

    template <class S>
    StateDriver<S>& driver() {
        // Steps may be registered before init_state; the transition order is that of init_state.
        auto* d = find_driver(resource_id<State<S>>());
        if (!d) {
            auto fresh = std::make_unique<StateDriver<S>>();
            fresh->id = resource_id<State<S>>();
            d = fresh.get();
            add_driver(std::move(fresh));
        }
        return static_cast<StateDriver<S>&>(*d);
    }

    template <class F>
    static SystemFn wrap(F&& fn) {
        return SystemFn(std::forward<F>(fn));
    }
    template <class F>
    static const void* label_of(const F& fn) {
        if constexpr (std::is_convertible_v<const F&, void (*)(Ctx&)> && !std::is_class_v<F>) {
            return reinterpret_cast<const void*>(static_cast<void (*)(Ctx&)>(fn));
        } else {
            return nullptr;
        }
    }

    ScheduleData* schedule(Schedule s);
    ScheduleData* new_step();
    SystemConfig add_to(ScheduleData* s, SystemFn fn, const void* label, std::string name);
    detail::StateDriverBase* find_driver(TypeId id);
    void add_driver(std::unique_ptr<detail::StateDriverBase> d);
    void order_driver(detail::StateDriverBase& d);
    void add_message_updater(void (*fn)(World&));
    void frame(std::int64_t delta_nanos);
    void run_schedule(Schedule s);

    struct Impl;
    std::unique_ptr<World> world_;
    std::unique_ptr<Impl> impl_;
    std::optional<std::string> fatal_;
};

}  // namespace brennic::ecs
