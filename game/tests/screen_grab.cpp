/*
 * Copies the root window of an X display into an RGBA image, pixel by pixel, using the colour
 * masks that the server's image carries. The result stays empty if the display does not open or
 * XGetImage returns null.
 */
#include "game/tests/screen_grab.h"

// Xlib's macros (None, Status, ...) stay inside this file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brennic::game::testing {

namespace {

// The byte of a pixel under a channel mask, scaled to 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    // With no bit set, the loop below would never find a lowest bit to stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long max = mask >> shift;
    // For mask 0xf800 the shift is 11 and max is 31, so a field value of 16 gives 16 * 255 / 31 =
    // 131, and 31 gives 255.
    return uint8_t(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

render::Image grab_screen(const std::string& display) {
    render::Image out;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return out;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes;
    XGetWindowAttributes(d, root, &attributes);
    if (XImage* image = XGetImage(d, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                                  ZPixmap)) {
        out = render::Image(uint32_t(attributes.width), uint32_t(attributes.height));
        for (uint32_t y = 0; y < out.height; ++y) {
            for (uint32_t x = 0; x < out.width; ++x) {
                const unsigned long p = XGetPixel(image, int(x), int(y));
                uint8_t* o = out.at(x, y);
                o[0] = channel(p, image->red_mask);
                o[1] = channel(p, image->green_mask);
                o[2] = channel(p, image->blue_mask);
                o[3] = 255;
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return out;
}

}  // namespace brennic::game::testing
