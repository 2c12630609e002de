/*
 * Stores entities in tables, one per distinct set of component types, with a meta record per
 * entity index holding its generation, table and row. An entity is first only reserved, gains a
 * row when it is materialized or given components, and changes table as components come and go.
 * Rows are removed by swapping the last one in, so code that moves rows must also correct the
 * metas. Tables are added but not dropped while the world lives, which lets queries, bundles and
 * table-to-table edges cache table numbers. Observers run with a leased command queue whose
 * commands are applied after the observer returns, and parent links are kept on both sides, in
 * Parent and Children.
 */
#include "engine/ecs/world.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "engine/ecs/commands.h"
#include "engine/ecs/hierarchy.h"
#include "engine/ecs/system.h"
#include "core/log.h"

namespace brennic::ecs {

namespace detail {
namespace {
// A component's TypeId is its position in factories, so entries are only appended.
struct Registry {
    std::mutex mutex;
    std::vector<ColumnFactory> factories;
};
// Built on first call, so registration works even from static initializers that run before this
// file's own.
Registry& registry() {
    static Registry r;
    return r;
}
// Throws std::out_of_range for an id that was not registered.
ColumnFactory factory_of(TypeId id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.at(id);
}
}  // namespace

TypeId register_component(ColumnFactory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.push_back(factory);
    return TypeId(r.factories.size() - 1);
}
// Query, bundle, event and resource ids each count from 0 on their own counter. They stay dense,
// which suits their use as vector indexes, and an id of one kind means nothing to another.
TypeId next_query_id() {
    static std::atomic<TypeId> n{0};
    return n++;
}
TypeId next_bundle_id() {
    static std::atomic<TypeId> n{0};
    return n++;
}
TypeId next_event_id() {
    static std::atomic<TypeId> n{0};
    return n++;
}
TypeId next_resource_id() {
    static std::atomic<TypeId> n{0};
    return n++;
}

void missing_resource(std::string_view type) {
    throw std::logic_error("resource " + std::string(type) + " does not exist");
}

// For what = "despawn", index 12, generation 3 and by = "spawner" the line reads: Could not
// despawn entity 12v3: it does not exist (command of spawner).
void warn_missing_entity(const char* what, Entity e, const std::string& by) {
    std::string line = std::string("Could not ") + what + " entity " + std::to_string(e.index) + "v" +
                       std::to_string(e.generation) + ": it does not exist";
    if (!by.empty()) line += " (command of " + by + ")";
    log::write(log::Level::Warn, line, "brennic::ecs");
}
}  // namespace detail

// matches holds the fitting table numbers; seen is how many tables have been tested so far.
struct World::QueryCache {
    std::vector<std::uint32_t> matches;
    std::size_t seen = 0;
};

struct World::Index {
    struct Hash {
        // The hash depends on order, as does vector equality, so callers must pass sorted types or
        // one set would get two tables.
        std::size_t operator()(const std::vector<TypeId>& v) const noexcept {
            std::size_t h = 0xcbf29ce484222325ull;
            for (TypeId t : v) h = (h ^ t) * 0x100000001b3ull;
            return h;
        }
    };
    std::unordered_map<std::vector<TypeId>, std::uint32_t, Hash> by_types;

    // Finds the table for a sorted type list or creates it. Column i belongs to types[i]; the rest
    // of the code relies on this pairing.
    std::uint32_t get(World& w, std::vector<TypeId> types) {
        auto it = by_types.find(types);
        if (it != by_types.end()) return it->second;
        auto a = std::make_unique<Archetype>();
        a->types = types;
        for (TypeId t : types) a->columns.push_back(detail::factory_of(t)());
        std::uint32_t id = std::uint32_t(w.archetypes_.size());
        w.archetypes_.push_back(std::move(a));
        by_types.emplace(std::move(types), id);
        return id;
    }
};

World::World() : index_(std::make_unique<Index>()) {
    index_->get(*this, {});  // table 0: entities without components
}

World::~World() {
    // Entities first, then resources, newest first (their destructors may save).
    queues_.clear();
    archetypes_.clear();
    // Resources made in the order A, B, C are destroyed as C, B, A, so a later one can still use
    // an earlier one in its destructor.
    for (auto it = resource_order_.rbegin(); it != resource_order_.rend(); ++it) resources_[*it].reset();
    resources_.clear();
}

const std::string& World::running() const {
    static const std::string none;
    return running_ ? *running_ : none;
}

// Reuses the most recently freed index first. Its generation was raised when it was freed, so old
// handles to the index no longer match. The new entity counts as live but has no row yet.
Entity World::alloc_entity() {
    std::uint32_t idx;
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        idx = std::uint32_t(metas_.size());
        metas_.push_back({});
    }
    auto& m = metas_[idx];
    m.archetype = kReserved;
    m.row = 0;
    ++live_count_;
    return Entity{idx, m.generation};
}

// The kFree test is needed besides the generation: a freed slot already carries the generation its
// next entity will get.
bool World::alive(Entity e) const {
    return e.index < metas_.size() && metas_[e.index].generation == e.generation &&
           metas_[e.index].archetype != kFree;
}

bool World::is_reserved(Entity e) const { return alive(e) && metas_[e.index].archetype == kReserved; }

// Gives a reserved entity a row in table 0; one that already has a row is left as it is and still
// yields true.
bool World::materialize(Entity e) {
    if (!alive(e)) return false;
    auto& m = metas_[e.index];
    if (m.archetype == kReserved) {
        Archetype& a = *archetypes_[0];
        a.entities.push_back(e);
        m.archetype = 0;
        m.row = a.size() - 1;
    }
    return true;
}

bool World::locate(Entity e, const Archetype*& a, std::uint32_t& row) const {
    std::uint32_t ai;
    if (!where(e, ai, row)) return false;
    a = archetypes_[ai].get();
    return true;
}

// A reserved entity is alive but has no row, so it yields false too; the outputs are then left
// untouched.
bool World::where(Entity e, std::uint32_t& archetype, std::uint32_t& row) const {
    if (!alive(e)) return false;
    const auto& m = metas_[e.index];
    if (m.archetype == kReserved) return false;
    archetype = m.archetype;
    row = m.row;
    return true;
}

// Resolved on the first call for an id and reused after, so an id must always come with the same
// component list. The reference lasts until a larger id makes bundles_ grow.
const World::BundleInfo& World::bundle(TypeId id, const TypeId* ids, std::size_t n) {
    if (bundles_.size() <= id) bundles_.resize(id + 1);
    BundleInfo& b = bundles_[id];
    if (b.archetype == kFree) {
        std::vector<TypeId> sorted(ids, ids + n);
        std::sort(sorted.begin(), sorted.end());
        b.archetype = index_->get(*this, std::move(sorted));
        const Archetype& a = *archetypes_[b.archetype];
        b.columns.clear();
        // Columns are kept in the caller's order, not the table's: ids {7, 3} give the table {3,
        // 7} and columns {1, 0}.
        for (std::size_t i = 0; i < n; ++i) b.columns.push_back(std::uint32_t(a.column_of(ids[i])));
    }
    return b;
}

// Adds one type at a time, skipping those present. From {2} with add {5, 2, 3} the path is {2},
// {2, 5}, {2, 3, 5}, so the tables in between are created as well.
std::uint32_t World::archetype_with(std::uint32_t from, const TypeId* add, std::size_t n) {
    // One edge per component: after warm-up no lookup allocates.
    std::uint32_t at = from;
    for (std::size_t i = 0; i < n; ++i) {
        if (archetypes_[at]->column_of(add[i]) >= 0) continue;
        std::uint32_t to = kFree;
        for (auto [t, dst] : archetypes_[at]->add_edges)
            if (t == add[i]) to = dst;
        if (to == kFree) {
            std::vector<TypeId> types = archetypes_[at]->types;
            // Inserting in sorted position keeps the list a valid key for the index.
            types.insert(std::upper_bound(types.begin(), types.end(), add[i]), add[i]);
            to = index_->get(*this, std::move(types));
            archetypes_[at]->add_edges.emplace_back(add[i], to);
        }
        at = to;
    }
    return at;
}

// The mirror of archetype_with: types the table lacks are skipped, and from comes back unchanged
// if none was present.
std::uint32_t World::archetype_without(std::uint32_t from, const TypeId* remove, std::size_t n) {
    std::uint32_t at = from;
    for (std::size_t i = 0; i < n; ++i) {
        if (archetypes_[at]->column_of(remove[i]) < 0) continue;
        std::uint32_t to = kFree;
        for (auto [t, dst] : archetypes_[at]->remove_edges)
            if (t == remove[i]) to = dst;
        if (to == kFree) {
            std::vector<TypeId> types = archetypes_[at]->types;
            std::erase(types, remove[i]);
            to = index_->get(*this, std::move(types));
            archetypes_[at]->remove_edges.emplace_back(remove[i], to);
        }
        at = to;
    }
    return at;
}

void World::remove_row(Archetype& a, std::uint32_t row) {
    for (auto& c : a.columns) c->swap_remove(row);
    remove_entity_row(a, row);
}

// Fills the hole with the last entity: removing row 0 of [A, B, C] leaves [C, B] and sets C's row
// to 0. The columns must do the same swap, or entities and values drift apart.
void World::remove_entity_row(Archetype& a, std::uint32_t row) {
    if (row + 1 != a.entities.size()) {
        Entity moved = a.entities.back();
        a.entities[row] = moved;
        metas_[moved.index].row = row;
    }
    a.entities.pop_back();
}

// The entity must already have a row. Shared columns are moved and the others dropped; columns
// only the destination has get no value here, so the caller must append one to keep all columns
// equally long.
std::uint32_t World::move_entity(Entity e, std::uint32_t to) {
    auto& m = metas_[e.index];
    Archetype& src = *archetypes_[m.archetype];
    Archetype& dst = *archetypes_[to];
    const std::uint32_t row = m.row;
    // The column map of this pair of tables, worked out on the first move between them.
    const std::vector<int>* map = nullptr;
    for (const auto& [table, columns] : src.move_maps)
        if (table == to) map = &columns;
    if (!map) {
        std::vector<int> columns(src.types.size());
        // Entries are negative for types the destination lacks.
        for (std::size_t i = 0; i < src.types.size(); ++i) columns[i] = dst.column_of(src.types[i]);
        map = &src.move_maps.emplace_back(to, std::move(columns)).second;
    }
    for (std::size_t i = 0; i < src.columns.size(); ++i) {
        const int c = (*map)[i];
        if (c >= 0)
            src.columns[i]->move_row_out(row, *dst.columns[c]);
        else
            src.columns[i]->swap_remove(row);
    }
    remove_entity_row(src, row);
    dst.entities.push_back(e);
    m.archetype = to;
    m.row = dst.size() - 1;
    return m.row;
}

// Moves all rows at once. The destination must have every type of the source, as column_of is used
// unchecked as an index.
void World::move_table(std::uint32_t from, std::uint32_t to) {
    Archetype& src = *archetypes_[from];
    Archetype& dst = *archetypes_[to];
    const auto first = std::uint32_t(dst.entities.size());
    for (std::size_t i = 0; i < src.types.size(); ++i)
        src.columns[i]->move_all_into(*dst.columns[dst.column_of(src.types[i])]);
    for (std::uint32_t i = 0; i < src.entities.size(); ++i) {
        auto& m = metas_[src.entities[i].index];
        m.archetype = to;
        // With 10 rows already in the destination, three moved entities get rows 10, 11 and 12.
        m.row = first + i;
    }
    dst.entities.insert(dst.entities.end(), src.entities.begin(), src.entities.end());
    src.entities.clear();
}

// The entity must have a row. Removals are logged before the move, while its table still shows
// which of the ids it really had.
void World::remove_ids(Entity e, const TypeId* ids, std::size_t n) {
    std::uint32_t from = metas_[e.index].archetype;
    std::uint32_t to = archetype_without(from, ids, n);
    if (to == from) return;
    if (tracked_removals_ != 0) {
        const Archetype& a = *archetypes_[from];
        for (std::size_t i = 0; i < n; ++i)
            if (a.column_of(ids[i]) >= 0) log_removal(ids[i], e);
    }
    move_entity(e, to);
}

void World::log_removal(TypeId type, Entity e) {
    if (type < removals_.size() && removals_[type].tracked) removals_[type].entries.push_back(Removal{e, tick_});
}

// Entries are appended with the current tick and so lie in tick order, which the binary search
// needs. With ticks 3, 5, 5, 9 and a limit of 5 only the 9 stays.
void World::forget_removed_until(Tick tick) {
    for (auto& log : removals_) {
        auto it = std::partition_point(log.entries.begin(), log.entries.end(),
                                       [&](const Removal& r) { return r.tick <= tick; });
        log.entries.erase(log.entries.begin(), it);
    }
}

void World::release_spare_storage() {
    for (auto& a : archetypes_) a->release_spare();
    for (auto& log : removals_) release_spare(log.entries, log.entries.size());
}

// Frees this entity alone; links to its parent and children are the caller's business. The types
// are logged before the row goes, and a reserved entity has no row to remove.
void World::free_entity(Entity e) {
    auto& m = metas_[e.index];
    if (m.archetype != kReserved) {
        if (tracked_removals_ != 0)
            for (TypeId t : archetypes_[m.archetype]->types) log_removal(t, e);
        remove_row(*archetypes_[m.archetype], m.row);
    }
    if (!entity_observers_.empty()) entity_observers_.erase(e);
    m.archetype = kFree;
    // Invalidates existing handles. On overflow the generation skips 0 and restarts at 1.
    if (++m.generation == 0) m.generation = 1;
    free_.push_back(e.index);
    --live_count_;
}

// Edits only the parent's list; the entity keeps its own Parent, which goes when the caller frees
// it.
void World::detach_from_parent(Entity e) {
    const Parent* p = get<Parent>(e);
    if (!p) return;
    if (auto* ch = get_mut<Children>(p->entity)) std::erase(ch->entities, e);
}

bool World::despawn(Entity e) {
    if (!alive(e)) return false;
    detach_from_parent(e);
    if (const Children* ch = get<Children>(e)) {
        // Copied first, because removing Parent moves a child to another table, and the row swap
        // may relocate the very list being read.
        scratch_.assign(ch->entities.begin(), ch->entities.end());
        for (Entity k : scratch_) remove<Parent>(k);
    }
    free_entity(e);
    return true;
}

// Only the top entity is detached, since the lists naming its descendants are freed with it. An
// explicit stack instead of recursion keeps deep hierarchies off the call stack.
bool World::despawn_recursive(Entity e) {
    if (!alive(e)) return false;
    detach_from_parent(e);
    std::vector<Entity>& pending = scratch_;
    pending.assign(1, e);
    while (!pending.empty()) {
        Entity x = pending.back();
        pending.pop_back();
        if (!alive(x)) continue;
        // The children are collected before free_entity destroys the list.
        if (const Children* ch = get<Children>(x))
            pending.insert(pending.end(), ch->entities.begin(), ch->entities.end());
        free_entity(x);
    }
    return true;
}

bool World::despawn_children(Entity e) {
    if (!alive(e)) return false;
    const Children* ch = get<Children>(e);
    if (!ch || ch->entities.empty()) return true;
    // A local copy, because despawn_recursive overwrites scratch_.
    std::vector<Entity> kids = ch->entities;
    // Emptied up front so that detaching each child has no list to search.
    get_mut<Children>(e)->entities.clear();
    for (Entity k : kids) despawn_recursive(k);
    return true;
}

// New slots start out null. The reference is invalidated when a larger id makes the vector grow.
std::unique_ptr<ResourceBase>& World::resource_slot(TypeId id) {
    if (resources_.size() <= id) resources_.resize(id + 1);
    return resources_[id];
}

// Tests only tables added since the last call: with 12 seen and 15 present, tables 12 to 14. A
// query id must therefore always come with the same required and excluded types.
const std::vector<std::uint32_t>& World::matching(TypeId query, const TypeId* required, std::size_t n_required,
                                                  const TypeId* excluded, std::size_t n_excluded) {
    if (query_caches_.size() <= query) query_caches_.resize(query + 1);
    auto& cache = query_caches_[query];
    if (!cache) cache = std::make_unique<QueryCache>();
    for (; cache->seen < archetypes_.size(); ++cache->seen) {
        const Archetype& a = *archetypes_[cache->seen];
        bool ok = true;
        for (std::size_t i = 0; ok && i < n_required; ++i) ok = a.column_of(required[i]) >= 0;
        for (std::size_t i = 0; ok && i < n_excluded; ++i) ok = a.column_of(excluded[i]) < 0;
        if (ok) cache->matches.push_back(std::uint32_t(cache->seen));
    }
    return cache->matches;
}

// Queues form a stack: an observer started inside another gets the next one. They are held by
// pointer, so growing the pool leaves queues in use where they are.
CommandQueue& World::acquire_queue() {
    if (queue_depth_ == queues_.size()) queues_.push_back(std::make_unique<CommandQueue>());
    return *queues_[queue_depth_++];
}

// Must be called in reverse order of acquire_queue, as it frees the top queue.
void World::release_queue() {
    CommandQueue& q = *queues_[--queue_depth_];
    q.clear();
    q.set_owner(nullptr);
}

bool World::attach_observer(Entity e, TypeId event, ObserverFn fn, std::string name) {
    if (!alive(e)) return false;
    entity_observers_[e].push_back(
        std::make_shared<EntityObserver>(EntityObserver{event, ObserverEntry{std::move(fn), 0, std::move(name)}}));
    return true;
}

void World::run_observer(ObserverEntry& o, const void* payload, Entity target) {
    const std::string* previous = running_;
    Tick now = increment_tick();
    running_ = &o.name;
    CommandQueue& q = acquire_queue();
    // Returns the queue and restores the running name even if the observer throws; its commands
    // are then discarded unapplied.
    struct Lease {
        World& w;
        const std::string* previous;
        ~Lease() {
            w.release_queue();
            w.running_ = previous;
        }
    } lease{*this, previous};
    q.set_owner(&o.name);
    SystemLocal local;
    {
        Ctx ctx(*this, q, o.last_run, now, local);
        o.fn(ctx, payload, target);
    }
    // Set to the tick of the run itself, before the tick advances, so writes made by the
    // observer's own commands come later than its last run.
    o.last_run = now;
    increment_tick();
    // The queue is still leased here, so observers triggered by these commands take another one.
    q.apply(*this);
}

// The target's own observers run first, then those registered for the event as a whole; a null
// target has only the latter.
void World::run_observers(TypeId event, const void* payload, Entity target) {
    if (!target.is_null()) {
        // The list may change while its observers run (an observer may despawn its entity or
        // attach more), so each step looks it up again and holds the observer it runs.
        for (std::size_t i = 0;; ++i) {
            auto it = entity_observers_.find(target);
            if (it == entity_observers_.end() || i >= it->second.size()) break;
            std::shared_ptr<EntityObserver> o = it->second[i];
            if (o->event == event) run_observer(o->entry, payload, target);
        }
    }
    if (event >= observers_.size()) return;
    for (std::size_t i = 0; i < observers_[event].size(); ++i) run_observer(observers_[event][i], payload, target);
}

// ---- hierarchy

bool set_parent(World& w, Entity child, Entity parent) {
    if (!w.alive(child) || !w.alive(parent) || child == parent) return false;
    // Refuse a link that would make the child its own ancestor.
    for (Entity a = parent;;) {
        // Walks up from the new parent to the root. With A above B above C, putting A under C
        // meets A on the way and is refused.
        const Parent* p = w.get<Parent>(a);
        if (!p) break;
        if (p->entity == child) return false;
        a = p->entity;
    }
    if (const Parent* old = w.get<Parent>(child)) {
        // Already linked: the child keeps its place in the list.
        if (old->entity == parent) return true;
        Entity from = old->entity;
        if (auto* ch = w.get_mut<Children>(from)) std::erase(ch->entities, child);
    }
    w.insert(child, Parent{parent});
    // Looked up after the insert, which may move rows and leave an earlier pointer stale.
    if (auto* ch = w.get_mut<Children>(parent))
        ch->entities.push_back(child);
    else
        w.insert(parent, Children{{child}});
    return true;
}

// The parent's list is updated first, while the child's Parent still tells whose list it is.
void remove_parent(World& w, Entity child) {
    const Parent* p = w.get<Parent>(child);
    if (!p) return;
    if (auto* ch = w.get_mut<Children>(p->entity)) std::erase(ch->entities, child);
    w.remove<Parent>(child);
}

}  // namespace brennic::ecs
