/*
 * Keeps equally sized pictures in one large canvas, numbered row by row from the top left, and
 * converts canvases to and from PNG bytes in memory. Reading a cell tolerates a bad index, while
 * writing one throws. The stb code is compiled with static linkage, so its functions and settings
 * belong to this translation unit.
 */
#include "tools/atlas/atlas.h"

#include <stdexcept>

// The stb headers are third-party code compiled here once; their own warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace brennic::atlas {

Atlas::Atlas(int cell, int columns, int rows)
    : cell_(cell), columns_(columns), rows_(rows), image_(cell * columns, cell * rows) {}

Canvas Atlas::at(uint64_t index) const {
    if (index >= cells()) return Canvas(cell_, cell_);
    // With 16 columns of 32 pixels, index 17 is column 1, row 1, so its corner is at (32, 32).
    const int x = static_cast<int>(index % static_cast<uint64_t>(columns_)) * cell_;
    const int y = static_cast<int>(index / static_cast<uint64_t>(columns_)) * cell_;
    return image_.crop(x, y, cell_, cell_);
}

void Atlas::put(uint64_t index, const Canvas& picture) {
    if (index >= cells() || picture.width() != cell_ || picture.height() != cell_)
        throw std::invalid_argument("atlas cell " + std::to_string(index) + " is outside the atlas or of the wrong size");
    const int x = static_cast<int>(index % static_cast<uint64_t>(columns_)) * cell_;
    const int y = static_cast<int>(index / static_cast<uint64_t>(columns_)) * cell_;
    // Pasting replaces the whole cell, so clear pixels of the picture erase what was there.
    image_.paste(picture, x, y);
}

namespace {
// stb hands over encoded bytes through this callback; context is the output string passed to the
// write call.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

std::string encode_png(const Canvas& image) {
    const std::vector<uint8_t> px = image.rgba8();
    std::string out;
    stbi_write_png_compression_level = 9;
    // The last argument is the length of a row in bytes, four for each pixel with no padding.
    if (!stbi_write_png_to_func(append, &out, image.width(), image.height(), 4, px.data(), image.width() * 4))
        throw std::runtime_error("could not encode a PNG image");
    return out;
}

Canvas decode_png(const std::string& bytes) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb expand grey or RGB images to RGBA; n receives the channel
    // count of the source and is not used further.
    stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &n, 4);
    if (!px) throw std::runtime_error(std::string("not a PNG image: ") + stbi_failure_reason());
    // The pixels are converted into the canvas's own storage before the stb buffer is released.
    Canvas c = Canvas::from_rgba8(px, w, h);
    stbi_image_free(px);
    return c;
}

}  // namespace brennic::atlas
