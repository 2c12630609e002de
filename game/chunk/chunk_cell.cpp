// The chunk records: chunk indices, cell views, overrides, the despawn queue and the work rate.
#include <cmath>
#include <cstdio>

#include "game/base/colour.h"
#include "game/chunk/chunk.h"
#include "world/cave/geology.h"
#include "world/util/rng.h"

namespace brennic::game {

std::string ChunkIndex::to_string() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// The shift rounds down while the truncation rounds toward zero, so the strip between -1 and 0
// belongs to chunk 0: -0.5 becomes 0 and then 0, but -32.5 becomes -32 and then -1.
ChunkIndex chunk_index_of(float x, float y) { return {sat_i32(x) >> 5, sat_i32(y) >> 5}; }

render::Srgba TileColour::to_srgba() const {
    switch (space) {
        case Space::Srgb: return {c0, c1, c2, alpha};
        case Space::Linear: return render::Srgba::from_linear({c0, c1, c2, alpha});
        case Space::Hsl: return game::to_srgba(Hsla{c0, c1, c2, alpha});
    }
    return {};
}

render::LinearRgba TileColour::to_linear() const {
    // Linear values are handed back untouched, without rounding from a trip through sRGB. The
    // other two spaces go by way of to_srgba().
    if (space == Space::Linear) return {c0, c1, c2, alpha};
    return to_srgba().to_linear();
}

// The pointer leads into the map, so it must not be kept past a clear(). Inserting at the same
// cell again changes the value it points to.
const Cell* CellOverrides::find(uint32_t x, uint32_t y) const {
    if (cells.empty()) return nullptr;
    const auto it = cells.find({x, y});
    return it == cells.end() ? nullptr : &it->second;
}

// Swapping with an empty temporary frees the bucket array too, which the map's own clear() may
// keep.
void CellOverrides::clear() { std::unordered_map<XY, Cell, XYHash>().swap(cells); }

namespace {

// The smaller of two values, taking the other where one is NaN.
float min_or_other(float a, float b) {
    // With both values NaN the result is NaN. std::min alone would give a result that depends on
    // the argument order when one is NaN.
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

TileColour tint(const Cave& cave, uint32_t x, uint32_t y, const CellColour& colour) {
    using K = CellColour::Kind;
    if (cave.seed == 1) {
        // A cell without geology is tinted from a default Geology instead of stopping.
        const Elements e = cave.geology_at(x, y).value_or(Geology{}).elements();
        switch (colour.kind) {
            case K::Rock: return TileColour::srgb(e.e0, e.e1, e.e2);
            case K::Growth: return TileColour::srgb(e.e3, e.e4, e.e5);
            case K::Dark: {
                // Each channel is the background colour plus the smaller of two elements. The sums
                // are not clamped here.
                const render::Srgba c = to_srgba(contrasting_background_colour(e));
                return TileColour::srgb(c.r + min_or_other(e.e1, e.e5), c.g + min_or_other(e.e2, e.e3),
                                        c.b + min_or_other(e.e0, e.e4));
            }
            case K::Custom: return TileColour::hsl(colour.hue, 1.0f, colour.lightness);
            case K::Plain: return TileColour::hsl(0.0f, 0.0f, 0.75f);
        }
    }
    if (colour.kind == K::Plain) return TileColour::linear(1.0f, 1.0f, 1.0f);
    // One tint for every cell of the world.
    Rng g(uint64_t{cave.seed} + 0xF0000000Full);
    const float r1 = g.next_f32(), r2 = g.next_f32(), r3 = g.next_f32();
    // Rock is the same tint at a fifth of the strength: a draw of 0.5 gives 0.1. Growth, Dark and
    // Custom all take the full draws, so a custom hue shows only in world 1.
    if (colour.kind == K::Rock) return TileColour::srgb(0.2f * r1, 0.2f * r2, 0.2f * r3);
    return TileColour::srgb(r1, r2, r3);
}

}  // namespace

ChunkCell ChunkCell::from_cave(const Cave& cave, uint32_t x, uint32_t y, const CellOverrides& overrides) {
    const Cell* over = overrides.find(x, y);
    // Without an override the cell is dereferenced unchecked, so (x, y) must lie inside the cave's
    // rectangle.
    const Cell& cell = over ? *over : *cave.cells.get(x, y);
    ChunkCell out;
    switch (cell.kind) {
        case Cell::Kind::Empty: return out;
        case Cell::Kind::Cavern:
        case Cell::Kind::Retain:
        case Cell::Kind::Clone:
        case Cell::Kind::CloneOpposite:
            out.tile = 176;
            out.colour = TileColour::linear(1.0f, 1.0f, 1.0f);
            // These kinds return before the occasion is copied, so their view keeps the default
            // one.
            return out;
        case Cell::Kind::Material: break;
    }
    out.colour = tint(cave, x, y, cell.colour);
    const MaterialKind kind = cell.material.kind();
    const MaterialProps& props = cell.material.props();
    out.tile = props.tile;
    out.flip = props.flip;
    out.physics = props.physics;
    out.fall_through = props.fall_through;
    // Final rock carries its own tile and flip, which replace those of the table.
    if (kind == MaterialKind::RkFinal) {
        out.tile = cell.material.final_tile();
        out.flip = cell.material.final_flip();
    }
    // This must follow the copy from the table, which would otherwise bring the collision values
    // back.
    if (kind == MaterialKind::RkFinal || kind == MaterialKind::RkTruchet) {
        out.physics = MaterialPhysics::None;
        out.fall_through = false;
    }
    out.occasion = cell.occasion;
    return out;
}

void ChunkDespawnQueue::mark_rect(const Rectangle& r) {
    // The sums are 64-bit because a rectangle at the top of the 32-bit range would wrap, and the
    // loops below could not end properly.
    const uint64_t right = uint64_t{r.x} + r.w;
    const uint64_t top = uint64_t{r.y} + r.h;
    // For an empty rectangle `right - 1` or `top - 1` would name a cell outside it.
    if (r.w == 0 || r.h == 0) return;
    for (uint64_t y = r.y; y < top; y += kChunkSize)
        for (uint64_t x = r.x; x < right; x += kChunkSize) mark(uint32_t(x), uint32_t(y));
    // The 32-step grid can stop short of the far edges. For x = 30 and w = 40 it marks 30 and 62,
    // in chunks 0 and 1; only the last cell, 69, reaches chunk 2.
    for (uint64_t x = r.x; x < right; x += kChunkSize) mark(uint32_t(x), uint32_t(top - 1));
    for (uint64_t y = r.y; y < top; y += kChunkSize) mark(uint32_t(right - 1), uint32_t(y));
    mark(uint32_t(right - 1), uint32_t(top - 1));
}

std::string ChunkWorkrate::debug_text() const {
    char buf[160];
    auto n = [](std::size_t v) { return static_cast<unsigned long long>(v); };
    std::snprintf(buf, sizeof buf, "%05.3f s %03llu/%05.3f p %03llu/%05.3f t %03llu/%05.3f d %03llu/%05.3f",
                  double(maximum), n(spawned), double(spawn_rate), n(prepared), double(prepare_rate), n(tiled),
                  double(tile_rate), n(despawned), double(despawn_rate));
    return buf;
}

std::size_t stage_limit(std::size_t count, std::size_t threshold, float rate) {
    if (count >= threshold) return count;
    // Written as a negation so that NaN is caught as well.
    if (!(rate > 0.0f)) return 0;
    const float whole = std::trunc(rate);
    // The comparison comes before the cast because converting a float too large for size_t is
    // undefined; an infinite rate gives `count`.
    return whole >= float(count) ? count : std::size_t(whole);
}

std::vector<ChunkIndex> indices_around(ChunkIndex camera) {
    std::vector<ChunkIndex> out;
    out.reserve(81);
    // The bounds test keeps 81 offsets. Coordinates are added as unsigned so that a camera at the
    // edge of the range wraps instead of overflowing a signed integer.
    for (int32_t dx = -kChunkRadius; dx <= kChunkRadius; ++dx)
        for (int32_t dy = -kChunkRadius; dy <= kChunkRadius; ++dy)
            if (dx * dx + dy * dy <= kChunkRadius * kChunkRadius)
                out.push_back({int32_t(uint32_t(camera.x) + uint32_t(dx)), int32_t(uint32_t(camera.y) + uint32_t(dy))});
    return out;
}

}  // namespace brennic::game
