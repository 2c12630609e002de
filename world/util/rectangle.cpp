/*
 * Checked construction and text output for Rectangle.
 */
#include "world/util/rectangle.h"

#include <cstdio>
#include <ostream>

#include "core/fatal.h"

namespace brennic {

Rectangle Rectangle::make(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    const Rectangle r{x, y, w, h};
    if (!r.is_valid()) throw Fatal("Bad rectangle " + r.to_string());
    return r;
}

void Rectangle::zero_width() { throw Fatal("Rectangle::xy_to_idx on a rectangle of width 0"); }

std::string Rectangle::to_string() const {
    // Four numbers of up to 8 digits, 6 bytes of separators (× takes two in UTF-8) and the
    // terminator need 39 bytes.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%x\u00d7%x @ %x,%x", w, h, x, y);
    return buf;
}

std::ostream& operator<<(std::ostream& os, const Rectangle& r) { return os << r.to_string(); }

}  // namespace brennic
