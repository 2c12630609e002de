#pragma once
// Pictures for looking at the atlases: a contact sheet of the three atlases, and previews that lay
// tiles out as the chunk view will (flipped and tinted by cell colour).
#include <cstdint>

#include "tools/atlas/atlas.h"

namespace brennic::atlas {

// The used rows of each atlas, scaled up so single pixels show, every cell numbered, on a dark
// chequer that shows what is transparent.
Canvas contact_sheet(const Atlas& tiles, const Atlas& actors, const Atlas& overlays);

// A stretch of the generated cave (no rooms), w by h cells from world cell (x, y), drawn with
// the tiles, their flips and the cells' colours, and the sprite plants of the cells' actors.
Canvas cave_preview(const Atlas& tiles, const Atlas& actors, uint32_t seed, uint32_t x, uint32_t y, uint32_t w,
                    uint32_t h, int scale);

// A hand-laid settlement room: built walls, build colours, furniture and a name sign in the
// script, in the colours the interior builder gives them.
Canvas settlement_preview(const Atlas& tiles, int scale);

// Digits in a 3 by 5 pixel font.
void draw_number(Canvas& c, int x, int y, uint64_t n, Rgba colour);

}  // namespace brennic::atlas
