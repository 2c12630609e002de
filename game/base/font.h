#pragma once
// The text styles of the interface.
#include <cstdint>
#include <string_view>

namespace brennic::game {

// A style's font file (in the asset folder), size and weight.
struct TextFont {
    std::string_view file;
    float size = 0.0f;
    uint16_t weight = 700;
};

struct StandardFont {
    enum Style : uint8_t {
        Body,     // ordinary text
        Small,    // the debug panel (italic)
        Heading,  // panel headings
        Italic,   // voiced text of the song, hint and prompt voices
        Large,    // the heads-up display
        Banner,   // the room information bar, the title voice
        Display,  // the title word
    };
    static constexpr int kCount = 7;

    static constexpr std::string_view kRegularFile = "fonts/EBGaramond-VariableFont_wght.ttf";
    static constexpr std::string_view kItalicFile = "fonts/EBGaramond-Italic-VariableFont_wght.ttf";

    // Every style is drawn bold.
    static constexpr TextFont font(Style style) {
        constexpr float kSizes[kCount] = {28, 12, 36, 28, 40, 56, 160};
        const bool italic = style == Small || style == Italic;
        return {italic ? kItalicFile : kRegularFile, kSizes[style], 700};
    }
};

}  // namespace brennic::game
