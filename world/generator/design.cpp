// Drawn designs: rows of three-character keys, one cell each, and the special marks they carry.
#include <algorithm>
#include <string>
#include <vector>

#include "world/cave/decal.h"
#include "world/cave/maze.h"
#include "world/generator/design.h"

namespace brennic::interior_detail {

namespace {

// An empty build cell that keeps its colour. It blanks a cell for a design's two-space key, under
// a mark, and where the chart has no bit to show.
Cell clear_in(CellColour c) { return Cell::Material(c, Material::BuildEmpty()); }

// The key written back as text, so that a skipped key can be quoted in the log line.
std::string key_text(const BuildKey& key) {
    std::string s;
    key.push_to(s);
    return s;
}

// The speciality's species, when it is a botanist or zoologist that names them.
std::optional<Species> speciality_species(const std::optional<Speciality>& s) {
    if (!s) return std::nullopt;
    // The species is itself optional, so a botanist who names none also yields none.
    if (const auto* b = s->get_if<Speciality::Botanist>()) return b->species;
    if (const auto* z = s->get_if<Speciality::Zoologist>()) return z->species;
    return std::nullopt;
}

// The room's item: its own in an Item room whose item has not moved away, else the item of the
// Item room that this place's ItemMoved link names.
std::optional<Actor> room_item(const Layout& l) {
    // The same link works in opposite directions: it empties an Item room of its own item, and it
    // gives a room of another style the item of the room it names.
    const Address* moved = l.links.count(Link::ItemMoved) ? &l.links.at(Link::ItemMoved) : nullptr;
    uint32_t number;
    uint64_t tranche;
    if (l.room.style.kind == RoomStyle::Kind::Item) {
        if (moved) return std::nullopt;
        number = l.room.seed;
        tranche = l.room.style.tranche;
    } else {
        if (!moved) return std::nullopt;
        const std::optional<RoomInfo> there = Maze::locate_path(room_path(*moved), Division::Room);
        // A link to a path with no node, or to a room of another style, gives no item.
        if (!there || there->style.kind != RoomStyle::Kind::Item) return std::nullopt;
        number = there->seed;
        tranche = there->style.tranche;
    }
    // The source room's seed serves twice, as the number that picks the item from its tranche and
    // as the species, so a moved item is the same one its own room would show.
    return Actor(Actor::Item{Item::from_tranche(tranche, number), Species{number}});
}

// The inhabitant: a Home room's own unless it moved away, else the one that moved here.
std::optional<Actor> room_inhabitant(const Layout& l) {
    const Address* moved = l.links.count(Link::NpcMoved) ? &l.links.at(Link::NpcMoved) : nullptr;
    const std::optional<Address> lineage = l.lineage ? std::optional<Address>(l.lineage->address) : std::nullopt;
    if (l.room.style.kind == RoomStyle::Kind::Home) {
        if (moved) return std::nullopt;
        return Actor(Actor::Npc::at(l.room.address, Species{l.room.seed}, lineage));
    }
    if (!moved) return std::nullopt;
    const std::optional<RoomInfo> home = Maze::locate_path(room_path(*moved), Division::Room);
    if (!home) return std::nullopt;
    // One that moved keeps the address and seed of the home it came from; only the lineage is
    // taken from the place being drawn.
    return Actor(Actor::Npc::at(*moved, Species{home->seed}, lineage));
}

// Turns the speciality into a caged exhibit: forage for a botanist, fauna for a zoologist. One
// without a species gives none, and the design's cell then stays untouched.
std::optional<Actor> speciality_creature(const Layout& l) {
    if (!l.speciality) return std::nullopt;
    if (const auto* b = l.speciality->get_if<Speciality::Botanist>(); b && b->species)
        return Actor(Actor::Forage{Captivity::Caged, *b->species});
    if (const auto* z = l.speciality->get_if<Speciality::Zoologist>(); z && z->species)
        return Actor(Actor::Fauna{Captivity::Caged, *z->species, 3});
    return std::nullopt;
}

// A special mark met while drawing: its cell and the character after the colon. It is held back
// until the design's cells are all written.
struct Mark {
    int64_t x, y;
    char32_t c;
};

// The chart of the speciality's species against the room's number, ten bits to a row pair.
void bit_chart(Layout& l, int64_t mx, int64_t my) {
    const uint32_t s = speciality_species(l.speciality).value_or(Species{}).value;
    const uint32_t n = l.room.seed;
    // Once the test of s has failed, a bit set in v can only come from the room's number.
    const uint32_t v = s | n;
    for (uint32_t d = 0; d < 30; ++d) {
        // Bits run right to left in three bands of ten, each band two cells high. Bit 13 has digit
        // 3 and row 1, so it lands at mx + 2, my, with its row glyph one cell below.
        const int64_t x = mx + 5 - d % 10, y = my + 2 - 2 * (d / 10);
        const uint32_t bit = 1u << d;
        const auto digit = static_cast<uint8_t>(d % 10), row = static_cast<uint8_t>(d / 10);
        if (s & bit) {
            const CellColour c = (n & bit) ? CellColour::Custom(120.0f, 0.6f) : CellColour::Custom(0.0f, 0.6f);
            l.put(x, y, Cell::Material(c, Material::Glyph(Glyph::c(digit))));
            l.put(x, y - 1, Cell::Material(c, Material::Glyph(Glyph::vx(row, (n & bit) ? 3 : 1))));
        } else if (v & bit) {
            l.put(x, y, Cell::Material(CellColour::Plain(), Material::Glyph(Glyph::c(digit))));
            l.put(x, y - 1, Cell::Material(CellColour::Plain(), Material::Glyph(Glyph::v(row))));
        } else {
            l.put(x, y, clear_in(CellColour::Plain()));
            l.put(x, y - 1, clear_in(CellColour::Plain()));
        }
    }
}

// The house number of a Home: the word of its path, glyphs stacked in pairs.
void house_number(Layout& l, int64_t mx, int64_t my) {
    // The remainder keeps the last six decimal digits of the path: 12345678 gives the word for
    // 345678.
    const Word w = Word::from_number(room_path(l.room.address) % 1000000);
    int64_t j = 0;
    for (const Glyph& g : w.glyphs) {
        if (g.kind == Glyph::Kind::Space || g.kind == Glyph::Kind::Hyphen) continue;
        // Even glyphs go on the upper row and odd ones beneath, so glyphs 0, 1 and 2 land at (mx,
        // my), (mx, my - 1) and (mx + 1, my). Skipped spaces and hyphens take no place in the
        // count.
        l.put_wrapped(mx + j / 2, my - (j % 2), Cell::Material(CellColour::Dark(), Material::Glyph(g)));
        ++j;
    }
}

// Carries out one mark after the cells are in place. Letters are matched by case, and a character
// without a case of its own becomes a Char decal.
void act_on(Layout& l, const Mark& m) {
    switch (m.c) {
        case U'(': l.out.grid.insert_decal(Decal::Bad{}, static_cast<uint32_t>(m.x), static_cast<uint32_t>(m.y)); return;
        case U')': l.out.grid.insert_decal(Decal::Good{}, static_cast<uint32_t>(m.x), static_cast<uint32_t>(m.y)); return;
        case U'?':
            l.out.grid.insert_decal(Decal::Mystery{}, static_cast<uint32_t>(m.x), static_cast<uint32_t>(m.y));
            return;
        case U'B': bit_chart(l, m.x, m.y); return;
        case U'C':
            if (l.room.style.kind == RoomStyle::Kind::Home) house_number(l, m.x, m.y);
            return;
        case U'S':
            Interior::build_placename(l.out.grid, static_cast<uint32_t>(m.x), static_cast<uint32_t>(m.y),
                                      l.room.address, Division::Settlement, Division::Settlement, std::nullopt);
            return;
        default:
            l.out.grid.insert_decal(Decal::Char{m.c}, static_cast<uint32_t>(m.x), static_cast<uint32_t>(m.y));
            return;
    }
}

}  // namespace

CellColour key_colour(const BuildKey& key, const InteriorPalette& palette) {
    switch (key.colour) {
        case 0: return CellColour::Dark();
        case 1: return CellColour::Rock();
        case 2: return CellColour::Growth();
        case 3: return CellColour::Plain();
        // Colours from 4 up index the palette, so 7 takes entry 3; a number past the end takes the
        // last entry instead of reading outside it.
        default: return palette[std::min<size_t>(key.colour - 4u, palette.size() - 1)];
    }
}

// Either case gives the same value: both c and C are 12, and z is 35, the largest.
std::optional<uint32_t> base36(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<uint32_t>(c - U'0');
    if (c >= U'a' && c <= U'z') return static_cast<uint32_t>(c - U'a') + 10;
    if (c >= U'A' && c <= U'Z') return static_cast<uint32_t>(c - U'A') + 10;
    return std::nullopt;
}

// Fits the design to the room, writes its keys cell by cell, then acts on the marks collected on
// the way. When no rectangle can be aligned, nothing is drawn.
void draw_design(Layout& l, const Blueprint::Design& design) {
    size_t longest = 0;
    for (const Row& row : design.tiles) longest = std::max(longest, row.keys.size());
    const auto clamp32 = [](size_t v) { return static_cast<uint32_t>(std::min<size_t>(v, 0xffffffffu)); };
    const std::optional<Rectangle> r =
        Interior::align_rectangle(l.room.shape, design.x, design.y, clamp32(longest), clamp32(design.tiles.size()), 2);
    if (!r) return;

    std::vector<Mark> marks;
    std::optional<XY> npc;
    // The aligned rectangle may be smaller than the design; the rows and keys beyond it are
    // dropped.
    const size_t rows = std::min<size_t>(design.tiles.size(), r->h);
    for (size_t i = 0; i < rows; ++i) {
        const std::vector<BuildKey>& keys = design.tiles[i].keys;
        // Rows are listed from the top while y grows upwards: with r->y 10 and height 4, row 0 is
        // drawn at y 13 and row 3 at y 10.
        const int64_t y = int64_t{r->y} + r->h - 1 - static_cast<int64_t>(i);
        const size_t cols = std::min<size_t>(keys.size(), r->w);
        for (size_t j = 0; j < cols; ++j) {
            const BuildKey& key = keys[j];
            const int64_t x = int64_t{r->x} + static_cast<int64_t>(j);
            const CellColour colour = key_colour(key, l.palette);
            const char32_t s1 = key.first, s2 = key.second;
            if (s1 == U' ' && s2 == U' ') {
                l.put(x, y, clear_in(colour));
            } else if (s1 == U'_' && s2 == U'_') {
                // left as it is
            } else if (s1 == U'!' && s2 == U'*') {
                l.put(x, y, Cell::Material(colour, Material::BuildEmpty(), Occasion<Actor>::Always(Actor::Light{1})));
            } else if (s1 == U'!' && s2 == U'i') {
                // Without an item the cell keeps what it held before; it is not cleared.
                if (std::optional<Actor> item = room_item(l))
                    l.put(x, y, Cell::Material(colour, Material::BuildEmpty(), Occasion<Actor>::Always(*item)));
            } else if (s1 == U'!' && s2 == U'n') {
                if (std::optional<Actor> npc_actor = room_inhabitant(l)) {
                    l.put(x, y, Cell::Material(colour, Material::Nest(), Occasion<Actor>::Always(*npc_actor)));
                    npc = XY{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
                }
            } else if (s1 == U'!' && s2 == U's') {
                if (std::optional<Actor> creature = speciality_creature(l))
                    l.put(x, y, Cell::Material(colour, Material::BuildEmpty(), Occasion<Actor>::Always(*creature)));
            } else if (s1 == U'+' || s1 == U'-') {
                // A hand-edited tree may hold a key whose offset is no base-36 digit, or 0, which
                // would make the cell its own source: such a key is left out.
                const std::optional<uint32_t> d = base36(s2);
                if (!d || *d == 0) {
                    l.skip("design key \"" + key_text(key) + "\": " +
                           (d ? "a clone of its own cell" : "clone cell offset must match [0-9a-z]"));
                    continue;
                }
                // The offset is negative, so the source lies to the left: +3 refers to the cell
                // three columns back.
                const auto dx = -static_cast<int32_t>(*d);
                l.put(x, y, s1 == U'+' ? Cell::Clone(dx, 0, colour) : Cell::CloneOpposite(dx, 0, colour));
            } else if (s1 == U':') {
                marks.push_back(Mark{x, y, s2});
                l.put(x, y, clear_in(colour));
            } else {
                l.put(x, y, Cell::Material(colour, Material::Build(key)));
            }
        }
    }
    // Marks wait until now because a chart or house number spreads over neighbouring cells, which
    // later keys would otherwise overwrite.
    for (const Mark& m : marks) act_on(l, m);
    // With several inhabitant keys the last one drawn sets the position; with none, the value
    // already in the interior stays.
    if (npc) l.out.npc = npc;
}

}  // namespace brennic::interior_detail
