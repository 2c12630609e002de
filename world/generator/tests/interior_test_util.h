#pragma once
// Shared helpers of the interior and maze-writing tests: rooms of chosen shapes, a fixed palette,
// cell look-ups and matchers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "world/generator/interior.h"
#include "world/geography/tests/geography_test_util.h"

namespace brennic::test {

inline const InteriorPalette& palette() {
    static const InteriorPalette p = {CellColour::Custom(0, 0.25f),   CellColour::Custom(30, 0.5f),
                                      CellColour::Custom(60, 0.75f),  CellColour::Custom(90, 0.25f),
                                      CellColour::Custom(120, 0.5f),  CellColour::Custom(150, 0.75f)};
    return p;
}

// Doors on the edges of a rectangle, in slot order top, right, bottom, left: hatches 7 wide a
// little left of the middle, openings 4 high near the floor.
inline RoomShape::Doors doors_of(const Rectangle& r, unsigned bits) {
    RoomShape::Doors d{};
    const uint32_t hx = r.x + r.w / 2 - 3;
    if (bits & 8) d[RoomShape::Top] = Rectangle{hx, r.y + r.h, 7, 0};
    if (bits & 4) d[RoomShape::Right] = Rectangle{r.x + r.w, r.y + 2, 0, 4};
    if (bits & 2) d[RoomShape::Bottom] = Rectangle{hx, r.y, 7, 0};
    if (bits & 1) d[RoomShape::Left] = Rectangle{r.x, r.y + 2, 0, 4};
    return d;
}

// A room of the given rectangle and style at the address of a real cabin of the maze.
inline RoomInfo room_at(const Rectangle& r, RoomStyle style = RoomStyle::Kind::Cabin, unsigned door_bits = 0,
                        uint32_t seed = 7) {
    return RoomInfo{style, RoomShape::make(r, doors_of(r, door_bits)), plain_room().address, seed};
}

inline Interior build(const RoomInfo& room, std::vector<Blueprint> blueprints,
                      const std::optional<Speciality>& speciality = std::nullopt, const Links& links = {},
                      const std::optional<Lineage>& lineage = std::nullopt, uint32_t seed = 5) {
    return Interior::make(seed, room, std::move(blueprints), palette(), lineage, speciality, links);
}

inline const Cell& at(const Interior& in, uint32_t x, uint32_t y) {
    const Cell* c = in.grid.get(x, y);
    if (!c) throw std::runtime_error("cell outside the interior");
    return *c;
}

inline bool is_rock(const Cell& c) {
    return c.is_material() && c.colour == CellColour::Rock() && c.material.kind() == MaterialKind::RkFull &&
           c.occasion.is_never();
}
inline bool is_clear(const Cell& c, CellColour colour = CellColour::Plain()) {
    return c.is_material() && c.colour == colour && c.material == Material::BuildEmpty() && c.occasion.is_never();
}
inline bool is_open(const Cell& c) {
    return c.is_material() && c.colour == CellColour::Plain() && c.material == Material::Empty() &&
           c.occasion.is_never();
}
inline bool is_retain(const Cell& c) { return c.is(Cell::Kind::Retain); }

inline Blueprint design(std::vector<std::string> rows, BuildAlign x = BuildAlign::start(),
                        BuildAlign y = BuildAlign::start()) {
    Blueprint::Design d;
    for (const std::string& r : rows) d.tiles.push_back(Row::parse(r));
    d.x = x;
    d.y = y;
    return d;
}

}  // namespace brennic::test
