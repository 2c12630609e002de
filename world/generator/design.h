#pragma once
// The inside of the interior builder, shared by its elements (interior.cpp) and the drawn designs
// with their special marks (design.cpp).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "world/generator/interior.h"
#include "world/util/rng.h"

namespace brennic::interior_detail {

// One interior being laid out: the room, the place's data and the grid being written.
struct Layout {
    const RoomInfo& room;
    const InteriorPalette& palette;
    const std::optional<Lineage>& lineage;
    const std::optional<Speciality>& speciality;
    const Links& links;
    Interior& out;

    const Rectangle& rect() const { return room.shape.rect; }

    // Writes a cell of the room; anything outside it is left alone.
    void put(int64_t x, int64_t y, const Cell& cell) {
        const Rectangle& r = rect();
        if (x < r.x || y < r.y || x >= int64_t{r.x} + r.w || y >= int64_t{r.y} + r.h) return;
        out.grid[static_cast<size_t>(y - r.y) * r.w + static_cast<size_t>(x - r.x)] = cell;
    }
    // The same with the column folded into the room (wrap_column); rows outside are left alone.
    void put_wrapped(int64_t x, int64_t y, const Cell& cell) {
        if (rect().w != 0) put(wrap_column(x, rect()), y, cell);
    }
    // Every cell of the rectangle (any extent, even empty or negative) that lies in the room.
    void fill(int64_t x, int64_t y, int64_t w, int64_t h, const Cell& cell);

    // A line in the log about an element or key left out, naming the room.
    void skip(std::string_view what) const;
};

// The colour of a design key's colour letter: ',' and '.' Dark, a Rock, b Growth, c Plain, d to i
// the palette's six.
CellColour key_colour(const BuildKey& key, const InteriorPalette& palette);

// The value of a base-36 digit ('0'-'9', then letters of either case), or none.
std::optional<uint32_t> base36(char32_t c);

// Draws a Design element into the layout.
void draw_design(Layout& layout, const Blueprint::Design& design);

// The 64 (d, k) steps of the grove pattern: along diagonals, k never above 7.
std::array<std::pair<uint32_t, uint32_t>, 64> grove_steps();

}  // namespace brennic::interior_detail
