#pragma once
// The game's three texture atlases, drawn by code: "tiles.png" (32-pixel cave tiles, 16 columns),
// "actors.png" and "overlays.png" (64-pixel sprites and icons, 16 columns by 48 rows).
//
// Tiles and tinted sprites are drawn light and neutral, because the game multiplies them by the
// colour of their cell; the item sprites and the icons are drawn in their own colours.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/atlas/canvas.h"

namespace brennic::atlas {

class Atlas {
public:
    Atlas(int cell, int columns, int rows);

    int cell() const { return cell_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    uint64_t cells() const { return static_cast<uint64_t>(columns_) * static_cast<uint64_t>(rows_); }
    const Canvas& image() const { return image_; }

    // The picture of one cell (clear when the index lies outside the atlas).
    Canvas at(uint64_t index) const;
    // Places a picture of the atlas's cell size at an index.
    void put(uint64_t index, const Canvas& picture);

private:
    int cell_, columns_, rows_;
    Canvas image_;
};

inline constexpr int kTileSize = 32;
inline constexpr int kSpriteSize = 64;

Atlas draw_tiles();
Atlas draw_actors();
Atlas draw_overlays();

// The cells of the actor atlas that the game draws: plants, turrets and every item sprite of
// "items.ron" are found by the tests; these are the fixed ones.
inline constexpr uint64_t kPlantCells[] = {512, 513, 514, 515, 516, 517, 518, 519,
                                          520, 521, 522, 523, 524, 525, 526, 527};
inline constexpr uint64_t kTurretCells[] = {540, 541, 542, 543};

// PNG encoding and decoding (8-bit RGBA).
std::string encode_png(const Canvas& image);
// Throws std::runtime_error with the decoder's reason when the bytes are not a PNG.
Canvas decode_png(const std::string& bytes);

}  // namespace brennic::atlas
