/*
 * Turns a room's list of blueprint elements into a finished grid of cells. Elements paint in list
 * order on one shared grid, so a later one covers an earlier one where they meet. A single random
 * generator, seeded from the world seed and the room's own, runs through the groves and then the
 * expressing of materials, so one draw more or less changes what comes after it. Clones come last
 * because they copy materials that have already taken their drawing. The from_geography functions
 * gather elements, palette and lineage for make, and locate_npc runs that whole path for one
 * point.
 */
#include "world/generator/interior.h"

#include <algorithm>
#include <string>

#include "core/log.h"
#include "world/generator/design.h"
#include "world/geography/geography.h"
#include "world/geography/pool.h"
#include "world/geography/template.h"
#include "world/util/rng.h"

namespace brennic {

namespace interior_detail {

// Paints the part of the rectangle that lies in the room. Callers may pass places that stick out
// or have a zero or negative size: the 64-bit bounds then cross and nothing is painted. In a room
// of columns 100 to 119, x = 115 with w = 10 paints 115 to 119.
void Layout::fill(int64_t x, int64_t y, int64_t w, int64_t h, const Cell& cell) {
    const Rectangle& r = rect();
    const int64_t x0 = std::max<int64_t>(x, r.x), y0 = std::max<int64_t>(y, r.y);
    const int64_t x1 = std::min<int64_t>(x + w, int64_t{r.x} + r.w), y1 = std::min<int64_t>(y + h, int64_t{r.y} + r.h);
    for (int64_t yy = y0; yy < y1; ++yy) {
        // Taken inside the loop, so the row is already known to lie in the grid; yy is absolute
        // and the grid counts from the room's lowest row.
        Cell* row = &out.grid[static_cast<size_t>(yy - r.y) * r.w];
        for (int64_t xx = x0; xx < x1; ++xx) row[xx - r.x] = cell;
    }
}

// The tests search the log for the word "skipped" to find elements that could not be drawn, so
// keep it in the message.
void Layout::skip(std::string_view what) const {
    log::warn("Interior of " + room.address.to_latin() + " " + room.shape.rect.to_string() + ": skipped " +
              std::string(what));
}

// Walks the quarter plane diagonal by diagonal: (0,0), (1,0), (0,1), (2,0), (1,1), (0,2) and so
// on, with k held to 7. The diagonals with sums 0 to 7 take 36 steps, sums 8 to 10 take 8 each,
// and the last 4 steps are (11,0) to (8,3). So d stays at 11 or below, which bounds the rows a
// grove reaches.
std::array<std::pair<uint32_t, uint32_t>, 64> grove_steps() {
    std::array<std::pair<uint32_t, uint32_t>, 64> steps{};
    uint32_t d = 0, k = 0;
    for (auto& s : steps) {
        s = {d, k};
        // The diagonal ends at the base row or at the eighth column; d + k is its sum, so the next
        // one starts at that sum plus one.
        if (d == 0 || k == 7) {
            d = d + k + 1;
            k = 0;
        } else {
            --d;
            ++k;
        }
    }
    return steps;
}

}  // namespace interior_detail

namespace {

using interior_detail::Layout;

// Built once, on first use, and shared. It holds the unexpressed material; express later changes
// the copies in the grid, not this cell.
const Cell& rock_cell() {
    static const Cell c = Cell::Material(CellColour::Rock(), Material::RkFull(0, 0));
    return c;
}
// Differs from open_cell in its material: this one is BuildEmpty, used for built hollows, doors
// and passages, while open_cell is plain Empty. Both are material cells, so both take a draw in
// express.
const Cell& clear_cell() {
    static const Cell c = Cell::Material(CellColour::Plain(), Material::BuildEmpty());
    return c;
}
const Cell& open_cell() {
    static const Cell c = Cell::Material(CellColour::Plain(), Material::Empty());
    return c;
}

// Where a shape element goes: its size aligned in the room with no margin.
template <class Shape>
std::optional<Rectangle> place_shape(const Layout& l, const Shape& s) {
    return Interior::align_rectangle(l.room.shape, s.x, s.y, s.size.first, s.size.second, 0);
}

// Clears a straight-sided lower part up to row m and a half disc of radius gw / 2 above it. Cells
// outside the disc keep what earlier elements left there, which is what gives the dome its shape.
// Only the height of the size is used.
void domed(Layout& l, const Blueprint::Domed& d) {
    const Rectangle& g = l.rect();
    const int64_t gx = g.x, gy = g.y, gw = g.w, gh = g.h;
    // The disc's centre row is the wanted top less the radius, but not below the middle of the
    // room. With gw = 20, gh = 40 and a height of 36, m is gy + 26 and the highest open row is gy
    // + 35; with a height of 0 the lower bound wins and m is gy + 20.
    const int64_t m = std::max(gy + gh / 2, std::min(gy + int64_t{d.size.second}, gy + gh) - gw / 2);
    const int64_t cx = gx + gw / 2, radius = gw / 2;
    l.fill(gx, gy, gw, m - gy, clear_cell());
    for (int64_t y = std::max(m, gy); y < gy + gh; ++y)
        for (int64_t x = gx; x < gx + gw; ++x)
            if ((x - cx) * (x - cx) + (y - m) * (y - m) < radius * radius) l.put(x, y, open_cell());
}

// Clears two cells of depth inside each door the room has. A top or right door is given by the
// position just past the opening, hence the - 2; bottom and left doors start at their own
// position.
void doors(Layout& l) {
    const RoomShape& s = l.room.shape;
    if (const auto& t = s.top()) l.fill(t->x, int64_t{t->y} - 2, t->w, 2, clear_cell());
    if (const auto& r = s.right()) l.fill(int64_t{r->x} - 2, r->y, 2, r->h, clear_cell());
    if (const auto& b = s.bottom()) l.fill(b->x, b->y, b->w, 2, clear_cell());
    if (const auto& lf = s.left()) l.fill(lf->x, lf->y, 2, lf->h, clear_cell());
}

// Passages may cross one another freely, as they are all painted with the same cell.
void passages(Layout& l, bool full_width) {
    for (const Rectangle& r : l.room.shape.get_passages(full_width)) l.fill(r.x, r.y, r.w, r.h, clear_cell());
}

// The grove pattern: a growth shape mirrored about the room's centre column, with side pairs in
// wide rooms and a second tier in tall ones, one draw per step choosing jungle or open space.
void grove(Layout& l, Rng& g) {
    const Rectangle& r = l.rect();
    const int64_t rx = r.x, ry = r.y, rw = r.w, rh = r.h;
    if (rw < 8) {
        // The side-pair count (rw - 8) / 16 would wrap and the pattern run for billions of steps.
        l.skip("Grove: the room is narrower than 8 cells");
        return;
    }
    const Cell jungle = Cell::Material(CellColour::Growth(), Material::GrJungle());
    const Cell empty = Cell::Empty();
    // The mirror line runs between columns c - 1 and c. In a room 20 wide c is rx + 10, so k from
    // 0 to 7 covers rx + 10 to rx + 17 and, mirrored, rx + 9 down to rx + 2. From 16 columns on
    // this central shape fits; narrower rooms need the folding of put_wrapped.
    const int64_t c = rx + 2 + (rw - 4) / 2;
    // One side pair per 16 columns beyond the first 8, centred as a group. For rw = 40, n is 2 and
    // b is rx + 2, so the pairs cover rx + 4 to rx + 35 without a gap.
    const int64_t n = (rw - 8) / 16;
    const int64_t b = rx + (rw - 4) / 2 - 8 * n;
    const bool small = rw - 8 < 16 || rh < 25;
    const bool tall = rh - 4 > 40;
    for (const auto& [du, ku] : interior_detail::grove_steps()) {
        const int64_t d = du, k = ku;
        // The draw is made before any size test and reused for each mirrored cell. That keeps the
        // pattern symmetrical and makes a grove take 64 draws whatever the size of the room, once
        // it is at least 8 wide.
        const Cell& x = (g.next_u64() & 1) ? jungle : empty;
        l.put_wrapped(c + k, ry + 5 + d, x);
        l.put_wrapped(c - k - 1, ry + 5 + d, x);
        if (!small) {
            // Side pairs are mirrored up and down as well, about the line between rows ry + 20 and
            // ry + 21; with d up to 11 they span ry + 9 to ry + 32.
            for (int64_t j = 0; j < n; ++j) {
                l.put_wrapped(b + 10 + k + 16 * j, ry + 21 + d, x);
                l.put_wrapped(b + 9 - k + 16 * j, ry + 21 + d, x);
                l.put_wrapped(b + 10 + k + 16 * j, ry + 20 - d, x);
                l.put_wrapped(b + 9 - k + 16 * j, ry + 20 - d, x);
            }
        }
        // The upper tier is mirrored in the same way between ry + 36 and ry + 37, spanning ry + 25
        // to ry + 48.
        if (tall) {
            l.put_wrapped(c + k, ry + 37 + d, x);
            l.put_wrapped(c - k - 1, ry + 37 + d, x);
            l.put_wrapped(c + k, ry + 36 - d, x);
            l.put_wrapped(c - k - 1, ry + 36 - d, x);
        }
        // The last step of each full diagonal also writes row ry + 4. While d is 0 this repeats
        // row ry + 5 below itself; later diagonals end at k = 7 and rewrite the outermost column,
        // so the step (3,7) has the final word there.
        if (d == 0 || k == 7) {
            l.put_wrapped(c + k, ry + 4, x);
            l.put_wrapped(c - k - 1, ry + 4, x);
        }
    }
    // Written after the pattern so that the glyphs replace growth. The name takes rows ry + 12 and
    // ry + 11, and build_placename drops a row that is above a low room.
    Interior::build_placename(l.out.grid, static_cast<uint32_t>(rx + rw / 2), static_cast<uint32_t>(ry + 12),
                              l.room.address, Division::Expanse, Division::District, CellColour::Growth());
}

// Draws one element. The kind selects which get_if is dereferenced without a check, so a new case
// must ask for the type that belongs to its kind.
void apply(Layout& l, const Blueprint& bp, Rng& g) {
    using K = Blueprint::Kind;
    const Rectangle& room = l.rect();
    switch (bp.kind()) {
        case K::Rock: l.fill(room.x, room.y, room.w, room.h, rock_cell()); return;
        case K::Empty: l.fill(room.x, room.y, room.w, room.h, open_cell()); return;
        case K::PartEnclosed: {
            const std::optional<Rectangle> r = place_shape(l, *bp.get_if<Blueprint::PartEnclosed>());
            // No place means that nothing of the element is left in the room; it is passed over
            // without a log entry.
            if (!r) return;
            if (r->w < 4 || r->h < 4) {
                l.skip(bp.to_string() + ": its place " + r->to_string() + " is smaller than 4 by 4");
                return;
            }
            // Clears the inside and leaves a border two cells thick as earlier elements painted
            // it, so what encloses the space has to come before this element. A 5 by 6 place
            // clears 1 by 2 cells.
            l.fill(int64_t{r->x} + 2, int64_t{r->y} + 2, int64_t{r->w} - 4, int64_t{r->h} - 4, clear_cell());
            return;
        }
        case K::Domed: domed(l, *bp.get_if<Blueprint::Domed>()); return;
        case K::Doors: doors(l); return;
        case K::Passages: passages(l, false); return;
        case K::FullWidthPassages: passages(l, true); return;
        case K::Floored: {
            // Rock on the lowest two rows of the place; its height matters only for where
            // alignment puts it.
            if (const std::optional<Rectangle> r = place_shape(l, *bp.get_if<Blueprint::Floored>()))
                l.fill(r->x, r->y, r->w, 2, rock_cell());
            return;
        }
        case K::Roofed: {
            // The highest two rows: a place at row 100 with height 10 gets rock on 108 and 109.
            if (const std::optional<Rectangle> r = place_shape(l, *bp.get_if<Blueprint::Roofed>()))
                l.fill(r->x, int64_t{r->y} + r->h - 2, r->w, 2, rock_cell());
            return;
        }
        case K::Walled: {
            if (const std::optional<Rectangle> r = place_shape(l, *bp.get_if<Blueprint::Walled>())) {
                l.fill(r->x, r->y, 2, r->h, rock_cell());
                l.fill(int64_t{r->x} + r->w - 2, r->y, 2, r->h, rock_cell());
            }
            return;
        }
        case K::Enclosed: {
            const std::optional<Rectangle> r = place_shape(l, *bp.get_if<Blueprint::Enclosed>());
            if (!r) return;
            if (r->w < 2 || r->h < 2) {
                l.skip(bp.to_string() + ": its place " + r->to_string() + " is smaller than 2 by 2");
                return;
            }
            const int64_t x = r->x, y = r->y, w = r->w, h = r->h;
            // Clear first, then four strips laid round like a pinwheel, each leaving a corner to
            // its neighbour. In a 6 by 6 place each strip is 4 by 2, together 32 cells, and the 2
            // by 2 middle stays clear.
            l.fill(x, y, w, h, clear_cell());
            l.fill(x, y, w - 2, 2, rock_cell());
            l.fill(x + w - 2, y, 2, h - 2, rock_cell());
            l.fill(x + 2, y + h - 2, w - 2, 2, rock_cell());
            l.fill(x, y + 2, 2, h - 2, rock_cell());
            return;
        }
        case K::Grove: grove(l, g); return;
        case K::Template:
            // Templates and clones are expanded by the world store; one left here comes from a
            // hand-edited tree and is left out rather than stopping the game.
            l.skip("Unresolved template: " + bp.get_if<Blueprint::Template>()->name);
            return;
        case K::Clone:
            l.skip("Unresolved clone: " + bp.get_if<Blueprint::Clone>()->address.to_debug());
            return;
        case K::Design: interior_detail::draw_design(l, *bp.get_if<Blueprint::Design>()); return;
        case K::SvgBackground: {
            const auto& s = *bp.get_if<Blueprint::SvgBackground>();
            // Asked for as a 1 by 1 element, so one cell carries the background actor and the
            // alignment alone decides where it stands.
            if (const std::optional<Rectangle> r = Interior::align_rectangle(l.room.shape, s.x, s.y, 1, 1, 0))
                l.put(int64_t{r->x} + r->w / 2, int64_t{r->y} + r->h / 2,
                      Cell::Material(CellColour::Dark(), Material::BuildEmpty(),
                                     Occasion<Actor>::Always(Actor::RoomBackground{})));
            return;
        }
        case K::Values:
        case K::Script:
        case K::Description: return;
    }
}

// Each material cell takes its drawing from one draw and its already expressed neighbours to the
// left and below; rows from the bottom, each from the left, so in place is the same as a copy.
void express(Interior& in, Rng& g) {
    const Rectangle& r = in.grid.rect();
    for (uint32_t j = 0; j < r.h; ++j) {
        for (uint32_t i = 0; i < r.w; ++i) {
            const size_t at = size_t{j} * r.w + i;
            Cell& c = in.grid[at];
            // A cell that is no material takes no draw. Which cells the elements left untouched
            // therefore shifts the drawings of the cells after them.
            if (!c.is_material()) continue;
            const uint32_t draw = static_cast<uint32_t>(g.next_u64());
            std::optional<Material> left, below;
            // Read from the grid after the neighbour was expressed. A clone still waiting for its
            // source counts as no neighbour.
            if (i > 0 && in.grid[at - 1].is_material()) left = in.grid[at - 1].material;
            if (j > 0 && in.grid[at - r.w].is_material()) below = in.grid[at - r.w].material;
            c.material = c.material.get_variant_with_neighbours(draw, r.x + i, r.y + j, left, below);
        }
    }
}

// Clone cells copy the material and actor of their source, columns folded into the room. Left to
// right, so a source to the left is already resolved. A source that is no material (Retain, open
// space, an unresolved clone, a row outside the room) leaves the clone out: it becomes Retain.
void resolve_clones(Interior& in, const Layout& l) {
    // Rows also run from the bottom, so a source in a lower row is resolved too; a clone whose
    // source is a clone further right or above is left out.
    const Rectangle& r = in.grid.rect();
    for (uint32_t j = 0; j < r.h; ++j) {
        for (uint32_t i = 0; i < r.w; ++i) {
            Cell& c = in.grid[size_t{j} * r.w + i];
            if (!c.is(Cell::Kind::Clone) && !c.is(Cell::Kind::CloneOpposite)) continue;
            // Summed in 64 bits so that a negative dy stays comparable with the room's edge. Rows
            // are checked, not folded as columns are.
            const int64_t sy = int64_t{r.y} + j + c.dy;
            const Cell* src = nullptr;
            if (sy >= r.y && sy < int64_t{r.y} + r.h)
                src = in.grid.get(wrap_column(int64_t{r.x} + i + c.dx, r), static_cast<uint32_t>(sy));
            // A clone that points at itself, as with dx and dy both 0 or dx a whole room width,
            // also ends here because it is still a clone.
            if (!src || !src->is_material()) {
                l.skip("clone at " + std::to_string(r.x + i) + "," + std::to_string(r.y + j) + ": its source " +
                       (src ? src->to_string() : std::string("lies outside the room")) + " is no material cell");
                c = Cell::Retain();
                continue;
            }
            const Material m = c.is(Cell::Kind::CloneOpposite) ? src->material.opposite() : src->material;
            // The clone keeps its own colour, and the material is not expressed again, so it shows
            // the same drawing as its source or the opposite of it.
            c = Cell::Material(c.colour, m, src->occasion);
        }
    }
}

}  // namespace

std::optional<Rectangle> Interior::align_rectangle(const RoomShape& shape, BuildAlign ax, BuildAlign ay, uint32_t w,
                                                   uint32_t h, uint32_t margin) {
    // Unsigned 32-bit arithmetic throughout: negative amounts wrap, and the result is cut to the room.
    using K = BuildAlign::Kind;
    const Rectangle& room = shape.rect;
    const uint32_t rx = room.x, ry = room.y, rw = room.w, rh = room.h;
    // Zero stands for the room's full extent in that direction.
    if (w == 0) w = rw;
    if (h == 0) h = rh;

    K hk = ax.kind;
    uint32_t hv = static_cast<uint32_t>(ax.amount);
    if (hk == K::AvoidStartDoor || hk == K::AvoidEndDoor) {
        const std::optional<Rectangle>& door = hk == K::AvoidStartDoor ? shape.bottom() : shape.top();
        if (door) {
            // Goes to the side away from the door by comparing centres. In a room 20 wide with a
            // door 4 wide at rx + 2, the centres are rx + 10 and rx + 4, so the element goes to
            // End; equal centres give End as well. The amount is kept.
            hk = rx + rw / 2 >= door->x + door->w / 2 ? K::End : K::Start;
        } else {
            hk = K::Middle;
            hv = 0;
        }
    }
    K vk = ay.kind;
    uint32_t vv = static_cast<uint32_t>(ay.amount);
    if (vk == K::AvoidStartDoor || vk == K::AvoidEndDoor) {
        const std::optional<Rectangle>& door = vk == K::AvoidStartDoor ? shape.left() : shape.right();
        if (door) {
            // Side doors are not compared by position: when the door exists the element goes to
            // the top, otherwise to the bottom with its amount dropped.
            vk = K::End;
        } else {
            vk = K::Start;
            vv = 0;
        }
    }

    uint32_t offset;
    switch (hk) {
        case K::Start: offset = hv + margin; break;
        case K::End: offset = rw - margin - w - hv; break;
        default: offset = hv + rw / 2 - w / 2; break;
    }
    // A wrapped offset is huge, so min sends it to the right edge: Start with amount -3 and w = 6
    // in a room 20 wide gives offset 14. When w exceeds rw the difference wraps too, and an End
    // offset lands left of the room; the max on the next line brings it back to rx.
    uint32_t x = rx + std::min(offset, rw - w);
    x = std::max(x, rx);

    uint32_t y;
    switch (vk) {
        case K::Start: y = ry + vv + margin; break;
        case K::End: y = ry + rh - margin - h - vv; break;
        default: y = ry + vv + rh / 2 - h / 2; break;
    }
    // Rows are clamped as absolute positions, not as offsets, so Start with amount -3 ends up at
    // ry, the bottom, where the same amount across goes to the right edge.
    y = std::min(y, ry + rh - h);
    y = std::max(y, ry);

    const uint32_t right = std::min(x + w, rx + rw);
    const uint32_t top = std::min(y + h, ry + rh);
    // Reached by oversized elements pushed out: w = 30 with Start and 25 in a room 20 wide starts
    // at rx + 25, past the edge at rx + 20. An amount of 20 just touches the edge and gives a
    // width of 0, not none, so callers must accept empty rectangles.
    if (right < x || top < y) return std::nullopt;
    return Rectangle{x, y, right - x, top - y};
}

Interior Interior::make(uint32_t seed, const RoomInfo& room, std::vector<Blueprint> blueprints,
                        const InteriorPalette& palette, const std::optional<Lineage>& lineage,
                        const std::optional<Speciality>& speciality, const Links& links) {
    Interior in;
    in.shape = room.shape;
    const Rectangle& r = room.shape.rect;
    in.grid = CellGrid(Grid<Cell>::from_vec(r, std::vector<Cell>(static_cast<size_t>(r.area()), Cell::Retain())));
    // Added in 64 bits, so the sum does not wrap at 32. The same seed and room give the same
    // draws, which lets separately generated chunks agree on a room.
    Rng g(uint64_t{seed} + room.seed + 0x1100000000ull);

    // The layout writes through to the interior returned below.
    Layout l{room, palette, lineage, speciality, links, in};
    // A room without cells returns its shape and an empty grid before anything divides or indexes
    // by its width.
    if (!r.area()) return in;
    for (const Blueprint& bp : blueprints) apply(l, bp, g);
    express(in, g);
    resolve_clones(in, l);
    return in;
}

namespace {
InteriorPalette as_cells(const RoomPalette& settlement, const RoomPalette& lineage) {
    InteriorPalette p;
    for (size_t i = 0; i < 3; ++i) {
        p[i] = CellColour::Custom(settlement.colours[i].first, settlement.colours[i].second);
        p[i + 3] = CellColour::Custom(lineage.colours[i].first, lineage.colours[i].second);
    }
    return p;
}
}  // namespace

// The overload below computes the same colours without the store and must stay in step with
// get_colours_for, which a test compares room by room.
InteriorPalette interior_palette(const Geography& places, const Address& address) {
    const auto [settlement, lineage] = get_colours_for(places, address);
    return as_cells(settlement, lineage);
}

InteriorPalette interior_palette(const Address& address, const std::optional<Lineage>& lineage) {
    // As get_colours_for, without looking the lineage up again.
    const uint32_t p = static_cast<uint32_t>(room_path(address));
    const uint32_t k = static_cast<uint32_t>(p * 0xB83E72BBu) % 6;
    static constexpr size_t kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const RoomPalette settlement = RoomPalette::from_address(Geography::file_key(address));
    RoomPalette ordered;
    for (size_t i = 0; i < 3; ++i) ordered.colours[i] = settlement.colours[kOrders[k][i]];
    const RoomPalette own = lineage ? RoomPalette::from_address(lineage->address)
                                    : RoomPalette{{RoomPalette::Colour{0.0f, 1.0f}, RoomPalette::Colour{0.0f, 1.0f},
                                                   RoomPalette::Colour{0.0f, 1.0f}}};
    return as_cells(ordered, own);
}

Interior Interior::from_geography(uint32_t seed, const RoomInfo& room, const Geography& places,
                                  const SecretRegister& secrets) {
    return from_geography(seed, room, places, secrets, places.get_lineage(room.address));
}

Interior Interior::from_geography(uint32_t seed, const RoomInfo& room, const Geography& places,
                                  const SecretRegister& secrets, const std::optional<Lineage>& lineage) {
    // Static, so that the reference to a place without a record stays valid while make reads its
    // speciality and links.
    static const Place kNoRecord{};
    const Place* found = places.find(room.address);
    const Place& place = found ? *found : kNoRecord;
    std::vector<Blueprint> blueprints = collect_blueprints(places, room.address, secrets);
    // The pool also serves a place that has a record but no blueprints; such a place keeps its own
    // speciality and links.
    if (blueprints.empty()) blueprints = get_pool_blueprints(places, room);
    return make(seed, room, std::move(blueprints), interior_palette(room.address, lineage), lineage,
                place.speciality, place.links);
}

std::optional<XY> Interior::locate_npc(uint32_t seed, const RoomInfo& room, const Geography& places,
                                       const SecretRegister& secrets) {
    // Builds the entire interior and keeps one field, so it costs as much as from_geography. Pass
    // the seed the room was built with, or the point may belong to another layout.
    return from_geography(seed, room, places, secrets).npc;
}

CellColour Interior::division_colour(Division d) {
    switch (d) {
        case Division::Expanse: return CellColour::Custom(0.0f, 1.0f);
        case Division::Realm: return CellColour::Custom(180.0f, 0.5f);
        case Division::Region: return CellColour::Custom(120.0f, 0.5f);
        case Division::District: return CellColour::Custom(60.0f, 0.5f);
        default: return CellColour::Custom(30.0f, 0.5f);
    }
}

void Interior::build_placename(CellGrid& grid, uint32_t x, uint32_t y, const Address& address, Division first,
                               Division last, const std::optional<CellColour>& colour) {
    const Rectangle& r = grid.rect();
    if (r.w == 0) return;
    // Only Expanse to Settlement have words.
    const size_t lo = division_index(first);
    // Capping at Settlement also keeps d within the five entries of words.
    const size_t hi = std::min(division_index(last), division_index(Division::Settlement));
    if (lo > hi) return;
    std::array<Word, 5> words;
    int64_t total = 0;
    for (size_t d = lo; d <= hi; ++d) {
        words[d] = address.division_name(static_cast<Division>(d));
        total += static_cast<int64_t>(words[d].glyphs.size()) + 3;
    }
    // Two glyphs share a column, so total / 2 is the width and total / 4 half of it. Words of 6, 8
    // and 10 glyphs give total = 33 and n = x - 7; they then start at x - 7, x - 3 and x + 2.
    int64_t n = int64_t{x} + 1 - total / 4;
    for (size_t d = lo; d <= hi; ++d) {
        const Cell cell = Cell::Material(colour ? *colour : division_colour(static_cast<Division>(d)),
                                         Material::Glyph(Glyph::space()));
        int64_t j = 0;
        for (const Glyph& gl : words[d].glyphs) {
            // Skipped without advancing j, so the letters close up, though the glyph still counts
            // in the word's width.
            if (gl.kind == Glyph::Kind::Space || gl.kind == Glyph::Kind::Hyphen) continue;
            // Even glyphs stand on row y and odd ones below them on y - 1, so a pair reads from
            // top to bottom.
            const int64_t row = int64_t{y} - (j % 2);
            if (row >= r.y && row < int64_t{r.y} + r.h) {
                Cell& c = *grid.get(wrap_column(n + j / 2, r), static_cast<uint32_t>(row));
                c = cell;
                c.material = Material::Glyph(gl);
            }
            // Advances even when the row was outside the grid, so the remaining glyphs keep their
            // columns.
            ++j;
        }
        n += (static_cast<int64_t>(words[d].glyphs.size()) + 3) / 2;
    }
}

}  // namespace brennic
