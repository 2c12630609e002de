#pragma once
// The command queue: structural changes queued by systems and observers. A
// schedule's systems share one queue, applied when the schedule's run ends (or
// at a sync point); an observer's queue is applied right after it.
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/hierarchy.h"
#include "engine/ecs/world.h"

namespace brennic::ecs {

template <class S>
struct NextState;

// Wraps f(Ctx&, const E&) or f(Ctx&, const E&, Entity target) as an observer.
template <class E, class F>
ObserverFn observer_fn(F&& f) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_invocable_v<Fn&, Ctx&, const E&, Entity>) {
        return [f = Fn(std::forward<F>(f))](Ctx& c, const void* e, Entity target) mutable {
            f(c, *static_cast<const E*>(e), target);
        };
    } else {
        static_assert(std::is_invocable_v<Fn&, Ctx&, const E&>, "an observer takes (Ctx&, const E&[, Entity])");
        return [f = Fn(std::forward<F>(f))](Ctx& c, const void* e, Entity) mutable { f(c, *static_cast<const E*>(e)); };
    }
}

// Type-erased commands in fixed blocks: nothing is relocated, and the blocks
// are kept between frames so queuing does not allocate in steady state.
class CommandQueue {
public:
    CommandQueue() = default;
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;
    ~CommandQueue() { clear(); }

    template <class F>
    void push(F&& f) {
        using Fn = std::decay_t<F>;
        static_assert(alignof(Fn) <= kAlign, "command too strictly aligned");
        if (owner_ != marked_) mark_owner();
        void* mem = allocate(sizeof(Fn));
        new (static_cast<std::byte*>(mem) + kHeader) Fn(std::forward<F>(f));
        // Set only once the object exists, so a throwing constructor leaves a record that is skipped.
        auto* h = static_cast<Header*>(mem);
        h->apply = [](void* p, World& w) { (*static_cast<Fn*>(p))(w); };
        h->destroy = [](void* p) { static_cast<Fn*>(p)->~Fn(); };
    }
    // Runs the commands in order, then empties the queue.
    void apply(World& world);
    // Drops the commands without running them.
    void clear();
    bool empty() const { return count_ == 0; }
    // Bytes held in blocks, filled or not.
    std::size_t reserved_bytes() const {
        std::size_t n = 0;
        for (const Block& b : blocks_) n += b.capacity;
        return n;
    }
    // Names the system or observer whose commands follow, for the warnings given when they apply
    // (the name must outlive the queue's next apply).
    void set_owner(const std::string* name) { owner_ = name; }

private:
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    struct Header {
        void (*apply)(void*, World&);
        void (*destroy)(void*);
        std::size_t size;  // whole record, header included
    };
    static constexpr std::size_t kHeader = (sizeof(Header) + kAlign - 1) / kAlign * kAlign;
    struct Block {
        std::unique_ptr<std::byte[]> mem;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    void* allocate(std::size_t object_size);
    void mark_owner();

    std::vector<Block> blocks_;
    std::size_t current_ = 0;  // block being filled
    std::size_t count_ = 0;
    const std::string* owner_ = nullptr;
    const std::string* marked_ = nullptr;  // owner recorded last in the queue
};

class Commands;

// Commands about one entity.
class EntityCommands {
public:
    EntityCommands(CommandQueue& q, Entity e) : queue_(&q), entity_(e) {}
    Entity id() const { return entity_; }

    template <class... Cs>
    EntityCommands& insert(Cs&&... cs) {
        queue_->push([e = entity_, ... c = std::decay_t<Cs>(std::forward<Cs>(cs))](World& w) mutable {
            if (!w.insert(e, std::move(c)...)) detail::warn_missing_entity("insert components into", e, w.running());
        });
        return *this;
    }
    template <class... Cs>
    EntityCommands& remove() {
        queue_->push([e = entity_](World& w) {
            if (!w.remove<Cs...>(e)) detail::warn_missing_entity("remove components from", e, w.running());
        });
        return *this;
    }
    // Despawns the entity with its children.
    void despawn() {
        queue_->push([e = entity_](World& w) {
            if (!w.despawn_recursive(e)) detail::warn_missing_entity("despawn", e, w.running());
        });
    }
    // Despawns the entity's children and their descendants; the entity stays.
    EntityCommands& despawn_children() {
        queue_->push([e = entity_](World& w) {
            if (!w.despawn_children(e)) detail::warn_missing_entity("despawn the children of", e, w.running());
        });
        return *this;
    }
    // Triggers an event aimed at this entity: its own observers run, then the global ones.
    template <class E>
    EntityCommands& trigger(E event) {
        queue_->push([e = entity_, ev = std::move(event)](World& w) {
            if (!w.trigger(ev, e)) detail::warn_missing_entity("trigger an event on", e, w.running());
        });
        return *this;
    }
    // Attaches an observer of E to this entity (despawned with it): f(Ctx&, const E&) or
    // f(Ctx&, const E&, Entity target).
    template <class E, class F>
    EntityCommands& observe(F&& f, std::string name = "entity observer") {
        queue_->push([e = entity_, fn = observer_fn<E>(std::forward<F>(f)), name = std::move(name)](World& w) mutable {
            if (!w.observe<E>(e, std::move(fn), std::move(name)))
                detail::warn_missing_entity("attach an observer to", e, w.running());
        });
        return *this;
    }
    EntityCommands& set_parent(Entity parent) {
        queue_->push([e = entity_, parent](World& w) {
            if (!ecs::set_parent(w, e, parent)) detail::warn_missing_entity("set the parent of", e, w.running());
        });
        return *this;
    }
    EntityCommands& add_child(Entity child) {
        queue_->push([e = entity_, child](World& w) {
            if (!ecs::set_parent(w, child, e)) detail::warn_missing_entity("add a child to", e, w.running());
        });
        return *this;
    }
    // Any other change, run with the world when the queue is applied.
    template <class F>
    EntityCommands& queue(F&& f) {
        queue_->push([e = entity_, f = std::forward<F>(f)](World& w) mutable {
            if (!w.alive(e)) {
                detail::warn_missing_entity("run a command on", e, w.running());
                return;
            }
            f(w, e);
        });
        return *this;
    }

private:
    CommandQueue* queue_;
    Entity entity_;
};

class Commands {
public:
    Commands(World& w, CommandQueue& q) : world_(&w), queue_(&q) {}

    // The id exists at once; the components arrive when the queue is applied.
    template <class... Cs>
    EntityCommands spawn(Cs&&... cs) {
        Entity e = world_->reserve_entity();
        queue_->push([e, ... c = std::decay_t<Cs>(std::forward<Cs>(cs))](World& w) mutable {
            if (!w.spawn_reserved(e, std::move(c)...)) detail::warn_missing_entity("spawn", e, w.running());
        });
        return EntityCommands(*queue_, e);
    }
    EntityCommands entity(Entity e) { return EntityCommands(*queue_, e); }

    // Triggers a global event: its observers run when the command is applied.
    template <class E>
    void trigger(E event) {
        queue_->push([ev = std::move(event)](World& w) { w.trigger(ev); });
    }
    // Requests the next value of state S. The request is made when the command is applied; the
    // last request made in a frame is applied at the next frame's state transition.
    template <class S>
    void set_state(S value) {
        queue_->push([v = std::move(value)](World& w) mutable { w.resource_mut<NextState<S>>().set(std::move(v)); });
    }
    template <class R>
    void insert_resource(R value) {
        queue_->push([v = std::move(value)](World& w) mutable { w.insert_resource<R>(std::move(v)); });
    }
    template <class R>
    void remove_resource() {
        queue_->push([](World& w) { w.remove_resource<R>(); });
    }
    template <class F>
    void queue(F&& f) {
        queue_->push(std::forward<F>(f));
    }
    void request_exit() {
        queue_->push([](World& w) { w.request_exit(); });
    }

private:
    World* world_;
    CommandQueue* queue_;
};

}  // namespace brennic::ecs
