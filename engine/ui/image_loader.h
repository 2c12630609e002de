#pragma once
// Image files decoded on a worker thread, so a picture never holds up a frame. A missing or
// unreadable file shows nothing and logs one line. A file written again (a screenshot taken anew
// at the same place) is decoded again the next time it is asked for.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "engine/render/image.h"

namespace brennic::ui {

class ImageLoader {
public:
    ImageLoader();
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // The decoded image, or nullptr while it is being decoded (the first call starts that) and
    // for a file that could not be read.
    const render::Image* get(const std::string& path);
    // The image's size in pixels; (0, 0) while unknown.
    glm::vec2 size(const std::string& path);
    // True once after one or more images finished decoding (successfully or not).
    bool take_finished();
    // Blocks until every requested image is decoded (tests).
    void wait_idle();

private:
    enum class State { Loading, Ready, Failed };
    // What the file looked like when it was read: a change of either means new content.
    struct Stamp {
        std::filesystem::file_time_type written{};
        std::uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp_of(const std::string& path);
    struct Entry {
        State state = State::Loading;
        render::Image image;
        Stamp stamp;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::string> queue_;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
    bool finished_ = false;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace brennic::ui
