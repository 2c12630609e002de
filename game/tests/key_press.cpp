#include "game/tests/key_press.h"

#include <chrono>
#include <thread>

// Xlib's macros (None, Status, ...) stay inside this file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brennic::game::testing {

namespace {

// The window called `title` among the root's children and their children (a window manager may
// wrap it in a frame).
Window find_window(Display* d, Window parent, const std::string& title, int depth) {
    Window root_return = 0, parent_return = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (!found && depth > 0) found = find_window(d, children[i], title, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

void send(Display* d, Window w, int type, unsigned keycode) {
    XKeyEvent e{};
    e.type = type;
    e.display = d;
    e.window = w;
    e.root = DefaultRootWindow(d);
    e.subwindow = 0;
    e.time = CurrentTime;
    e.x = e.y = e.x_root = e.y_root = 1;
    e.state = 0;
    e.keycode = keycode;
    e.same_screen = True;
    XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XFlush(d);
}

// A refused focus or a window gone meanwhile is no reason to end the test program.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool press_key(const std::string& display, const std::string& title, const std::string& key) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XErrorHandler previous = XSetErrorHandler(ignore_errors);
    const Window w = find_window(d, DefaultRootWindow(d), title, 2);
    const KeySym sym = XStringToKeysym(key.c_str());
    const unsigned keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (w && keycode) {
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        XSync(d, False);
        send(d, w, KeyPress, keycode);
        // Held across a few frames, as a hand would.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        send(d, w, KeyRelease, keycode);
        XSync(d, False);
    }
    XCloseDisplay(d);
    XSetErrorHandler(previous);
    return w && keycode;
}

}  // namespace brennic::game::testing
