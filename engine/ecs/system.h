#pragma once
// Ctx: what a system or observer gets. Systems are plain functions
// `void name(ecs::Ctx& c)`; observers `void name(ecs::Ctx& c, const Event& e)`
// (or with a third parameter, `Entity target`, for events aimed at an entity).
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ecs/commands.h"
#include "engine/ecs/messages.h"
#include "engine/ecs/query.h"
#include "engine/ecs/state.h"
#include "engine/ecs/world.h"

namespace brennic::ecs {

// Per-system memory kept between runs (message cursors).
struct SystemLocal {
    std::vector<std::pair<TypeId, std::uint64_t>> cursors;
    std::uint64_t& cursor(TypeId id) {
        for (auto& [k, v] : cursors)
            if (k == id) return v;
        return cursors.emplace_back(id, 0).second;
    }
};

class Ctx {
public:
    Ctx(World& w, CommandQueue& q, Tick last_run, Tick this_run, SystemLocal& local)
        : world_(w), commands_(w, q), last_run_(last_run), this_run_(this_run), local_(local) {}

    World& world() { return world_; }
    Commands& commands() { return commands_; }
    // The tick of this system's previous run (0 before its first) and of this run.
    Tick last_run() const { return last_run_; }
    Tick this_run() const { return this_run_; }

    // ---- resources: read access never marks; mutable access always does.
    template <class T>
    const T& res() const {
        return world_.resource<T>();
    }
    template <class T>
    T& res_mut() {
        return world_.resource_mut<T>();
    }
    template <class T>
    const T* try_res() const {
        return world_.try_resource<T>();
    }
    template <class T>
    T* try_res_mut() {
        return world_.try_resource_mut<T>();
    }
    // Changed (or inserted) since this system last ran.
    template <class T>
    bool res_changed() const {
        auto* r = world_.resource_ticks<T>();
        return r && r->changed > last_run_;
    }
    template <class T>
    bool res_added() const {
        auto* r = world_.resource_ticks<T>();
        return r && r->added > last_run_;
    }

    // ---- entities
    template <class... Q>
    Query<Q...> query() {
        return Query<Q...>(world_, last_run_, this_run_);
    }
    // The only entity matching Q, or nothing when there are none or several.
    template <class... Q>
    auto single() {
        return query<Q...>().single();
    }
    template <class T>
    const T* get(Entity e) const {
        return world_.get<T>(e);
    }
    template <class T>
    T* get_mut(Entity e) {
        return world_.get_mut<T>(e);
    }
    bool alive(Entity e) const { return world_.alive(e); }
    // Entities that lost T (removed, or despawned with it) since this system last ran. Removals
    // are kept for the frame they happen in and the next one, and logged from the first call for
    // T on (World::track_removed<T>() while building logs them from the start).
    template <class T>
    std::vector<Entity> removed() {
        world_.track_removed<T>();
        return world_.removed_since<T>(last_run_);
    }

    // ---- states
    template <class S>
    const S& state() const {
        return world_.resource<State<S>>().current;
    }
    // Requests the next value of S: the same queued command as commands().set_state (there
    // is one way to request a state). The last request made in a frame wins.
    template <class S>
    void set_state(S value) {
        commands_.set_state(std::move(value));
    }

    // ---- messages
    template <class M>
    void write(M message) {
        world_.resource_mut<Messages<M>>().write(std::move(message));
    }
    // Messages of type M this system has not read yet.
    template <class M>
    MessageRange<M> read() {
        const auto& m = world_.resource<Messages<M>>();
        std::uint64_t& cur = local_.cursor(resource_id<Messages<M>>());
        MessageRange<M> r(m.older(cur), m.newer(cur));
        cur = m.total();
        return r;
    }

    void request_exit() { world_.request_exit(); }

private:
    World& world_;
    Commands commands_;
    Tick last_run_;
    Tick this_run_;
    SystemLocal& local_;
};

}  // namespace brennic::ecs
