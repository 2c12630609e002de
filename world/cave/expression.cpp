// The expression of the evolved cells (wind, plants, forage and numina where the rock field
// allows) and the final pass that settles odds, occasions and tile variants once.
#include <bit>
#include <cmath>
#include <vector>

#include "world/cave/cave_actors.h"
#include "world/cave/cell_grid.h"
#include "world/base/species.h"

namespace brennic {
namespace cellgrid {
namespace {

// The slot order is a contract with express_cell, which sums slots 0 to 2 as above, 5 to 7 as
// below, 0, 3, 5 as left and 2, 4, 7 as right. A positive y step is upward.
constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kDy[8] = {1, 1, 1, 0, 0, -1, -1, -1};

// Hot spots tile the world every 4608 cells, centred at 2304 within a tile.
constexpr uint32_t kHotTile = 4608;
constexpr uint32_t kHotCentre = 2304;

// All four fields must pass. Equal values do, so a cell on flat ground still counts as a lowest
// point.
bool not_above(const Geology& c, const Geology& n) {
    return c.g0 <= n.g0 && c.g1 <= n.g1 && c.g2 <= n.g2 && c.g3 <= n.g3;
}

// The numen around a hot-spot centre, if (x, y) is one of the four cells beside it.
std::optional<Cell> numen(uint32_t x, uint32_t y) {
    const uint32_t xm = x % kHotTile, ym = y % kHotTile;
    const uint32_t n = (x / kHotTile) % 16;
    // A product of 4608 has its low nine bits clear, so bit 5 of v, tested below, comes from the
    // tile column alone. The sign of k thus flips every 32 columns.
    const uint32_t v = (y / kHotTile) * kHotTile + x / kHotTile;
    int32_t k;
    if (xm == kHotCentre && (ym == kHotCentre - 1 || ym == kHotCentre + 1)) {
        // The cells above and below the centre get n + 1 and those to the left and right its
        // negative. At (2304, 2303) n is 0 and k is 1; in tile column 32 n is 0 again, but the
        // flip makes k -1.
        k = static_cast<int32_t>(n + 1);
    } else if (ym == kHotCentre && (xm == kHotCentre - 1 || xm == kHotCentre + 1)) {
        k = -static_cast<int32_t>(n + 1);
    } else {
        // The centre cell itself also ends here, as it is off the centre line in neither
        // direction.
        return std::nullopt;
    }
    if (v & 32u) k = -k;
    return Cell::Material(CellColour::Plain(), Material::Nest(), Occasion<Actor>::Always(cave_actors::numen(v, k)));
}

}  // namespace

bool Neighbourhood::all_covered() const {
    for (bool c : covered)
        if (!c) return false;
    return true;
}

std::optional<Cell> background_expression(const Geology& centre, const Neighbourhood& n) {
    // An uncovered slot still holds a default, all-zero Geology, so comparing before this test
    // could let made-up values decide.
    if (!n.all_covered()) return std::nullopt;
    for (const Geology& g : n.geology)
        if (!not_above(centre, g)) return std::nullopt;
    return Cell::Material(CellColour::Dark(), Material::Background(1),
                          Occasion<Actor>::Always(cave_actors::plant(PlantKind::Mushroom, 1)));
}

// Tries a giant, then a turret, then a plant of the dominant colour. Each test takes its own draw,
// and later draws exist only if earlier tests failed, so reordering them changes what grows in
// every place.
Occasion<Actor> ground_inhabitant(Rng& g, const Elements& el) {
    const float r1 = g.next_f32();
    if (r1 * 50.0f < 1.0f) {
        const size_t season = g.below(3);
        const uint32_t seed = static_cast<uint32_t>(g.next_u64());
        return Occasion<Actor>::Seasonal(season, cave_actors::plant(PlantKind::Giant, seed));
    }
    const float r2 = g.next_f32();
    if (r2 * 100.0f < 1.0f) {
        // The width starts at 2 and grows while draws stay below a quarter, for at most seven
        // steps, so it ends between 2 and 9.
        uint32_t n = 2;
        for (int k = 0; k < 7; ++k) {
            if (!(g.next_f32() * 4.0f < 1.0f)) break;
            ++n;
        }
        return Occasion<Actor>::Always(cave_actors::turret(Species::mask(n) & el.species_value()));
    }
    // Rejects the value 6 for no dominant channel, which also keeps the index into kKinds within
    // its three entries.
    if (el.dominant > 2) return Occasion<Actor>::Never();
    if (!g.odds(2.0f / el.strength)) return Occasion<Actor>::Never();
    const uint32_t number = static_cast<uint32_t>(g.next_u64());
    static constexpr PlantKind kKinds[3] = {PlantKind::Red, PlantKind::Green, PlantKind::Blue};
    return Occasion<Actor>::Seasonal(el.dominant, cave_actors::plant(kKinds[el.dominant], number));
}

// Only a strictly largest channel can qualify, so a tie gives nothing. At most one of the three
// comparisons holds, and so at most one odds draw is taken: 0.5, 0.3, 0.2 tests odds(2) for the
// first material alone.
std::optional<Cell> ground_expression(Rng& g, const Elements& el) {
    const float d = el.e3, e = el.e4, f = el.e5;
    if (d > e && d > f && g.odds(1.0f / d)) return Cell::Material(CellColour::Growth(), Material::GrStickFloor(0));
    if (e > d && e > f && g.odds(1.0f / e)) return Cell::Material(CellColour::Growth(), Material::GrGlobeFloor(0));
    if (f > e && f > d && g.odds(1.0f / f)) return Cell::Material(CellColour::Growth(), Material::GrMushFloor(0));
    return std::nullopt;
}

Cell express_cell(const Cell& cell, uint32_t x, uint32_t y, const Geology& centre, const Neighbourhood& n) {
    const uint64_t key = position_key(x, y);
    switch (cell.kind) {
        case Cell::Kind::Empty: {
            // The numen is tried before the background, so it wins where both would fit.
            if (std::optional<Cell> c = numen(x, y)) return *c;
            if (std::optional<Cell> c = background_expression(centre, n)) return *c;
            return cell;
        }
        case Cell::Kind::Cavern: {
            if (std::optional<Cell> c = background_expression(centre, n)) return *c;
            // Wind needs all eight neighbours; a cavern cell at the edge of the known geology
            // becomes empty instead.
            if (!n.all_covered()) return Cell::Empty();
            // Open cavern gets wind from the slope of g1 across the cell.
            const Geology* g = n.geology;
            const float above = g[0].g1 + g[1].g1 + g[2].g1;
            const float below = g[5].g1 + g[6].g1 + g[7].g1;
            const float right = g[2].g1 + g[4].g1 + g[7].g1;
            const float left = g[0].g1 + g[3].g1 + g[5].g1;
            // The differences are scaled by 65536 before truncation, so fractions survive: three
            // cells of 1.0 above and three of 0.5 below give 1.5, stored as 98304.
            return Cell::Material(CellColour::Dark(), Material::Empty(),
                                  Occasion<Actor>::Always(cave_actors::wind(sat_i32(65536.0f * (above - below)),
                                                                            sat_i32(65536.0f * (right - left)))));
        }
        case Cell::Kind::Material: break;
        default: return cell;
    }
    // An occasion set earlier is kept, so no later case can replace its actor.
    if (!cell.occasion.is_never()) return cell;
    const Material& m = cell.material;
    switch (m.kind()) {
        case MaterialKind::RkFull:
            if (centre.g3 < 2.3f) return Cell::Material(CellColour::Rock(), Material::RkFull(0, 0));
            return cell;
        case MaterialKind::GrFloor: {
            const Elements el = centre.elements();
            // Offset 23 here, 1 for forage and 177 in finalise_cell start separate generators from
            // the same position key.
            Rng g(key + 23);
            Occasion<Actor> o = ground_inhabitant(g, el);
            if (!o.is_never()) {
                Cell out = cell;
                out.occasion = o;
                return out;
            }
            // Continues with the generator ground_inhabitant has already advanced, so a change in
            // its number of draws also changes these results.
            if (std::optional<Cell> c = ground_expression(g, el)) return *c;
            return cell;
        }
        // Stems and trees would only change under dominant channels the elements never give.
        case MaterialKind::GrStem:
        case MaterialKind::GrTree: return cell;
        default: {
            const Elements el = centre.elements();
            Rng f(key + 1);
            const Species species = Species::choose_from_elements(el.e3, el.e4, el.e5, f, 4.0f);
            Cell out = cell;
            // The odds are only recorded here; finalise_cell makes the draw and turns Sparse into
            // Always or Never.
            out.occasion = Occasion<Actor>::Sparse(m.props().forage_odds, cave_actors::forage(species.value));
            return out;
        }
    }
}

Cell express_at(const Cell& cell, uint32_t x, uint32_t y, const Grid<Geology>* noise) {
    const Geology* centre = noise ? noise->get(x, y) : nullptr;
    if (!centre) return cell;
    Neighbourhood n;
    for (int b = 0; b < 8; ++b) {
        // Adding a converted -1 wraps modulo 2^32 and so subtracts one; from coordinate 0 it
        // reaches 4294967295.
        const Geology* g = noise->get(x + static_cast<uint32_t>(kDx[b]), y + static_cast<uint32_t>(kDy[b]));
        n.covered[b] = g != nullptr;
        if (g) n.geology[b] = *g;
    }
    return express_cell(cell, x, y, *centre, n);
}

Cell finalise_cell(const Cell& cell, uint32_t x, uint32_t y) {
    if (!cell.is_material()) return cell;
    return finalise_cell(cell, x, y, cell.material.props().odds);
}

// Odds t mean one chance in t, and values from 0 to 1 are certain. Draws run in a fixed order
// (tile, actor, variant), and a certain outcome takes none, so changing one set of odds can shift
// the later draws of that cell.
Cell finalise_cell(const Cell& cell, uint32_t x, uint32_t y, float t) {
    if (!cell.is_material()) return cell;
    // Tested before multiplying, because infinity times a zero draw is NaN, which would pass the
    // comparison below and keep the tile.
    if (std::isinf(t)) return Cell::Empty();
    Rng h(position_key(x, y) + 177);
    if (!(t >= 0.0f && t <= 1.0f)) {
        const float r = h.next_f32();
        // With t = 4, a draw of 0.3 gives 1.2 and removes the cell, while 0.2 gives 0.8 and keeps
        // it.
        if (t * r >= 1.0f) return Cell::Empty();
    }
    Occasion<Actor> o = cell.occasion;
    using K = Occasion<Actor>::Kind;
    if (o.kind == K::Sparse || o.kind == K::SparseOrEmpty) {
        const float v = o.odds;
        bool present;
        if (std::isinf(v)) {
            present = false;
        } else if (v >= 0.0f && v <= 1.0f) {
            present = true;
        } else {
            const float u = h.next_f32();
            present = v * u < 1.0f;
        }
        if (present) {
            o = Occasion<Actor>::Always(o.value);
        } else if (o.kind == K::SparseOrEmpty) {
            // A failed SparseOrEmpty takes the tile away too, whereas a failed Sparse leaves the
            // bare tile.
            return Cell::Empty();
        } else {
            o = Occasion<Actor>::Never();
        }
    }
    const uint32_t draw = static_cast<uint32_t>(h.next_u64());
    const Material variant = cell.material.get_variant_with_neighbours(draw, x, y, std::nullopt, std::nullopt);
    return Cell::Material(cell.colour, variant, o);
}

}  // namespace cellgrid

CellGrid CellGrid::express(const Grid<Geology>* noise) const {
    const Rectangle& in = rect();
    // Drops a border one cell wide: a 10 by 8 grid at (5, 5) becomes 8 by 6 at (6, 6). Each
    // remaining position lies inside rect(), which the dereference of get relies on.
    const Rectangle out = Rectangle::make(in.x + 1, in.y + 1, in.w - 2, in.h - 2);
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(out.area()));
    for (const auto [x, y] : out.xy_range()) cells.push_back(cellgrid::express_at(*get(x, y), x, y, noise));
    return CellGrid(Grid<Cell>::from_vec(out, std::move(cells)));
}

// Meant for one run: once a Sparse occasion is settled, a second run could skip its draw and pick
// the variant from a different one.
CellGrid CellGrid::finalise() const {
    std::vector<Cell> cells;
    cells.reserve(size());
    for (const auto [x, y] : rect().xy_range()) cells.push_back(cellgrid::finalise_cell(*get(x, y), x, y));
    return CellGrid(Grid<Cell>::from_vec(rect(), std::move(cells)));
}

}  // namespace brennic
