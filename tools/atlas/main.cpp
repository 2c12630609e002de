// Draws the game's texture atlases, and pictures for looking at them.
//
//   brennic-gen-atlases --assets DIR          writes DIR/tiles.png, DIR/actors.png, DIR/overlays.png
//   brennic-gen-atlases --contact-sheet FILE  the three atlases side by side, scaled up and numbered
//   brennic-gen-atlases --preview DIR         a stretch of generated cave and a settlement room
//
// The drawings are deterministic: the same source always gives the same pixels, and the atlases
// in assets/ are checked against a fresh drawing by the atlas tests.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "tools/atlas/atlas.h"
#include "tools/atlas/sheet.h"

using namespace brennic;
using namespace brennic::atlas;

namespace {

void save(const std::filesystem::path& path, const Canvas& image) {
    write_file_atomic(path, encode_png(image));
    std::printf("wrote %s (%dx%d)\n", path.string().c_str(), image.width(), image.height());
}

int usage() {
    std::fprintf(stderr, "usage: brennic-gen-atlases [--assets DIR] [--contact-sheet FILE] [--preview DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, sheet, preview;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--assets") assets = argv[++i];
        else if (arg == "--contact-sheet") sheet = argv[++i];
        else if (arg == "--preview") preview = argv[++i];
        else return usage();
    }
    if (assets.empty() && sheet.empty() && preview.empty()) return usage();
    try {
        const Atlas tiles = draw_tiles(), actors = draw_actors(), overlays = draw_overlays();
        if (!assets.empty()) {
            save(std::filesystem::path(assets) / "tiles.png", tiles.image());
            save(std::filesystem::path(assets) / "actors.png", actors.image());
            save(std::filesystem::path(assets) / "overlays.png", overlays.image());
        }
        if (!sheet.empty()) save(sheet, contact_sheet(tiles, actors, overlays));
        if (!preview.empty()) {
            const std::filesystem::path dir(preview);
            save(dir / "atlas_preview_cave.png", cave_preview(tiles, actors, 7, 0x40000000, 0x40000000, 40, 24, 1));
            save(dir / "atlas_preview_settlement.png", settlement_preview(tiles, 2));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brennic-gen-atlases: %s\n", e.what());
        return 1;
    }
    return 0;
}
