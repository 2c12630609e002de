#pragma once
// The furnishing of one room: a grid of cells over the room's rectangle laid out from its
// blueprint elements. Cells no element touches stay Retain, so the cave keeps its own cell there.
// Also where the room's inhabitant stands.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "world/base/address.h"
#include "world/cave/cell_grid.h"
#include "world/cave/room.h"
#include "world/geography/blueprint.h"
#include "world/geography/lineage.h"
#include "world/geography/place.h"
#include "world/geography/speciality.h"
#include "world/util/rectangle.h"

namespace brennic {

class Geography;
struct SecretRegister;

// The six colours of a place's interior: the settlement's three, then the lineage's three.
using InteriorPalette = std::array<CellColour, 6>;

// Interior code addresses columns around a room's centre, and narrow rooms push some of them past
// either side; such columns fold back into the room. One fold for every caller (never an accident
// of unsigned index arithmetic): x taken modulo the room's width, relative to its left edge.
inline uint32_t wrap_column(int64_t x, const Rectangle& room) {
    const int64_t w = room.w;
    if (w == 0) return room.x;
    int64_t off = (x - int64_t{room.x}) % w;
    if (off < 0) off += w;
    return static_cast<uint32_t>(int64_t{room.x} + off);
}

class Interior {
public:
    RoomShape shape;           // the room's rectangle and doors
    CellGrid grid;             // over the room's rectangle, rows from the bottom; Retain where untouched
    std::optional<XY> npc;     // where a design placed the inhabitant

    // The room's interior from the world store: the place's expanded blueprints (its style's pool
    // when it has none), its palette, lineage, speciality and links.
    static Interior from_geography(uint32_t seed, const RoomInfo& room, const Geography& places,
                                   const SecretRegister& secrets);
    // The same with the room's lineage (Geography::get_lineage of its address) already looked up:
    // the look-up searches the maze for the settlement's monument, and the rooms of one
    // settlement share it.
    static Interior from_geography(uint32_t seed, const RoomInfo& room, const Geography& places,
                                   const SecretRegister& secrets, const std::optional<Lineage>& lineage);
    // Lays the blueprints out in order over a grid of Retain cells, then expresses the material
    // cells and resolves the clones.
    static Interior make(uint32_t seed, const RoomInfo& room, std::vector<Blueprint> blueprints,
                         const InteriorPalette& palette, const std::optional<Lineage>& lineage,
                         const std::optional<Speciality>& speciality, const Links& links);
    // The `npc` of the interior from_geography builds.
    static std::optional<XY> locate_npc(uint32_t seed, const RoomInfo& room, const Geography& places,
                                        const SecretRegister& secrets);

    // The room rectangle's part where an element of size w × h (0: the room's own) goes with
    // these alignments and margin; none when nothing of it is left inside the room.
    static std::optional<Rectangle> align_rectangle(const RoomShape& shape, BuildAlign x, BuildAlign y, uint32_t w,
                                                    uint32_t h, uint32_t margin);

    // Writes the words of the address's divisions first..last (only Expanse to Settlement have
    // words) as glyph cells, roughly centred on x, pairs of glyphs stacked on rows y and y - 1.
    // Without a colour each word takes its division's. Columns fold into the grid's width.
    static void build_placename(CellGrid& grid, uint32_t x, uint32_t y, const Address& address, Division first,
                                Division last, const std::optional<CellColour>& colour);

    // The colour of each division's word in a place name (Expanse to Settlement).
    static CellColour division_colour(Division d);
};

// The interior palette of a place: get_colours_for's two palettes as custom colours.
InteriorPalette interior_palette(const Geography& places, const Address& address);
// The same for a place whose lineage is known: the settlement's palette in the order the
// address picks, then the lineage's (hue 0, tone 1 without one).
InteriorPalette interior_palette(const Address& address, const std::optional<Lineage>& lineage);

}  // namespace brennic
