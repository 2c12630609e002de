#pragma once
// An axis-aligned rectangle of the world's unsigned 32-bit cell space.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <string>
#include <utility>

namespace brennic {

// A cell position (x, y).
using XY = std::pair<uint32_t, uint32_t>;

// Every cell of a rectangle, row by row (y outer, x inner). Cheap to copy; no allocation.
class XyRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XY;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = XY;

        iterator() = default;
        XY operator*() const { return {x_, static_cast<uint32_t>(y_)}; }
        iterator& operator++() {
            if (x_ == x_last_) {
                x_ = x_first_;
                ++y_;
            } else {
                ++x_;
            }
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.x_ == b.x_ && a.y_ == b.y_; }

    private:
        friend class XyRange;
        iterator(uint32_t x_first, uint32_t x_last, uint32_t x, uint64_t y)
            : x_first_(x_first), x_last_(x_last), x_(x), y_(y) {}
        uint32_t x_first_ = 0;
        uint32_t x_last_ = 0;
        uint32_t x_ = 0;
        uint64_t y_ = 0;  // 64-bit so that the row after the last one is representable
    };

    constexpr XyRange(uint32_t x, uint32_t y, uint32_t w, uint32_t h) : x_(x), y_(y), w_(w), h_(h) {}
    iterator begin() const {
        if (empty()) return end();
        return iterator(x_, x_ + w_ - 1, x_, y_);
    }
    iterator end() const {
        if (w_ == 0) return iterator(x_, x_, x_, y_);
        return iterator(x_, x_ + w_ - 1, x_, uint64_t{y_} + (h_ == 0 ? 0 : h_));
    }
    bool empty() const { return w_ == 0 || h_ == 0; }
    uint64_t size() const { return uint64_t{w_} * h_; }

private:
    uint32_t x_, y_, w_, h_;
};

struct Rectangle {
    uint32_t x = 0;  // the corner with the smallest coordinates
    uint32_t y = 0;
    uint32_t w = 0;  // width in cells
    uint32_t h = 0;  // height in cells

    // The checked constructor: throws brennic::Fatal("Bad rectangle " + debug form) when the far
    // edge x + w or y + h would leave the 32-bit cell space.
    static Rectangle make(uint32_t x, uint32_t y, uint32_t w, uint32_t h);

    // True when x + w and y + h stay within 0xffffffff.
    constexpr bool is_valid() const {
        return uint64_t{x} + w <= 0xffffffffu && uint64_t{y} + h <= 0xffffffffu;
    }

    XyRange xy_range() const { return XyRange(x, y, w, h); }

    // Row-major index of (px, py); differences and product wrap modulo 2^32, so a point left or
    // right of the rectangle folds into the same row. Throws brennic::Fatal when w is 0.
    size_t xy_to_idx(uint32_t px, uint32_t py) const {
        if (w == 0) [[unlikely]]
            zero_width();
        const uint32_t col = (px - x) % w;
        const uint32_t row = (py - y) * w;
        return size_t{col} + size_t{row};
    }

    constexpr bool contains(uint32_t px, uint32_t py) const {
        return px >= x && uint64_t{px} < uint64_t{x} + w && py >= y && uint64_t{py} < uint64_t{y} + h;
    }

    uint64_t area() const { return uint64_t{w} * h; }

    // Debug form: "w×h @ x,y", all in lower-case hexadecimal.
    std::string to_string() const;

    friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;

private:
    [[noreturn]] static void zero_width();
};

std::ostream& operator<<(std::ostream& os, const Rectangle& r);

}  // namespace brennic
