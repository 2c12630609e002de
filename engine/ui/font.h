#pragma once
// Font files through FreeType, shaped with HarfBuzz (the font's own kerning and ligatures; no
// feature is switched on or off). Weight 700 comes from the font's weight axis when it has one,
// else from emboldening the outline.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/text.h"

namespace brennic::ui {

// A rasterised glyph: coverage bytes, rows from the top; left and top place the bitmap relative to
// the pen on the baseline (top upwards).
struct GlyphBitmap {
    uint32_t width = 0, height = 0;
    int32_t left = 0, top = 0;
    std::vector<uint8_t> pixels;
};

class FontSystem final : public TextShaper {
public:
    // Relative font paths are looked up under asset_dir (the "assets" folder).
    explicit FontSystem(std::filesystem::path asset_dir);
    ~FontSystem() override;
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    // The same path always gives the same id. A file that cannot be read or parsed logs one line
    // and gives a font that measures as empty and draws nothing.
    FontId load(const std::string& path);
    bool valid(FontId font) const;
    bool has_weight_axis(FontId font) const;

    FontMetrics metrics(const TextFont& font) override;
    void shape(const TextFont& font, std::string_view text, std::vector<ShapedGlyph>& out) override;

    // Rasterises a glyph at a size in physical pixels. False when the font or glyph has nothing to draw.
    bool rasterise(FontId font, uint16_t weight, uint32_t pixel_size, uint32_t glyph, GlyphBitmap& out);

private:
    struct Face;
    Face* face(FontId font) const;

    std::filesystem::path asset_dir_;
    void* library_ = nullptr;  // FT_Library
    void* buffer_ = nullptr;   // hb_buffer_t
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<std::string, FontId> by_path_;
};

}  // namespace brennic::ui
