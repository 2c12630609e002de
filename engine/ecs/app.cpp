/*
 * Keeps the systems of each schedule and runs them frame by frame over one World. SystemConfig
 * records conditions and ordering labels on an entry, and a schedule whose order may have changed
 * is sorted at its next run. frame() fixes the sequence: state requests, time, early schedules,
 * state transitions, fixed steps, later schedules, propagation, rendering. Commands from systems
 * collect in a queue leased for the schedule's run and reach the world at sync points and at its
 * end. States and their order must be set up before the first frame, which resolves them.
 */
#include "engine/ecs/app.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>

#include "engine/ecs/time.h"
#include "engine/ecs/transform.h"
#include "engine/ecs/visibility.h"
#include "core/fatal.h"

namespace brennic::ecs {

namespace {
// Names a system either by function or by text; a null fn means that name is compared instead.
struct Label {
    const void* fn = nullptr;
    std::string name;
};

constexpr std::int64_t kMaxFrameNanos = 250'000'000;  // a stalled frame does not flood the fixed loop

const char* schedule_name(Schedule s) {
    // Indexed by the enum value, so the texts must follow the order of Schedule; the assertion
    // below checks only their number.
    static const char* names[] = {"Startup", "First",  "PreUpdate",  "StateTransition",
                                  "FixedUpdate", "Update", "PostUpdate", "Last"};
    static_assert(std::size(names) == std::size_t(Schedule::Count_));
    return names[std::size_t(s)];
}
}  // namespace

struct SystemEntry {
    std::string name;
    SystemFn fn;
    std::vector<Condition> conditions;
    // Tick of the last real run; a run refused by a condition leaves it alone.
    Tick last_run = 0;
    const void* fn_label = nullptr;
    std::vector<std::string> sets;
    std::vector<Label> after, before;
    SystemLocal local;
    bool sync = false;  // a sync point, not a system
};

struct ScheduleData {
    std::string name;
    std::vector<SystemEntry> systems;
    // Indices into systems in running order, valid only while dirty is false.
    std::vector<std::size_t> order;
    bool dirty = true;
};

struct App::Impl {
    std::array<ScheduleData, std::size_t(Schedule::Count_)> schedules;
    // Held by pointer so that the addresses new_step() hands out survive growth of the vector.
    std::vector<std::unique_ptr<ScheduleData>> steps;
    std::vector<std::unique_ptr<detail::StateDriverBase>> drivers;
    std::vector<TypeId> state_order;  // as declared with order_states
    // Points into drivers, which owns the objects.
    std::vector<detail::StateDriverBase*> ordered;  // resolved at the first frame
    std::array<std::vector<std::function<void(World&)>>, std::size_t(Hook::Count_)> hooks;
    std::vector<void (*)(World&)> message_updaters;
    std::function<void(const World&)> render;
    std::function<std::int64_t()> clock;
    bool started = false;
    bool have_last = false;
    std::int64_t last_now = 0;
    std::int64_t elapsed = 0;
    std::int64_t fixed_elapsed = 0;
    Tick frame_start = 0;  // tick at the start of this frame
};

// ---- SystemConfig

SystemConfig& SystemConfig::run_if(Condition c) {
    // The entry is reached by index each time because adding systems can move the vector's
    // storage. Conditions do not affect the order, so dirty stays as it is.
    s_->systems[i_].conditions.push_back(std::move(c));
    return *this;
}
SystemConfig& SystemConfig::after(void (*fn)(Ctx&)) {
    s_->systems[i_].after.push_back(Label{reinterpret_cast<const void*>(fn), {}});
    s_->dirty = true;
    return *this;
}
SystemConfig& SystemConfig::after(std::string_view label) {
    s_->systems[i_].after.push_back(Label{nullptr, std::string(label)});
    s_->dirty = true;
    return *this;
}
SystemConfig& SystemConfig::before(void (*fn)(Ctx&)) {
    s_->systems[i_].before.push_back(Label{reinterpret_cast<const void*>(fn), {}});
    s_->dirty = true;
    return *this;
}
SystemConfig& SystemConfig::before(std::string_view label) {
    s_->systems[i_].before.push_back(Label{nullptr, std::string(label)});
    s_->dirty = true;
    return *this;
}
SystemConfig& SystemConfig::in_set(std::string_view label) {
    s_->systems[i_].sets.emplace_back(label);
    s_->dirty = true;
    return *this;
}

// ---- App

App::App() : world_(std::make_unique<World>()), impl_(std::make_unique<Impl>()) {
    for (std::size_t i = 0; i < impl_->schedules.size(); ++i) impl_->schedules[i].name = schedule_name(Schedule(i));
    world_->init_resource<Time>();
    world_->init_resource<FixedTime>();
    impl_->clock = [] {
        return std::int64_t(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
}

App::~App() {
    // The world (and with it the resources that save at exit) goes before the systems.
    world_.reset();
}

ScheduleData* App::schedule(Schedule s) { return &impl_->schedules[std::size_t(s)]; }

ScheduleData* App::new_step() {
    auto s = std::make_unique<ScheduleData>();
    s->name = "state step";
    impl_->steps.push_back(std::move(s));
    return impl_->steps.back().get();
}

SystemConfig App::add_sync_point(Schedule s, std::string name) {
    ScheduleData* d = schedule(s);
    std::string n = name.empty() ? d->name + " sync point " + std::to_string(d->systems.size()) : std::move(name);
    // The function is empty because run_data() checks sync first and applies the queue instead of
    // calling it. As an ordinary entry, a sync point can carry labels too.
    SystemConfig c = add_to(d, SystemFn{}, nullptr, std::move(n));
    d->systems.back().sync = true;
    return c;
}

App& App::add_hook(Hook hook, std::function<void(World&)> fn) {
    impl_->hooks[std::size_t(hook)].push_back(std::move(fn));
    return *this;
}

void App::run_hooks(Hook h) {
    for (auto& fn : impl_->hooks[std::size_t(h)]) fn(*world_);
}

// An unnamed system is called after its position, such as "Update system 0" for the first one in
// Update.
SystemConfig App::add_to(ScheduleData* s, SystemFn fn, const void* label, std::string name) {
    SystemEntry e;
    e.name = name.empty() ? s->name + " system " + std::to_string(s->systems.size()) : std::move(name);
    e.fn = std::move(fn);
    e.fn_label = label;
    s->systems.push_back(std::move(e));
    s->dirty = true;
    return SystemConfig(s, s->systems.size() - 1);
}

detail::StateDriverBase* App::find_driver(TypeId id) {
    for (auto& d : impl_->drivers)
        if (d->id == id) return d.get();
    return nullptr;
}
void App::add_driver(std::unique_ptr<detail::StateDriverBase> d) { impl_->drivers.push_back(std::move(d)); }
void App::set_state_order(std::vector<TypeId> order) { impl_->state_order = std::move(order); }

// The declared order, checked: with two or more state types every one must be in it, since the
// order in which plugins happen to register them says nothing about how they depend on each other.
void App::resolve_state_order() {
    Impl& im = *impl_;
    std::vector<detail::StateDriverBase*> live;
    for (auto& d : im.drivers)
        if (d->initialized) live.push_back(d.get());
    im.ordered.clear();
    // A single state type has nothing to be ordered against, so no declaration is needed.
    if (live.size() == 1) {
        im.ordered = live;
        return;
    }
    // Declared ids without an initialized driver are passed over, and the find keeps an id listed
    // twice from being added twice. With A and B live and only B declared, A ends up in missing
    // and the throw follows.
    for (TypeId id : im.state_order)
        for (auto* d : live)
            if (d->id == id && std::find(im.ordered.begin(), im.ordered.end(), d) == im.ordered.end())
                im.ordered.push_back(d);
    std::string missing;
    for (auto* d : live)
        if (std::find(im.ordered.begin(), im.ordered.end(), d) == im.ordered.end())
            missing += (missing.empty() ? "" : ", ") + std::string(d->name);
    if (!missing.empty())
        throw std::logic_error("the transition order of the states is not set for " + missing +
                               " (App::order_states)");
}
void App::add_message_updater(void (*fn)(World&)) { impl_->message_updaters.push_back(fn); }
void App::set_render_hook(std::function<void(const World&)> hook) { impl_->render = std::move(hook); }
void App::set_clock(std::function<std::int64_t()> now_nanos) {
    impl_->clock = std::move(now_nanos);
    // The new clock may count from another origin, so the next update() must not subtract a
    // reading of the old one; its delta is 0.
    impl_->have_last = false;
}

namespace {
bool matches(const SystemEntry& e, const Label& l) {
    // A function label matches every entry registered with that function; a text label matches a
    // name or a set. A label that matches no entry adds no edge.
    if (l.fn) return e.fn_label == l.fn;
    return e.name == l.name || std::find(e.sets.begin(), e.sets.end(), l.name) != e.sets.end();
}

// Registration order, except where after/before says otherwise.
void sort(ScheduleData& s) {
    // Repeatedly picks the lowest index with no unfinished predecessor. With systems 0, 1, 2 and 0
    // after 2, indegree starts as 1, 0, 0 and the order becomes 1, 2, 0. Sync points are sorted
    // the same way, so a delayed system can land behind one registered after it.
    const std::size_t n = s.systems.size();
    std::vector<std::vector<std::size_t>> next(n);
    std::vector<std::size_t> indegree(n, 0);
    auto edge = [&](std::size_t from, std::size_t to) {
        // The same pair may be added twice; it is then counted twice and released twice, so the
        // sum still comes out.
        next[from].push_back(to);
        ++indegree[to];
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (const Label& l : s.systems[i].after)
            for (std::size_t j = 0; j < n; ++j)
                if (j != i && matches(s.systems[j], l)) edge(j, i);
        for (const Label& l : s.systems[i].before)
            for (std::size_t j = 0; j < n; ++j)
                if (j != i && matches(s.systems[j], l)) edge(i, j);
    }
    std::vector<bool> done(n, false);
    s.order.clear();
    while (s.order.size() < n) {
        std::size_t pick = n;
        for (std::size_t i = 0; i < n && pick == n; ++i)
            if (!done[i] && indegree[i] == 0) pick = i;
        // Nothing is ready though systems remain, so each of those waits for another.
        if (pick == n) throw std::logic_error("the systems of " + s.name + " are ordered in a cycle");
        done[pick] = true;
        s.order.push_back(pick);
        for (std::size_t j : next[pick]) --indegree[j];
    }
    s.dirty = false;
}

// Ties the queue to a scope, so it goes back to the world even when a system throws.
struct QueueLease {
    World& world;
    CommandQueue& queue;
    explicit QueueLease(World& w) : world(w), queue(w.acquire_queue()) {}
    ~QueueLease() { world.release_queue(); }
};

// Runs one system unless its conditions say no; its commands go to the schedule's queue.
void run_system(World& world, SystemEntry& e, CommandQueue& queue) {
    // The first condition to refuse ends the run before the tick moves, so the next real run still
    // compares against the older last_run.
    for (auto& c : e.conditions)
        if (!c(world, e.last_run)) return;
    const Tick now = world.increment_tick();
    world.set_running(&e.name);
    queue.set_owner(&e.name);
    {
        Ctx ctx(world, queue, e.last_run, now, e.local);
        e.fn(ctx);
    }
    e.last_run = now;
    // Moves on from now, so later writes do not share the tick just stored in last_run.
    world.increment_tick();
    world.set_running(nullptr);
}

// One run of a schedule: its commands apply at sync points and when the run ends.
void run_data(World& world, ScheduleData& s) {
    if (s.systems.empty()) return;
    // Sorting comes before the lease, so a cycle throws before a queue is taken.
    if (s.dirty) sort(s);
    QueueLease lease(world);
    for (std::size_t k : s.order) {
        // e refers into s.systems, so the schedule must not gain systems while this loop runs.
        SystemEntry& e = s.systems[k];
        if (e.sync) {
            // Gives the applied commands a tick of their own, apart from the systems before them.
            world.increment_tick();
            lease.queue.apply(world);
        } else {
            run_system(world, e, lease.queue);
        }
    }
    world.increment_tick();
    lease.queue.apply(world);
}
}  // namespace

void App::run_step(ScheduleData& s) { run_data(*world_, s); }
void App::run_schedule(Schedule s) { run_data(*world_, impl_->schedules[std::size_t(s)]); }

void App::update() {
    std::int64_t now = impl_->clock();
    // The first reading has nothing to compare with, so that frame gets a delta of 0.
    std::int64_t delta = impl_->have_last ? now - impl_->last_now : 0;
    impl_->have_last = true;
    impl_->last_now = now;
    frame(delta);
}

// Takes the step from the caller and leaves the clock's last reading alone; 0.016 becomes
// 16,000,000 ns.
void App::update(double delta_seconds) { frame(std::int64_t(std::llround(delta_seconds * 1e9))); }

void App::frame(std::int64_t delta) {
    World& w = *world_;
    Impl& im = *impl_;
    if (!im.started) resolve_state_order();
    // Removals stay readable for the frame they happen in and the next one.
    w.forget_removed_until(im.frame_start);
    im.frame_start = w.increment_tick();
    // Requests made during the last frame (or between frames) apply at this frame's transition;
    // those made from here on, Startup's included, wait for the next one.
    for (auto* d : im.ordered) d->stage(w);
    if (!im.started) {
        im.started = true;
        // Initial states are entered before Startup runs; both come before this frame's time is
        // set.
        for (auto* d : im.ordered) d->enter_initial(*this);
        run_schedule(Schedule::Startup);
    }

    // A negative delta becomes 0, and a stall of 2 s counts as 0.25 s, so elapsed falls behind the
    // clock instead of catching up.
    delta = std::clamp<std::int64_t>(delta, 0, kMaxFrameNanos);
    im.elapsed += delta;
    auto set_time = [&](std::int64_t d, std::int64_t elapsed) {
        Time& t = w.resource_mut<Time>();
        t.delta_seconds = double(d) * 1e-9;
        t.elapsed_seconds = double(elapsed) * 1e-9;
    };
    set_time(delta, im.elapsed);
    ++w.resource_mut<Time>().frame;
    for (auto fn : im.message_updaters) fn(w);

    run_schedule(Schedule::First);
    run_hooks(Hook::PreUpdate);
    run_schedule(Schedule::PreUpdate);

    for (auto* d : im.ordered) d->apply(*this);
    run_schedule(Schedule::StateTransition);

    {
        FixedTime& f = w.resource_mut<FixedTime>();
        // The remainder carries over between frames. If a step were 10 ms, 4 ms left over plus a
        // delta of 18 ms would give two steps and leave 2 ms.
        f.overstep_nanos += delta;
        f.steps_this_frame = 0;
    }
    while (w.resource<FixedTime>().overstep_nanos >= FixedTime::kStepNanos) {
        FixedTime& f = w.resource_mut<FixedTime>();
        f.overstep_nanos -= FixedTime::kStepNanos;
        ++f.steps_this_frame;
        ++f.steps_total;
        im.fixed_elapsed += FixedTime::kStepNanos;
        // During a step Time shows the fixed step and the fixed total, so the same system code
        // works in either loop.
        set_time(FixedTime::kStepNanos, im.fixed_elapsed);
        run_hooks(Hook::FixedStepBegin);
        run_schedule(Schedule::FixedUpdate);
        run_hooks(Hook::FixedStepEnd);
    }
    // Puts the frame's own delta and total back for Update and what follows.
    set_time(delta, im.elapsed);

    run_schedule(Schedule::Update);
    run_schedule(Schedule::PostUpdate);
    // Runs after PostUpdate so that Last and the render hook see the results; a move made in Last
    // waits for the next frame's pass.
    propagate_transforms(w);
    propagate_visibility(w);
    run_schedule(Schedule::Last);
    if (im.render) im.render(w);
    run_hooks(Hook::FrameEnd);
    w.release_spare_storage();
}

// The exit request is read between frames, so the frame that makes it still finishes. Only Fatal
// becomes a return code of 1; other exceptions, such as the logic_error for a cycle, pass to the
// caller.
int App::run() {
    try {
        while (!world_->exit_requested()) update();
    } catch (const Fatal& f) {
        fatal_ = f.what();
        return 1;
    }
    return 0;
}

}  // namespace brennic::ecs
