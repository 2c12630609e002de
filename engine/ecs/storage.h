#pragma once
// Archetype storage: every distinct set of component types gets one table whose
// columns are plain vectors, so a query walks contiguous arrays.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ecs/entity.h"

namespace brennic::ecs {

struct ColumnBase {
    std::vector<Tick> added;
    std::vector<Tick> changed;

    virtual ~ColumnBase() = default;
    // Appends this column's row to dst (a column of the same type); the row here is left moved-from.
    virtual void move_row_into(std::uint32_t row, ColumnBase& dst) = 0;
    // Removes a row by moving the last row into its place.
    virtual void swap_remove(std::uint32_t row) = 0;
    virtual void reserve(std::size_t n) = 0;
};

template <class T>
struct Column final : ColumnBase {
    std::vector<T> data;

    void move_row_into(std::uint32_t row, ColumnBase& dst) override {
        auto& d = static_cast<Column<T>&>(dst);
        d.data.push_back(std::move(data[row]));
        d.added.push_back(added[row]);
        d.changed.push_back(changed[row]);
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
};

}  // namespace brennic::ecs
