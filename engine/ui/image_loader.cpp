/*
 * Loads pictures on one worker thread and hands them out by path. get creates or resets an entry,
 * queues its path and returns nullptr; run takes paths in order, decodes without the lock and
 * stores the result under it. mutex_ guards the queue, the flags and the entries, and the worker
 * writes to an entry just while it is Loading, so a Ready image can be read after get returns.
 */
#include "engine/ui/image_loader.h"

#include "core/fatal.h"
#include "core/file.h"
#include "core/log.h"

namespace brennic::ui {

namespace {

// Larger pictures may exceed what a texture can hold; nothing the interface shows is near it.
constexpr uint32_t max_side = 8192;

}  // namespace

// The thread starts at once and uses the other members, so worker_ must stay the last one
// declared.
ImageLoader::ImageLoader() : worker_([this] { run(); }) {}

ImageLoader::~ImageLoader() {
    {
        // Queued paths are dropped; a decode under way is finished before the join returns.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

ImageLoader::Stamp ImageLoader::stamp_of(const std::string& path) {
    std::error_code ec;
    Stamp stamp;
    stamp.written = std::filesystem::last_write_time(path, ec);
    // A missing file gives an empty stamp, equal to the one stored when it failed, so it is not
    // retried until it appears.
    if (ec) return {};
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    stamp.exists = true;
    return stamp;
}

const render::Image* ImageLoader::get(const std::string& path) {
    // Looked at outside the lock: the worker holds it only briefly, but a file system may not.
    const Stamp now = stamp_of(path);
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path);
    // A Loading entry is left alone, which keeps a path from being queued twice. Resetting the
    // entry invalidates an image pointer returned earlier for this path.
    if (it == entries_.end() || (it->second->state != State::Loading && it->second->stamp != now)) {
        if (it == entries_.end()) it = entries_.emplace(path, std::make_unique<Entry>()).first;
        *it->second = Entry{};
        queue_.push_back(path);
        wake_.notify_one();
        return nullptr;
    }
    return it->second->state == State::Ready ? &it->second->image : nullptr;
}

glm::vec2 ImageLoader::size(const std::string& path) {
    const render::Image* image = get(path);
    return image ? glm::vec2(float(image->width), float(image->height)) : glm::vec2(0.0f);
}

bool ImageLoader::take_finished() {
    std::lock_guard lock(mutex_);
    bool f = finished_;
    finished_ = false;
    return f;
}

void ImageLoader::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void ImageLoader::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        std::string path = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        render::Image image;
        std::string error;
        // Taken before reading: if the file changes meanwhile, the stored stamp is already out of
        // date and the next get loads it again.
        const Stamp stamp = stamp_of(path);
        try {
            std::string bytes = read_file(path, {.limit = kImageFileLimit});
            image = render::decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "it as an image");
        } catch (const FileError& e) {
            error = e.what();
        } catch (const Fatal& e) {
            error = e.what();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty() && (image.width > max_side || image.height > max_side)) {
            error = std::to_string(image.width) + " by " + std::to_string(image.height) + " pixels is too large to show";
        }
        if (!error.empty()) log::warn("Cannot show the image \"" + path + "\": " + error);
        lock.lock();
        // Entries are not erased, so the one that get made for this path is still here.
        Entry& entry = *entries_[path];
        entry.stamp = stamp;
        if (error.empty() && image.width > 0 && image.height > 0) {
            entry.image = std::move(image);
            entry.state = State::Ready;
        } else {
            entry.state = State::Failed;
        }
        finished_ = true;
        busy_ = false;
        // The queue may have grown during the decode, so waiters are woken only when nothing is
        // left.
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace brennic::ui
