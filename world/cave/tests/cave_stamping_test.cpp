/*
 * Checks the two ways a single cell gets written into a CellGrid: weak_insert with a ready-made
 * cell, and insert_decal with a cell built from a decal. Each case fills a fresh small grid with
 * one cell, makes the write and compares what is stored, so no case sees another's changes. Both
 * calls must leave the grid alone when the position is outside it or the cell there may not be
 * replaced.
 */
#include <gtest/gtest.h>

#include "world/cave/cell_grid.h"
#include "world/cave/decal.h"

namespace brennic {
namespace {

using O = Occasion<Actor>;

// Covers x 10 to 11 and y 20 to 21, so (11, 21) is the far corner and x = 12 or x = 9 is already
// outside.
CellGrid grid_of(const Cell& c) {
    return CellGrid(Grid<Cell>::make(Rectangle::make(10, 20, 2, 2), [&](uint32_t, uint32_t) { return c; }));
}

TEST(WeakInsert, WhatMayBeReplaced) {
    const Cell stamp = Cell::Material(CellColour::Plain(), Material::BdFull());
    struct Case {
        Cell there;
        bool replaced;
    };
    // GrFull appears twice: bare it gives way, but with a Light on it the same material is kept.
    const Case cases[] = {
        {Cell::Empty(), true},
        {Cell::Retain(), true},
        {Cell::Material(CellColour::Growth(), Material::GrFull()), true},        // weak
        {Cell::Material(CellColour::Rock(), Material::RkFull(1, 0)), false},     // not weak
        {Cell::Material(CellColour::Growth(), Material::GrFull(), O::Always(Actor::Light{1})), false},
        {Cell::Cavern(), false},
        {Cell::Clone(0, 1, CellColour::Plain()), false},
        {Cell::CloneOpposite(0, 1, CellColour::Plain()), false},
    };
    for (const Case& c : cases) {
        CellGrid g = grid_of(c.there);
        g.weak_insert(11, 21, stamp);
        EXPECT_EQ(*g.get(11, 21), c.replaced ? stamp : c.there) << c.there.to_string();
        // The opposite corner shows that the write touched only its own position.
        EXPECT_EQ(*g.get(10, 20), c.there);
    }
    CellGrid g = grid_of(Cell::Empty());
    const CellGrid before = g;
    g.weak_insert(12, 21, stamp);
    g.weak_insert(9, 20, stamp);
    EXPECT_TRUE(g == before);
}

TEST(InsertDecal, ColoursAndMaterials) {
    struct Case {
        Decal decal;
        float hue;
        Material m;
    };
    const BuildKey key = BuildKey::make(U'a', U'b', U'c');
    // A character picks its own hue and case matters: 'X' gives 0 but 'x' gives 300.
    const Case cases[] = {
        {Decal::Good{}, 120.0f, Material::Glyph(Glyph::vx(1, 6))},
        {Decal::Bad{}, 0.0f, Material::Glyph(Glyph::vx(1, 0))},
        {Decal::Mystery{}, 240.0f, Material::Glyph(Glyph::vx(1, 3))},
        {Decal::Char{U'O'}, 120.0f, Material::Decal(U'O')},
        {Decal::Char{U'X'}, 0.0f, Material::Decal(U'X')},
        {Decal::Char{U'\u00d8'}, 60.0f, Material::Decal(U'\u00d8')},
        {Decal::Char{U'x'}, 300.0f, Material::Decal(U'x')},
        {Decal::Build{key}, 180.0f, Material::Build(key)},
    };
    for (const Case& c : cases) {
        CellGrid g = grid_of(Cell::Empty());
        g.insert_decal(c.decal, 10, 21);
        EXPECT_EQ(*g.get(10, 21), Cell::Material(CellColour::Custom(c.hue, 0.6f), c.m)) << c.decal.to_string();
    }
    // Not over an actor or a cavern; multi-cell decals stamp nothing here.
    const Cell actor = Cell::Material(CellColour::Growth(), Material::GrFull(), O::Always(Actor::Light{1}));
    for (const Cell& there : {actor, Cell::Cavern()}) {
        CellGrid g = grid_of(there);
        g.insert_decal(Decal::Good{}, 10, 21);
        EXPECT_EQ(*g.get(10, 21), there);
    }
    CellGrid g = grid_of(Cell::Empty());
    g.insert_decal(Decal::Bitchart{1, 2}, 10, 21);
    // Good does stamp on empty cells, so only the position outside the grid stops it here.
    g.insert_decal(Decal::Good{}, 50, 50);
    EXPECT_TRUE(g == grid_of(Cell::Empty()));
}

}  // namespace
}  // namespace brennic
