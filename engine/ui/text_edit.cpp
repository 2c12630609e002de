/*
 * Each insertion, deletion or step first calls clamp, then works on whole UTF-8 characters by
 * passing over continuation bytes, so the caret stays on a character boundary. The text and caret
 * belong to the caller and are changed in place.
 */
#include "engine/ui/text_edit.h"

namespace brennic::ui {

namespace {

bool continuation(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

}  // namespace

void LineEdit::clamp() {
    if (caret > value.size()) caret = uint32_t(value.size());
    while (caret > 0 && caret < value.size() && continuation(value[caret])) --caret;
}

void LineEdit::insert(std::string_view text) {
    clamp();
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Skipping the CR leaves the LF to give the space, so "a\r\nb" becomes "a b" while a lone
        // CR still gives one.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // one space for CR LF
        if (c == '\n' || c == '\r' || c == '\t') {
            // The unsigned cast below keeps bytes from 0x80 up, which a signed char would make
            // negative.
            clean.push_back(' ');
        } else if (uint8_t(c) >= 0x20 && c != 0x7F) {
            clean.push_back(c);
        }
    }
    value.insert(caret, clean);
    caret += uint32_t(clean.size());
}

void LineEdit::backspace() {
    clamp();
    if (caret == 0) return;
    uint32_t start = caret - 1;
    while (start > 0 && continuation(value[start])) --start;
    value.erase(start, caret - start);
    caret = start;
}

void LineEdit::left() {
    clamp();
    if (caret == 0) return;
    --caret;
    while (caret > 0 && continuation(value[caret])) --caret;
}

void LineEdit::right() {
    clamp();
    if (caret >= value.size()) return;
    ++caret;
    while (caret < value.size() && continuation(value[caret])) ++caret;
}

}  // namespace brennic::ui
