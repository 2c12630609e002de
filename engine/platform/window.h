#pragma once
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace brennic::ecs {
class App;
}

namespace brennic::platform {

// Presentation timing of the window.
enum class PresentMode {
    AutoVsync,    // relaxed FIFO when available, else FIFO
    AutoNoVsync,  // immediate when available, else mailbox, else FIFO
};

class InputState;

enum class WindowMode {
    BorderlessFullscreen,  // the whole primary monitor, at its current resolution
    Windowed,
};

struct WindowSettings {
    std::string title;
    WindowMode mode = WindowMode::Windowed;
    PresentMode present_mode = PresentMode::AutoVsync;
    uint32_t width = 1280;  // windowed size in logical pixels
    uint32_t height = 720;
};

// The one window, through SDL2, ready for a Vulkan surface. Creating it starts SDL's video
// subsystem; SDL's own signal handlers are replaced by ours (install_exit_signal_handlers), so
// that in an app (add_window_events) SIGINT and SIGTERM become the same exit request as closing
// the window.
class Window {
public:
    // Throws brennic::Fatal when no window can be created (no display).
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    const WindowSettings& settings() const { return settings_; }

    // Pumps the SDL events of this frame into input (which starts a new frame) and the window state.
    void poll_events(InputState& input);
    // The window was closed or the session asked to quit.
    bool close_requested() const;
    void request_close() { close_requested_ = true; }
    // Whether the size changed since the last call.
    bool take_resized();

    glm::uvec2 logical_size() const;
    glm::uvec2 physical_size() const;
    // Physical pixels per logical pixel.
    float scale_factor() const;
    void set_size(uint32_t width, uint32_t height);

private:
    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    bool close_requested_ = false;
    bool resized_ = false;
};

// The window's size as the app's systems see it: a resource that add_window_events inserts and
// refreshes at the start of every frame.
struct PrimaryWindow {
    glm::uvec2 physical_size{0, 0};
    float scale_factor = 1.0f;  // physical pixels per logical pixel

    glm::vec2 logical_size() const { return glm::vec2(physical_size) / scale_factor; }
    friend bool operator==(const PrimaryWindow&, const PrimaryWindow&) = default;
};

// Pumps the window's events into the app's InputState at the start of every frame (Schedule::First)
// and turns a close into the app's one exit request (World::request_exit), as add_exit_signals does
// for SIGINT and SIGTERM (added here too). The window must outlive the app's frames.
void add_window_events(ecs::App& app, Window& window);

}  // namespace brennic::platform
