#pragma once
// Editing of a single line of plain text at a caret (a byte offset on a code-point boundary).
// What is typed or pasted is kept as it is, marks and all: it is data, never markup.
#include <cstdint>
#include <string>
#include <string_view>

namespace brennic::ui {

struct LineEdit {
    std::string& value;
    uint32_t& caret;

    // Inserts at the caret and moves the caret after it. Line breaks and tabs become spaces (the
    // line is single) and other control characters are dropped.
    void insert(std::string_view text);
    void backspace();  // removes the character before the caret
    void left();
    void right();
    void home() { caret = 0; }
    void end() { caret = uint32_t(value.size()); }
    // Brings a caret from outside (or inside a character) to a valid place.
    void clamp();
};

}  // namespace brennic::ui
