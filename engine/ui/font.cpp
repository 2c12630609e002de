/*
 * Turns text into positioned glyphs, and glyphs into coverage bitmaps. load reads a font file once
 * per path and builds a FreeType and a HarfBuzz object over the same bytes; the id it returns is
 * an index into faces_, which metrics, shape and rasterise look up through face. shape works in
 * font units scaled to the asked size, rasterise in whole physical pixels, and both must treat a
 * weight alike or advances stop matching the drawn glyphs. The shared HarfBuzz buffer and the
 * weight set on a FreeType face change in place, so calls must not overlap.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include <hb.h>

#include "core/file.h"
#include "core/log.h"

namespace brennic::ui {

namespace {

constexpr uint32_t wght = FT_MAKE_TAG('w', 'g', 'h', 't');
// 64 shifted left by 20 is 67,108,864 bytes (64 MiB), passed to read_file as its limit.
constexpr uint64_t kFontFileLimit = uint64_t(64) << 20;

FT_Library ft(void* p) { return static_cast<FT_Library>(p); }
hb_buffer_t* hb(void* p) { return static_cast<hb_buffer_t*>(p); }

// A font without a weight axis is thickened from 600 up, so 500 draws like 400. shape and
// rasterise both ask here, which keeps the wider advance and the thicker outline together.
bool synthetic_bold(uint16_t weight) { return weight >= 600; }

}  // namespace

// One loaded font, or the record of a failed load while ft_face is null. FreeType and HarfBuzz
// point into data without copying it, so data must not change while they live.
struct FontSystem::Face {
    std::string path;
    std::string data;  // the file; FreeType and HarfBuzz read from it
    FT_Face ft_face = nullptr;
    hb_face_t* hb_face = nullptr;
    float units_per_em = 1000.0f;
    float ascender = 800.0f, descender = -200.0f, line_gap = 0.0f;  // font units
    // The weight axis, when the font has one: its index among the axes and its range.
    int weight_axis = -1;
    float weight_min = 0.0f, weight_max = 0.0f;
    // One value per axis in 16.16 fixed point, in the font's order. set_weight copies the list and
    // changes the weight alone, so other axes stay at their defaults.
    std::vector<FT_Fixed> default_coords;
    uint16_t coords_weight = 0;  // the weight the FreeType face is set to
    std::unordered_map<uint16_t, hb_font_t*> hb_fonts;  // by weight

    // This body runs before the members are destroyed, so data is still there while HarfBuzz and
    // FreeType let go of it.
    ~Face() {
        for (auto& [w, f] : hb_fonts) hb_font_destroy(f);
        if (hb_face) hb_face_destroy(hb_face);
        if (ft_face) FT_Done_Face(ft_face);
    }

    bool ok() const { return ft_face != nullptr; }

    // The HarfBuzz font for a weight, at a scale of one unit per font unit.
    hb_font_t* font_for(uint16_t weight) {
        // Without a weight axis the requested weights share one font under key 400. With one, each
        // requested weight gets its own entry, even when clamping makes two of them equal: on an
        // axis ending at 700, 800 and 900 both shape as 700.
        uint16_t key = weight_axis >= 0 ? weight : 400;
        auto it = hb_fonts.find(key);
        if (it != hb_fonts.end()) return it->second;
        hb_font_t* font = hb_font_create(hb_face);
        hb_font_set_scale(font, int(units_per_em), int(units_per_em));
        if (weight_axis >= 0) {
            hb_variation_t v{HB_TAG('w', 'g', 'h', 't'), std::clamp(float(weight), weight_min, weight_max)};
            hb_font_set_variations(font, &v, 1);
        }
        hb_fonts.emplace(key, font);
        return font;
    }

    void set_weight(uint16_t weight) {
        // The weight is state of the FreeType face and lasts until the next call, so repeated
        // glyphs of one weight skip the costly change. coords_weight starts at 0, so a first
        // request for 400 is still applied.
        if (weight_axis < 0 || coords_weight == weight) return;
        std::vector<FT_Fixed> coords = default_coords;
        // FreeType takes 16.16 fixed point: 700 becomes 45,875,200.
        coords[size_t(weight_axis)] = FT_Fixed(std::clamp(float(weight), weight_min, weight_max) * 65536.0f);
        FT_Set_Var_Design_Coordinates(ft_face, FT_UInt(coords.size()), coords.data());
        coords_weight = weight;
    }
};

FontSystem::FontSystem(std::filesystem::path asset_dir) : asset_dir_(std::move(asset_dir)) {
    FT_Library lib = nullptr;
    // Without the library the object stays usable: load then records a failed face for each new
    // path, and the destructor skips FreeType.
    if (FT_Init_FreeType(&lib) != 0) {
        log::error("Cannot start FreeType: interface text will not be drawn");
        lib = nullptr;
    }
    library_ = lib;
    buffer_ = hb_buffer_create();
}

FontSystem::~FontSystem() {
    // The faces must go before the library, because closing FreeType also frees faces still open
    // in it, and their destructors would then free them again.
    faces_.clear();
    hb_buffer_destroy(hb(buffer_));
    if (library_) FT_Done_FreeType(ft(library_));
}

FontId FontSystem::load(const std::string& path) {
    auto found = by_path_.find(path);
    if (found != by_path_.end()) return found->second;
    // The id is the index the face is about to get, so every return below pushes a face, failed
    // ones included; a missed push would shift the ids after it. Registering the path first means
    // a broken file is tried and logged once.
    FontId id = FontId(faces_.size());
    by_path_.emplace(path, id);
    auto face = std::make_unique<Face>();
    face->path = path;
    std::filesystem::path full = std::filesystem::path(path).is_absolute() ? std::filesystem::path(path) : asset_dir_ / path;
    try {
        face->data = read_file(full, {.limit = kFontFileLimit});
    } catch (const FileError& e) {
        log::error("Cannot load the font \"" + full.string() + "\": " + e.what());
        faces_.push_back(std::move(face));
        return id;
    }
    FT_Face ft_face = nullptr;
    if (!library_ || FT_New_Memory_Face(ft(library_), reinterpret_cast<const FT_Byte*>(face->data.data()),
                                        FT_Long(face->data.size()), 0, &ft_face) != 0) {
        log::error("Cannot load the font \"" + full.string() + "\": not a font file FreeType reads");
        faces_.push_back(std::move(face));
        return id;
    }
    face->ft_face = ft_face;
    // The blob refers to data without copying. hb_face_create takes its own reference, so the one
    // held here can be dropped at once.
    hb_blob_t* blob = hb_blob_create(face->data.data(), unsigned(face->data.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    face->hb_face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    // At least 1, because metrics and shape divide by it.
    face->units_per_em = float(std::max<unsigned>(1, hb_face_get_upem(face->hb_face)));

    hb_font_t* plain = face->font_for(400);
    hb_font_extents_t extents{};
    if (hb_font_get_h_extents(plain, &extents)) {
        face->ascender = float(extents.ascender);
        face->descender = float(extents.descender);
        face->line_gap = float(extents.line_gap);
    } else {
        face->ascender = float(ft_face->ascender);
        face->descender = float(ft_face->descender);
        // FreeType's height is the distance between baselines and its descender is negative: 1200
        // high with 800 and -200 leaves a gap of 200.
        face->line_gap = float(ft_face->height - ft_face->ascender + ft_face->descender);
    }

    if (FT_HAS_MULTIPLE_MASTERS(ft_face)) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(ft_face, &mm) == 0) {
            for (FT_UInt i = 0; i < mm->num_axis; ++i) {
                face->default_coords.push_back(mm->axis[i].def);
                if (mm->axis[i].tag == wght) {
                    face->weight_axis = int(i);
                    // Axis values arrive in 16.16 fixed point; the range is kept in plain weight
                    // numbers so that requests can be clamped to it.
                    face->weight_min = float(mm->axis[i].minimum) / 65536.0f;
                    face->weight_max = float(mm->axis[i].maximum) / 65536.0f;
                }
            }
            FT_Done_MM_Var(ft(library_), mm);
        }
        // The shaper was created before the axis was known: make it again with the axis.
        for (auto& [w, f] : face->hb_fonts) hb_font_destroy(f);
        face->hb_fonts.clear();
    }
    faces_.push_back(std::move(face));
    return id;
}

FontSystem::Face* FontSystem::face(FontId font) const {
    // A font that failed to load looks the same to callers as an id that was never given out.
    if (font >= faces_.size() || !faces_[font]->ok()) return nullptr;
    return faces_[font].get();
}

bool FontSystem::valid(FontId font) const { return face(font) != nullptr; }

bool FontSystem::has_weight_axis(FontId font) const {
    Face* f = face(font);
    return f && f->weight_axis >= 0;
}

FontMetrics FontSystem::metrics(const TextFont& font) {
    Face* f = face(font.font);
    // A missing font still gets a usable line: size 20 gives 16 above the baseline, 4 below and a
    // line height of 20.
    if (!f) return {0.8f * font.size, 0.2f * font.size, font.size};
    float k = font.size / f->units_per_em;
    float ascent = f->ascender * k, descent = -f->descender * k;
    return {ascent, descent, ascent + descent + f->line_gap * k};
}

// Appends to out and leaves what it already holds.
void FontSystem::shape(const TextFont& font, std::string_view text, std::vector<ShapedGlyph>& out) {
    Face* f = face(font.font);
    if (!f || text.empty()) return;
    hb_buffer_t* buffer = hb(buffer_);
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
    // Clearing the buffer also drops its direction, script and language, so they are guessed from
    // the text again for each run.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(f->font_for(font.weight), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // Positions come in font units: an advance of 500 in a 1000-unit font at size 16 becomes 8.
    const float k = font.size / f->units_per_em;
    // Emboldening widens every glyph by a 24th of the size; the advance makes room for it.
    const float bold_extra = f->weight_axis < 0 && synthetic_bold(font.weight) ? font.size / 24.0f : 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        // The text went in as UTF-8, so cluster is a byte offset into it, not a character count.
        out.push_back({info[i].codepoint, info[i].cluster, float(pos[i].x_advance) * k + bold_extra,
                       float(pos[i].x_offset) * k, float(pos[i].y_offset) * k});
    }
}

bool FontSystem::rasterise(FontId font, uint16_t weight, uint32_t pixel_size, uint32_t glyph, GlyphBitmap& out) {
    Face* f = face(font);
    out = GlyphBitmap{};
    if (!f || pixel_size == 0) return false;
    // Must come before the glyph is loaded, since the outline is built for the weight set at that
    // moment.
    f->set_weight(weight);
    FT_Face face = f->ft_face;
    if (FT_Set_Pixel_Sizes(face, 0, pixel_size) != 0) return false;
    // Bitmaps embedded in the font are passed over, so scalable glyphs arrive as outlines that can
    // still be thickened.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && f->weight_axis < 0 && synthetic_bold(weight)) {
        // Outline units are 64ths of a pixel: at 24 pixels the strength is 64, one whole pixel,
        // the same 24th of the size that shape adds to the advance.
        FT_Pos strength = FT_Pos(std::lround(double(pixel_size) * 64.0 / 24.0));
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A blank glyph such as a space ends here with out empty, which the caller can't tell from a
    // failure.
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = bitmap.width;
    out.height = bitmap.rows;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.pixels.resize(size_t(out.width) * out.height);
    for (uint32_t y = 0; y < out.height; ++y) {
        // FreeType's rows may be padded, so pitch can exceed the width; copying row by row leaves
        // pixels tightly packed.
        const uint8_t* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        std::memcpy(out.pixels.data() + size_t(y) * out.width, row, out.width);
    }
    return true;
}

}  // namespace brennic::ui
