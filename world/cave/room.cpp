/*
 * Turns room styles into names and back, and builds, cuts and reads the rectangles with doors that
 * rooms are made of. One name table serves the debug form, the decoder and the encoder, so the
 * three agree. Shapes are built through try_make, which drops doors outside the rectangle and
 * refuses a bad bottom door; make turns that refusal into Fatal. split builds both halves with
 * make, so they keep the same rules, and get_passages lays out corridors from the doors that were
 * kept.
 */
#include "world/cave/room.h"

#include <algorithm>
#include <ostream>

#include "core/fatal.h"

namespace brennic {

namespace {

// The order must match RoomStyle::Kind: name() uses the enum value as the index, and decode()
// casts the index back to a Kind. An extra name fails to compile, but a missing one would leave an
// empty entry at the end.
constexpr std::array<std::string_view, RoomStyle::kCount> kStyleNames = {
    "None",     "Outdoor",    "Tunnel",   "Levels",   "Shafts", "Passages", "Home",
    "Settlement", "Cabin",    "Teleporter", "Monument", "Grove",  "Relic",    "Item",
};

// Edges count as inside, so a door of width 0 on the left or right edge is kept. The sums are 64
// bits wide because x + w can pass the 32-bit range.
bool lies_within(const Rectangle& door, const Rectangle& rect) {
    return door.x >= rect.x && door.y >= rect.y && uint64_t{door.x} + door.w <= uint64_t{rect.x} + rect.w &&
           uint64_t{door.y} + door.h <= uint64_t{rect.y} + rect.h;
}

// A kept bottom door must be a hatch on the bottom edge that ends strictly left of the right edge.
bool good_bottom_door(const Rectangle& door, const Rectangle& rect) {
    return door.h == 0 && door.y == rect.y && door.x >= rect.x &&
           uint64_t{door.x} + door.w < uint64_t{rect.x} + rect.w;
}

}  // namespace

std::string_view RoomStyle::name(Kind k) { return kStyleNames[static_cast<size_t>(k)]; }

std::string RoomStyle::to_string() const {
    std::string out(name(kind));
    if (has_tranche()) out += "(" + std::to_string(tranche) + ")";
    return out;
}

std::optional<RoomShape> RoomShape::try_make(const Rectangle& rect, const Doors& doors) {
    RoomShape s;
    s.rect = rect;
    for (size_t i = 0; i < doors.size(); ++i)
        if (doors[i] && lies_within(*doors[i], rect)) s.doors[i] = doors[i];
    // Only a bottom door that survived the loop is tested; one outside the rectangle is already
    // dropped and causes no refusal.
    if (s.doors[Bottom] && !good_bottom_door(*s.doors[Bottom], rect)) return std::nullopt;
    return s;
}

RoomShape RoomShape::make(const Rectangle& rect, const Doors& doors) {
    if (auto s = try_make(rect, doors)) return *s;
    // try_make refuses only when a bottom door was given and kept, so the optional holds a value
    // here.
    throw Fatal("Bad bottom door " + doors[Bottom]->to_string() + " of room " + rect.to_string());
}

RoomShape::Halves RoomShape::split(bool vertical, const Rectangle& door) const {
    if (!lies_within(door, rect)) throw Fatal("assertion failed: self.rect.contains(&door)");
    const Rectangle& r = rect;
    if (vertical) {
        // With r.x = 10, r.w = 20 and a door at x = 16 of width 0, the halves are 6 and 14 wide.
        const Rectangle a = Rectangle::make(r.x, r.y, door.x - r.x, r.h);
        const Rectangle b = Rectangle::make(door.x + door.w, r.y, r.x + r.w - door.x - door.w, r.h);
        // Both halves are offered the outer top and bottom doors and make() drops what lies
        // outside, so a top door that crosses the cut ends up in neither. A bottom door ending
        // exactly at the cut throws Fatal, because it reaches the left half's right edge.
        return {make(a, {top(), door, bottom(), left()}), make(b, {top(), right(), bottom(), door}), door};
    }
    const Rectangle a = Rectangle::make(r.x, r.y, r.w, door.y - r.y);
    const Rectangle b = Rectangle::make(r.x, door.y + door.h, r.w, r.y + r.h - door.y - door.h);
    // The cut's door becomes the bottom door of the upper half, so make() throws Fatal unless it
    // has height 0 and ends left of the right edge.
    return {make(a, {door, right(), bottom(), left()}), make(b, {top(), right(), door, left()}), door};
}

std::vector<Rectangle> RoomShape::get_passages(bool full_width) const {
    const int64_t x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    // Coordinates are computed wide and narrowed by the checked constructor, so that a corridor
    // leaving the cell space stops the program instead of wrapping.
    auto make_rect = [](int64_t rx, int64_t ry, int64_t rw, int64_t rh) {
        return Rectangle::make(static_cast<uint32_t>(rx), static_cast<uint32_t>(ry), static_cast<uint32_t>(rw),
                               static_cast<uint32_t>(rh));
    };
    std::vector<Rectangle> out;
    out.reserve(3);
    int64_t a = x, c = w;
    if (!full_width) {
        // The middle serves only where no door fixes an end: x = 100 and w = 40 without doors give
        // m = 120 and a corridor from 117 to 123.
        const int64_t m = x + w / 2;
        const auto& t = top();
        const auto& u = bottom();
        if (left()) {
            a = left()->x;
        } else if (t || u) {
            // INT64_MAX stands for a missing door and loses the minimum; this branch has at least
            // one of the two.
            a = std::min(t ? int64_t{t->x} : INT64_MAX, u ? int64_t{u->x} : INT64_MAX);
        } else {
            a = m - 3;
        }
        int64_t end;
        if (right()) {
            end = int64_t{right()->x} + right()->w;
        } else if (t || u) {
            end = std::max(t ? int64_t{t->x} + t->w : INT64_MIN, u ? int64_t{u->x} + u->w : INT64_MIN);
        } else {
            end = m + 3;
        }
        c = end - a;
    }
    out.push_back(make_rect(a, y + 2, c, 6));
    // The shaft starts at y + 8, where the floor corridor ends (2 + 6), and is centred on the
    // door: x = 110 and w = 8 give 111. The maximum with 0 holds it in the cell space when the
    // door's centre is less than 3 from the left end.
    if (const auto& t = top()) out.push_back(make_rect(std::max<int64_t>(int64_t{t->x} + t->w / 2 - 3, 0), y + 8, 6, h - 8));
    if (const auto& u = bottom()) out.push_back(make_rect(std::max<int64_t>(int64_t{u->x} + u->w / 2 - 3, 0), y, 6, 2));
    return out;
}

std::string RoomInfo::to_string() const {
    return style.to_string() + "(" + std::to_string(seed) + "), " + shape.to_string() + " at " + address.to_latin();
}

std::ostream& operator<<(std::ostream& os, const RoomStyle& s) { return os << s.to_string(); }
std::ostream& operator<<(std::ostream& os, const RoomShape& s) { return os << s.to_string(); }
std::ostream& operator<<(std::ostream& os, const RoomInfo& r) { return os << r.to_string(); }

namespace ron {

RoomStyle Codec<RoomStyle>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "RoomStyle");
    // The table's size, which is no valid index, marks a name that was not found.
    size_t index = kStyleNames.size();
    for (size_t i = 0; i < kStyleNames.size(); ++i)
        if (kStyleNames[i] == vv.name) index = i;
    if (index == kStyleNames.size()) {
        std::string expected = "`RoomStyle` (one of ";
        for (size_t i = 0; i < kStyleNames.size(); ++i) {
            if (i) expected += ", ";
            expected += "`" + std::string(kStyleNames[i]) + "`";
        }
        throw unknown_variant(vv.pos, vv.name, expected + ")");
    }
    const auto kind = static_cast<RoomStyle::Kind>(index);
    // The probe has tranche 0 and first serves to ask whether this kind takes one; for kinds that
    // do not, it is the result. A bare `Relic` and a `Grove(1)` are therefore both rejected.
    const RoomStyle probe(kind);
    if (probe.has_tranche()) {
        if (vv.shape != VariantView::Shape::Tuple)
            throw invalid_type(v, "tuple variant RoomStyle::" + std::string(vv.name) + " with 1 element");
        const auto tranche =
            vv.single<uint64_t>(ctx, "tuple variant RoomStyle::" + std::string(vv.name) + " with 1 element");
        return kind == RoomStyle::Kind::Relic ? RoomStyle::relic(tranche) : RoomStyle::item(tranche);
    }
    if (vv.shape != VariantView::Shape::Unit) throw invalid_type(v, "unit variant RoomStyle::" + std::string(vv.name));
    return probe;
}

Value Codec<RoomStyle>::encode(const RoomStyle& s) {
    const std::string name(RoomStyle::name(s.kind));
    if (s.has_tranche()) return Value::tuple_variant(name, {Value::integer_u64(s.tranche)});
    return Value::unit_variant(name);
}

}  // namespace ron

}  // namespace brennic
