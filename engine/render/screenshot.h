#pragma once
// Pictures of the window. An entity with a Screenshot asks for the next frame the renderer
// draws to be saved at a path. The render side (ScreenshotCapture, called by the render hook in
// place of Renderer::end_frame) captures that frame and writes the file atomically. Early in the
// next frame, in First, the request's entity gets a ScreenshotSaved event (its own observers
// first, then the global ones) and is then despawned, so systems see the removal of Screenshot
// in that frame and the next one.
//
// The render hook only reads the world, so its answers travel back through a shared
// ScreenshotExchange held by the Screenshots resource.
//
// An app without a renderer (headless runs, tests) never draws a frame: there every request
// is answered at once, in the next First, as failed with kNoRendererError, so nobody waits for
// a picture that will never come. A window that draws nothing (minimised) keeps its requests
// waiting until it draws again.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/app.h"
#include "engine/ecs/entity.h"
#include "engine/ecs/world.h"
#include "engine/render/image.h"

namespace brennic::render {

class Renderer;

// Asks for the next drawn frame of the window to be saved at `path`; the format follows the
// extension (".png").
struct Screenshot {
    std::filesystem::path path;
};

// The outcome of one request, triggered on its entity just before the entity goes.
struct ScreenshotSaved {
    std::filesystem::path path;
    std::string error;  // empty when the file was written
    bool ok() const { return error.empty(); }
};

inline constexpr std::string_view kNoRendererError = "no window is drawn, so there is no picture to save";

// Answers from the render side to the app. The render hook may run on another thread than the
// systems, so every call locks.
class ScreenshotExchange {
public:
    struct Answer {
        ecs::Entity entity;
        std::filesystem::path path;
        std::string error;
    };

    // A renderer draws this app's frames (set once by ScreenshotCapture).
    void attach_renderer();
    bool renderer_attached() const;
    // Records the outcome of the request on `entity`; an answered request is left alone until
    // the app has taken the answer and removed the entity.
    void answer(ecs::Entity entity, std::filesystem::path path, std::string error);
    bool answered(ecs::Entity entity) const;
    // The answers so far, oldest first; the exchange forgets them.
    std::vector<Answer> take();

private:
    mutable std::mutex mutex_;
    bool renderer_ = false;
    std::vector<Answer> answers_;
};

// The resource through which the app and its render hook share the exchange.
struct Screenshots {
    std::shared_ptr<ScreenshotExchange> exchange = std::make_shared<ScreenshotExchange>();
};

// Saves an image in the format of the path's extension (".png", any case) through the atomic
// writer: a failure keeps any old file and leaves no partial one. Returns "" on success, else
// the error.
std::string save_image(const Image& image, const std::filesystem::path& path);

// First: hands each answer to its request (ScreenshotSaved) and despawns it; without a renderer,
// first fails every waiting request.
void deliver_screenshots(ecs::Ctx& c);

// Inserts Screenshots and registers deliver_screenshots; adding it twice does nothing more.
struct ScreenshotPlugin {
    void build(ecs::App& app);
};

// The render side of one app: adds the plugin when it is missing and tells the exchange that a
// renderer draws the app's frames.
class ScreenshotCapture {
public:
    explicit ScreenshotCapture(ecs::App& app);
    // Ends the frame in place of renderer.end_frame(): when requests wait, the frame is captured
    // (made opaque: a window picture has no see-through parts) and saved once for each of them.
    void end_frame(const ecs::World& world, Renderer& renderer);

private:
    std::shared_ptr<ScreenshotExchange> exchange_;
};

}  // namespace brennic::render
