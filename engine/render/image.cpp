#include "engine/render/image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "ron/fatal.h"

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

Image from_stb(stbi_uc* data, int w, int h) {
    Image image{uint32_t(w), uint32_t(h)};
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    stbi_image_free(data);
    return image;
}

void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Image load_image(const std::filesystem::path& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        throw Fatal("Could not find " + path.string());
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_file(f, &w, &h, &channels, 4);
    std::fclose(f);
    if (!data) {
        throw Fatal("Could not read " + path.string() + ": " + stbi_failure_reason());
    }
    return from_stb(data, w, h);
}

Image decode_image(const uint8_t* data, size_t size, const std::string& what) {
    int w = 0, h = 0, channels = 0;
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
    if (!stbi_write_png_to_func(append_bytes, &encoded, int(image.width), int(image.height), 4,
                                image.pixels.data(), int(image.width * 4))) {
        return "PNG encoding failed";
    }
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return tmp.string() + ": " + std::strerror(errno);
    }
    size_t done = 0;
    while (done < encoded.size()) {
        ssize_t n = ::write(fd, encoded.data() + done, encoded.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string err = tmp.string() + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        done += size_t(n);
    }
    int sync_error = ::fsync(fd) == 0 ? 0 : errno;
    int close_error = ::close(fd) == 0 ? 0 : errno;
    if (sync_error != 0 || close_error != 0) {
        std::string err = tmp.string() + ": " + std::strerror(sync_error != 0 ? sync_error : close_error);
        ::unlink(tmp.c_str());
        return err;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string err = path.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return err;
    }
    return {};
}

}  // namespace brennic::render
