#pragma once
// The world: entities, components in archetype tables, resources with change
// ticks, observers (global or attached to an entity), removal logs.
// Single-threaded; systems reach it through a Ctx.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ecs/entity.h"
#include "engine/ecs/storage.h"

namespace brennic::ecs {

class Ctx;
class CommandQueue;
template <class... Q>
class Query;

namespace detail {
template <class T>
constexpr std::string_view type_name() {
    std::string_view p = __PRETTY_FUNCTION__;
    auto start = p.find("T = ") + 4;
    auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}
[[noreturn]] void missing_resource(std::string_view type);
void warn_missing_entity(const char* what, Entity e, const std::string& by);

template <class... Ts>
constexpr bool all_distinct() {
    if constexpr (sizeof...(Ts) < 2) {
        return true;
    } else {
        return []<class H, class... R>(std::type_identity<H>, std::type_identity<R>...) {
            return (!std::is_same_v<H, R> && ...) && all_distinct<R...>();
        }(std::type_identity<Ts>{}...);
    }
}

template <class... Ts>
struct BundleTag {};
template <class B>
TypeId bundle_id() {
    static const TypeId id = next_bundle_id();
    return id;
}
}  // namespace detail

struct ResourceBase {
    virtual ~ResourceBase() = default;
    Tick added = 0;
    Tick changed = 0;
};
template <class T>
struct ResourceBox final : ResourceBase {
    T value;
    template <class... A>
    explicit ResourceBox(A&&... a) : value(std::forward<A>(a)...) {}
};

// An observer of one event type. `target` is the entity the event was aimed at (null for a global event).
using ObserverFn = std::function<void(Ctx&, const void* event, Entity target)>;
struct ObserverEntry {
    ObserverFn fn;
    Tick last_run = 0;
    std::string name;
};

// One removal of a component (by remove or by despawning), for "removed since I last ran".
struct Removal {
    Entity entity;
    Tick tick;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- change ticks
    Tick tick() const { return tick_; }
    Tick increment_tick() { return ++tick_; }

    // ---- entities
    template <class... Cs>
    Entity spawn(Cs&&... cs) {
        Entity e = alloc_entity();
        place_new<std::decay_t<Cs>...>(e, std::forward<Cs>(cs)...);
        return e;
    }
    // An id usable at once (in commands); the entity joins queries when spawned or given components.
    Entity reserve_entity() { return alloc_entity(); }
    // Gives a reserved entity its first components. False when the id is not a reserved one.
    template <class... Cs>
    bool spawn_reserved(Entity e, Cs&&... cs) {
        if (!is_reserved(e)) return false;
        place_new<std::decay_t<Cs>...>(e, std::forward<Cs>(cs)...);
        return true;
    }
    bool alive(Entity e) const;
    std::size_t entity_count() const { return live_count_; }

    // Adds components, replacing those the entity has (a replacement counts as a change).
    template <class... Cs>
    bool insert(Entity e, Cs&&... cs) {
        static_assert(detail::all_distinct<std::decay_t<Cs>...>(), "a component type appears twice");
        if (!materialize(e)) return false;
        insert_impl(e, std::index_sequence_for<Cs...>{}, std::forward<Cs>(cs)...);
        return true;
    }
    // Gives a copy of `value` to every entity that has all of `With` and lacks T. Each such table
    // moves into its counterpart with T whole, column by column: a burst of thousands of new
    // entities would otherwise pay a row move each, one virtual call per component. Returns how
    // many entities got it.
    template <class T, class... With>
    std::size_t insert_where_missing(const T& value) {
        static const TypeId query = detail::next_query_id();
        const std::array<TypeId, sizeof...(With)> with{component_id<With>()...};
        const TypeId without[] = {component_id<T>()};
        // Copied: making the tables with T may add to the cached list.
        std::vector<std::uint32_t>& tables = scratch_tables_;
        const auto& found = matching(query, with.data(), with.size(), without, 1);
        tables.assign(found.begin(), found.end());
        std::size_t count = 0;
        for (std::uint32_t from : tables) {
            const std::size_t n = archetypes_[from]->size();
            if (n == 0) continue;
            const std::uint32_t to = archetype_with(from, without, 1);
            move_table(from, to);
            Column<T>* col = archetypes_[to]->template column<T>();
            for (std::size_t i = 0; i < n; ++i) col->push(T(value), tick_);
            count += n;
        }
        return count;
    }
    template <class... Cs>
    bool remove(Entity e) {
        if (!materialize(e)) return false;
        std::array<TypeId, sizeof...(Cs)> ids{component_id<Cs>()...};
        remove_ids(e, ids.data(), ids.size());
        return true;
    }
    // Despawns one entity; its children lose their parent. False when it does not exist.
    bool despawn(Entity e);
    // Despawns an entity with all its descendants.
    bool despawn_recursive(Entity e);
    // Despawns all descendants of an entity and keeps the entity (its child list ends empty).
    bool despawn_children(Entity e);

    template <class T>
    const T* get(Entity e) const {
        const Archetype* a;
        std::uint32_t row;
        if (!locate(e, a, row)) return nullptr;
        auto* col = a->column<T>();
        return col ? &col->data[row] : nullptr;
    }
    // Mutable access marks the component changed.
    template <class T>
    T* get_mut(Entity e) {
        const Archetype* a;
        std::uint32_t row;
        if (!locate(e, a, row)) return nullptr;
        auto* col = a->column<T>();
        if (!col) return nullptr;
        col->changed[row] = tick_;
        return &col->data[row];
    }
    template <class T>
    bool has(Entity e) const {
        return get<T>(e) != nullptr;
    }

    template <class... Q>
    Query<Q...> query(Tick last_run = 0);
    // Read-only query for readers of the world (the renderer): only const terms allowed.
    template <class... Q>
    Query<Q...> query(Tick last_run = 0) const;

    // ---- resources
    template <class T, class... A>
    T& emplace_resource(A&&... args) {
        auto& slot = resource_slot(resource_id<T>());
        bool fresh = !slot;
        slot = std::make_unique<ResourceBox<T>>(std::forward<A>(args)...);
        slot->added = slot->changed = tick_;
        if (fresh) resource_order_.push_back(resource_id<T>());
        return static_cast<ResourceBox<T>*>(slot.get())->value;
    }
    template <class T>
    T& insert_resource(T value) {
        return emplace_resource<T>(std::move(value));
    }
    // Inserts a default value unless the resource exists.
    template <class T>
    T& init_resource() {
        if (auto* r = try_resource_mut_nomark<T>()) return *r;
        return emplace_resource<T>();
    }
    template <class T>
    bool remove_resource() {
        TypeId id = resource_id<T>();
        if (id >= resources_.size() || !resources_[id]) return false;
        resources_[id].reset();
        std::erase(resource_order_, id);
        return true;
    }
    template <class T>
    bool contains_resource() const {
        return find_resource(resource_id<T>()) != nullptr;
    }
    template <class T>
    const T* try_resource() const {
        auto* r = find_resource(resource_id<T>());
        return r ? &static_cast<const ResourceBox<T>*>(r)->value : nullptr;
    }
    template <class T>
    T* try_resource_mut() {
        auto* r = find_resource(resource_id<T>());
        if (!r) return nullptr;
        r->changed = tick_;
        return &static_cast<ResourceBox<T>*>(r)->value;
    }
    template <class T>
    const T& resource() const {
        auto* r = try_resource<T>();
        if (!r) detail::missing_resource(detail::type_name<T>());
        return *r;
    }
    template <class T>
    T& resource_mut() {
        auto* r = try_resource_mut<T>();
        if (!r) detail::missing_resource(detail::type_name<T>());
        return *r;
    }
    // Ticks of a resource (nullptr when absent); reading them never marks.
    template <class T>
    const ResourceBase* resource_ticks() const {
        return find_resource(resource_id<T>());
    }

    // ---- observers of triggered events
    // Global observers run in registration order (register them while building).
    template <class E>
    void add_observer(ObserverFn fn, std::string name) {
        TypeId id = event_id<E>();
        if (observers_.size() <= id) observers_.resize(id + 1);
        observers_[id].push_back(ObserverEntry{std::move(fn), 0, std::move(name)});
    }
    // Attaches an observer of E to an entity: it sees the events aimed at that entity and goes
    // when the entity is despawned. False when the entity does not exist.
    template <class E>
    bool observe(Entity e, ObserverFn fn, std::string name) {
        return attach_observer(e, event_id<E>(), std::move(fn), std::move(name));
    }
    // Runs every global observer of E now; each observer's commands apply right after it.
    template <class E>
    void trigger(const E& event) {
        run_observers(event_id<E>(), &event, Entity{});
    }
    // An event aimed at one entity: the observers attached to it run first (in the order they were
    // attached), then the global ones. False (and nothing runs) when the entity does not exist.
    template <class E>
    bool trigger(const E& event, Entity target) {
        if (!alive(target)) return false;
        run_observers(event_id<E>(), &event, target);
        return true;
    }

    // ---- removed components
    // Starts logging the removals of T (removing it, or despawning an entity that has it). Readers
    // call it on first use; call it while building to see removals from the first frame.
    template <class T>
    void track_removed() {
        TypeId id = component_id<T>();
        if (removals_.size() <= id) removals_.resize(id + 1);
        if (!removals_[id].tracked) {
            removals_[id].tracked = true;
            ++tracked_removals_;
        }
    }
    // The entities that lost T after tick `since`, oldest first (an entity may appear twice).
    template <class T>
    std::vector<Entity> removed_since(Tick since) const {
        std::vector<Entity> out;
        TypeId id = component_id<T>();
        if (id >= removals_.size()) return out;
        const auto& log = removals_[id].entries;
        auto it = std::partition_point(log.begin(), log.end(), [&](const Removal& r) { return r.tick <= since; });
        for (; it != log.end(); ++it) out.push_back(it->entity);
        return out;
    }
    // Drops the removals logged at or before `tick` (the app keeps two frames' worth).
    void forget_removed_until(Tick tick);

    // Gives back the room of tables and removal logs that have shrunk to a quarter of it or less
    // (release_spare); the app calls it after every frame, when no query is running.
    void release_spare_storage();

    // ---- application exit
    void request_exit() { exit_requested_ = true; }
    bool exit_requested() const { return exit_requested_; }

    // ---- running code against the world (used by the scheduler and observers)
    // Name of the system or observer running now, for warnings.
    const std::string& running() const;
    void set_running(const std::string* name) { running_ = name; }
    CommandQueue& acquire_queue();
    void release_queue();

    // Archetypes matching a query, cached per query type.
    const std::vector<std::uint32_t>& matching(TypeId query, const TypeId* required, std::size_t n_required,
                                               const TypeId* excluded, std::size_t n_excluded);
    Archetype& archetype(std::uint32_t i) const { return *archetypes_[i]; }
    // Table and row of a spawned entity.
    bool where(Entity e, std::uint32_t& archetype, std::uint32_t& row) const;

private:
    struct EntityMeta {
        std::uint32_t generation = 1;
        std::uint32_t archetype = 0;
        std::uint32_t row = 0;
    };
    static constexpr std::uint32_t kFree = 0xffffffffu;
    static constexpr std::uint32_t kReserved = 0xfffffffeu;
    struct BundleInfo {
        std::uint32_t archetype = kFree;
        std::vector<std::uint32_t> columns;
    };
    struct QueryCache;
    struct Index;

    Entity alloc_entity();
    bool is_reserved(Entity e) const;
    bool materialize(Entity e);  // alive check; puts a reserved entity into the empty table
    bool locate(Entity e, const Archetype*& a, std::uint32_t& row) const;
    const BundleInfo& bundle(TypeId bundle, const TypeId* ids, std::size_t n);
    std::uint32_t archetype_with(std::uint32_t from, const TypeId* add, std::size_t n_add);
    std::uint32_t archetype_without(std::uint32_t from, const TypeId* remove, std::size_t n_remove);
    std::uint32_t move_entity(Entity e, std::uint32_t to);
    // Appends every row of `from` to `to` (which has all of its types) and empties `from`; the
    // columns `to` has beyond them are left for the caller to fill.
    void move_table(std::uint32_t from, std::uint32_t to);
    void remove_row(Archetype& a, std::uint32_t row);
    // remove_row's part for the table's entity list, its columns' rows already gone.
    void remove_entity_row(Archetype& a, std::uint32_t row);
    void remove_ids(Entity e, const TypeId* ids, std::size_t n);
    void free_entity(Entity e);
    void detach_from_parent(Entity e);
    void log_removal(TypeId type, Entity e);
    bool attach_observer(Entity e, TypeId event, ObserverFn fn, std::string name);
    void run_observers(TypeId event, const void* payload, Entity target);
    void run_observer(ObserverEntry& o, const void* payload, Entity target);
    std::unique_ptr<ResourceBase>& resource_slot(TypeId id);
    ResourceBase* find_resource(TypeId id) const {
        return id < resources_.size() ? resources_[id].get() : nullptr;
    }
    template <class T>
    T* try_resource_mut_nomark() {
        auto* r = find_resource(resource_id<T>());
        return r ? &static_cast<ResourceBox<T>*>(r)->value : nullptr;
    }

    template <class... Cs, class... Args>
    void place_new(Entity e, Args&&... cs) {
        static_assert(detail::all_distinct<Cs...>(), "a component type appears twice");
        std::array<TypeId, sizeof...(Cs)> ids{component_id<Cs>()...};
        const BundleInfo& b = bundle(detail::bundle_id<detail::BundleTag<Cs...>>(), ids.data(), ids.size());
        Archetype& a = *archetypes_[b.archetype];
        std::size_t i = 0;
        ((static_cast<Column<Cs>*>(a.columns[b.columns[i++]].get())->push(Cs(std::forward<Args>(cs)), tick_)), ...);
        a.entities.push_back(e);
        auto& m = metas_[e.index];
        m.archetype = b.archetype;
        m.row = a.size() - 1;
    }

    template <std::size_t... I, class... Cs>
    void insert_impl(Entity e, std::index_sequence<I...>, Cs&&... cs) {
        constexpr std::size_t N = sizeof...(Cs);
        std::array<TypeId, N> ids{component_id<std::decay_t<Cs>>()...};
        EntityMeta m = metas_[e.index];
        Archetype* a = archetypes_[m.archetype].get();
        std::array<bool, N> present{};
        std::array<TypeId, N> missing{};
        std::size_t n_missing = 0;
        for (std::size_t i = 0; i < N; ++i) {
            present[i] = a->column_of(ids[i]) >= 0;
            if (!present[i]) missing[n_missing++] = ids[i];
        }
        // Replace the components the entity has; they move with it below.
        (
            [&] {
                if (present[I]) {
                    auto* col = static_cast<Column<std::decay_t<Cs>>*>(a->columns[a->column_of(ids[I])].get());
                    col->data[m.row] = std::forward<Cs>(cs);
                    col->changed[m.row] = tick_;
                }
            }(),
            ...);
        if (n_missing == 0) return;
        std::uint32_t to = archetype_with(m.archetype, missing.data(), n_missing);
        move_entity(e, to);
        Archetype* t = archetypes_[to].get();
        (
            [&] {
                if (!present[I]) {
                    auto* col = static_cast<Column<std::decay_t<Cs>>*>(t->columns[t->column_of(ids[I])].get());
                    col->push(std::decay_t<Cs>(std::forward<Cs>(cs)), tick_);
                }
            }(),
            ...);
    }

    Tick tick_ = 1;
    std::vector<EntityMeta> metas_;
    std::vector<std::uint32_t> free_;
    std::size_t live_count_ = 0;
    std::vector<std::unique_ptr<Archetype>> archetypes_;
    std::unique_ptr<Index> index_;
    std::vector<BundleInfo> bundles_;
    std::vector<std::unique_ptr<QueryCache>> query_caches_;
    std::vector<std::unique_ptr<ResourceBase>> resources_;
    std::vector<TypeId> resource_order_;
    std::vector<std::vector<ObserverEntry>> observers_;
    struct EntityObserver {
        TypeId event;
        ObserverEntry entry;
    };
    // Observers attached to entities; shared so one survives its entity's despawn while it runs.
    std::unordered_map<Entity, std::vector<std::shared_ptr<EntityObserver>>> entity_observers_;
    struct RemovalLog {
        bool tracked = false;
        std::vector<Removal> entries;
    };
    std::vector<RemovalLog> removals_;  // by component id
    std::size_t tracked_removals_ = 0;
    std::vector<std::unique_ptr<CommandQueue>> queues_;
    std::size_t queue_depth_ = 0;
    std::vector<Entity> scratch_;  // despawn work list, kept to avoid allocating
    std::vector<std::uint32_t> scratch_tables_;
    const std::string* running_ = nullptr;
    bool exit_requested_ = false;
};

}  // namespace brennic::ecs

#include "engine/ecs/query.h"
