#pragma once
// The parts of the tile atlas, each drawn by its own file.
#include "tools/atlas/atlas.h"

namespace brennic::atlas {

// Rock fills (RkFull's ten kinds; 0 is also the solid rock of the cave's skin).
Canvas rock_fill(int variant);

void draw_cave_tiles(Atlas& a);    // rock, veins, built walls, out of bounds, background, decals, exotics
void draw_growth_tiles(Atlas& a);  // growth and flora
void draw_build_tiles(Atlas& a);   // the build colours of "materials.ron"
void draw_glyph_tiles(Atlas& a);   // the script of place names

}  // namespace brennic::atlas
