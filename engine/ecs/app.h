#pragma once
// The application: schedules of systems, states, observers, messages, the
// frame loop. One update() is one frame:
//   First, PreUpdate, StateTransition, FixedUpdate x 0..n, Update, PostUpdate,
//   transform and visibility propagation, Last, render hook.
// The first update() enters every state's initial value, then runs Startup.
//
// Commands queued by the systems of a schedule apply, in queue order, when
// that schedule's run ends (each fixed step is one run of FixedUpdate), or at
// an explicit sync point: systems of one schedule see each other's commands in
// the next frame, those of a later schedule in the same frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/commands.h"
#include "engine/ecs/condition.h"
#include "engine/ecs/messages.h"
#include "engine/ecs/state.h"
#include "engine/ecs/system.h"
#include "engine/ecs/world.h"

namespace brennic::ecs {

enum class Schedule : std::uint8_t {
    Startup,
    First,  // platform: event pump
    PreUpdate,
    StateTransition,  // user systems here run after the transitions
    FixedUpdate,
    Update,
    PostUpdate,
    Last,
    Count_
};

// Points where the layers below the game plug in (the platform's input and
// exit requests), so game code only declares what it uses.
enum class Hook : std::uint8_t {
    PreUpdate,       // before the systems of PreUpdate (input refresh)
    FixedStepBegin,  // before the systems of each fixed step
    FixedStepEnd,    // after each fixed step, its commands applied
    FrameEnd,        // after the render hook
    Count_
};

using SystemFn = std::function<void(Ctx&)>;
struct ScheduleData;
class App;

// Options of one registered system.
class SystemConfig {
public:
    SystemConfig(ScheduleData* s, std::size_t i) : s_(s), i_(i) {}
    // Runs the system only when c holds; several run_if conditions act as one combined with &&.
    SystemConfig& run_if(Condition c);
    // Runs after every system registered from `fn` (or labelled/named `label`) in the same schedule.
    SystemConfig& after(void (*fn)(Ctx&));
    SystemConfig& after(std::string_view label);
    SystemConfig& before(void (*fn)(Ctx&));
    SystemConfig& before(std::string_view label);
    // Adds a label (a set name) that others can order against.
    SystemConfig& in_set(std::string_view label);
    // Skips the run unless exactly one entity matches Q (Added and Changed terms count
    // changes since this system last ran).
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
    std::string_view name;
    bool initialized = false;  // init_state was called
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
    // A point in schedule s where the commands queued so far by its systems apply, so the systems
    // after it see them in the same run. It takes its place in registration order, or where
    // after/before put it; run_if has no effect on it.
    SystemConfig add_sync_point(Schedule s, std::string name = {});

    // Runs fn at a hook point of every frame (see Hook).
    App& add_hook(Hook hook, std::function<void(World&)> fn);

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

    // Adds state S with its initial value; a later call only resets the value
    // (before the first frame, that is the initial value). Request a value with
    // commands().set_state: a request made in frame N applies at frame N+1's
    // transition, the last one of the frame winning; requesting the current
    // value runs its exit and enter steps again.
    template <class S>
    App& init_state(S initial) {
        world_->insert_resource(State<S>{initial});
        world_->insert_resource(NextState<S>{});
        driver<S>().initialized = true;
        return *this;
    }
    // The order in which state types transition within a frame (exit then enter
    // of the first, then of the second...). Required once an app has two state
    // types; a later call replaces the order.
    template <class... S>
    App& order_states() {
        set_state_order({resource_id<State<S>>()...});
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

    // A global observer of event E: f(Ctx&, const E&) or f(Ctx&, const E&, Entity target). It
    // sees every E, global or aimed at an entity; observers run in registration order when the
    // trigger command applies, each followed by its own commands.
    template <class E, class F>
    App& add_observer(F&& f, std::string name = {}) {
        world_->add_observer<E>(observer_fn<E>(std::forward<F>(f)), name.empty() ? "observer" : std::move(name));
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
    // Frames until an exit request (World::request_exit: the quit action, and through the
    // platform layer a closed window or an interrupt). Returns 0, or 1 when a Fatal stopped the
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
            auto* n = w.try_resource<NextState<S>>();
            if (n && n->pending) {
                auto& next = w.resource_mut<NextState<S>>();
                staged = std::move(next.pending);
                next.pending.reset();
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
        // Steps may be registered before init_state.
        auto* d = find_driver(resource_id<State<S>>());
        if (!d) {
            auto fresh = std::make_unique<StateDriver<S>>();
            fresh->id = resource_id<State<S>>();
            fresh->name = detail::type_name<S>();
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
    void set_state_order(std::vector<TypeId> order);
    void resolve_state_order();
    void run_hooks(Hook h);
    void add_message_updater(void (*fn)(World&));
    void frame(std::int64_t delta_nanos);
    void run_schedule(Schedule s);

    struct Impl;
    std::unique_ptr<World> world_;
    std::unique_ptr<Impl> impl_;
    std::optional<std::string> fatal_;
};

}  // namespace brennic::ecs
