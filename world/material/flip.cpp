/*
 * Reads and writes tile flips as text, both bare and wrapped in the stored form. Flip::parse does
 * the reading and reports problems as a message, which the decoder turns into a reader error on
 * the text value. Both writers name the single flags in the order H, V, D, so "HV" is accepted on
 * input but comes back as "H | V".
 */
#include "world/material/flip.h"

namespace brennic {

namespace {
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Leaves out untouched when it fails, and takes digits of either case.
bool hex_value(std::string_view digits, uint64_t& out) {
    if (digits.empty()) return false;
    uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Tested before the shift: a larger v would lose its top four bits and wrap to a small
        // number that looks valid.
        if (v > (UINT64_MAX >> 4)) return false;
        v = v << 4 | static_cast<uint64_t>(d);
    }
    out = v;
    return true;
}
}  // namespace

// Sets out only on success. "H | 0x4" gives 1 | 4 = 5, the same as "H | D".
std::string Flip::parse(std::string_view text, Flip& out) {
    uint64_t bits = 0;
    if (trim(text).empty()) {
        out = Flip{};
        return {};
    }
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        const std::string_view item =
            trim(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        // Catches a doubled, leading or trailing bar: in "H|" the second item starts at the end of
        // the text and is empty.
        if (item.empty()) return "empty flag in flip \"" + std::string(text) + "\"";
        if (item == "H") bits |= kH;
        else if (item == "V") bits |= kV;
        else if (item == "D") bits |= kD;
        else if (item == "HV") bits |= kH | kV;
        else if (item.size() > 2 && item[0] == '0' && item[1] == 'x') {
            uint64_t v = 0;
            if (!hex_value(item.substr(2), v)) return "invalid flip number \"" + std::string(item) + "\"";
            bits |= v;
        } else {
            return "unknown flip flag \"" + std::string(item) + "\"";
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    // bits is 64 wide so that this test sees the whole number; narrowed first, 0x101 would pass as
    // H.
    if (bits > kAll) return "flip \"" + std::string(text) + "\" sets bits beyond H | V | D";
    out = Flip{static_cast<uint8_t>(bits)};
    return {};
}

std::string Flip::to_string() const {
    if (bits == 0) return "Flip(0x0)";
    std::string out = "Flip(";
    bool first = true;
    auto add = [&](const char* name) {
        if (!first) out += " | ";
        out += name;
        first = false;
    };
    if (bits & kH) add("H");
    if (bits & kV) add("V");
    if (bits & kD) add("D");
    out += ")";
    return out;
}

namespace ron {

Flip Codec<Flip>::decode(const Value& v, const Ctx&) {
    const Value* text = nullptr;
    if (v.kind() == Value::Kind::String) {
        text = &v;
    } else if (v.kind() == Value::Kind::Tuple && (v.text().empty() || v.text() == "Flip")) {
        // The wrapped form must hold exactly one string; the tuple's name may be left out.
        if (v.elements().size() != 1) throw invalid_length(v, v.elements().size(), "tuple struct Flip with 1 element");
        text = &v.elements()[0];
        if (text->kind() != Value::Kind::String) throw invalid_type(*text, "a string of flip flags");
    } else {
        throw invalid_type(v, "a Flip");
    }
    Flip f;
    const std::string err = Flip::parse(text->text(), f);
    if (!err.empty()) throw custom(*text, err);
    return f;
}

// The empty set is written as an empty string, which parse reads back as no flags.
Value Codec<Flip>::encode(const Flip& f) {
    std::string names;
    auto add = [&](const char* name) {
        if (!names.empty()) names += " | ";
        names += name;
    };
    if (f.bits & Flip::kH) add("H");
    if (f.bits & Flip::kV) add("V");
    if (f.bits & Flip::kD) add("D");
    return Value::tuple({Value::string(names)}, "Flip");
}

}  // namespace ron
}  // namespace brennic
