#pragma once
// The text styles of the interface.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/ui/text.h"

namespace brennic::game {

// The interface's two font files as loaded by the text shaper (the shell loads them at start;
// headless runs keep these stand-in ids).
struct UiFonts {
    ui::FontId regular = 0;
    ui::FontId italic = 1;
};

// A style's font file (in the asset folder), size and weight.
struct FontFace {
    std::string_view file;
    float size = 0.0f;
    uint16_t weight = 700;
};

struct StandardFont {
    enum Style : uint8_t {
        Body,        // ordinary text
        Small,       // the debug panel (italic)
        Heading,     // text inputs of the panels
        BodyItalic,  // voiced text of the song, hint and prompt voices
        Large,       // the heads-up display
        Headline,    // the room information bar, the title voice
        Banner,      // the title word
    };
    static constexpr int kCount = 7;

    static constexpr std::string_view kRegularFile = "fonts/EBGaramond-VariableFont_wght.ttf";
    static constexpr std::string_view kItalicFile = "fonts/EBGaramond-Italic-VariableFont_wght.ttf";

    static constexpr bool italic(Style style) { return style == Small || style == BodyItalic; }

    // Every style is drawn bold; no size is below 12 px.
    static constexpr FontFace face(Style style) {
        constexpr float kSizes[kCount] = {28, 12, 36, 28, 40, 56, 160};
        const Style s = style < kCount ? style : Body;
        return {italic(s) ? kItalicFile : kRegularFile, std::max(kSizes[s], 12.0f), 700};
    }

    // The text font the interface draws a style with.
    static ui::TextFont font(Style style, const UiFonts& fonts) {
        const FontFace f = face(style);
        return {f.file == kItalicFile ? fonts.italic : fonts.regular, f.size, f.weight};
    }
    // A style by its index in the table above (what voiced text stores); out of range is Body.
    static ui::TextFont font(uint8_t style, const UiFonts& fonts) {
        return font(style < kCount ? static_cast<Style>(style) : Body, fonts);
    }
};

}  // namespace brennic::game
