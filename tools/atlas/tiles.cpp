#include "tools/atlas/tiles.h"

namespace brennic::atlas {

Atlas draw_tiles() {
    // 16 columns; 32 rows hold every index the material table and the data files name (the
    // glyph script ends at 505).
    Atlas a(kTileSize, 16, 32);
    draw_cave_tiles(a);
    draw_growth_tiles(a);
    draw_build_tiles(a);
    draw_glyph_tiles(a);
    return a;
}

}  // namespace brennic::atlas
