#pragma once
// The cave generator for one rectangle of the world: a padded working grid filled from the rock
// field, advanced stage by stage (rooms, evolver passes, expression) into finished cells.
// Every decision is taken from world coordinates and seeds, so overlapping caves agree.
#include <cstdint>
#include <optional>
#include <vector>

#include "world/cave/cell_grid.h"
#include "world/cave/geology.h"
#include "world/cave/room.h"
#include "world/util/grid.h"
#include "world/util/rectangle.h"

namespace brennic {

// The first-fill hot-spot term at a cell: hot spots tile the world every 4608 cells, centred at
// 2304 within each tile; 160.05 at a centre, falling to 0.05 away from it.
float hot_spot_term(uint32_t x, uint32_t y);

class Geography;
struct SecretRegister;

// The world store and the player's puzzle register, given together to write rooms.
struct CaveContext {
    const Geography& places;
    const SecretRegister& secrets;
};

class Cave {
public:
    // The margin the passes consume: five evolvers and the expression, one cell each.
    static constexpr uint32_t kPadding = 6;
    // The world's generated band on each axis; outside it every cell is out of bounds.
    static constexpr uint32_t kBandStart = 0x10100000;
    static constexpr uint32_t kBandEnd = 0xEFF00000;
    static constexpr uint32_t kFinished = 4;

    // from_seeds with the noise seed seed + 1743.
    static Cave make(uint32_t seed, const Rectangle& rect);
    // The working grid's first fill from the rock field (noise_seed); stage 0.
    static Cave from_seeds(uint32_t seed, uint32_t noise_seed, const Rectangle& rect);

    // One stage: 0 nothing; 1 the rooms (with a context); 2 the five evolver passes; 3 the
    // expression and the final pass; 4 finished, nothing.
    void advance(const CaveContext* context = nullptr);
    // Advances until finished.
    void finish(const CaveContext* context = nullptr);

    // The rock field at a cell, when the cave has one there.
    std::optional<Geology> geology_at(uint32_t x, uint32_t y) const;

    // ---- where things are: answered by the room maze alone, the same in every world.
    // The room containing the point (on a cut, the left or bottom one).
    static std::optional<RoomInfo> find_room(uint32_t x, uint32_t y);
    // The leaves of the maze over the rectangle, down to division d.
    static std::vector<RoomInfo> list_rooms(const Rectangle& rect, Division d);
    // The node the address names, the maze expanded down to the address's own division: a leaf,
    // an inner node (style None, seed 0), or none when the path runs past the leaves.
    static std::optional<RoomInfo> locate_address(const Address& address);
    // The grove of the district containing the point.
    static std::optional<RoomInfo> find_grove_for(uint32_t x, uint32_t y);
    // The grove of the region containing the point.
    static std::optional<RoomInfo> find_tutorial_grove_for(uint32_t x, uint32_t y);
    // The grove at or below the address.
    static std::optional<RoomInfo> find_grove_for_address(const Address& address);
    // The monument room of the settlement that holds the address: from the address's settlement
    // (or the address itself when shallower than a building), down the chain of last children.
    static std::optional<RoomInfo> find_monument_for_address(const Address& address);

    // The requested rectangle; after stage 4, `cells` covers exactly it.
    const Rectangle& rect() const { return requested_; }

    CellGrid cells;                       // the working grid, then the finished cells
    std::optional<Grid<Geology>> noise;   // the rock field over the padded rectangle within the band
    uint32_t seed = 0;                    // writes the rooms
    uint8_t stage = 0;

private:
    Rectangle requested_{};
    // The part of the requested rectangle whose padded working grid fits the 32-bit cell space;
    // the rest lies far outside the band and is out of bounds.
    std::optional<Rectangle> inner_;
};

}  // namespace brennic
