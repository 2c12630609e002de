#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brennic::render {

// Pixels in memory: 8-bit RGBA, rows from the top, no padding.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}

    const uint8_t* at(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 4]; }
    uint8_t* at(uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * 4]; }
};

// Reads a PNG (or any format stb_image reads) as RGBA; throws brennic::Fatal naming the path
// when the file is missing or cannot be decoded.
Image load_image(const std::filesystem::path& path);

// Decodes an image held in memory; throws brennic::Fatal with `what` in the message on failure.
Image decode_image(const uint8_t* data, size_t size, const std::string& what);

// Writes the image as PNG through a temporary file beside the target that is then renamed over it,
// so a failed write keeps any old file. Returns an empty string on success, else the error.
std::string write_png(const Image& image, const std::filesystem::path& path);

}  // namespace brennic::render
