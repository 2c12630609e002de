#include "world/cave/rule.h"

#include <algorithm>
#include <bit>

#include "core/fatal.h"

namespace brennic {

static_assert(Rule::kLeaf + 1 == Rule::kStateCount, "a new state needs its transitions below");

namespace {

using K = RoomStyle::Kind;
using enum Rule::State;

// What the transitions look at, computed once per node before the state is examined.
struct Node {
    uint32_t w, h;
    int c;         // floor(log2(max(w, h))): the node's size class
    bool band;     // the rectangle starts in the band of y between 0x40000000 and 0x60000000
    bool first;    // the address's own level has no 1 bit after its leading 1
    bool last;     // ... and no 0 bit after it
    bool odd;
    bool top, right, bottom, left;

    uint64_t tranche() const { return band ? 1 : 0; }
    int doors() const { return int{top} + int{right} + int{bottom} + int{left}; }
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

// One unit draw r; true when scale * r < 1 (about one time in `scale`).
bool one_in(Rng& g, float scale) { return scale * g.next_f32() < 1.0f; }

Rule plain(Rule::State s) { return Rule::plain(s); }
Rule with_odds(Rule::State s, float u) { return Rule::with_odds(s, u); }
Rule with_style(Rule::State s, RoomStyle st) { return Rule::with_style(s, st); }
Rule leaf(RoomStyle s) { return Rule::with_style(kLeaf, s); }

// The endings shared by several states. In each, returning the parent is to stay.

// A cabin holding a relic or an item, with the parent's odds; or stay.
Rule relic_or_item(const Rule& parent, const Node& n, Rng& g) {
    if (!g.odds(parent.odds)) return parent;
    if (g.odds(parent.odds)) return with_style(kCabin, RoomStyle::relic(n.tranche()));
    return with_style(kCabin, RoomStyle::item(n.tranche()));
}

// A settlement's landmark: a monument in the band, a settlement room outside it.
Rule landmark(const Node& n) { return leaf(n.band ? K::Monument : K::Settlement); }

// The landmark; from size class 6 up only when odds(2^c) passes, else stay.
Rule landmark_or_stay(const Rule& parent, const Node& n, Rng& g) {
    return n.c >= 6 && !g.odds(pow2(n.c)) ? parent : landmark(n);
}

// By the doors: a top door makes passages; a bottom door a home in the band and a settlement
// room outside it; neither a settlement room.
Rule by_doors(const Node& n) {
    if (n.top) return leaf(K::Passages);
    if (n.bottom) return leaf(n.band ? K::Home : K::Settlement);
    return leaf(K::Settlement);
}

// A settlement room given a value v: v < 1 makes passages; size class 6 stays; else by doors.
Rule dwelling(const Rule& parent, const Node& n, float v) {
    if (v < 1.0f) return leaf(K::Passages);
    if (n.c == 6) return parent;
    return by_doors(n);
}

// The transitions of each state, by the parent's state. Every test is made in the order written:
// a draw not reached is not taken.

Rule from_district(const Rule& p, const Node& n, Rng& g) {
    if (n.first) return n.c <= 12 ? plain(kTown) : p;
    if (n.w < 2000 || n.h < 2000) return with_odds(kNarrowDistrict, static_cast<float>(g.below(40) + 10));
    if (n.c > 14) return p;
    const uint32_t k = g.below(10);
    const uint32_t d = g.below(100);
    if (k <= 1) return with_odds(kWoodland, static_cast<float>(d + 10));
    if (k == 2) return with_odds(kQuarter, static_cast<float>(d + 20));
    return with_odds(kWarren, static_cast<float>(d + 5));
}

Rule from_town(const Rule& p, const Node& n) {
    if (n.first) return n.c <= 8 ? plain(kVillage) : p;
    if (!n.last) return with_style(kStyled, K::Outdoor);
    return n.c <= 8 ? plain(kHamlet) : p;
}

Rule from_narrow_district(const Rule& p, const Node& n, Rng& g) {
    if (n.first) return n.c <= 6 ? leaf(K::Grove) : p;
    if (n.c > 9) return p;
    if (one_in(g, 2.0f)) return with_style(kStyled, K::Outdoor);
    if (n.c <= 5 && g.odds(p.odds)) return with_style(kCabin, RoomStyle::relic(n.tranche()));
    return p;
}

Rule from_woodland(const Rule& p, const Node& n, Rng& g) {
    if (n.first) return n.c <= 6 ? leaf(K::Grove) : p;
    if (n.c > 9) return p;
    if (one_in(g, 3.0f)) return with_style(kStyled, K::Outdoor);
    if (n.c > 6) return g.odds(10.0f * p.odds) ? plain(kOutskirts) : p;
    if (n.c == 6) return p;
    return relic_or_item(p, n, g);
}

Rule from_cabin(const Rule& p, const Node& n, Rng& g) {
    if (n.first) return n.c > 6 ? p : with_style(kStyled, p.style);
    return one_in(g, 5.0f) ? leaf(K::Cabin) : p;
}

// Long narrow nodes become wind tunnels: Shafts when tall, Levels when wide.
Rule from_warren(const Rule& p, const Node& n, Rng& g) {
    if (n.first) return n.c <= 9 ? plain(kVillage) : p;
    if (n.w < 100 && 32 * n.w < n.h) return leaf(K::Shafts);
    if (n.h < 100 && 32 * n.h < n.w) return leaf(K::Levels);
    if (n.c > 9) return p;
    if (n.c >= 8 && n.odd && g.odds(p.odds)) return plain(kPassageSettlement);
    if (one_in(g, 3.0f)) return plain(kOpenSettlement);
    return p;
}

Rule from_quarter(const Rule& p, const Node& n, Rng& g) {
    if (n.first) return n.c <= 8 ? plain(kVillage) : p;
    if (n.last) return n.c <= 11 ? plain(kBuiltSettlement) : p;
    if (n.w < 100 && 16 * n.w < n.h) return leaf(K::Shafts);
    if (n.h < 100 && 16 * n.h < n.w) return leaf(K::Levels);
    if (n.c <= 9 && one_in(g, 3.0f)) return with_style(kStyled, K::Outdoor);
    if (n.c == 7) return g.odds(10.0f * p.odds) ? plain(kOutskirts) : p;
    if (n.c > 5) return p;
    return relic_or_item(p, n, g);
}

Rule from_open_settlement(const Rule& p, const Node& n, Rng& g) {
    if (n.c > 5) return p;
    return one_in(g, 2000.0f) ? with_style(kCabin, K::Cabin) : p;
}

Rule from_passage_settlement(const Rule& p, const Node& n, Rng& g) {
    if (n.c >= 8) return p;
    if (n.first) return with_style(kCabin, RoomStyle::item(n.tranche()));
    if (n.last) return plain(kPassageRooms);
    return one_in(g, 6.0f) ? plain(kDwellings) : p;
}

Rule from_built_settlement(const Rule& p, const Node& n, Rng& g) {
    if (n.first) return n.c > 6 ? p : leaf(RoomStyle::relic(n.tranche()));
    if (n.last) return n.c >= 8 ? p : plain(kPassageRooms);
    if (n.c > 8) return p;
    if (one_in(g, 4.0f)) return plain(kDwellings);
    if (n.c == 8) return p;
    if (one_in(g, 4.0f)) return with_style(kStyled, K::Passages);
    if (one_in(g, 4.0f)) return leaf(K::Passages);
    return p;
}

// Hamlets and villages: a small last node is the landmark; up to size class 6 the others are
// dwellings with v = scale * r.
Rule landmark_or_dwelling(const Rule& p, const Node& n, Rng& g, float scale) {
    if (n.last) return n.c <= 5 ? landmark(n) : p;
    if (n.c > 6) return p;
    return dwelling(p, n, scale * g.next_f32());
}

Rule from_hamlet(const Rule& p, const Node& n, Rng& g) { return landmark_or_dwelling(p, n, g, 4.0f); }

Rule from_village(const Rule& p, const Node& n, Rng& g) {
    if (n.first) return n.c <= 6 ? leaf(K::Grove) : p;
    return landmark_or_dwelling(p, n, g, 10.0f);
}

Rule from_dwellings(const Rule& p, const Node& n, Rng& g) {
    if (g.odds(pow2(n.c))) return leaf(K::Settlement);
    if (n.c > 5) return p;
    if (n.doors() == 1 && one_in(g, 30.0f)) return leaf(RoomStyle::item(n.tranche()));
    return by_doors(n);
}

Rule from_passage_rooms(const Rule& p, const Node& n, Rng& g) {
    if (n.last) return landmark_or_stay(p, n, g);
    return one_in(g, 2.0f) ? leaf(K::Passages) : p;
}

Rule from_outskirts(const Rule& p, const Node& n, Rng& g) {
    if (n.last) return landmark_or_stay(p, n, g);
    return n.c > 5 ? p : leaf(K::Settlement);
}

}  // namespace

Rule Rule::step(const Rule& parent, const RoomShape& shape, const Address& address, Rng& g) {
    const Node n = quantities(shape, address);
    switch (parent.state) {
        case kExpanse: return n.c < 27 ? plain(kRealm) : parent;
        case kRealm: return n.c <= 22 ? plain(kRegion) : parent;
        case kRegion: return n.c <= 18 ? plain(kDistrict) : parent;
        case kDistrict: return from_district(parent, n, g);
        case kTown: return from_town(parent, n);
        case kNarrowDistrict: return from_narrow_district(parent, n, g);
        case kWoodland: return from_woodland(parent, n, g);
        case kCabin: return from_cabin(parent, n, g);
        case kWarren: return from_warren(parent, n, g);
        case kQuarter: return from_quarter(parent, n, g);
        case kOpenSettlement: return from_open_settlement(parent, n, g);
        case kPassageSettlement: return from_passage_settlement(parent, n, g);
        case kBuiltSettlement: return from_built_settlement(parent, n, g);
        case kHamlet: return from_hamlet(parent, n, g);
        case kVillage: return from_village(parent, n, g);
        case kDwellings: return from_dwellings(parent, n, g);
        case kPassageRooms: return from_passage_rooms(parent, n, g);
        case kOutskirts: return from_outskirts(parent, n, g);
        case kStyled: return leaf(parent.style);
        default: return parent;  // kLeaf never changes
    }
}

uint8_t Rule::child_depth() const {
    switch (state) {
        case kExpanse:
        case kRealm:
        case kRegion:
        case kDistrict:
            return state;
        case kTown:
        case kNarrowDistrict:
        case kWoodland:
        case kWarren:
        case kQuarter:
            return static_cast<uint8_t>(Division::Settlement);
        case kOpenSettlement:
        case kPassageSettlement:
        case kBuiltSettlement:
            return static_cast<uint8_t>(Division::Building);
        case kLeaf:
            return kBeyondRoom;
        default:  // kCabin, kHamlet to kStyled
            return static_cast<uint8_t>(Division::Room);
    }
}

RoomStyle Rule::stop_style() const {
    switch (state) {
        case kCabin:
            return K::Cabin;
        case kPassageSettlement:
            return K::Passages;
        case kHamlet:
        case kVillage:
        case kDwellings:
        case kPassageRooms:
        case kOutskirts:
            return K::Settlement;
        case kStyled:
        case kLeaf:
            return style;
        default:
            return K::Outdoor;
    }
}

std::string Rule::to_string() const {
    std::string out = "Rule" + std::to_string(state);
    switch (state) {
        case kNarrowDistrict:
        case kWoodland:
        case kWarren:
        case kQuarter:
            out += "(" + std::to_string(static_cast<int64_t>(odds)) + ")";
            break;
        case kCabin:
        case kStyled:
        case kLeaf:
            out += "(" + style.to_string() + ")";
            break;
        default:
            break;
    }
    return out;
}

}  // namespace brennic
