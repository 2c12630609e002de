/*
 * Turns SVG text into pixels and, separately, checks the syntax of path data. rasterise_svg parses
 * the document with librsvg, works out the picture size from the viewBox, draws through a Cairo
 * surface and converts the result to straight RGBA. valid_path_data walks the text with a
 * PathReader cursor, asking arguments() how many values each command takes; it draws nothing and
 * needs no library handle.
 */
#include "engine/render/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace brennic::render {

namespace {

// Callers may pass no error string, and then the message is dropped.
void set(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<Image> rasterise_svg(std::string_view document, float pixels_per_unit, std::string* error,
                                   uint32_t max_side) {
    GError* gerror = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(), &gerror);
    if (!handle) {
        set(error, gerror ? gerror->message : "unreadable SVG");
        if (gerror) g_error_free(gerror);
        return std::nullopt;
    }
    gboolean has_width, has_height, has_viewbox;
    RsvgLength width, height;
    RsvgRectangle viewbox;
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &width, &has_height, &height, &has_viewbox, &viewbox);
    // The comparisons are negated so that not-a-number fails them too.
    if (!has_viewbox || !(viewbox.width > 0) || !(viewbox.height > 0) || !(pixels_per_unit > 0)) {
        g_object_unref(handle);
        set(error, "SVG without a usable viewBox");
        return std::nullopt;
    }
    // The picture spans the viewBox's size to either side of user point (0, 0), so a drawing
    // centred there (as the game's documents are) is whole: the root does not clip its content.
    const double w = std::ceil(viewbox.width * pixels_per_unit);
    const double h = std::ceil(viewbox.height * pixels_per_unit);
    // Checked as doubles, before the casts to int, so a huge or not-a-number size is refused
    // rather than overflowing. A 10 by 10 viewBox at 2.5 pixels per unit gives w = h = 25 and a
    // picture of 50 by 50.
    if (!(w >= 1 && h >= 1 && 2 * w <= max_side && 2 * h <= max_side)) {
        g_object_unref(handle);
        set(error, "SVG picture size out of range");
        return std::nullopt;
    }
    const int iw = int(2 * w), ih = int(2 * h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
    cairo_t* cr = cairo_create(surface);
    // Places the viewBox so that user point (0, 0) falls on pixel (w, h), the centre. With a
    // viewBox of -50 -50 100 100 at scale 2, w is 200 and the port starts at 200 - 100 = 100; user
    // 0 lies 100 pixels further in, at 200 of 400.
    const RsvgRectangle port{w + viewbox.x * pixels_per_unit, h + viewbox.y * pixels_per_unit, w, h};
    const bool ok = rsvg_handle_render_document(handle, cr, &port, &gerror);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        set(error, gerror ? gerror->message : "SVG could not be drawn");
        if (gerror) g_error_free(gerror);
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    Image out{uint32_t(iw), uint32_t(ih)};
    // Rows may be padded, so the step between them comes from Cairo and not from the width.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < ih; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < iw; ++x) {
            // Cairo's native-endian premultiplied ARGB to straight RGBA.
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = out.at(uint32_t(x), uint32_t(y));
            // Undoes the premultiplication, with a / 2 added to round to nearest: c = 64 at a =
            // 128 gives (16320 + 64) / 128 = 128. Alpha 0 yields 0 instead of dividing by zero.
            auto un = [a](uint32_t c) { return uint8_t(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
            o[0] = un((p >> 16) & 0xff);
            o[1] = un((p >> 8) & 0xff);
            o[2] = un(p & 0xff);
            o[3] = uint8_t(a);
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace brennic::render

namespace brennic::render {

namespace {

// A cursor over the text: i is the next unread character. Each reader skips separators first and,
// when it finds no token, leaves i at the place where one was expected.
struct PathReader {
    std::string_view s;
    size_t i = 0;

    void skip() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == ',')) ++i;
    }
    bool at_end() {
        skip();
        return i >= s.size();
    }
    // Looks only at the first character to decide whether another group follows; a lone "-" passes
    // here and then fails in number().
    bool at_number() {
        skip();
        if (i >= s.size()) return false;
        const char c = s[i];
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    // Takes the longest number at the cursor, so numbers may touch: "1.5.5" reads as 1.5 and then
    // .5, and "1-2" as 1 and then -2. Digits on both sides of the dot are counted together, so
    // ".5" is a number and "." is not.
    bool number() {
        skip();
        size_t j = i;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        size_t digits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
        if (j < s.size() && s[j] == '.') {
            ++j;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
        }
        if (digits == 0) return false;
        if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
            size_t k = j + 1;
            if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
            size_t exp = 0;
            while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++exp;
            if (exp == 0) return false;
            j = k;
        }
        // strtod needs a terminated string, which a view does not promise, hence the copy.
        const double v = std::strtod(std::string(s.substr(i, j - i)).c_str(), nullptr);
        i = j;
        // A well-formed number can still overflow: "1e999" becomes infinity and is refused.
        return std::isfinite(v);
    }
    // Reads exactly one character, since arc flags may be written without separators: "0110" is
    // flag 0, flag 1, then the number 10.
    bool flag() {
        skip();
        if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
            ++i;
            return true;
        }
        return false;
    }
};

// The number of values in one group of the command, 0 for a close and -1 for an unknown letter.
// Setting bit 0x20 folds upper case to lower, so relative and absolute forms share a case.
int arguments(char command) {
    switch (command | 0x20) {
        case 'm': case 'l': case 't': return 2;
        case 'h': case 'v': return 1;
        case 'c': return 6;
        case 's': case 'q': return 4;
        case 'a': return 7;
        case 'z': return 0;
        default: return -1;
    }
}

}  // namespace

bool valid_path_data(std::string_view d) {
    PathReader r{d};
    bool first = true;
    while (!r.at_end()) {
        // at_end() has just skipped the separators and found a character, so this index is in
        // range.
        const char command = r.s[r.i++];
        const int n = arguments(command);
        if (n < 0 || (first && (command | 0x20) != 'm')) return false;
        first = false;
        // A close takes no values, so a number straight after it is read as a command and refused.
        if (n == 0) continue;
        // At least one group, then as many as follow.
        do {
            for (int k = 0; k < n; ++k) {
                // In an arc's seven values, the fourth and fifth are the flags.
                const bool is_flag = (command | 0x20) == 'a' && (k == 3 || k == 4);
                if (!(is_flag ? r.flag() : r.number())) return false;
            }
        } while (r.at_number());
    }
    // Still true when the text was empty or held only separators.
    return !first;
}

}  // namespace brennic::render
