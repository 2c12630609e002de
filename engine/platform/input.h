#pragma once
// Keyboard and mouse input: the raw state of one frame (InputState) and action maps that bind
// physical keys, key chords and mouse buttons to the values of an action type (ActionMap).
//
// In an app, add_action_map<A>(app) declares a map type and the app does the rest: the InputState
// resource is fed by the window (or, headless, by presses injected between frames) and begins a
// new frame at each frame's end; every ActionMap<A> (the resource and the components) is refreshed
// before PreUpdate's systems, and each fixed step is bracketed with begin_fixed_step() and
// end_fixed_step().
#include <SDL_events.h>
#include <SDL_scancode.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/app.h"
#include "engine/ecs/query.h"

namespace brennic::platform {

enum class MouseButton : uint8_t { Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

// One physical key (an SDL scancode: the key's position, whatever the layout) or mouse button.
struct InputKey {
    enum class Device : uint8_t { Keyboard, Mouse };
    Device device = Device::Keyboard;
    uint16_t code = 0;

    static constexpr InputKey key(SDL_Scancode s) { return {Device::Keyboard, uint16_t(s)}; }
    static constexpr InputKey mouse(MouseButton b) { return {Device::Mouse, uint16_t(b)}; }
    bool operator==(const InputKey&) const = default;
};

// What can be bound to an action: one key, one mouse button, or a chord of keys held together.
// Two inputs are equal when they are the same key, the same button, or the same chord of the same
// keys in the same order.
struct UserInput {
    static constexpr size_t max_chord = 4;
    enum class Kind : uint8_t { Single, Chord };
    Kind kind = Kind::Single;
    uint8_t count = 0;
    std::array<InputKey, max_chord> keys{};

    static UserInput key(SDL_Scancode s) { return single(InputKey::key(s)); }
    static UserInput mouse(MouseButton b) { return single(InputKey::mouse(b)); }
    static UserInput single(InputKey k) {
        UserInput u;
        u.count = 1;
        u.keys[0] = k;
        return u;
    }
    // At most max_chord keys; extra keys are ignored.
    static UserInput chord(std::initializer_list<SDL_Scancode> scancodes) {
        UserInput u;
        u.kind = Kind::Chord;
        for (SDL_Scancode s : scancodes) {
            if (u.count < max_chord) u.keys[u.count++] = InputKey::key(s);
        }
        return u;
    }
    std::span<const InputKey> key_list() const { return {keys.data(), count}; }
    bool operator==(const UserInput& o) const {
        if (kind != o.kind || count != o.count) return false;
        for (uint8_t i = 0; i < count; ++i) {
            if (!(keys[i] == o.keys[i])) return false;
        }
        return true;
    }
};

// The keyboard and mouse as seen in one frame. Fed from SDL events, or directly by tests.
class InputState {
public:
    // Starts a new frame: forgets which keys went down or up during the last one and its text.
    void begin_frame();
    void press(InputKey key);
    void release(InputKey key);
    void press(SDL_Scancode s) { press(InputKey::key(s)); }
    void release(SDL_Scancode s) { release(InputKey::key(s)); }
    // Releases everything (e.g. when the window loses focus).
    void release_all();

    // Down now, or went down during this frame (a tap shorter than a frame still counts once).
    bool active(InputKey key) const;
    bool held(InputKey key) const;
    bool went_down(InputKey key) const;

    void set_cursor(std::optional<glm::vec2> logical_position) { cursor_ = logical_position; }
    // The cursor in logical pixels from the window's top-left corner; empty outside the window.
    std::optional<glm::vec2> cursor_position() const { return cursor_; }
    void add_text(const char* utf8) { text_ += utf8; }
    // Text typed during this frame (UTF-8), as the keyboard layout produced it.
    const std::string& text() const { return text_; }
    // Text being composed with an input method and not yet committed (empty when none), with the
    // cursor's position in it in code points. It lasts until the input method changes it.
    void set_composition(std::string text, int cursor) {
        composition_ = std::move(text);
        composition_cursor_ = cursor;
    }
    const std::string& composition() const { return composition_; }
    int composition_cursor() const { return composition_cursor_; }

    // Applies one SDL keyboard, mouse or text event; returns whether it was one of those.
    bool handle_event(const SDL_Event& event);

private:
    static size_t index(InputKey key) { return key.device == InputKey::Device::Mouse ? 512 + (key.code & 15) : key.code & 511; }
    std::bitset<528> held_;
    std::bitset<528> went_down_;
    std::optional<glm::vec2> cursor_;
    std::string text_;
    std::string composition_;
    int composition_cursor_ = 0;
};

// Per-action state of one frame.
struct ActionState {
    bool pressed = false;
    bool just_pressed = false;
    bool just_released = false;
};

// Binds inputs to actions of type A (any type with ==: enumerations, or values with a payload) and
// keeps each action's pressed / just pressed / just released / disabled state.
//
// Frame rule: update() runs once per frame before the game's systems. In a map's first update, an
// input held since before the map existed counts as pressed but not as just pressed. A chord that is complete
// (all its keys down) suppresses, in that frame, every binding whose keys are all part of it
// (Ctrl+Escape does not also count as Escape).
//
// Fixed-step rule: between begin_fixed_step() and end_fixed_step() the queries answer for the fixed
// step: a press seen in any frame since the last completed step counts as just pressed (and as
// pressed) in the next step only, so no press is lost in a frame without a step and none is counted
// twice in a frame with two. Releases are buffered the same way.
template <class A>
class ActionMap {
public:
    // Adds a binding; a binding the action already has is ignored.
    ActionMap& insert(const A& action, const UserInput& input) {
        Entry& e = entry(action);
        for (const Slot& s : e.slots) {
            if (s.input == input) return *this;
        }
        e.slots.push_back({input, false});
        return *this;
    }
    ActionMap& insert(const A& action, SDL_Scancode key) { return insert(action, UserInput::key(key)); }
    ActionMap& insert(const A& action, MouseButton button) { return insert(action, UserInput::mouse(button)); }

    // Actions with at least one binding, in the order they were first bound.
    size_t action_count() const { return entries_.size(); }
    std::vector<UserInput> inputs(const A& action) const {
        std::vector<UserInput> out;
        if (const Entry* e = find(action)) {
            for (const Slot& s : e->slots) out.push_back(s.input);
        }
        return out;
    }

    void update(const InputState& input) {
        for (Entry& e : entries_) {
            for (Slot& s : e.slots) {
                s.complete = true;
                for (const InputKey& k : s.input.key_list()) s.complete = s.complete && input.active(k);
            }
        }
        for (Entry& e : entries_) {
            bool now = false;
            bool went_down = false;
            for (const Slot& s : e.slots) {
                if (s.complete && !suppressed(s)) {
                    now = true;
                    for (const InputKey& k : s.input.key_list()) went_down = went_down || input.went_down(k);
                }
            }
            // A press made while the action is disabled is dropped, not kept for later.
            const bool off = e.disabled || disabled_all_;
            // A new map (a body spawned while a key is down) does not take a key held since before
            // it existed for a fresh press: the Escape that left one body must not act on the next.
            const bool fresh = primed_ || went_down;
            e.frame.just_pressed = now && !e.frame.pressed && !off && fresh;
            e.frame.just_released = !now && e.frame.pressed;
            e.frame.pressed = now;
            e.pending_press = e.pending_press || e.frame.just_pressed;
            e.pending_release = e.pending_release || e.frame.just_released;
        }
        primed_ = true;
    }

    void begin_fixed_step() { in_fixed_step_ = true; }
    // The step has consumed the buffered presses and releases.
    void end_fixed_step() {
        for (Entry& e : entries_) e.pending_press = e.pending_release = false;
        in_fixed_step_ = false;
    }
    bool in_fixed_step() const { return in_fixed_step_; }

    // The state as seen now (in a fixed step: the step's view). A disabled action is not pressed.
    ActionState state(const A& action) const {
        const Entry* e = find(action);
        if (!e || e->disabled || disabled_all_) return {};
        if (!in_fixed_step_) return e->frame;
        return {e->frame.pressed || e->pending_press, e->pending_press, e->pending_release};
    }
    bool pressed(const A& action) const { return state(action).pressed; }
    bool just_pressed(const A& action) const { return state(action).just_pressed; }
    bool just_released(const A& action) const { return state(action).just_released; }
    bool disabled(const A& action) const {
        const Entry* e = find(action);
        return disabled_all_ || (e && e->disabled);
    }

    // Disabling drops the presses buffered for the next fixed step.
    void disable(const A& action) {
        Entry& e = entry(action);
        e.disabled = true;
        e.frame.just_pressed = e.pending_press = false;
    }
    void enable(const A& action) { entry(action).disabled = false; }
    void disable_all() {
        disabled_all_ = true;
        for (Entry& e : entries_) e.frame.just_pressed = e.pending_press = false;
    }
    void enable_all() { disabled_all_ = false; }

private:
    struct Slot {
        UserInput input;
        bool complete;
    };
    struct Entry {
        A action;
        std::vector<Slot> slots;
        ActionState frame{};
        bool pending_press = false;
        bool pending_release = false;
        bool disabled = false;
    };

    Entry* find_mut(const A& action) {
        for (Entry& e : entries_) {
            if (e.action == action) return &e;
        }
        return nullptr;
    }
    const Entry* find(const A& action) const {
        for (const Entry& e : entries_) {
            if (e.action == action) return &e;
        }
        return nullptr;
    }
    Entry& entry(const A& action) {
        if (Entry* e = find_mut(action)) return *e;
        entries_.push_back(Entry{action, {}});
        return entries_.back();
    }

    static bool contains_all(const UserInput& big, const UserInput& small) {
        for (const InputKey& k : small.key_list()) {
            bool found = false;
            for (const InputKey& b : big.key_list()) found = found || b == k;
            if (!found) return false;
        }
        return true;
    }
    // A complete binding is suppressed by a complete chord of more keys that holds all of its keys.
    bool suppressed(const Slot& slot) const {
        for (const Entry& e : entries_) {
            for (const Slot& s : e.slots) {
                if (s.complete && s.input.count > slot.input.count && contains_all(s.input, slot.input)) return true;
            }
        }
        return false;
    }

    std::vector<Entry> entries_;
    bool in_fixed_step_ = false;
    bool disabled_all_ = false;
    bool primed_ = false;  // updated at least once
};

// ---- wiring into the app

namespace detail {
template <class A>
struct ActionMapDeclared {};
struct InputDeclared {};
}  // namespace detail

// Inserts the InputState resource and begins its next frame at each frame's end (once per app).
void add_input(ecs::App& app);

// Declares ActionMap<A>: the app refreshes the resource ActionMap<A> (when present) and every entity's
// ActionMap<A> component before PreUpdate's systems, and brackets each fixed step for them. Game code
// only inserts its maps. Calling it again for the same A does nothing.
template <class A>
void add_action_map(ecs::App& app) {
    add_input(app);
    if (app.world().contains_resource<detail::ActionMapDeclared<A>>()) return;
    app.world().init_resource<detail::ActionMapDeclared<A>>();
    auto each = [](ecs::World& w, auto&& f) {
        if (auto* m = w.try_resource_mut<ActionMap<A>>()) f(*m);
        w.query<ActionMap<A>&>().each(f);
    };
    app.add_hook(ecs::Hook::PreUpdate, [each](ecs::World& w) {
        const InputState& input = w.resource<InputState>();
        each(w, [&](ActionMap<A>& m) { m.update(input); });
    });
    app.add_hook(ecs::Hook::FixedStepBegin,
                 [each](ecs::World& w) { each(w, [](ActionMap<A>& m) { m.begin_fixed_step(); }); });
    app.add_hook(ecs::Hook::FixedStepEnd,
                 [each](ecs::World& w) { each(w, [](ActionMap<A>& m) { m.end_fixed_step(); }); });
}

}  // namespace brennic::platform
