/*
 * Turns finished atlases into pictures for people to look at. The contact sheet lists each atlas's
 * used rows with cell numbers, while the two previews put tiles together as a scene. Both previews
 * work out a tile index, flip and tint for each cell and pass them to put_tile, which colours the
 * neutral drawing and places it. The cave preview takes its cells from the generator; the
 * settlement preview builds its materials from a character map, in passes that must keep their
 * order. World rows count upward and picture rows downward, so both previews turn y over when
 * drawing.
 */
#include "tools/atlas/sheet.h"

#include "tools/atlas/noise.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

#include "world/base/word.h"
#include "world/cave/cell.h"
#include "world/cave/evolver_rows.h"
#include "world/generator/cave.h"
#include "world/material/material.h"

namespace brennic::atlas {
namespace {

constexpr uint16_t kDigits[10] = {
    // 3 by 5, rows top to bottom, 3 bits each (left bit first).
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'010'010'010,
    0b111'101'111'101'111, 0b111'101'111'001'111,
};

// One non-empty cell is enough to keep the whole row, so gaps inside a used row still show on the
// sheet.
bool row_used(const Atlas& a, int row) {
    for (int col = 0; col < a.columns(); ++col)
        if (!a.at(static_cast<uint64_t>(row * a.columns() + col)).empty()) return true;
    return false;
}

// Two dark greys in squares of k pixels, laid behind the cells so that transparent parts of a
// drawing can be told from dark ones.
Rgba checker(int x, int y, int k) { return ((x / k + y / k) % 2) ? grey(0.13f) : grey(0.17f); }

// One atlas: its used rows, each under a strip with the cell numbers.
Canvas sheet_of(const Atlas& a, int scale) {
    std::vector<int> rows;
    for (int r = 0; r < a.rows(); ++r)
        if (row_used(a, r)) rows.push_back(r);
    // The strip is not scaled: digits are 5 pixels high and start 2 below its top, so 9 leaves 2
    // free rows under them at any scale.
    const int cw = a.cell() * scale, strip = 9;
    Canvas out(a.columns() * cw, static_cast<int>(rows.size()) * (cw + strip));
    out.clear(grey(0.05f));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int top = static_cast<int>(i) * (cw + strip);
        for (int col = 0; col < a.columns(); ++col) {
            // The number is the index in the atlas, not the place on the sheet. Leaving out empty
            // rows therefore doesn't renumber the cells after them, and the printed number can be
            // used directly with at().
            const uint64_t index = static_cast<uint64_t>(rows[i] * a.columns() + col);
            const int left = col * cw;
            for (int y = 0; y < cw; ++y)
                for (int x = 0; x < cw; ++x) out.set(left + x, top + strip + y, checker(x, y, 8));
            out.draw(a.at(index).scaled(scale), left, top + strip);
            draw_number(out, left + 2, top + 2, index, rgb(1.0f, 0.85f, 0.3f));
        }
    }
    return out;
}

Rgba hsl(float h, float s, float l) {
    // Wraps any hue into one turn, so -30 becomes 330 and 370 becomes 10.
    h = h - 360.0f * std::floor(h / 360.0f);
    const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
    const float hp = h / 60.0f;
    // The term with floor is hp modulo 2, which makes x rise and fall between neighbouring main
    // colours. For h = 30, s = 1, l = 0.5: c = 1, hp = 0.5, x = 0.5 and m = 0, giving (1, 0.5, 0).
    const float x = c * (1.0f - std::fabs(hp - 2.0f * std::floor(hp / 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    if (hp < 1) r = c, g = x;
    else if (hp < 2) r = x, g = c;
    else if (hp < 3) g = c, b = x;
    else if (hp < 4) g = x, b = c;
    else if (hp < 5) r = x, b = c;
    else r = c, b = x;
    const float m = l - c / 2.0f;
    return {r + m, g + m, b + m, 1.0f};
}

// Rock takes its red, green and blue from the first three elements of the geology and growth from
// the next three, clamped to the range of a colour. Without a geology, a default Elements stands
// in. The other kinds don't look at the geology at all.
Rgba tint_of(const CellColour& c, const std::optional<Geology>& g) {
    const Elements e = g ? g->elements() : Elements{};
    switch (c.kind) {
        case CellColour::Kind::Rock: return rgb(clamp01(e.e0), clamp01(e.e1), clamp01(e.e2));
        case CellColour::Kind::Growth: return rgb(clamp01(e.e3), clamp01(e.e4), clamp01(e.e5));
        case CellColour::Kind::Dark: return rgb(0.25f, 0.22f, 0.3f);
        case CellColour::Kind::Custom: return hsl(c.hue, 1.0f, c.lightness);
        default: return hsl(0.0f, 0.0f, 0.75f);
    }
}

// Draws tile `index` flipped and multiplied by `tint` at cell (col, row) of the picture.
void put_tile(Canvas& out, const Atlas& tiles, uint64_t index, uint32_t flip, Rgba tint, int col, int row, int scale) {
    // Index 0 means nothing to draw, so the background stays visible.
    if (index == 0) return;
    Canvas t = tiles.at(index).flipped(flip);
    // Multiplying keeps the drawing's shading: a grey of 0.5 under a tint of 0.8 gives 0.4, and
    // white becomes the tint itself. Alpha is left alone, so the outline of the picture doesn't
    // change. This runs before scaling, while there are fewer pixels to go through.
    t.map([&](Rgba p) { return Rgba{p.r * tint.r, p.g * tint.g, p.b * tint.b, p.a}; });
    out.draw(t.scaled(scale), col * kTileSize * scale, row * kTileSize * scale);
}

}  // namespace

void draw_number(Canvas& c, int x, int y, uint64_t n, Rgba colour) {
    const std::string s = std::to_string(n);
    for (size_t i = 0; i < s.size(); ++i) {
        // Digits only: the character's distance from '0' picks the pattern. Bit 14 is the top left
        // pixel and bit 0 the bottom right, so row 2, column 1 is bit 14 - 7 = 7. Digits sit 4
        // pixels apart, 3 for the shape and 1 for the gap, and clear bits leave the canvas
        // untouched.
        const uint16_t bits = kDigits[s[i] - '0'];
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 3; ++k)
                if (bits & (1u << (14 - (r * 3 + k)))) c.set(x + static_cast<int>(i) * 4 + k, y + r, colour);
    }
}

Canvas contact_sheet(const Atlas& tiles, const Atlas& actors, const Atlas& overlays) {
    const Canvas a = sheet_of(tiles, 2), b = sheet_of(actors, 1), c = sheet_of(overlays, 1);
    const int gap = 16;
    // The sheets are stacked from top to bottom at the left edge. The widest one sets the width,
    // and the two gaps between three sheets are counted in the height.
    Canvas out(std::max({a.width(), b.width(), c.width()}), a.height() + b.height() + c.height() + 2 * gap);
    out.clear(grey(0.0f));
    out.paste(a, 0, 0);
    out.paste(b, 0, a.height() + gap);
    out.paste(c, 0, a.height() + b.height() + 2 * gap);
    return out;
}

Canvas cave_preview(const Atlas& tiles, const Atlas& actors, uint32_t seed, uint32_t x0, uint32_t y0, uint32_t w,
                    uint32_t h, int scale) {
    Cave cave = Cave::make(seed, Rectangle::make(x0, y0, w, h));
    cave.finish();
    Canvas out(static_cast<int>(w) * kTileSize * scale, static_cast<int>(h) * kTileSize * scale);
    out.clear(rgb(0.06f, 0.07f, 0.10f));
    struct Plant {
        uint64_t index;
        bool flip;
        Rgba tint;
        int col, row;
    };
    // Plants are collected here and drawn after all the tiles. Their sprites reach into
    // neighbouring cells, and drawn at once they would be painted over by tiles that come later in
    // the loop.
    std::vector<Plant> plants;
    for (uint32_t j = 0; j < h; ++j)
        for (uint32_t i = 0; i < w; ++i) {
            const uint32_t x = x0 + i, y = y0 + j;
            const Cell* cell = cave.cells.get(x, y);
            // A position without a cell keeps the background colour.
            if (!cell) continue;
            const int col = static_cast<int>(i), row = static_cast<int>(h - 1 - j);  // world y runs upward
            if (cell->kind != Cell::Kind::Material) {
                // Cells that are neither material nor empty share one fixed tile in its own greys,
                // and the continue below keeps them from getting a plant.
                if (cell->kind != Cell::Kind::Empty) put_tile(out, tiles, 176, 0, grey(1.0f), col, row, scale);
                continue;
            }
            const Material& m = cell->material;
            const Rgba tint = tint_of(cell->colour, cave.geology_at(x, y));
            // A final rock carries its own tile and flip; any other material looks them up in its
            // properties.
            if (m.is(MaterialKind::RkFinal)) put_tile(out, tiles, m.final_tile(), m.final_flip().bits, tint, col, row, scale);
            else {
                const MaterialProps& p = m.props();
                put_tile(out, tiles, p.tile, p.flip.bits, tint, col, row, scale);
            }
            // Seasonal plants are shown whatever the season, since the preview has no date to test
            // against.
            if (cell->occasion.kind == Occasion<Actor>::Kind::Always || cell->occasion.kind == Occasion<Actor>::Kind::Seasonal) {
                const Actor& a = cell->occasion.value;
                const Actor::Plant* plant = a.get_if<Actor::Plant>();
                // Giant plants get no sprite here. Other kinds without a case below use the base
                // of 512.
                if (plant && plant->kind != PlantKind::Giant) {
                    uint64_t base = 512;
                    switch (plant->kind) {
                        case PlantKind::Green: base = 520; break;
                        case PlantKind::Blue: base = 516; break;
                        case PlantKind::Mushroom: base = 524; break;
                        default: break;
                    }
                    const uint32_t s = plant->value;
                    // The low two bits of s choose one of four drawings, counted backwards: s = 0,
                    // 1, 2, 3 give offsets 0, 3, 2, 1. Bit 1 sets the mirroring, so 0 and 1 are
                    // flipped while 2 and 3 are not.
                    plants.push_back({base + ((4u - s % 4u) % 4u), (s & 2u) == 0, tint, col, row});
                }
            }
        }
    // Sprite plants: a 64-pixel cell covers 2 by 2 cells around the home cell's centre.
    for (const Plant& p : plants) {
        Canvas s = actors.at(p.index).flipped(p.flip ? 1u : 0u);
        s.map([&](Rgba q) { return Rgba{q.r * p.tint.r, q.g * p.tint.g, q.b * p.tint.b, q.a}; });
        // Moving back half a tile both ways puts the middle of the sprite on the middle of its
        // home cell.
        out.draw(s.scaled(scale), (p.col * kTileSize - kTileSize / 2) * scale, (p.row * kTileSize - kTileSize / 2) * scale);
    }
    return out;
}

Canvas settlement_preview(const Atlas& tiles, int scale) {
    // A room dug into rock: built walls around it, a roof of shingles, a name sign, furniture
    // and floors in build colours. Rows from the top; ' ' is cave air, '.' room air.
    static const char* const kRows[] = {
        "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
        "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
        "RRRRRWWWWWWWWWWWWWWWWWWWWRRRRR",
        "RRRRRW^^^^^^^^^^^^^^^^^^WRRRRR",
        "RRRRRW..................WRRRRR",
        "RRRRRW..................WRRRRR",
        "RRRRRW..................WRRRRR",
        "RRRRRW...L.........L....WRRRRR",
        "RRRRRW..................WRRRRR",
        "RRRR W.ss....gggg....ww.W  RRR",
        "RRR  W.......gggg.......W   RR",
        "RR   W.P.T.C.......BbU..W    R",
        "R    WBBBBBBBBBBBBBBBBBBW     ",
        "     W%%%%%%==========%%W     ",
        "     WWWWWWWWWWWWWWWWWWWW    R",
        "R                     oo    RR",
        "RR  RRRRRRRRRRRRRRRRRRRRRRRRRR",
        "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
    };
    // The width comes from the first row alone and at() indexes the others with it, so all the
    // strings must have the same length.
    const int rows = static_cast<int>(std::size(kRows)), cols = static_cast<int>(std::string(kRows[0]).size());
    auto at = [&](int x, int y) -> char {  // world coordinates, y upward; outside is rock
        if (x < 0 || y < 0 || x >= cols || y >= rows) return 'R';
        // World row 0 is the last string. Positions outside the map read as rock, so rock at the
        // picture's border is shaped as if it went on.
        return kRows[rows - 1 - y][x];
    };
    auto pattern = [&](int x, int y, const std::function<bool(char)>& set) {
        // Neighbours are taken from the upper left to the lower right, skipping the centre, and
        // fill the byte from the top bit down. If only the left neighbour matches, k = 3 and the
        // result is 0x80 >> 3 = 16. The result indexes the evolver tables, so this order must
        // agree with theirs.
        const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1}, dy[8] = {1, 1, 1, 0, 0, -1, -1, -1};
        uint8_t p = 0;
        for (int k = 0; k < 8; ++k)
            if (set(at(x + dx[k], y + dy[k]))) p = static_cast<uint8_t>(p | (0x80u >> k));
        return p;
    };
    // Links a map character to the two characters and colour letter of a build key. The hue and
    // lightness only set the tint in this picture.
    struct Key {
        char c;
        const char* key;
        char colour;
        float hue, light;
    };
    static const Key kKeys[] = {
        {'^', "^^", 'a', 10.0f, 0.62f}, {'s', "ss", 'b', 30.0f, 0.7f},  {'g', "gg", 'a', 190.0f, 0.75f},
        {'w', "ww", 'b', 35.0f, 0.7f},  {'P', "pp", 'b', 20.0f, 0.66f}, {'T', "tt", 'b', 30.0f, 0.62f},
        {'C', "cc", 'b', 30.0f, 0.62f}, {'B', "==", 'a', 32.0f, 0.6f},  {'b', "bb", 'b', 350.0f, 0.72f},
        {'U', "uu", 'b', 25.0f, 0.7f},  {'%', "%%", 'c', 200.0f, 0.7f}, {'=', "##", 'c', 40.0f, 0.7f},
        {'L', "ll", 'b', 50.0f, 0.8f},  {'o', "oo", 'b', 30.0f, 0.6f},
    };
    std::vector<Material> mat(static_cast<size_t>(rows * cols), Material::Empty());
    std::vector<Rgba> tint(static_cast<size_t>(rows * cols), grey(1.0f));
    auto idx = [&](int x, int y) { return static_cast<size_t>(y * cols + x); };
    const Rgba rock = rgb(0.62f, 0.52f, 0.44f), wall = hsl(35.0f, 0.3f, 0.72f);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const char c = at(x, y);
            Material m = Material::Empty();
            Rgba t = grey(1.0f);
            if (c == 'R') {
                // Only 'R' counts as rock here, so built walls shape the rock next to them just as
                // open air does.
                const evolvers::Oriented o = evolvers::table(evolvers::Table::Rock)[pattern(x, y, [](char n) { return n == 'R'; })];
                switch (o.shape) {
                    case evolvers::Shape::RkFloor: m = Material::RkFloor(); break;
                    case evolvers::Shape::RkRoof: m = Material::RkRoof(); break;
                    case evolvers::Shape::RkWall: m = Material::RkWall(o.h); break;
                    case evolvers::Shape::RkIn: m = Material::RkIn(o.h, o.v); break;
                    case evolvers::Shape::RkOut: m = Material::RkOut(o.h, o.v); break;
                    // Since 7 and 10 share no factor, any ten cells in a row give each remainder
                    // once: seven get 0 and three get 6. The second argument is a hashed number
                    // from 1 to 3.
                    case evolvers::Shape::Keep: m = Material::RkFull(static_cast<uint32_t>(x * 7 + y * 3) % 10 < 7 ? 0 : 6, 1 + (hash(5, x, y) % 3)); break;
                    default: m = Material::RkBrennic(); break;
                }
                t = rock;
            } else if (c == 'W') {
                // Walls are shaped by the room air around them. Furniture, roof and cave air count
                // as unset, and a shape without a case falls back to the floor piece.
                const evolvers::Oriented o = evolvers::table(evolvers::Table::Build)[pattern(x, y, [](char n) { return n == '.'; })];
                switch (o.shape) {
                    case evolvers::Shape::WlFloor: m = Material::WlFloor(); break;
                    case evolvers::Shape::WlRoof: m = Material::WlRoof(); break;
                    case evolvers::Shape::WlWall: m = Material::WlWall(o.h); break;
                    case evolvers::Shape::WlIn: m = Material::WlIn(o.h, o.v); break;
                    case evolvers::Shape::WlOut: m = Material::WlOut(o.h, o.v); break;
                    default: m = Material::WlFloor(); break;
                }
                t = wall;
            } else if (c == '.') {
                m = Material::BuildEmpty();
            } else {
                // A space matches no key, so it stays Empty with a white tint.
                for (const Key& k : kKeys)
                    if (k.c == c) {
                        m = Material::Build(BuildKey::make(static_cast<char32_t>(k.key[0]), static_cast<char32_t>(k.key[1]),
                                                           static_cast<char32_t>(k.colour)));
                        t = hsl(k.hue, 0.45f, k.light);
                    }
            }
            mat[idx(x, y)] = m;
            tint[idx(x, y)] = t;
        }
    // Build colours pick their drawings with their left and lower neighbours, as room
    // interiors do.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // The choice is written back in place. Going left to right and from the bottom row up
            // means that the left and lower neighbours already hold their final variants when they
            // are read. At the left and bottom borders the neighbour stays unset.
            Material& m = mat[idx(x, y)];
            std::optional<Material> px, py;
            if (x > 0) px = mat[idx(x - 1, y)];
            if (y > 0) py = mat[idx(x, y - 1)];
            m = m.get_variant_with_neighbours(hash(9, static_cast<uint32_t>(x), static_cast<uint32_t>(y)), static_cast<uint32_t>(x),
                                              static_cast<uint32_t>(y), px, py);
        }
    // The name sign: two words, consonants on the upper row and vowels under them.
    {
        // The sign is placed after the variant pass, so its glyphs neither go through that pass
        // nor affect what their neighbours picked.
        const int sign_y = rows - 1 - 5;  // world row of the consonants
        std::vector<Word> words = {Word::from_number(1000), Word::from_number(65536)};
        int total = 0;
        for (const Word& w : words) total += static_cast<int>(w.glyphs.size()) + 3;
        // A word takes about half its glyph count in columns, plus a gap, so a quarter of the
        // total is half the sign's width. Two words of 4 glyphs give total = 14 and n = 15 - 3 =
        // 12: the first word fills columns 12 and 13, the second 15 and 16.
        int n = 14 + 1 - total / 4;
        for (const Word& w : words) {
            int j = 0;
            for (const Glyph& g : w.glyphs) {
                if (g.kind == Glyph::Kind::Space || g.kind == Glyph::Kind::Hyphen) continue;
                // Even j goes on the upper row and odd j below it in the same column, which relies
                // on consonants and vowels taking turns. Skipped spaces and hyphens don't advance
                // j, so they can't upset the pairing.
                const int x = n + j / 2, y = sign_y - (j % 2);
                mat[idx(x, y)] = Material::Glyph(g);
                tint[idx(x, y)] = hsl(30.0f, 1.0f, 0.5f);
                ++j;
            }
            n += (static_cast<int>(w.glyphs.size()) + 3) / 2;
        }
    }
    Canvas out(cols * kTileSize * scale, rows * kTileSize * scale);
    out.clear(rgb(0.06f, 0.07f, 0.10f));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const Material& m = mat[idx(x, y)];
            const MaterialProps& p = m.props();
            // Material and tint are read only now, when every pass has finished, and y is turned
            // over so that world row 0 lands at the bottom.
            put_tile(out, tiles, p.tile, p.flip.bits, tint[idx(x, y)], x, rows - 1 - y, scale);
        }
    return out;
}

}  // namespace brennic::atlas
