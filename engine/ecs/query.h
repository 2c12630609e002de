/*
 * Turns a list of term types into a walk over archetype tables, settled mostly at compile time. A
 * Query collects the component ids its terms require or exclude and takes the list of matching
 * tables from the world. For each table, every term's prepare puts raw column pointers into a
 * State; test then decides per row and get produces the callback's argument. Those pointers go
 * stale once a table gains or loses rows, so a walk needs the structure to hold still. Row filters
 * compare ticks with last_run, while mutable fetches stamp this_run, which is how one system's
 * access reaches another's Changed filter.
 */
#pragma once
// Queries: a list of terms. Fetch terms are passed to the callback in order:
//   Entity, T& (mutable: marks the component changed), const T&,
//   T* / const T* (optional: nullptr when absent).
// Filter terms are not passed: With<T>, Without<T>, Added<T>, Changed<T>.
// Added and Changed compare with the running system's previous run.
// Do not change the world's structure inside each(): queue commands instead.
#include <optional>
#include <tuple>

#include "engine/ecs/world.h"

namespace brennic::ecs {

template <class T>
struct With {};
template <class T>
struct Without {};
template <class T>
struct Added {};
template <class T>
struct Changed {};

namespace detail {

enum class Need { None, Required, Excluded };

// Left without a body, so a term with no specialization below, such as a plain T by value, fails
// to compile instead of being silently dropped.
template <class Q>
struct Term;

template <>
struct Term<Entity> {
    static constexpr bool fetch = true, row_filter = false;
    static constexpr Need need = Need::None;
    using Comp = void;
    struct State {
        const Entity* entities;
    };
    static State prepare(const Archetype& a) { return {a.entities.data()}; }
    static bool test(const State&, std::uint32_t, Tick) { return true; }
    static Entity get(const State& s, std::uint32_t row, Tick) { return s.entities[row]; }
};

template <class T>
struct Term<T&> {
    static_assert(!std::is_const_v<T>);
    static constexpr bool fetch = true, row_filter = false;
    static constexpr Need need = Need::Required;
    using Comp = T;
    struct State {
        T* data;
        Tick* changed;
    };
    // No null check: the term is Required, so only tables that have the column should be in the
    // query's list.
    static State prepare(const Archetype& a) {
        auto* c = a.column<T>();
        return {c->data.data(), c->changed.data()};
    }
    static bool test(const State&, std::uint32_t, Tick) { return true; }
    // The stamp goes with the access, not with a write: a callback that takes T& and only reads
    // still marks the row changed.
    static T& get(const State& s, std::uint32_t row, Tick now) {
        s.changed[row] = now;
        return s.data[row];
    }
};

template <class T>
struct Term<const T&> {
    static constexpr bool fetch = true, row_filter = false;
    static constexpr Need need = Need::Required;
    using Comp = T;
    struct State {
        const T* data;
    };
    static State prepare(const Archetype& a) { return {a.column<T>()->data.data()}; }
    static bool test(const State&, std::uint32_t, Tick) { return true; }
    static const T& get(const State& s, std::uint32_t row, Tick) { return s.data[row]; }
};

template <class T>
struct Term<T*> {
    static_assert(!std::is_const_v<T>);
    static constexpr bool fetch = true, row_filter = false;
    static constexpr Need need = Need::None;
    using Comp = T;
    struct State {
        T* data;
        Tick* changed;
    };
    static State prepare(const Archetype& a) {
        auto* c = a.column<T>();
        return c ? State{c->data.data(), c->changed.data()} : State{nullptr, nullptr};
    }
    static bool test(const State&, std::uint32_t, Tick) { return true; }
    // A missing column leaves both pointers null, so data must be tested before changed is
    // indexed.
    static T* get(const State& s, std::uint32_t row, Tick now) {
        if (!s.data) return nullptr;
        s.changed[row] = now;
        return s.data + row;
    }
};

template <class T>
struct Term<const T*> {
    static constexpr bool fetch = true, row_filter = false;
    static constexpr Need need = Need::None;
    using Comp = T;
    struct State {
        const T* data;
    };
    static State prepare(const Archetype& a) {
        auto* c = a.column<T>();
        return {c ? c->data.data() : nullptr};
    }
    static bool test(const State&, std::uint32_t, Tick) { return true; }
    static const T* get(const State& s, std::uint32_t row, Tick) { return s.data ? s.data + row : nullptr; }
};

// With and Without are settled when the table list is built, so no row is tested. There is no get:
// fetch = false keeps these terms out of Query's Indices, and nothing asks for one.
template <class T, Need N>
struct ArchetypeFilter {
    static constexpr bool fetch = false, row_filter = false;
    static constexpr Need need = N;
    using Comp = T;
    struct State {};
    static State prepare(const Archetype&) { return {}; }
    static bool test(const State&, std::uint32_t, Tick) { return true; }
};
template <class T>
struct Term<With<T>> : ArchetypeFilter<T, Need::Required> {};
template <class T>
struct Term<Without<T>> : ArchetypeFilter<T, Need::Excluded> {};

template <class T, bool IsAdded>
struct TickFilter {
    static constexpr bool fetch = false, row_filter = true;
    static constexpr Need need = Need::Required;
    using Comp = T;
    struct State {
        const Tick* ticks;
    };
    static State prepare(const Archetype& a) {
        auto* c = a.column<T>();
        return {IsAdded ? c->added.data() : c->changed.data()};
    }
    // Strictly later: with last_run 7, a row stamped 7 is old and one stamped 8 passes.
    static bool test(const State& s, std::uint32_t row, Tick last_run) { return s.ticks[row] > last_run; }
};
template <class T>
struct Term<Added<T>> : TickFilter<T, true> {};
template <class T>
struct Term<Changed<T>> : TickFilter<T, false> {};

template <class Q>
constexpr bool is_read_only() {
    if constexpr (std::is_reference_v<Q> || std::is_pointer_v<Q>) {
        return std::is_const_v<std::remove_pointer_t<std::remove_reference_t<Q>>>;
    } else {
        return true;
    }
}

// Lists the positions of the terms that reach the callback. For Query<Entity, With<A>, const B&>
// the flags are true, false, true, so values is {0, 2} and type is index_sequence<0, 2>.
template <bool... Flags>
struct FetchIndices {
    static constexpr std::size_t count = (std::size_t(Flags) + ... + 0);
    static constexpr std::array<std::size_t, count> values = [] {
        std::array<std::size_t, count> out{};
        // The extra false keeps the array from having zero length when there are no terms; the
        // loop stops before it.
        constexpr bool flags[] = {Flags..., false};
        std::size_t n = 0;
        for (std::size_t i = 0; i < sizeof...(Flags); ++i)
            if (flags[i]) out[n++] = i;
        return out;
    }();
    template <std::size_t... J>
    static auto seq(std::index_sequence<J...>) -> std::index_sequence<values[J]...>;
    using type = decltype(seq(std::make_index_sequence<count>{}));
};

}  // namespace detail

template <class... Q>
class Query {
    using Indices = typename detail::FetchIndices<detail::Term<Q>::fetch...>::type;
    template <std::size_t I>
    using Nth = std::tuple_element_t<I, std::tuple<Q...>>;
    using States = std::tuple<typename detail::Term<Q>::State...>;
    static constexpr bool kRowFilter = (detail::Term<Q>::row_filter || ...);

    // Only used in decltype. The exact return types of get are kept, so a T& term gives an Item
    // holding a reference into the column, not a copy.
    template <std::size_t... I>
    static auto item_type(std::index_sequence<I...>)
        -> std::tuple<decltype(detail::Term<Nth<I>>::get(std::declval<typename detail::Term<Nth<I>>::State&>(), 0,
                                                         0))...>;

public:
    // The fetched values of one entity, in term order.
    using Item = decltype(item_type(Indices{}));

    Query(World& w, Tick last_run, Tick this_run) : world_(&w), last_run_(last_run), this_run_(this_run) {
        constexpr std::size_t N = sizeof...(Q);
        // Each term adds at most one id to one of the lists, so neither can overflow.
        std::array<TypeId, N + 1> req{}, excl{};
        std::size_t nr = 0, ne = 0;
        (
            [&] {
                using T = detail::Term<Q>;
                // if constexpr, not a plain if: component_id<void>, which Term<Entity> would name,
                // does not compile.
                if constexpr (T::need == detail::Need::Required) req[nr++] = component_id<typename T::Comp>();
                if constexpr (T::need == detail::Need::Excluded) excl[ne++] = component_id<typename T::Comp>();
            }(),
            ...);
        archetypes_ = &w.matching(query_id(), req.data(), nr, excl.data(), ne);
    }

    template <class F>
    void each(F&& f) {
        for (std::uint32_t ai : *archetypes_) {
            Archetype& a = world_->archetype(ai);
            const std::uint32_t n = a.size();
            if (n == 0) continue;
            States s{detail::Term<Q>::prepare(a)...};
            for (std::uint32_t row = 0; row < n; ++row) {
                // Filters run before any get, because get stamps T& and T* terms: a rejected row
                // must not be marked changed.
                if constexpr (kRowFilter) {
                    if (!test(s, row, std::index_sequence_for<Q...>{})) continue;
                }
                call(f, s, row, Indices{});
            }
        }
    }

    // Number of matching entities.
    std::size_t count() {
        // Without row filters every row of a listed table matches, so sizes are enough. Neither
        // branch calls get, so counting marks nothing changed, even with T& terms.
        if constexpr (!kRowFilter) {
            std::size_t n = 0;
            for (std::uint32_t ai : *archetypes_) n += world_->archetype(ai).size();
            return n;
        } else {
            std::size_t n = 0;
            for (std::uint32_t ai : *archetypes_) {
                Archetype& a = world_->archetype(ai);
                if (a.size() == 0) continue;
                States s{detail::Term<Q>::prepare(a)...};
                for (std::uint32_t row = 0; row < a.size(); ++row) n += test(s, row, std::index_sequence_for<Q...>{});
            }
            return n;
        }
    }
    bool empty() { return count() == 0; }

    // The item of the only matching entity; nothing when there are none or several.
    std::optional<Item> single() {
        std::optional<Item> out;
        std::size_t n = 0;
        // The walk runs to the end so that n tells one match from several. Only the first item is
        // stored; with two matches n ends at 2 and it is discarded.
        each_item([&](Item&& it) {
            if (++n == 1) out.emplace(std::move(it));
        });
        if (n != 1) out.reset();
        return out;
    }
    // The item of one entity when it matches.
    std::optional<Item> get(Entity e) {
        std::uint32_t ai, row;
        if (!find(e, ai, row)) return std::nullopt;
        States s{detail::Term<Q>::prepare(world_->archetype(ai))...};
        if constexpr (kRowFilter) {
            if (!test(s, row, std::index_sequence_for<Q...>{})) return std::nullopt;
        }
        return make_item(s, row, Indices{});
    }
    // Unlike get(e), fetches nothing and so leaves the changed ticks alone. Column pointers are
    // prepared only when a row filter has to read them.
    bool contains(Entity e) {
        std::uint32_t ai, row;
        if (!find(e, ai, row)) return false;
        if constexpr (kRowFilter) {
            States s{detail::Term<Q>::prepare(world_->archetype(ai))...};
            return test(s, row, std::index_sequence_for<Q...>{});
        }
        return true;
    }

private:
    // One id per Query type, taken on first use. Query<A&, B&> and Query<B&, A&> are different
    // types, so each takes its own.
    static TypeId query_id() {
        static const TypeId id = detail::next_query_id();
        return id;
    }
    template <std::size_t... I>
    bool test(const States& s, std::uint32_t row, std::index_sequence<I...>) const {
        // Tests receive last_run_, whereas call and make_item pass this_run_ to get in the same
        // parameter position; swapping them would break change detection.
        return (detail::Term<Q>::test(std::get<I>(s), row, last_run_) && ...);
    }
    // Only the fetch positions are expanded, so filter terms take no callback parameter. With no
    // fetch terms, f is called without arguments and row goes unused.
    template <class F, std::size_t... I>
    void call(F& f, States& s, [[maybe_unused]] std::uint32_t row, std::index_sequence<I...>) const {
        f(detail::Term<Nth<I>>::get(std::get<I>(s), row, this_run_)...);
    }
    template <std::size_t... I>
    Item make_item(States& s, [[maybe_unused]] std::uint32_t row, std::index_sequence<I...>) const {
        return Item(detail::Term<Nth<I>>::get(std::get<I>(s), row, this_run_)...);
    }
    template <class F>
    void each_item(F&& f) {
        for (std::uint32_t ai : *archetypes_) {
            Archetype& a = world_->archetype(ai);
            if (a.size() == 0) continue;
            States s{detail::Term<Q>::prepare(a)...};
            for (std::uint32_t row = 0; row < a.size(); ++row) {
                if constexpr (kRowFilter) {
                    if (!test(s, row, std::index_sequence_for<Q...>{})) continue;
                }
                f(make_item(s, row, Indices{}));
            }
        }
    }
    // ai and row are meaningful only when this returns true; a located entity whose table is not
    // listed still fails.
    bool find(Entity e, std::uint32_t& ai, std::uint32_t& row) const {
        if (!world_->where(e, ai, row)) return false;
        for (std::uint32_t m : *archetypes_)
            if (m == ai) return true;
        return false;
    }

    World* world_;
    Tick last_run_;
    Tick this_run_;
    const std::vector<std::uint32_t>* archetypes_;
};

template <class... Q>
Query<Q...> World::query(Tick last_run) {
    return Query<Q...>(*this, last_run, tick_);
}
template <class... Q>
Query<Q...> World::query(Tick last_run) const {
    // The const_cast below rests on this check: accepted terms hand out no mutable access and
    // stamp no ticks. A new Term that writes must make is_read_only false.
    static_assert((detail::is_read_only<Q>() && ...), "a query on a const world takes only const terms");
    return Query<Q...>(const_cast<World&>(*this), last_run, tick_);
}

}  // namespace brennic::ecs
