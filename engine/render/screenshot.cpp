/*
 * Carries screenshot requests from the world to the renderer and their outcomes back. At the end
 * of a frame, ScreenshotCapture gathers the requests that have no answer yet, captures the frame
 * once and records one answer per request in the mutex-guarded exchange. In First,
 * deliver_screenshots drains the exchange and queues a command per answer that fires the event and
 * removes the entity.
 */
#include "engine/render/screenshot.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/log.h"
#include "engine/render/renderer.h"

namespace brennic::render {

namespace fs = std::filesystem;

void ScreenshotExchange::attach_renderer() {
    std::lock_guard lock(mutex_);
    renderer_ = true;
}

bool ScreenshotExchange::renderer_attached() const {
    std::lock_guard lock(mutex_);
    return renderer_;
}

void ScreenshotExchange::answer(ecs::Entity entity, fs::path path, std::string error) {
    std::lock_guard lock(mutex_);
    answers_.push_back({entity, std::move(path), std::move(error)});
}

bool ScreenshotExchange::answered(ecs::Entity entity) const {
    std::lock_guard lock(mutex_);
    return std::any_of(answers_.begin(), answers_.end(), [&](const Answer& a) { return a.entity == entity; });
}

std::vector<ScreenshotExchange::Answer> ScreenshotExchange::take() {
    std::lock_guard lock(mutex_);
    // Reading and emptying happen under one lock, so an answer added from another thread lands
    // either in this batch or in the next, never in both.
    return std::exchange(answers_, {});
}

std::string save_image(const Image& image, const fs::path& path) {
    std::string extension = path.extension().string();
    // The cast to unsigned char matters because tolower is undefined for negative values. Only
    // this copy is lowered, so the error text below quotes the extension as given.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    if (extension != ".png") {
        return "cannot write pictures of the kind \"" + path.extension().string() + "\" (only .png)";
    }
    return write_png(image, path);
}

void deliver_screenshots(ecs::Ctx& c) {
    const auto* shots = c.try_res<Screenshots>();
    if (!shots) return;
    ScreenshotExchange& exchange = *shots->exchange;
    // Runs before take(), so these failures are delivered in this same call.
    if (!exchange.renderer_attached()) {
        c.query<ecs::Entity, const Screenshot&>().each([&](ecs::Entity e, const Screenshot& s) {
            if (!exchange.answered(e)) exchange.answer(e, s.path, std::string(kNoRendererError));
        });
    }
    for (ScreenshotExchange::Answer& a : exchange.take()) {
        if (a.error.empty()) log::debug("Screenshot saved to " + a.path.string());
        // The outcome first, so the entity's own observers still find it; then it goes.
        c.commands().queue([a = std::move(a)](ecs::World& w) {
            if (!w.alive(a.entity)) return;  // removed by someone else meanwhile
            w.trigger(ScreenshotSaved{a.path, a.error}, a.entity);
            // An observer of the event may already have despawned the entity, hence the second
            // check.
            if (w.alive(a.entity)) w.despawn_recursive(a.entity);
        });
    }
}

void ScreenshotPlugin::build(ecs::App& app) {
    // Returning here keeps the exchange that others may already share and avoids registering the
    // system twice.
    if (app.world().contains_resource<Screenshots>()) return;
    app.insert_resource(Screenshots{});
    // Removals are logged from the first frame on, so the frame that answers the first request
    // already shows it.
    app.world().track_removed<Screenshot>();
    app.add_system(ecs::Schedule::First, deliver_screenshots, "render::deliver_screenshots");
}

ScreenshotCapture::ScreenshotCapture(ecs::App& app) {
    app.add_plugin(ScreenshotPlugin{});
    exchange_ = app.world().resource<Screenshots>().exchange;
    exchange_->attach_renderer();
}

void ScreenshotCapture::end_frame(const ecs::World& world, Renderer& renderer) {
    std::vector<std::pair<ecs::Entity, fs::path>> wanted;
    world.query<ecs::Entity, const Screenshot&>().each([&](ecs::Entity e, const Screenshot& s) {
        if (!exchange_->answered(e)) wanted.emplace_back(e, s.path);
    });
    // The frame must end whether or not a picture is wanted; only a capturing end leaves an image
    // to take.
    renderer.end_frame(!wanted.empty());
    if (wanted.empty()) return;
    Image image = renderer.take_capture();
    // Alpha is the fourth byte of each RGBA pixel, so the loop visits bytes 3, 7, 11 and so on.
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    for (auto& [entity, path] : wanted) exchange_->answer(entity, path, save_image(image, path));
}

}  // namespace brennic::render
