/*
 * Folds SDL events into the state of one frame. Events set held_ and went_down_, action maps read
 * them before PreUpdate's systems, and the FrameEnd hook then clears what belongs to that frame
 * alone. Held keys, the cursor and a composition carry over.
 */
#include "engine/platform/input.h"

namespace brennic::platform {

void InputState::begin_frame() {
    went_down_.reset();
    text_.clear();
}

void InputState::press(InputKey key) {
    size_t i = index(key);
    // Only a key that was up gives a new edge. Press and release within one frame leave held_
    // false but went_down_ true, so active() still reports the tap until begin_frame().
    if (!held_[i]) went_down_[i] = true;
    held_[i] = true;
}

void InputState::release(InputKey key) { held_[index(key)] = false; }

// Leaves went_down_ alone, so a press from earlier in this frame still counts.
void InputState::release_all() { held_.reset(); }

bool InputState::active(InputKey key) const {
    size_t i = index(key);
    return held_[i] || went_down_[i];
}

bool InputState::held(InputKey key) const { return held_[index(key)]; }

bool InputState::went_down(InputKey key) const { return went_down_[index(key)]; }

bool InputState::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            // Auto-repeat is not a new press.
            if (!event.key.repeat) press(event.key.keysym.scancode);
            return true;
        case SDL_KEYUP:
            release(event.key.keysym.scancode);
            return true;
        case SDL_MOUSEBUTTONDOWN:
            press(InputKey::mouse(MouseButton(event.button.button)));
            set_cursor(glm::vec2(float(event.button.x), float(event.button.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            release(InputKey::mouse(MouseButton(event.button.button)));
            return true;
        case SDL_MOUSEMOTION:
            // SDL reports window coordinates, which are logical pixels on scaled displays.
            set_cursor(glm::vec2(float(event.motion.x), float(event.motion.y)));
            return true;
        case SDL_TEXTINPUT:
            add_text(event.text.text);
            // The composition has become committed text; keeping it would show it twice.
            composition_.clear();
            return true;
        case SDL_TEXTEDITING:
            set_composition(event.edit.text, event.edit.start);
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                set_cursor(std::nullopt);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window has focus would otherwise stay down.
                release_all();
            }
            // False even for the two cases used above: the result covers keyboard, mouse and text
            // events only.
            return false;
        default:
            return false;
    }
}

void add_input(ecs::App& app) {
    ecs::World& w = app.world();
    // Each action map type calls this, so the marker keeps the hook from being added again.
    if (w.contains_resource<detail::InputDeclared>()) return;
    w.init_resource<detail::InputDeclared>();
    w.init_resource<InputState>();
    // At the end, so presses injected between frames (headless) reach the next frame's refresh.
    app.add_hook(ecs::Hook::FrameEnd, [](ecs::World& world) { world.resource_mut<InputState>().begin_frame(); });
}

}  // namespace brennic::platform
