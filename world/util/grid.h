#pragma once
// A row-major grid of values over a rectangle. The element list is fixed at construction.
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/fatal.h"
#include "world/util/rectangle.h"

namespace brennic {

template <class T>
class Grid {
public:
    Grid() = default;

    // Calls fill(x, y) once per cell in xy_range order and keeps the results in that order.
    template <class Fill>
    static Grid make(const Rectangle& rect, Fill&& fill) {
        Grid g;
        g.rect_ = rect;
        g.cells_.reserve(static_cast<size_t>(rect.area()));
        for (const auto [x, y] : rect.xy_range()) g.cells_.push_back(fill(x, y));
        return g;
    }

    // Takes a ready list; its length must be w × h.
    static Grid from_vec(const Rectangle& rect, std::vector<T> cells) {
        if (static_cast<uint64_t>(cells.size()) != rect.area())
            throw Fatal("Grid::from_vec: " + std::to_string(cells.size()) + " elements for " +
                        std::to_string(rect.area()) + " cells of " + rect.to_string());
        Grid g;
        g.rect_ = rect;
        g.cells_ = std::move(cells);
        return g;
    }

    // The element of cell (x, y), or nullptr outside the rectangle.
    const T* get(uint32_t x, uint32_t y) const {
        if (!rect_.contains(x, y)) return nullptr;
        return &cells_[rect_.xy_to_idx(x, y)];
    }
    T* get(uint32_t x, uint32_t y) {
        if (!rect_.contains(x, y)) return nullptr;
        return &cells_[rect_.xy_to_idx(x, y)];
    }

    // Element access by index, unchecked like a vector's.
    const T& operator[](size_t i) const { return cells_[i]; }
    T& operator[](size_t i) { return cells_[i]; }

    const Rectangle& rect() const { return rect_; }
    size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    std::span<const T> data() const { return cells_; }
    std::span<T> data() { return cells_; }

    auto begin() const { return cells_.begin(); }
    auto end() const { return cells_.end(); }
    auto begin() { return cells_.begin(); }
    auto end() { return cells_.end(); }

    friend bool operator==(const Grid&, const Grid&) = default;

private:
    Rectangle rect_{};
    std::vector<T> cells_;
};

}  // namespace brennic
