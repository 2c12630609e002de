/*
 * Builds the SVG text of Giant plants and room backgrounds. Both kinds go through one helper that
 * wraps a single path in a filled, transformed group, and differ in their transform and in where
 * the outline comes from. The helper inserts its arguments unchanged, so an outline from outside
 * must be escaped first.
 */
#include "game/cast/actors/svg_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/cast/actors/actors.h"

namespace brennic::game {

const std::string_view kPlantOutline =
    "m 0.65297,0.00007 c 0.1041,-0.002 0.19978,0.0569 0.2453,0.15056 l 0.004,0.01 c 0.0577,0.13173 9.5e-4,0.28552 -0.12844,0.34821 l 6.3e-4,1.3e-4 c -0.12702,0.0618 -0.22221,0.33327 -0.24064,0.48034 0.002,0.0312 0.16336,0.004 0.16844,-0.0517 0.007,-0.0769 0.0751,-0.13343 0.15193,-0.1264 0.0769,0.007 0.13342,0.0751 0.12639,0.15193 -0.007,0.0769 -0.0751,0.13343 -0.15193,0.1264 -0.1375,-0.0126 -0.21876,-0.0641 -0.31245,0.0444 -0.0274,0.0318 -0.029,0.0821 -0.0212,0.13568 0.008,0.0536 0.1088,0.0686 0.16642,0.27455 0.0576,0.20596 -0.0516,1.02384 -0.0516,1.02384 0,0 0.0879,-1.12913 -0.15638,-1.15058 -0.28063,-0.0247 -0.11003,0.77633 -0.11003,0.77633 0,0 -0.17076,-0.50159 -0.12536,-0.65794 0.0454,-0.15634 0.11803,-0.15151 0.1354,-0.26682 0.0174,-0.11531 -0.0749,-0.56058 -0.21386,-0.54883 l 1.3e-4,-1.3e-4 c -6.2e-4,5e-5 -9.4e-4,10e-5 -0.002,1.3e-4 -0.0767,-6.2e-4 -0.1384,-0.0631 -0.1384,-0.13978 l 1.4e-4,-0.006 c 0.003,-0.0766 0.067,-0.1366 0.14359,-0.13445 0.0756,0.002 0.13579,0.0643 0.13568,0.13991 l 1.4e-4,-1.4e-4 c 0.006,0.068 0.0359,0.41136 0.16708,0.41646 0.046,-0.17522 0.0353,-0.47807 -0.0296,-0.61151 l 3.1e-4,1.4e-4 c -9.4e-4,-0.002 -0.002,-0.003 -0.003,-0.005 -0.0618,-0.1332 -0.005,-0.29126 0.12803,-0.35422 0.0345,-0.0164 0.0721,-0.0251 0.11016,-0.0258 z";

namespace {

const char* const kOpen = "<svg width=\"1mm\" height=\"2.6mm\" viewBox=\"0 0 1 2.6\"><g fill=\"";

// Works one character at a time, so the & of an entity it has just written is not escaped again:
// a"b becomes a&quot;b.
std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string document(const render::Srgba& colour, std::string_view transform, std::string_view d) {
    std::string s = kOpen;
    s += colour_text(colour);
    s += "\" transform=\"";
    s += transform;
    s += "\"><path d=\"";
    s += d;
    s += "\" /></g></svg>";
    return s;
}

}  // namespace

// Alpha is left out. A channel of 0.5 gives 128, written 80; 1.0 gives 256, which is limited to
// 255, written ff.
std::string colour_text(const render::Srgba& c) {
    auto channel = [](float v) {
        const float scaled = v * 256.0f;
        // Written as a negated test because comparisons with NaN are false; converting NaN to int
        // would be undefined.
        if (!(scaled > 0.0f)) return 0;  // NaN and negatives
        return int(std::min(255.0f, std::trunc(scaled)));
    };
    static const char* hex = "0123456789abcdef";
    std::string out = "#";
    for (float v : {c.r, c.g, c.b}) {
        const int n = channel(v);
        out += hex[n >> 4];
        out += hex[n & 15];
    }
    return out;
}

std::string float_text(float v) {
    char buf[64];
    // to_chars ignores the locale, so the decimal mark is a point, as SVG needs. The buffer has
    // room for the longest float in this form.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

PlantScale giant_plant_scale(uint32_t seed) {
    const uint32_t a = seed_hash(seed);
    // The scale runs from 0.7 to 1.54375 in steps of 1/64: a remainder of 32 gives 1.2. A negative
    // horizontal scale mirrors the plant.
    const float vertical = 0.7f + float(a % 55) * 0.015625f;
    return {(seed & 2) ? -vertical : vertical, vertical};
}

std::string plant_document(const render::Srgba& colour, float horizontal, float vertical) {
    const std::string transform =
        "scale(" + float_text(horizontal) + "," + float_text(vertical) + ") translate(-0.5,-1.3)";
    return document(colour, transform, kPlantOutline);
}

std::string background_document(const render::Srgba& colour, std::string_view outline) {
    return document(colour, "translate(-0.5,-1.3)", escape(outline));
}

}  // namespace brennic::game
