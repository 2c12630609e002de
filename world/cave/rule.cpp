#include "world/cave/rule.h"

#include <algorithm>
#include <bit>

#include "core/fatal.h"

namespace brennic {

namespace {

using K = RoomStyle::Kind;

// What the transitions look at, computed once per node before the state is examined.
struct Node {
    uint32_t w, h;
    int c;         // floor(log2(max(w, h)))
    bool band;     // the rectangle starts in the band of y between 0x40000000 and 0x60000000
    bool first;    // the address's own level has no 1 bit after its leading 1
    bool last;     // ... and no 0 bit after it
    bool odd;
    bool top, right, bottom, left;

    uint64_t tranche() const { return band ? 1 : 0; }
};

Node quantities(const RoomShape& shape, const Address& address) {
    const Rectangle& r = shape.rect;
    Node n{};
    n.w = r.w;
    n.h = r.h;
    const uint32_t side = std::max(r.w, r.h);
    if (side == 0) throw Fatal("Subdivision rule asked for an empty shape " + r.to_string());
    n.c = std::bit_width(side) - 1;
    n.band = r.y >= 0x40000000u && r.y <= 0x60000000u;
    const unsigned __int128 level = address.levels[static_cast<size_t>(address.division)];
    n.first = (level & (level - 1)) == 0;
    n.last = (level & (level + 1)) == 0;
    n.odd = (level & 1) != 0;
    n.top = shape.doors[RoomShape::Top].has_value();
    n.right = shape.doors[RoomShape::Right].has_value();
    n.bottom = shape.doors[RoomShape::Bottom].has_value();
    n.left = shape.doors[RoomShape::Left].has_value();
    return n;
}

float pow2(int c) { return static_cast<float>(uint64_t{1} << c); }

Rule leaf(RoomStyle s) { return Rule::with_style(19, s); }

// Shared endings of several states.
Rule relic_or_item(const Rule& parent, const Node& n, Rng& g) {
    if (!g.odds(parent.odds)) return parent;
    if (g.odds(parent.odds)) return Rule::with_style(7, RoomStyle::relic(n.tranche()));
    return Rule::with_style(7, RoomStyle::item(n.tranche()));
}

Rule landmark(const Node& n) { return leaf(n.band ? K::Monument : K::Settlement); }

Rule dwelling(const Rule& parent, const Node& n, float v) {
    if (v < 1.0f) return leaf(K::Passages);
    if (n.c == 6) return parent;
    if (n.top) return leaf(K::Passages);
    if (n.bottom) return leaf(n.band ? K::Home : K::Settlement);
    return leaf(K::Settlement);
}

}  // namespace

Rule Rule::step(const Rule& p, const RoomShape& shape, const Address& address, Rng& g) {
    const Node n = quantities(shape, address);
    const int c = n.c;
    const float u = p.odds;
    switch (p.state) {
        case 0:
            return c < 27 ? plain(1) : p;
        case 1:
            return c <= 22 ? plain(2) : p;
        case 2:
            return c <= 18 ? plain(3) : p;
        case 3: {
            if (n.first) return c <= 12 ? plain(4) : p;
            if (n.w < 2000 || n.h < 2000) return with_odds(5, static_cast<float>(g.below(40) + 10));
            if (c > 14) return p;
            const uint32_t k = g.below(10);
            const uint32_t d = g.below(100);
            if (k <= 1) return with_odds(6, static_cast<float>(d + 10));
            if (k == 2) return with_odds(9, static_cast<float>(d + 20));
            return with_odds(8, static_cast<float>(d + 5));
        }
        case 4:
            if (n.first) return c <= 8 ? plain(14) : p;
            if (!n.last) return with_style(18, K::Outdoor);
            return c <= 8 ? plain(13) : p;
        case 5:
            if (n.first) return c <= 6 ? leaf(K::Grove) : p;
            if (c > 9) return p;
            if (2.0f * g.next_f32() < 1.0f) return with_style(18, K::Outdoor);
            if (c <= 5 && g.odds(u)) return with_style(7, RoomStyle::relic(n.tranche()));
            return p;
        case 6:
            if (n.first) return c <= 6 ? leaf(K::Grove) : p;
            if (c > 9) return p;
            if (3.0f * g.next_f32() < 1.0f) return with_style(18, K::Outdoor);
            if (c > 6) return g.odds(10.0f * u) ? plain(17) : p;
            if (c == 6) return p;
            return relic_or_item(p, n, g);
        case 7:
            if (n.first) return c > 6 ? p : with_style(18, p.style);
            return 5.0f * g.next_f32() < 1.0f ? leaf(K::Cabin) : p;
        case 8:
            if (n.first) return c <= 9 ? plain(14) : p;
            if (n.w < 100 && 32 * n.w < n.h) return leaf(K::Shafts);
            if (n.h < 100 && 32 * n.h < n.w) return leaf(K::Levels);
            if (c > 9) return p;
            if (c >= 8 && n.odd && g.odds(u)) return plain(11);
            if (3.0f * g.next_f32() < 1.0f) return plain(10);
            return p;
        case 9:
            if (n.first) return c <= 8 ? plain(14) : p;
            if (n.last) return c <= 11 ? plain(12) : p;
            if (n.w < 100 && 16 * n.w < n.h) return leaf(K::Shafts);
            if (n.h < 100 && 16 * n.h < n.w) return leaf(K::Levels);
            if (c <= 9 && 3.0f * g.next_f32() < 1.0f) return with_style(18, K::Outdoor);
            if (c == 7) return g.odds(10.0f * u) ? plain(17) : p;
            if (c > 5) return p;
            return relic_or_item(p, n, g);
        case 10:
            if (c > 5) return p;
            return 2000.0f * g.next_f32() < 1.0f ? with_style(7, K::Cabin) : p;
        case 11:
            if (c >= 8) return p;
            if (n.first) return with_style(7, RoomStyle::item(n.tranche()));
            if (n.last) return plain(16);
            return 6.0f * g.next_f32() < 1.0f ? plain(15) : p;
        case 12:
            if (n.first) return c > 6 ? p : leaf(RoomStyle::relic(n.tranche()));
            if (n.last) return c >= 8 ? p : plain(16);
            if (c > 8) return p;
            if (4.0f * g.next_f32() < 1.0f) return plain(15);
            if (c == 8) return p;
            if (4.0f * g.next_f32() < 1.0f) return with_style(18, K::Passages);
            if (4.0f * g.next_f32() < 1.0f) return leaf(K::Passages);
            return p;
        case 13:
            if (n.last) return c <= 5 ? landmark(n) : p;
            if (c > 6) return p;
            return dwelling(p, n, 4.0f * g.next_f32());
        case 14:
            if (n.first) return c <= 6 ? leaf(K::Grove) : p;
            if (n.last) return c <= 5 ? landmark(n) : p;
            if (c > 6) return p;
            return dwelling(p, n, 10.0f * g.next_f32());
        case 15: {
            if (g.odds(pow2(c))) return leaf(K::Settlement);
            if (c > 5) return p;
            const int doors = int{n.top} + int{n.right} + int{n.bottom} + int{n.left};
            if (doors == 1 && 30.0f * g.next_f32() < 1.0f) return leaf(RoomStyle::item(n.tranche()));
            if (n.top) return leaf(K::Passages);
            if (n.bottom) return leaf(n.band ? K::Home : K::Settlement);
            return leaf(K::Settlement);
        }
        case 16:
        case 17:
            if (n.last) return c >= 6 && !g.odds(pow2(c)) ? p : landmark(n);
            if (p.state == 16) return 2.0f * g.next_f32() < 1.0f ? leaf(K::Passages) : p;
            return c > 5 ? p : leaf(K::Settlement);
        case 18:
            return leaf(p.style);
        default:  // 19 never changes
            return p;
    }
}

uint8_t Rule::child_depth() const {
    switch (state) {
        case 0:
        case 1:
        case 2:
        case 3:
            return state;
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
            return static_cast<uint8_t>(Division::Settlement);
        case 10:
        case 11:
        case 12:
            return static_cast<uint8_t>(Division::Building);
        case 19:
            return kBeyondRoom;
        default:  // 7, 13 to 18
            return static_cast<uint8_t>(Division::Room);
    }
}

RoomStyle Rule::stop_style() const {
    switch (state) {
        case 7:
            return K::Cabin;
        case 11:
            return K::Passages;
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
            return K::Settlement;
        case 18:
        case 19:
            return style;
        default:
            return K::Outdoor;
    }
}

std::string Rule::to_string() const {
    std::string out = "Rule" + std::to_string(state);
    switch (state) {
        case 5:
        case 6:
        case 8:
        case 9:
            out += "(" + std::to_string(static_cast<int64_t>(odds)) + ")";
            break;
        case 7:
        case 18:
        case 19:
            out += "(" + style.to_string() + ")";
            break;
        default:
            break;
    }
    return out;
}

}  // namespace brennic
