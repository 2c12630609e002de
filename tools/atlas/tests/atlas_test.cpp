// The atlases: the committed pictures are the painter's, every cell that a table or data file
// names is drawn, the script's glyphs are all different, partial colliders have matching shapes
// and edge-matched families join up the way their variant choice lays them out.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/file.h"
#include "ron/codec.h"
#include "tools/atlas/atlas.h"
#include "world/base/ability.h"
#include "world/base/item.h"
#include "world/base/word.h"
#include "world/material/material.h"
#include "world/material/truchet.h"
#include "world/util/asset.h"

namespace brennic::atlas {
namespace {

const Atlas& tiles() {
    static const Atlas a = draw_tiles();
    return a;
}
const Atlas& actors() {
    static const Atlas a = draw_actors();
    return a;
}
const Atlas& overlays() {
    static const Atlas a = draw_overlays();
    return a;
}

// Every built-in material of the table, payloads over their whole ranges.
std::vector<Material> builtin_materials() {
    std::vector<Material> m = {Material::Oob(),       Material::Empty(),   Material::BuildEmpty(), Material::BdDoor(),
                               Material::BdFull(),    Material::RkBrennic(), Material::RkFloor(),  Material::RkRoof(),
                               Material::WlBrennic(), Material::WlFloor(), Material::WlRoof(),     Material::GrFull(),
                               Material::GrJungle(),  Material::Nest()};
    for (const char32_t c : {U'X', U'O', U'\u00d8', U'\u2190', U'\u2192', U'\u2191', U'\u2193'}) m.push_back(Material::Decal(c));
    for (uint32_t n = 0; n < 4; ++n) m.push_back(Material::Background(n)), m.push_back(Material::GrSeed(n));
    for (uint32_t i = 0; i < 10; ++i)
        for (uint32_t j = 0; j < 4; ++j) m.push_back(Material::RkFull(i, j));
    for (uint8_t d = 0; d < 10; ++d) {
        m.push_back(Material::Glyph(Glyph::c(d)));
        for (uint8_t t = 0; t <= 10; ++t) m.push_back(Material::Glyph(Glyph::cx(d, t)));
    }
    for (uint8_t d = 0; d < 5; ++d) {
        m.push_back(Material::Glyph(Glyph::v(d)));
        for (uint8_t t = 0; t <= 7; ++t) m.push_back(Material::Glyph(Glyph::vx(d, t)));
    }
    for (const bool a : {false, true}) {
        m.push_back(Material::BdSlope(a)), m.push_back(Material::RkWall(a)), m.push_back(Material::WlWall(a));
        m.push_back(Material::GrDiagonal(a)), m.push_back(Material::GrRoot(a));
        for (const bool b : {false, true}) {
            m.push_back(Material::RkIn(a, b)), m.push_back(Material::RkOut(a, b)), m.push_back(Material::WlIn(a, b));
            m.push_back(Material::WlOut(a, b)), m.push_back(Material::GrIn(a, b)), m.push_back(Material::GrOut(a, b));
            m.push_back(Material::GrStalk(a, b));
            for (uint32_t n = 0; n < 2; ++n) m.push_back(Material::GrFlower(a, b, n));
        }
        for (uint32_t n = 0; n < 2; ++n) m.push_back(Material::GrWall(a, n));
    }
    for (uint32_t n = 0; n < 5; ++n) m.push_back(Material::VeinTolt(n)), m.push_back(Material::VeinFima(n)), m.push_back(Material::VeinMuot(n));
    for (uint32_t n = 0; n < 26; ++n) m.push_back(Material::Exotic(n));
    for (uint32_t n = 0; n < 2; ++n)
        for (Material x : {Material::GrStem(n), Material::GrTree(n), Material::GrFloor(n), Material::GrRoof(n),
                           Material::FlTree(n), Material::FlGall(n), Material::FlBigMush(n)})
            m.push_back(x);
    for (uint32_t n = 0; n < 8; ++n)
        m.push_back(Material::GrStickFloor(n)), m.push_back(Material::GrGlobeFloor(n)), m.push_back(Material::GrMushFloor(n));
    return m;
}

std::vector<MaterialData> material_rows() {
    const std::string text = read_file(get_asset_path("materials.ron"), {.limit = kAssetFileLimit});
    return ron::from_str<std::vector<MaterialData>>(text);
}

// One drawn cell of a material: tile and flip.
struct Drawn {
    uint64_t tile;
    uint32_t flip;
    MaterialPhysics physics;
    std::string what;
    bool turns = false;  // the row's variants also turn this tile upside down or sideways
};

// Every (tile, flip) that the build colours of "materials.ron" draw.
std::vector<Drawn> build_cells() {
    std::vector<Drawn> out;
    for (const MaterialData& r : material_rows()) {
        const std::vector<Variant> all = r.variants.all_variants();
        bool turns = false;
        for (const Variant& v : all) turns = turns || ((r.flip ^ v.flip()).bits & (Flip::V() | Flip::D()).bits) != 0;
        for (const Variant& v : all) {
            out.push_back({r.tile + v.tile_offset(), static_cast<uint32_t>((r.flip ^ v.flip()).bits), r.physics,
                           r.name + " " + v.to_string(), turns});
            out.push_back({r.tile + v.tile_offset(), static_cast<uint32_t>((r.flip ^ v.flip() ^ Flip::H()).bits), mirror(r.physics),
                           r.name + " mirrored " + v.to_string(), turns});
        }
    }
    return out;
}

std::string cell_name(uint64_t index, const Atlas& a) {
    return std::to_string(index) + " (row " + std::to_string(index / static_cast<uint64_t>(a.columns())) + ", column " +
           std::to_string(index % static_cast<uint64_t>(a.columns())) + ")";
}

void expect_drawn(const Atlas& a, uint64_t index, const std::string& what) {
    EXPECT_LT(index, a.cells()) << what << " names cell " << index << ", outside the atlas";
    EXPECT_FALSE(a.at(index).empty()) << what << " names cell " << cell_name(index, a) << ", which is empty";
}

TEST(Atlases, CommittedPicturesMatchAFreshDrawing) {
    const std::filesystem::path root = BRENNIC_SOURCE_DIR;
    const std::pair<const char*, const Atlas*> files[] = {{"tiles.png", &tiles()}, {"actors.png", &actors()}, {"overlays.png", &overlays()}};
    for (const auto& [name, atlas] : files) {
        SCOPED_TRACE(name);
        const Canvas committed = decode_png(read_file(root / "assets" / name, {.limit = kImageFileLimit}));
        const Canvas& fresh = atlas->image();
        ASSERT_EQ(committed.width(), fresh.width());
        ASSERT_EQ(committed.height(), fresh.height());
        const std::vector<uint8_t> a = committed.rgba8(), b = fresh.rgba8();
        if (a == b) continue;
        size_t i = 0;
        while (a[i] == b[i]) ++i;
        const int px = static_cast<int>(i / 4);
        const uint64_t cell = static_cast<uint64_t>((px / fresh.width()) / atlas->cell() * atlas->columns() + (px % fresh.width()) / atlas->cell());
        ADD_FAILURE() << "assets/" << name << " differs from the painter's drawing first in cell " << cell_name(cell, *atlas)
                      << "; redraw it with `cmake --build build --target atlases`";
    }
}

TEST(TileAtlas, EveryTileTheMaterialTableNamesIsDrawn) {
    const std::vector<Material> all = builtin_materials();
    size_t found = 0;
    for (const Material& m : all) {
        const MaterialProps* p = MATERIALS().find(m);
        ASSERT_NE(p, nullptr) << m.to_string() << " has no entry";
        ++found;
        if (p->tile == 0) continue;  // tile 0 is "no tile" (empty space)
        expect_drawn(tiles(), p->tile, m.to_string());
    }
    // The list above is the whole built-in table.
    EXPECT_EQ(found, detail::kBuiltinSlots);
    EXPECT_TRUE(tiles().at(0).empty()) << "tile 0 means no tile and must stay clear";

    // Truchet rock resolves to its own tiles.
    std::set<uint64_t> truchet;
    const TruchetTable& t = TRUCHET_PATTERNS();
    for (uint64_t tr = 0; tr < t.size(); ++tr)
        for (uint64_t p = 0; p < t[tr].size(); ++p)
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x)
                    truchet.insert(Material::RkTruchet({tr, p}).get_variant_with_neighbours(0, x, y, std::nullopt, std::nullopt).final_tile());
    for (const uint64_t tile : truchet) expect_drawn(tiles(), tile, "truchet rock");
}

TEST(TileAtlas, EveryTileOfTheBuildColoursIsDrawn) {
    const std::vector<Drawn> cells = build_cells();
    ASSERT_FALSE(cells.empty());
    for (const Drawn& d : cells) expect_drawn(tiles(), d.tile, d.what);
}

TEST(ActorAtlas, EverySpriteTheGameNamesIsDrawn) {
    for (const uint64_t i : kPlantCells) expect_drawn(actors(), i, "a sprite plant");
    for (const uint64_t i : kTurretCells) expect_drawn(actors(), i, "a turret");
    ASSERT_FALSE(ITEMS().lookup.empty());
    for (const auto& [item, where] : ITEMS().lookup) expect_drawn(actors(), where.second, item.to_string() + " of \"items.ron\"");
}

TEST(OverlayAtlas, EveryIconTheDisplayNamesIsDrawn) {
    for (uint64_t level = 0; level < 4; ++level) expect_drawn(overlays(), level, "ability level mark");
    for (const Ability a : kAllAbilities) expect_drawn(overlays(), 32 + static_cast<uint64_t>(a), std::string(to_string(a)) + " icon");
    for (uint64_t i = 64; i <= 68; ++i) expect_drawn(overlays(), i, "destination indicator icon");
}

TEST(Glyphs, EveryGlyphTileIsDistinct) {
    std::map<std::vector<uint8_t>, std::string> seen;
    for (const Material& m : builtin_materials()) {
        if (!m.is(MaterialKind::Glyph)) continue;
        const std::vector<uint8_t> px = tiles().at(m.props().tile).rgba8();
        const auto [it, fresh] = seen.emplace(px, m.to_string());
        EXPECT_TRUE(fresh) << m.to_string() << " is drawn the same as " << it->second;
    }
    EXPECT_EQ(seen.size(), 165u);
}

// Share of opaque pixels among those for which `where` holds.
float coverage(const Canvas& c, const std::function<bool(int, int)>& where) {
    int n = 0, opaque = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (where(x, y)) {
                ++n;
                if (c.alpha(x, y) > 0.3f) ++opaque;
            }
    return n ? static_cast<float>(opaque) / static_cast<float>(n) : 0.0f;
}

TEST(TileShapes, PartialCollidersHaveMatchingShapes) {
    // The picture as drawn (flips applied), image rows from the top; world y runs upward, so the
    // left slope fills the lower left triangle of the picture.
    std::vector<Drawn> cells = build_cells();
    for (const Material& m : builtin_materials()) {
        const MaterialProps& p = m.props();
        cells.push_back({p.tile, static_cast<uint32_t>(p.flip.bits), p.physics, m.to_string()});
    }
    int checked = 0;
    for (const Drawn& d : cells) {
        const Canvas c = tiles().at(d.tile).flipped(d.flip);
        SCOPED_TRACE(d.what + ", tile " + std::to_string(d.tile));
        switch (d.physics) {
            case MaterialPhysics::LeftSlope:
            case MaterialPhysics::RightSlope: {
                const bool left = d.physics == MaterialPhysics::LeftSlope;
                auto below = [&](int x, int y) { return left ? y - x : y - (31 - x); };  // > 0: inside
                EXPECT_GT(coverage(c, [&](int x, int y) { return below(x, y) >= 3; }), 0.95f);
                EXPECT_LT(coverage(c, [&](int x, int y) { return below(x, y) <= -3; }), 0.05f);
                ++checked;
                break;
            }
            case MaterialPhysics::BottomHalf:
            case MaterialPhysics::Bump:
                // A row whose variants turn its tile upside down or sideways cannot keep a
                // standing shape over a collider that stays at the bottom; such rows are drawn
                // to look right in any turn and are not held to this.
                if (d.turns) break;
                // Standing things: their mass is low in the cell and little rises to the top rows.
                EXPECT_LT(coverage(c, [](int, int y) { return y < 8; }), 0.2f);
                EXPECT_GT(coverage(c, [](int, int y) { return y >= 16; }), 2.0f * coverage(c, [](int, int y) { return y < 16; }));
                ++checked;
                break;
            default: break;
        }
    }
    EXPECT_GT(checked, 0);
}

// How two drawn edges differ: the number of pixel pairs that are not alike.
int edge_mismatch(const Canvas& a, const Canvas& b, bool horizontal, bool alpha_only) {
    int bad = 0;
    for (int k = 0; k < kTileSize; ++k) {
        const Rgba p = horizontal ? a.get(kTileSize - 1, k) : a.get(k, 0);
        const Rgba q = horizontal ? b.get(0, k) : b.get(k, kTileSize - 1);
        if ((p.a > 0.5f) != (q.a > 0.5f)) ++bad;
        else if (!alpha_only && p.a > 0.5f && std::fabs(p.r - q.r) > 0.3f) ++bad;
    }
    return bad;
}

TEST(EdgeMatchedFamilies, JoinWhereTheVariantChoicePutsThemSideBySide) {
    // A horizontal pair: the left neighbour's right edge against this tile's left edge. A
    // vertical pair: the lower neighbour's top edge against this tile's bottom edge.
    for (const MaterialData& r : material_rows()) {
        const VariantAlgorithm& alg = r.variants;
        const bool wang = alg.kind == VariantAlgorithm::Kind::Wang8 || alg.kind == VariantAlgorithm::Kind::Wang1;
        const bool truchet = alg.kind == VariantAlgorithm::Kind::Truchet;
        // Solid fills drawn from several tiles and flips meet any of their variants.
        const bool fill = alg.kind == VariantAlgorithm::Kind::AnyOf && r.physics == MaterialPhysics::Solid;
        if (!wang && !truchet && !fill) continue;
        SCOPED_TRACE(r.name);
        const std::vector<Variant> all = alg.all_variants();
        auto picture = [&](uint64_t i) {
            const Variant v{alg, i};
            return tiles().at(r.tile + v.tile_offset()).flipped(static_cast<uint32_t>((r.flip ^ v.flip()).bits));
        };
        for (const Variant& prev : all)
            for (uint32_t draw = 0; draw < 64; ++draw) {
                // Truchet patterns and AnyOf draws may put any two variants side by side; Wang
                // choices only the ones that match.
                const uint64_t h = wang ? alg.choose_index(draw, 1, 1, &prev.i, nullptr) : all[(prev.i + draw) % all.size()].i;
                const uint64_t v = wang ? alg.choose_index(draw, 1, 1, nullptr, &prev.i) : all[(prev.i * 3 + draw) % all.size()].i;
                EXPECT_EQ(edge_mismatch(picture(prev.i), picture(h), true, truchet), 0)
                    << "variant " << h << " right of variant " << prev.i;
                EXPECT_EQ(edge_mismatch(picture(prev.i), picture(v), false, truchet), 0)
                    << "variant " << v << " above variant " << prev.i;
            }
    }
}

}  // namespace
}  // namespace brennic::atlas
