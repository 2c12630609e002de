// Image files decoded in the background: a file that is missing or no picture is reported once,
// and a file written again, or one that appears later, is read again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/log.h"
#include "engine/render/image.h"
#include "engine/ui/image_loader.h"

namespace brennic::ui {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("brennic_images_" + std::to_string(::getpid()));
    Folder() { fs::create_directories(dir); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Writes a picture of the given size, stamped a little later than whatever was there before (a
// quick rewrite can fall within one tick of the file system's clock).
void write_picture(const fs::path& path, uint32_t width, uint32_t height) {
    std::error_code ec;
    const auto before = fs::last_write_time(path, ec);
    render::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height * 4, 128);
    ASSERT_EQ(render::write_png(image, path), "");
    if (!ec) fs::last_write_time(path, before + std::chrono::seconds(2));
}

// The image once the loader has had its turn.
const render::Image* settled(ImageLoader& loader, const std::string& path) {
    loader.get(path);
    loader.wait_idle();
    return loader.get(path);
}

size_t lines_naming(const log::Capture& log, const std::string& path) {
    size_t n = 0;
    for (const std::string& line : log.lines()) n += line.find(path) != std::string::npos;
    return n;
}

TEST(ImageLoader, AFileWrittenAgainIsReadAgain) {
    Folder f;
    const std::string path = (f.dir / "shot.png").string();
    ImageLoader loader;
    write_picture(path, 2, 3);
    const render::Image* first = settled(loader, path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 2u);
    EXPECT_EQ(settled(loader, path), first) << "an unchanged file is not read again";

    write_picture(path, 4, 5);
    const render::Image* second = settled(loader, path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 4u);
    EXPECT_EQ(second->height, 5u);
}

TEST(ImageLoader, AMissingOrBrokenFileIsReportedOnceAndReadWhenItChanges) {
    Folder f;
    const std::string missing = (f.dir / "missing.png").string();
    const std::string broken = (f.dir / "broken.png").string();
    std::ofstream(broken) << "not a picture";
    ImageLoader loader;
    log::Capture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(settled(loader, missing), nullptr);
        EXPECT_EQ(settled(loader, broken), nullptr);
    }
    EXPECT_EQ(lines_naming(log, missing), 1u);
    EXPECT_EQ(lines_naming(log, broken), 1u);

    write_picture(missing, 6, 1);
    write_picture(broken, 7, 1);
    ASSERT_NE(settled(loader, missing), nullptr);
    EXPECT_EQ(settled(loader, missing)->width, 6u);
    ASSERT_NE(settled(loader, broken), nullptr);
    EXPECT_EQ(settled(loader, broken)->width, 7u);
}

}  // namespace
}  // namespace brennic::ui
