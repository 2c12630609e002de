#include "world/generator/cave.h"

#include <algorithm>
#include <span>
#include <vector>

#include "world/cave/noise.h"
#include "world/generator/build_maze.h"

namespace brennic {

// The rock field is only ever asked for inside the band, where the noise's start condition holds.
static_assert(Cave::kBandStart >= noise::min_start(0));

namespace {

struct Span {
    uint32_t start = 0;
    uint32_t size = 0;
};

// [start, start + size) clipped to [lo, hi); none when nothing is left.
std::optional<Span> clip(uint64_t start, uint64_t size, uint64_t lo, uint64_t hi) {
    const uint64_t s = std::max(start, lo);
    const uint64_t e = std::min(start + size, hi);
    if (e <= s) return std::nullopt;
    return Span{static_cast<uint32_t>(s), static_cast<uint32_t>(e - s)};
}

// The rock field over a rectangle inside the band, cut to exactly that rectangle.
Grid<Geology> rock_field(uint32_t noise_seed, const Rectangle& r) {
    const Grid<Geology> wide = noise::make(noise_seed, 0, r);
    std::vector<Geology> v;
    v.reserve(static_cast<size_t>(r.area()));
    const std::span<const Geology> src = wide.data();
    for (uint32_t y = 0; y < r.h; ++y) {
        const size_t from = wide.rect().xy_to_idx(r.x, r.y + y);
        v.insert(v.end(), src.begin() + static_cast<std::ptrdiff_t>(from),
                 src.begin() + static_cast<std::ptrdiff_t>(from + r.w));
    }
    return Grid<Geology>::from_vec(r, std::move(v));
}

}  // namespace

float hot_spot_term(uint32_t x, uint32_t y) {
    const float dx = static_cast<float>(static_cast<int32_t>(x % 4608) - 2304);
    const float dy = static_cast<float>(static_cast<int32_t>(y % 4608) - 2304);
    return 160.0f / (dx * dx + dy * dy + 1.0f) + 0.05f;
}

Cave Cave::make(uint32_t seed, const Rectangle& rect) { return from_seeds(seed, seed + 1743u, rect); }

Cave Cave::from_seeds(uint32_t seed, uint32_t noise_seed, const Rectangle& rect) {
    Cave cave;
    cave.seed = seed;
    cave.stage = 0;
    cave.requested_ = rect;

    // A rectangle within the padding of an edge of the cell space keeps only the part whose
    // working grid fits; the cut-off cells lie far outside the band and finish out of bounds.
    const uint64_t lo = kPadding, hi = uint64_t{0xffffffffu} - kPadding;
    const std::optional<Span> ix = clip(rect.x, rect.w, lo, hi);
    const std::optional<Span> iy = clip(rect.y, rect.h, lo, hi);
    if (ix && iy) cave.inner_ = Rectangle::make(ix->start, iy->start, ix->size, iy->size);
    if (!cave.inner_) {
        cave.cells = CellGrid(Grid<Cell>::make(rect, [](uint32_t, uint32_t) { return Cell::Oob(); }));
        return cave;
    }

    const Rectangle& in = *cave.inner_;
    const Rectangle work = Rectangle::make(in.x - kPadding, in.y - kPadding, in.w + 2 * kPadding, in.h + 2 * kPadding);
    const std::optional<Span> fx = clip(work.x, work.w, kBandStart, kBandEnd);
    const std::optional<Span> fy = clip(work.y, work.h, kBandStart, kBandEnd);
    if (fx && fy) cave.noise = rock_field(noise_seed, Rectangle::make(fx->start, fy->start, fx->size, fy->size));

    const Grid<Geology>* field = cave.noise ? &*cave.noise : nullptr;
    cave.cells = CellGrid(Grid<Cell>::make(work, [field](uint32_t x, uint32_t y) {
        const Geology* g = field ? field->get(x, y) : nullptr;
        return g ? g->cell(hot_spot_term(x, y)) : Cell::Oob();
    }));
    return cave;
}

void Cave::advance(const CaveContext* context) {
    switch (stage) {
        case 0: stage = 1; return;
        case 1:
            // The rooms of the maze over the working grid; without a context the cave has none.
            if (context && inner_) maze_cells::make(cells.rect(), seed, cells, context->places, context->secrets);
            stage = 2;
            return;
        case 2:
            if (inner_) {
                // The five passes run in place over the working buffer, each on a window one cell
                // smaller than the last; only the final window is copied out.
                const Rectangle work = cells.rect();
                std::span<Cell> buffer = cells.data();
                std::vector<uint8_t> scratch;
                struct Pass {
                    uint8_t mask;
                    Evolver evolver;
                };
                const Pass passes[] = {{kEvolveBuild, evolvers::build},
                                       {kEvolveGrowth, evolvers::growth_pass1},
                                       {kEvolveGrowth, evolvers::growth_pass2},
                                       {kEvolveRock, evolvers::rock},
                                       {kEvolveWall, evolvers::walls}};
                uint32_t m = 0;
                for (const Pass& p : passes) {
                    // The same check as a pass that builds its shrunk grid.
                    Rectangle::make(work.x + m + 1, work.y + m + 1, work.w - 2 * m - 2, work.h - 2 * m - 2);
                    cellgrid::evolve_window(buffer, work.w, m, m, work.w - 2 * m, work.h - 2 * m, p.mask, p.evolver,
                                            scratch);
                    ++m;
                }
                const Rectangle out = Rectangle::make(work.x + m, work.y + m, work.w - 2 * m, work.h - 2 * m);
                std::vector<Cell> v;
                v.reserve(static_cast<size_t>(out.area()));
                for (uint32_t y = 0; y < out.h; ++y) {
                    const Cell* row = &buffer[(y + m) * work.w + m];
                    v.insert(v.end(), row, row + out.w);
                }
                cells = CellGrid(Grid<Cell>::from_vec(out, std::move(v)));
            }
            stage = 3;
            return;
        case 3:
            if (inner_) {
                // The expression and the final pass, cell by cell into the finished grid.
                const Grid<Geology>* field = noise ? &*noise : nullptr;
                const Rectangle& in = cells.rect();
                const Rectangle out = Rectangle::make(in.x + 1, in.y + 1, in.w - 2, in.h - 2);
                const CellGrid& evolved = cells;
                CellGrid done(Grid<Cell>::make(out, [&](uint32_t x, uint32_t y) {
                    return cellgrid::finalise_cell(cellgrid::express_at(*evolved.get(x, y), x, y, field), x, y);
                }));
                if (out != requested_) {
                    done = CellGrid(Grid<Cell>::make(requested_, [&done](uint32_t x, uint32_t y) {
                        const Cell* c = done.get(x, y);
                        return c ? *c : Cell::Oob();
                    }));
                }
                cells = std::move(done);
            }
            stage = kFinished;
            return;
        default: return;
    }
}

void Cave::finish(const CaveContext* context) {
    while (stage < kFinished) advance(context);
}

std::optional<Geology> Cave::geology_at(uint32_t x, uint32_t y) const {
    if (!noise) return std::nullopt;
    const Geology* g = noise->get(x, y);
    if (!g) return std::nullopt;
    return *g;
}

}  // namespace brennic
