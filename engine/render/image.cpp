/*
 * Moves RGBA images between files, memory and PNG through stb. Loading reads the whole file and
 * hands its bytes to decode_image, so both entries share one decoder and one error form; writing
 * encodes fully in memory before the target file is touched. Reading reports failure by throwing,
 * writing by returning text.
 */
#include "engine/render/image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/fatal.h"
#include "core/file.h"

// The stb headers are third-party code compiled here once; their own warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace brennic::render {

namespace {

// Takes ownership of data and frees it after copying. The buffer must hold four bytes per pixel,
// since the copy length comes from the Image's w * h * 4.
Image from_stb(stbi_uc* data, int w, int h) {
    Image image{uint32_t(w), uint32_t(h)};
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    stbi_image_free(data);
    return image;
}

// Callback for stb's PNG writer; context is the output vector. It appends, so output delivered in
// several pieces stays in order.
void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Image load_image(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = read_file(path, {.limit = kImageFileLimit});
    } catch (const FileError& e) {
        throw Fatal((e.kind() == FileError::Kind::Missing ? "Could not find " : "Could not read ") + path.string() +
                    ": " + e.what());
    }
    return decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path.string());
}

Image decode_image(const uint8_t* data, size_t size, const std::string& what) {
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA output whatever the source holds; channels receives the source's own
    // count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels) {
        throw Fatal("Could not read " + what + ": " + stbi_failure_reason());
    }
    return from_stb(pixels, w, h);
}

std::string write_png(const Image& image, const std::filesystem::path& path) {
    if (image.width == 0 || image.height == 0) {
        return "empty image";
    }
    std::vector<uint8_t> encoded;
    // The last argument is the row stride in bytes: rows are packed, so a width of 100 gives 400.
    if (!stbi_write_png_to_func(append_bytes, &encoded, int(image.width), int(image.height), 4,
                                image.pixels.data(), int(image.width * 4))) {
        return "PNG encoding failed";
    }
    try {
        write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
    } catch (const std::system_error& e) {
        return e.what();
    }
    return {};
}

}  // namespace brennic::render
