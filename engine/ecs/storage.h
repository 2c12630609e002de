#pragma once
// Archetype storage: every distinct set of component types gets one table whose
// columns are plain vectors, so a query walks contiguous arrays.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/entity.h"

namespace brennic::ecs {

// Hands back the room a vector has grown to once `needed` elements would fill a quarter of it or
// less, keeping twice `needed`; vectors below `floor` elements of room are left alone. Without
// it a burst (thousands of actors spawned and gone within one rebuild) would keep its memory in
// every table and scratch list it passed through for the rest of the run. The elements are kept.
template <class V>
bool release_spare(V& v, std::size_t needed, std::size_t floor = 1024) {
    if (v.capacity() < floor || needed > v.capacity() / 4) return false;
    V kept;
    kept.reserve(std::max(needed, v.size()) * 2);
    std::move(v.begin(), v.end(), std::back_inserter(kept));
    v.swap(kept);
    return true;
}

struct ColumnBase {
    std::vector<Tick> added;
    std::vector<Tick> changed;

    virtual ~ColumnBase() = default;
    // Appends this column's row to dst (a column of the same type) and removes it here as
    // swap_remove does.
    virtual void move_row_out(std::uint32_t row, ColumnBase& dst) = 0;
    // Appends every row to dst (a column of the same type) and leaves this column empty.
    virtual void move_all_into(ColumnBase& dst) = 0;
    // Removes a row by moving the last row into its place.
    virtual void swap_remove(std::uint32_t row) = 0;
    virtual void reserve(std::size_t n) = 0;
    // release_spare for the column's rows.
    virtual void release_spare(std::size_t rows) = 0;
};

template <class T>
struct Column final : ColumnBase {
    // Growing a table moves its rows; a throwing move would make the vector copy them instead.
    static_assert(std::is_nothrow_move_constructible_v<T>, "components must be nothrow movable");
    std::vector<T> data;

    // Flattened: GCC keeps the tick vectors' push_back out of line, and a busy view's actors make
    // tens of thousands of these moves in a frame (a third faster inlined).
    [[gnu::flatten]] void move_row_out(std::uint32_t row, ColumnBase& dst) override {
        auto& d = static_cast<Column<T>&>(dst);
        d.data.push_back(std::move(data[row]));
        d.added.push_back(added[row]);
        d.changed.push_back(changed[row]);
        Column::swap_remove(row);
    }
    void move_all_into(ColumnBase& dst) override {
        auto& d = static_cast<Column<T>&>(dst);
        d.data.insert(d.data.end(), std::make_move_iterator(data.begin()), std::make_move_iterator(data.end()));
        d.added.insert(d.added.end(), added.begin(), added.end());
        d.changed.insert(d.changed.end(), changed.begin(), changed.end());
        data.clear();
        added.clear();
        changed.clear();
    }
    void swap_remove(std::uint32_t row) override {
        if (row + 1 != data.size()) {
            data[row] = std::move(data.back());
            added[row] = added.back();
            changed[row] = changed.back();
        }
        data.pop_back();
        added.pop_back();
        changed.pop_back();
    }
    void reserve(std::size_t n) override {
        data.reserve(n);
        added.reserve(n);
        changed.reserve(n);
    }
    void release_spare(std::size_t rows) override {
        ecs::release_spare(data, rows, 0);
        ecs::release_spare(added, rows, 0);
        ecs::release_spare(changed, rows, 0);
    }
    void push(T&& value, Tick tick) {
        data.push_back(std::move(value));
        added.push_back(tick);
        changed.push_back(tick);
    }
};

using ColumnFactory = std::unique_ptr<ColumnBase> (*)();

namespace detail {
TypeId register_component(ColumnFactory factory);
template <class T>
std::unique_ptr<ColumnBase> make_column() {
    return std::make_unique<Column<T>>();
}
}  // namespace detail

template <class T>
TypeId component_id() {
    static_assert(!std::is_reference_v<T> && !std::is_const_v<T>);
    static const TypeId id = detail::register_component(&detail::make_column<T>);
    return id;
}

struct Archetype {
    std::vector<TypeId> types;  // sorted
    std::vector<std::unique_ptr<ColumnBase>> columns;  // parallel to types
    std::vector<Entity> entities;
    std::vector<std::pair<TypeId, std::uint32_t>> add_edges;
    std::vector<std::pair<TypeId, std::uint32_t>> remove_edges;
    // For each table rows have moved to from here: the column each of this table's columns goes
    // to there (-1: dropped), so a move looks nothing up.
    std::vector<std::pair<std::uint32_t, std::vector<int>>> move_maps;

    int column_of(TypeId t) const {
        auto it = std::lower_bound(types.begin(), types.end(), t);
        return it != types.end() && *it == t ? int(it - types.begin()) : -1;
    }
    template <class T>
    Column<T>* column() const {
        int c = column_of(component_id<T>());
        return c < 0 ? nullptr : static_cast<Column<T>*>(columns[c].get());
    }
    std::uint32_t size() const { return std::uint32_t(entities.size()); }
    // Gives back most of the room of a table that holds a quarter of its capacity or less.
    bool release_spare() {
        if (!ecs::release_spare(entities, entities.size())) return false;
        for (auto& c : columns) c->release_spare(entities.size());
        return true;
    }
};

}  // namespace brennic::ecs
