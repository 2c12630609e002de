/*
 * Reshapes cave cells by what surrounds them and stamps single cells. A pass packs the fertility
 * of the eight neighbours into one byte and hands it with the old cell to an evolver, which
 * answers from a 256-entry table or a plain bit test. CellGrid::evolve builds a smaller grid,
 * while evolve_window rewrites a buffer in place; both take their flags from the input before
 * writing, so the order in which cells are visited cannot change the result. Decals go through
 * weak_insert, which decides whether the cell already there gives way.
 */
#include "world/cave/cell_grid.h"

#include <array>
#include <bit>
#include <string>

#include "world/cave/evolver_rows.h"
#include "world/cave/decal.h"

namespace brennic {
namespace {

// Neighbour offsets in pattern bit order, bit 7 first.
constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
// Above is y + 1, so rows further on in the buffer lie higher; evolve and evolve_window rely on
// the same direction.
constexpr int kDy[8] = {1, 1, 1, 0, 0, -1, -1, -1};

// The coordinates are printed in hexadecimal, so the left neighbour of x = 0, which wraps around,
// shows as ffffffff.
[[noreturn]] void outside(uint32_t x, uint32_t y, const Rectangle& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%x,%x", x, y);
    throw Fatal(std::string("assertion failed: neighbour ") + buf + " outside the grid " + r.to_string());
}

}  // namespace

uint8_t CellGrid::neighbours(uint32_t x, uint32_t y, uint8_t mask) const {
    uint8_t pattern = 0;
    for (int b = 0; b < 8; ++b) {
        // Adding -1 as an unsigned value wraps modulo 2^32 and so subtracts one; at x = 0 it gives
        // 0xffffffff, which the lookup below has to reject.
        const uint32_t nx = x + static_cast<uint32_t>(kDx[b]);
        const uint32_t ny = y + static_cast<uint32_t>(kDy[b]);
        const Cell* c = get(nx, ny);
        if (!c) outside(nx, ny, rect());
        if (c->is_fertile(mask)) pattern |= static_cast<uint8_t>(0x80u >> b);
    }
    return pattern;
}

CellGrid CellGrid::evolve(uint8_t mask, Evolver evolver) const {
    const Rectangle& in = rect();
    const Rectangle out = Rectangle::make(in.x + 1, in.y + 1, in.w - 2, in.h - 2);
    const size_t w = in.w;
    const std::span<const Cell> old = data();

    // Fertility once per cell, then each pattern from the flags: the same answer as
    // neighbours() without looking a material up nine times.
    std::vector<uint8_t> fertile(old.size());
    std::vector<uint8_t> mutable_(old.size());
    for (size_t i = 0; i < old.size(); ++i) {
        const Cell& c = old[i];
        // Other kinds keep 0 in both arrays: they are never set neighbours and are copied through
        // unchanged.
        if (!c.is_material()) continue;
        const PassBits bits = pass_bits(c.material);
        fertile[i] = (bits.fertility & mask) == mask;
        mutable_[i] = (bits.mutability & mask) == mask;
    }

    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(out.area()));
    for (uint32_t oy = 0; oy < out.h; ++oy) {
        const size_t row = (oy + 1) * w;
        for (uint32_t ox = 0; ox < out.w; ++ox) {
            // Output cell (ox, oy) sits one row and one column further in the input: with w = 5,
            // output (0, 0) is index 6. The skipped border guarantees that all eight neighbours
            // exist.
            const size_t i = row + ox + 1;
            if (!mutable_[i]) {
                cells.push_back(old[i]);
                continue;
            }
            const uint8_t* up = &fertile[i + w];
            const uint8_t* mid = &fertile[i];
            const uint8_t* down = &fertile[i - w];
            // Each flag is exactly 0 or 1, so a shift puts it on its own bit; the order has to
            // match kDx and kDy, because the evolver tables are indexed by this byte.
            const uint8_t pattern = static_cast<uint8_t>(up[-1] << 7 | up[0] << 6 | up[1] << 5 | mid[-1] << 4 |
                                                         mid[1] << 3 | down[-1] << 2 | down[0] << 1 | down[1]);
            cells.push_back(evolver(pattern, old[i]));
        }
    }
    return CellGrid(Grid<Cell>::from_vec(out, std::move(cells)));
}

namespace cellgrid {

// Works in two sweeps, first flags for the whole window and then the writes. Merging them would
// let a cell see neighbours already changed by this pass.
void evolve_window(std::span<Cell> cells, size_t stride, uint32_t wx, uint32_t wy, uint32_t ww, uint32_t wh,
                   uint8_t mask, Evolver evolver, std::vector<uint8_t>& scratch) {
    if (ww < 2 || wh < 2) return;
    // Fertile has to be bit 0, since the pattern below shifts the masked flag straight into place.
    constexpr uint8_t kFertile = 1, kMutable = 2;
    // Clearing the whole window also wipes the flags of the previous call, which the non-material
    // cells skipped below would otherwise inherit.
    scratch.assign(static_cast<size_t>(ww) * wh, 0);
    for (uint32_t y = 0; y < wh; ++y) {
        const Cell* row = &cells[(wy + y) * stride + wx];
        uint8_t* flags = &scratch[static_cast<size_t>(y) * ww];
        for (uint32_t x = 0; x < ww; ++x) {
            if (!row[x].is_material()) continue;
            const PassBits bits = pass_bits(row[x].material);
            flags[x] = static_cast<uint8_t>(((bits.fertility & mask) == mask ? kFertile : 0) |
                                            ((bits.mutability & mask) == mask ? kMutable : 0));
        }
    }
    // The outer ring serves only as neighbours; a window two cells wide or high has no interior,
    // so nothing is written.
    for (uint32_t y = 1; y + 1 < wh; ++y) {
        Cell* row = &cells[(wy + y) * stride + wx];
        const uint8_t* mid = &scratch[static_cast<size_t>(y) * ww];
        const uint8_t* up = mid + ww;
        const uint8_t* down = mid - ww;
        for (uint32_t x = 1; x + 1 < ww; ++x) {
            if (!(mid[x] & kMutable)) continue;
            const uint8_t pattern = static_cast<uint8_t>(
                (up[x - 1] & kFertile) << 7 | (up[x] & kFertile) << 6 | (up[x + 1] & kFertile) << 5 |
                (mid[x - 1] & kFertile) << 4 | (mid[x + 1] & kFertile) << 3 | (down[x - 1] & kFertile) << 2 |
                (down[x] & kFertile) << 1 | (down[x + 1] & kFertile));
            // The evolver reads the old cell by reference but returns a new one by value, so the
            // old cell is intact until the assignment.
            row[x] = evolver(pattern, row[x]);
        }
    }
}

}  // namespace cellgrid

void CellGrid::weak_insert(uint32_t x, uint32_t y, const Cell& cell) {
    Cell* here = get(x, y);
    if (!here) return;
    switch (here->kind) {
        case Cell::Kind::Empty:
        case Cell::Kind::Retain: *here = cell; return;
        case Cell::Kind::Material:
            // Material yields only when it is weak and carries no actor; an occasion of any other
            // kind protects even weak material.
            if (here->occasion.is_never() && here->material.props().weak) *here = cell;
            return;
        // Cavern and both clone kinds stay, so a stamp cannot break a room placeholder.
        default: return;
    }
}

void CellGrid::insert_decal(const Decal& decal, uint32_t x, uint32_t y) {
    float hue;
    Material m;
    switch (decal.kind()) {
        // In the letter maps vowel digit 1 is "e" and tails 6, 0 and 3 are "h", "y" and "m", so
        // the three kinds get different glyphs as well as different hues.
        case Decal::Kind::Good: hue = 120.0f, m = Material::Glyph(Glyph::vx(1, 6)); break;
        case Decal::Kind::Bad: hue = 0.0f, m = Material::Glyph(Glyph::vx(1, 0)); break;
        case Decal::Kind::Mystery: hue = 240.0f, m = Material::Glyph(Glyph::vx(1, 3)); break;
        case Decal::Kind::Char: {
            const char32_t ch = decal.get_if<Decal::Char>()->ch;
            switch (ch) {
                // O and X share the hues of Good and Bad.
                case U'O': hue = 120.0f; break;
                case U'X': hue = 0.0f; break;
                case U'\u00d8': hue = 60.0f; break;
                default: hue = 300.0f; break;
            }
            m = Material::Decal(ch);
            break;
        }
        case Decal::Kind::Build: hue = 180.0f, m = Material::Build(decal.get_if<Decal::Build>()->key); break;
        default: return;
    }
    weak_insert(x, y, Cell::Material(CellColour::Custom(hue, 0.6f), m));
}

namespace evolvers {
namespace {

// Only the orientation fields a shape needs are read from the entry. Keep has no material and ends
// at Oob, so callers must filter it out first, as written() does.
Material shape_material(const Oriented& o) {
    switch (o.shape) {
        case Shape::Keep: break;
        case Shape::RkBrennic: return Material::RkBrennic();
        case Shape::RkFloor: return Material::RkFloor();
        case Shape::RkRoof: return Material::RkRoof();
        case Shape::RkWall: return Material::RkWall(o.h);
        case Shape::RkIn: return Material::RkIn(o.h, o.v);
        case Shape::RkOut: return Material::RkOut(o.h, o.v);
        case Shape::WlBrennic: return Material::WlBrennic();
        case Shape::WlFloor: return Material::WlFloor();
        case Shape::WlRoof: return Material::WlRoof();
        case Shape::WlWall: return Material::WlWall(o.h);
        case Shape::WlIn: return Material::WlIn(o.h, o.v);
        case Shape::WlOut: return Material::WlOut(o.h, o.v);
        case Shape::GrFloor: return Material::GrFloor(0);
        case Shape::GrRoof: return Material::GrRoof(0);
        case Shape::GrWall: return Material::GrWall(o.h, 0);
        case Shape::GrFlower: return Material::GrFlower(o.h, o.v, 0);
        case Shape::GrIn: return Material::GrIn(o.h, o.v);
        case Shape::GrOut: return Material::GrOut(o.h, o.v);
        case Shape::GrStalk: return Material::GrStalk(o.h, o.v);
        case Shape::GrDiagonal: return Material::GrDiagonal(o.h);
        case Shape::GrRoot: return Material::GrRoot(o.h);
        case Shape::GrSeed: return Material::GrSeed(0);
        case Shape::GrTree: return Material::GrTree(0);
        case Shape::GrStem: return Material::GrStem(0);
        case Shape::Background: return Material::Background(0);
        case Shape::GrFull: return Material::GrFull();
    }
    return Material::Oob();
}

// The 256 cells a table writes, built once; `keep` marks the patterns that leave the cell.
struct Written {
    std::array<Cell, 256> cell;
    std::array<bool, 256> keep{};
};

// Entries marked keep leave a default Empty cell behind, so an evolver must test keep before it
// uses the cell.
Written written(Table t, CellColour colour) {
    Written w;
    const auto& tab = table(t);
    for (size_t p = 0; p < 256; ++p) {
        w.keep[p] = tab[p].shape == Shape::Keep;
        if (!w.keep[p]) w.cell[p] = Cell::Material(colour, shape_material(tab[p]));
    }
    return w;
}

// The local static is filled on the first call and shared afterwards, so the table is converted
// once per program run.
const Written& rock_cells() {
    static const Written w = written(Table::Rock, CellColour::Rock());
    return w;
}
const Written& build_cells() {
    static const Written w = written(Table::Build, CellColour::Plain());
    return w;
}
const Written& growth_cells() {
    static const Written w = written(Table::GrowthPass1, CellColour::Growth());
    return w;
}

}  // namespace

// A written cell replaces material, colour and occasion together, so an actor on the old cell is
// dropped; a kept cell retains all three.
Cell build(uint8_t pattern, const Cell& cell) {
    const Written& w = build_cells();
    return w.keep[pattern] ? cell : w.cell[pattern];
}

Cell growth_pass1(uint8_t pattern, const Cell& cell) {
    const Written& w = growth_cells();
    return w.keep[pattern] ? cell : w.cell[pattern];
}

// Fills in sparsely surrounded cells: 0x42 has two bits set and becomes GrFull, 0x5A has four and
// stays.
Cell growth_pass2(uint8_t pattern, const Cell& cell) {
    if (std::popcount(pattern) <= 3) return Cell::Material(CellColour::Growth(), Material::GrFull());
    return cell;
}

Cell rock(uint8_t pattern, const Cell& cell) {
    const Written& w = rock_cells();
    return w.keep[pattern] ? cell : w.cell[pattern];
}

Cell walls(uint8_t pattern, const Cell& cell) {
    // 0x42 is above and below, 0x18 left and right. A cell between such an opposite pair stays;
    // with only above and left set (0x50) neither test holds and it becomes WlBrennic.
    if ((pattern & 0x42) == 0x42 || (pattern & 0x18) == 0x18) return cell;
    return Cell::Material(CellColour::Plain(), Material::WlBrennic());
}

}  // namespace evolvers
}  // namespace brennic
