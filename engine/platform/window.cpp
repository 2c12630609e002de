/*
 * Opens an SDL window that Vulkan can draw to and turns SDL's event queue into input, close and
 * resize state. add_window_events ties it to an ecs App: a system in First polls the events,
 * requests an exit once a close was asked for, and keeps the PrimaryWindow resource up to date.
 * The close flag stays set, while take_resized clears its flag on reading.
 */
#include "engine/platform/window.h"

#include <SDL.h>
#include <SDL_vulkan.h>

#include "engine/ecs/app.h"
#include "engine/platform/exit_signal.h"
#include "engine/platform/input.h"
#include "core/fatal.h"

namespace brennic::platform {

Window::Window(const WindowSettings& settings) : settings_(settings) {
    // SDL reads this hint while it initialises, so it must be set first; otherwise SDL could
    // install its own handlers for SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    install_exit_signal_handlers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw Fatal(std::string("Cannot open the window: ") + SDL_GetError());
    }
    uint32_t flags = SDL_WINDOW_VULKAN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
    int y = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
    int w = int(settings.width), h = int(settings.height);
    if (settings.mode == WindowMode::BorderlessFullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        SDL_DisplayMode mode;
        // If the query fails, the width and height from the settings stay in use.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            w = mode.w;
            h = mode.h;
        }
    }
    window_ = SDL_CreateWindow(settings.title.c_str(), x, y, w, h, flags);
    if (!window_) {
        // The text is copied first because shutting down the subsystem may change SDL's error. A
        // constructor that throws gets no destructor call, so the subsystem is released here.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Fatal("Cannot open the window: " + error);
    }
}

Window::~Window() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::poll_events(InputState& input) {
    input.begin_frame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            close_requested_ = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(window_)) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: close_requested_ = true; break;
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: resized_ = true; break;
                default: break;
            }
        }
        // Window events are passed on as well, so InputState learns of lost focus and releases
        // held keys.
        input.handle_event(event);
    }
}

bool Window::close_requested() const { return close_requested_; }

bool Window::take_resized() {
    // Several resizes between two calls merge into one true.
    bool r = resized_;
    resized_ = false;
    return r;
}

glm::uvec2 Window::logical_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {uint32_t(w), uint32_t(h)};
}

glm::uvec2 Window::physical_size() const {
    int w = 0, h = 0;
    SDL_Vulkan_GetDrawableSize(window_, &w, &h);
    return {uint32_t(w), uint32_t(h)};
}

float Window::scale_factor() const {
    glm::uvec2 logical = logical_size();
    glm::uvec2 physical = physical_size();
    // Avoids dividing by zero. Otherwise 2560 pixels over a logical width of 1280 give 2.0.
    if (logical.x == 0) return 1.0f;
    return float(physical.x) / float(logical.x);
}

void Window::set_size(uint32_t width, uint32_t height) {
    SDL_SetWindowSize(window_, int(width), int(height));
}

void add_window_events(ecs::App& app, Window& window) {
    add_input(app);
    add_exit_signals(app);
    app.insert_resource(PrimaryWindow{window.physical_size(), window.scale_factor()});
    // The system keeps a reference to the window, so the window must outlive every update of the
    // app.
    app.add_system(
        ecs::Schedule::First,
        [&window](ecs::Ctx& c) {
            window.poll_events(c.res_mut<InputState>());
            if (window.close_requested()) c.request_exit();
            // Written only when it differs, so readers can watch it for changes.
            const PrimaryWindow now{window.physical_size(), window.scale_factor()};
            if (!(c.res<PrimaryWindow>() == now)) c.res_mut<PrimaryWindow>() = now;
        },
        "window events");
}

}  // namespace brennic::platform
