/*
 * Packs each cave material into a few integer fields and finds its properties in one table.
 * Built-in materials have a slot computed by builtin_index; Build materials, whose keys come from
 * the asset file, go through a hash table that points into the same props_ vector. MATERIALS()
 * loads the file on first use, and add_row turns each row into entries for undecided and decided
 * drawings. get_variant_with_neighbours turns an undecided material into a decided one. The
 * packing in Material::Build and the unpacking in build_key, variant_i and variant must change
 * together.
 */
#include "world/material/material.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/log.h"
#include "core/fatal.h"
#include "core/file.h"
#include "world/util/asset.h"

namespace brennic {

namespace {

// Indexed by the numeric value of MaterialKind, so the names must stay in the order of that enum.
constexpr std::array<std::string_view, kMaterialKinds> kKindNames = {
    "Oob", "Empty", "BuildEmpty", "Decal", "Background", "RkFull", "RkTruchet", "RkBrennic", "RkFloor",
    "RkRoof", "RkWall", "RkIn", "RkOut", "RkFinal", "WlBrennic", "WlFloor", "WlRoof", "WlWall", "WlIn",
    "WlOut", "VeinTolt", "VeinFima", "VeinMuot", "Exotic", "Letter", "Glyph", "GrFull", "GrJungle",
    "GrStem", "GrTree", "GrFloor", "GrStickFloor", "GrGlobeFloor", "GrMushFloor", "GrRoof", "GrWall",
    "GrDiagonal", "GrRoot", "GrIn", "GrOut", "GrFlower", "GrStalk", "GrSeed", "FlTolt", "FlFima",
    "FlMuot", "FlMush", "FlTree", "FlGall", "FlBigMush", "BdDoor", "BdFull", "BdSlope", "Build", "Nest",
};

// The value of -a modulo 4, without unsigned wrap-around: 1 gives 3, 6 gives 2, and multiples of 4
// give 0 through the outer remainder.
constexpr uint32_t neg_mod4(uint32_t a) { return (4 - a % 4) % 4; }

// Flip bits for the eight pattern values at one cell. Values 4 to 7, which use the other of the
// two Truchet tiles, run through the same flips backwards.
constexpr std::array<uint8_t, 8> kTruchetFlips = {0, 1, 2, 3, 3, 2, 1, 0};

// Build payload layout.
constexpr uint64_t kCharMask = 0x1fffff;
// In q_ the first character takes bits 0 to 20, the second 21 to 41, the colour 42 to 49, the
// mirrored flag bit 50 and a Truchet index bits 51 to 63. Twenty-one bits hold any Unicode
// character, and the index has the 13 bits left over, so it ends at 8191.
constexpr int kSecondShift = 21;
constexpr int kColourShift = 42;
constexpr int kMirrorShift = 50;
constexpr int kTruchetIShift = 51;
constexpr uint64_t kTruchetIMax = (uint64_t{1} << 13) - 1;

// Values too large for a packed field stick at its maximum; plain narrowing would wrap them onto
// an unrelated small value.
constexpr uint16_t sat16(uint64_t v) { return v > 0xffff ? 0xffff : static_cast<uint16_t>(v); }
constexpr uint32_t sat32(uint64_t v) { return v > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(v); }

// Quotes and backslashes get a backslash in front, so the printed character can be told from its
// delimiters.
std::string char_debug(char32_t c) {
    std::string out = "'";
    if (c == U'\'' || c == U'\\') out += '\\';
    ron::append_utf8(out, c);
    out += "'";
    return out;
}

const char* bool_text(bool b) { return b ? "true" : "false"; }

// Counts characters, not bytes, because the two-character minimum for material keys is meant in
// characters: "Øx" is three bytes long but counts as 2.
size_t utf8_length(std::string_view s) {
    size_t n = 0, i = 0;
    while (i < s.size()) {
        ron::next_utf8(s, i);
        ++n;
    }
    return n;
}

}  // namespace

std::string_view material_kind_name(MaterialKind k) { return kKindNames[static_cast<size_t>(k)]; }

// Only the two slopes have a left and a right side; the other shapes are the same when mirrored.
MaterialPhysics mirror(MaterialPhysics p) {
    if (p == MaterialPhysics::LeftSlope) return MaterialPhysics::RightSlope;
    if (p == MaterialPhysics::RightSlope) return MaterialPhysics::LeftSlope;
    return p;
}

namespace {
// In the order of MaterialPhysics. These are also the names in the stored form, so changing one
// changes what asset files may say.
constexpr std::array<std::string_view, 6> kPhysicsNames = {"None", "Solid", "LeftSlope",
                                                           "RightSlope", "Bump", "BottomHalf"};
}

std::string_view to_string(MaterialPhysics p) { return kPhysicsNames[static_cast<size_t>(p)]; }

// ---- Material -------------------------------------------------------------------------

Material Material::Build(const BuildKey& key, const std::optional<Variant>& variant) {
    // The key goes into q_, and the variant is spread over whatever fields its algorithm leaves
    // free.
    Material m(MaterialKind::Build);
    const uint64_t c1 = key.first > kCharMask ? kCharMask : key.first;
    const uint64_t c2 = key.second > kCharMask ? kCharMask : key.second;
    m.q_ = c1 | c2 << kSecondShift | static_cast<uint64_t>(key.colour) << kColourShift |
           static_cast<uint64_t>(key.mirrored ? 1 : 0) << kMirrorShift;
    if (!variant) return m;
    const VariantAlgorithm& a = variant->algorithm;
    // The low three bits of b_ hold the algorithm's kind plus one, which keeps 0 free to mean that
    // no variant is decided.
    m.b_ = static_cast<uint8_t>(1 + static_cast<uint8_t>(a.kind));
    switch (a.kind) {
        case VariantAlgorithm::Kind::Fixed:
        case VariantAlgorithm::Kind::Wang8: m.w_ = sat32(variant->i); break;
        case VariantAlgorithm::Kind::AnyOf:
            // AnyOf also has to keep its permitted flips, which go above the three kind bits: H |
            // V is 3 and adds 3 << 3 = 24 to b_.
            m.b_ = static_cast<uint8_t>(m.b_ | (a.flips.bits & 0x1f) << 3);
            m.h_ = sat16(a.count);
            m.w_ = sat32(variant->i);
            break;
        case VariantAlgorithm::Kind::Wang1:
            m.h_ = sat16(a.count);
            m.w_ = sat32(variant->i);
            break;
        case VariantAlgorithm::Kind::Truchet:
            m.h_ = sat16(a.pattern.tranche);
            m.w_ = sat32(a.pattern.pattern);
            // The tranche and the pattern already fill h_ and w_, so the index moves to the top
            // bits of q_. variant_i must look for it there.
            m.q_ |= (variant->i > kTruchetIMax ? kTruchetIMax : variant->i) << kTruchetIShift;
            break;
    }
    return m;
}

// The digit sits in the low byte of h_ and the tail in the high byte, so 0x0703 is digit 3 with
// tail 7. Other kinds of material give a default glyph.
brennic::Glyph Material::glyph() const {
    if (kind_ != MaterialKind::Glyph) return brennic::Glyph{};
    brennic::Glyph g;
    g.kind = static_cast<brennic::Glyph::Kind>(b_);
    g.digit = static_cast<uint8_t>(h_ & 0xff);
    g.tail = static_cast<uint8_t>(h_ >> 8);
    return g;
}

// Undoes the packing of Build. The masks matter: without them the fields above, including a
// Truchet index, would leak into the second character and the colour.
BuildKey Material::build_key() const {
    if (kind_ != MaterialKind::Build) return BuildKey{};
    BuildKey k;
    k.first = static_cast<char32_t>(q_ & kCharMask);
    k.second = static_cast<char32_t>(q_ >> kSecondShift & kCharMask);
    k.colour = static_cast<uint8_t>(q_ >> kColourShift & 0xff);
    k.mirrored = (q_ >> kMirrorShift & 1) != 0;
    return k;
}

// Truchet is the one algorithm whose index is not in w_, as w_ holds its pattern number.
uint64_t Material::variant_i() const {
    if ((b_ & 7) == 1 + static_cast<uint8_t>(VariantAlgorithm::Kind::Truchet)) return q_ >> kTruchetIShift;
    return w_;
}

// Takes one off the stored kind to undo the offset added in Build; has_variant must be tested
// first, since a stored 0 would become -1. Counts and indexes come back as they were packed, thus
// saturated when the originals did not fit.
std::optional<Variant> Material::variant() const {
    if (!has_variant()) return std::nullopt;
    const auto kind = static_cast<VariantAlgorithm::Kind>((b_ & 7) - 1);
    VariantAlgorithm a;
    switch (kind) {
        case VariantAlgorithm::Kind::Fixed: a = VariantAlgorithm::Fixed(); break;
        case VariantAlgorithm::Kind::Wang8: a = VariantAlgorithm::Wang8(); break;
        case VariantAlgorithm::Kind::AnyOf: a = VariantAlgorithm::AnyOf(h_, Flip::from_bits(b_ >> 3)); break;
        case VariantAlgorithm::Kind::Wang1: a = VariantAlgorithm::Wang1(h_); break;
        case VariantAlgorithm::Kind::Truchet: a = VariantAlgorithm::Truchet(TruchetPattern{h_, w_}); break;
    }
    return Variant{a, variant_i()};
}

// The table picks a slot from the low bits of this value alone, so the shifts fold the high bits
// down; without them, keys differing mainly in high fields would crowd into the same slots.
size_t Material::hash() const {
    uint64_t h = packed_low() * 0x9e3779b97f4a7c15ull ^ packed_high() * 0xc2b2ae3d27d4eb4full;
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h);
}

// Kinds are grouped by the fields they use: a number in w_, one or two flags, or a combination. A
// new kind with a payload needs a case here, or it prints as its bare name and different values
// look alike in the log.
std::string Material::to_string() const {
    const std::string name(material_kind_name(kind_));
    auto num = [](uint64_t v) { return std::to_string(v); };
    switch (kind_) {
        case MaterialKind::Decal:
        case MaterialKind::Letter: return name + "(" + char_debug(character()) + ")";
        case MaterialKind::Background:
        case MaterialKind::VeinTolt:
        case MaterialKind::VeinFima:
        case MaterialKind::VeinMuot:
        case MaterialKind::Exotic:
        case MaterialKind::GrStem:
        case MaterialKind::GrTree:
        case MaterialKind::GrFloor:
        case MaterialKind::GrStickFloor:
        case MaterialKind::GrGlobeFloor:
        case MaterialKind::GrMushFloor:
        case MaterialKind::GrRoof:
        case MaterialKind::GrSeed:
        case MaterialKind::FlTolt:
        case MaterialKind::FlFima:
        case MaterialKind::FlMuot:
        case MaterialKind::FlMush:
        case MaterialKind::FlTree:
        case MaterialKind::FlGall:
        case MaterialKind::FlBigMush: return name + "(" + num(w_) + ")";
        case MaterialKind::RkFull: return name + "(" + num(w_) + ", " + num(q_) + ")";
        case MaterialKind::RkTruchet: return name + "(" + truchet().to_string() + ")";
        case MaterialKind::RkFinal:
            return name + " { tile: " + num(q_) + ", flip: " + final_flip().to_string() + " }";
        case MaterialKind::RkWall:
        case MaterialKind::WlWall:
        case MaterialKind::GrDiagonal:
        case MaterialKind::GrRoot:
        case MaterialKind::BdSlope: return name + "(" + bool_text(a()) + ")";
        case MaterialKind::RkIn:
        case MaterialKind::RkOut:
        case MaterialKind::WlIn:
        case MaterialKind::WlOut:
        case MaterialKind::GrIn:
        case MaterialKind::GrOut:
        case MaterialKind::GrStalk: return name + "(" + bool_text(a()) + ", " + bool_text(b()) + ")";
        case MaterialKind::GrWall: return name + "(" + bool_text(a()) + ", " + num(w_) + ")";
        case MaterialKind::GrFlower:
            return name + "(" + bool_text(a()) + ", " + bool_text(b()) + ", " + num(w_) + ")";
        case MaterialKind::Glyph: return name + "(" + glyph().to_debug() + ")";
        case MaterialKind::Build: {
            std::string out = "Build(";
            build_key().push_to(out);
            out += ", ";
            if (const auto v = variant()) out += "Some(" + v->to_string() + ")";
            else out += "None";
            return out + ")";
        }
        default: return name;
    }
}

// RkTruchet and RkFinal have no built-in entries, so a miss on them is expected and stays quiet.
// Other kinds are logged, and the caller still gets usable properties, those of Oob.
const MaterialProps& Material::props_fallback() const {
    if (kind_ != MaterialKind::RkTruchet && kind_ != MaterialKind::RkFinal)
        log::warn("no props for " + to_string());
    return MATERIALS().oob();
}

Material Material::get_variant_with_neighbours(uint32_t a, uint32_t x, uint32_t y,
                                               const std::optional<Material>& prev_x,
                                               const std::optional<Material>& prev_y) const {
    // Here a is the number that decides the drawing. For the built-in kinds a value of 0 counts as
    // undecided and a nonzero one is kept. Since the choice itself may be 0, as when Background
    // meets a = 4, such a result would be chosen anew by a later call.
    switch (kind_) {
        case MaterialKind::Background:
            return w_ == 0 ? Background(neg_mod4(a)) : *this;
        case MaterialKind::RkFull:
            return q_ == 0 ? RkFull(w_, neg_mod4(a)) : *this;
        case MaterialKind::RkTruchet: {
            // The pattern depends on the position alone, so neighbouring cells fit together
            // whatever a is. A value of 5 has bit 4 set and takes tile 228, with table entry 2, a
            // vertical flip.
            const uint64_t v = truchet().at(x, y);
            return RkFinal((v & 4) != 0 ? 228 : 227, Flip::from_bits(kTruchetFlips[v % 8]));
        }
        case MaterialKind::GrStem:
        case MaterialKind::GrTree:
        case MaterialKind::GrFloor:
        case MaterialKind::GrRoof:
        case MaterialKind::FlTolt:
        case MaterialKind::FlFima:
        case MaterialKind::FlMuot:
        case MaterialKind::FlTree:
        case MaterialKind::FlBigMush:
            return w_ == 0 ? with_value(kind_, a % 2) : *this;
        case MaterialKind::GrWall:
            // The parameter a hides the method of that name, hence this->a() for the material's
            // own flag.
            return w_ == 0 ? GrWall(this->a(), a % 2) : *this;
        case MaterialKind::GrStickFloor:
        case MaterialKind::GrGlobeFloor:
        case MaterialKind::GrMushFloor:
            // Three is odd, so eight successive values of a reach all of 0 to 7, but not in order:
            // 0, 3, 6, 1, 4, 7, 2, 5.
            return w_ == 0 ? with_value(kind_, (3 * a) % 8) : *this;
        case MaterialKind::GrFlower:
            // One value of a in eight gives 1. The other seven leave the flower at 0.
            return w_ == 0 ? GrFlower(this->a(), b(), a % 8 == 0 ? 1 : 0) : *this;
        case MaterialKind::GrSeed:
            return w_ == 0 ? GrSeed(neg_mod4(a)) : *this;
        case MaterialKind::Build: {
            // A decided drawing is final, so repeated calls do not change it.
            if (has_variant()) return *this;
            const VariantAlgorithm& alg = props().variants;
            // Only a neighbour of exactly this colour with a decided drawing constrains the choice.
            auto neighbour = [&](const std::optional<Material>& n, uint64_t& out) -> const uint64_t* {
                // Shifting left by 13 drops the Truchet index from both sides, leaving characters,
                // colour and mirrored flag. Without the shift, two cells of one colour with
                // different Truchet drawings would not count as neighbours.
                if (!n || n->kind_ != MaterialKind::Build || !n->has_variant() || n->q_ << 13 != q_ << 13)
                    return nullptr;
                if (n->build_key() != build_key()) return nullptr;
                out = n->variant_i();
                return &out;
            };
            // These live outside the lambda because the pointers it returns refer to them and must
            // stay valid until choose_index has run. A null pointer means that side sets no
            // constraint.
            uint64_t ix = 0, iy = 0;
            const uint64_t* px = neighbour(prev_x, ix);
            const uint64_t* py = neighbour(prev_y, iy);
            return Build(build_key(), Variant{alg, alg.choose_index(a, x, y, px, py)});
        }
        default: return *this;
    }
}

// The table stores the opposite as a bare key, so the current variant is carried over to keep the
// same drawing, or to stay undecided. Materials without an opposite return themselves.
Material Material::opposite() const {
    if (kind_ != MaterialKind::Build) return *this;
    const MaterialProps& p = props();
    if (!p.opposite) return *this;
    return Build(*p.opposite, variant());
}

// ---- the table --------------------------------------------------------------------------

uint32_t MaterialTable::builtin_index(const Material& m) {
    // The slot range of each kind starts at its base. Whatever falls outside the ranges returns
    // kNone and so cannot land in another kind's slots.
    const detail::KindLayout& l = detail::kKindLayout[static_cast<size_t>(m.kind())];
    const uint32_t base = l.base;
    switch (m.kind()) {
        // Build materials are too varied for fixed slots and are found by build_index.
        case MaterialKind::Build: return kNone;
        case MaterialKind::Decal:
            switch (m.character()) {
                case U'X': return base;
                case U'O': return base + 1;
                case U'Ø': return base + 2;
                case U'←': return base + 3;
                case U'→': return base + 4;
                case U'↑': return base + 5;
                case U'↓': return base + 6;
                default: return kNone;
            }
        case MaterialKind::Glyph: {
            const brennic::Glyph g = m.glyph();
            // The four forms fill consecutive ranges: 0 to 9 for C, 10 to 119 for Cx, 120 to 124
            // for V and 125 to 164 for Vx. Digit 3 with tail 2 of Cx lands at 10 + 20 + 3 = 33.
            // The limits on digit and tail keep the ranges from overlapping.
            switch (g.kind) {
                case brennic::Glyph::Kind::C: return g.digit < 10 ? base + g.digit : kNone;
                case brennic::Glyph::Kind::Cx:
                    return g.digit < 10 && g.tail < 11 ? base + 10 + g.tail * 10u + g.digit : kNone;
                case brennic::Glyph::Kind::V: return g.digit < 5 ? base + 120 + g.digit : kNone;
                case brennic::Glyph::Kind::Vx:
                    return g.digit < 5 && g.tail < 8 ? base + 125 + g.tail * 5u + g.digit : kNone;
                default: return kNone;
            }
        }
        default:
            // The limits are tested before the sum is formed, since w_ and q_ can hold far larger
            // values than the table has slots.
            if (m.w_ >= l.wlim || m.q_ >= l.qlim) return kNone;
            return base + (m.b_ & l.bmask) * l.bmul + m.w_ * l.wmul + static_cast<uint32_t>(m.q_);
    }
}

namespace {

Flip flip_if(bool c, Flip f) { return c ? f : Flip{}; }
Flip bits(uint32_t n) { return Flip::from_bits(static_cast<uint8_t>(n)); }

// The built-in entries of the cave's own materials.
std::vector<std::pair<Material, MaterialProps>> builtin_entries() {
    // What is added here must agree with the ranges in builtin_index: the table's constructor
    // throws on an entry without a slot or with a slot already taken.
    std::vector<std::pair<Material, MaterialProps>> out;
    // The trailing arguments are small setters, applied from left to right after the common
    // fields, so each entry names only what differs from the defaults.
    auto add = [&](Material m, uint64_t tile, Flip flip = {}, MaterialPhysics physics = MaterialPhysics::None,
                   auto&&... mods) {
        MaterialProps p;
        p.tile = tile;
        p.flip = flip;
        p.physics = physics;
        (mods(p), ...);
        out.emplace_back(m, p);
    };
    const auto weak = [](MaterialProps& p) { p.weak = true; };
    const auto ev = [](uint8_t e) { return [e](MaterialProps& p) { p.evolvable = e; }; };
    const auto fert = [](uint8_t f) { return [f](MaterialProps& p) { p.fertility = f; }; };
    const auto forage = [](float o) { return [o](MaterialProps& p) { p.forage_odds = o; }; };
    using P = MaterialPhysics;
    const Flip H = Flip::H(), V = Flip::V(), D = Flip::D();

    add(Material::Oob(), 176);
    add(Material::Empty(), 0, {}, P::None, weak);
    add(Material::Decal(U'X'), 256, {}, P::None, weak);
    add(Material::Decal(U'O'), 257, {}, P::None, weak);
    add(Material::Decal(U'Ø'), 258, {}, P::None, weak);
    // One arrow drawing serves all four directions: H turns it to the right, D swaps the axes to
    // point it up, and V with D points it down.
    add(Material::Decal(U'←'), 259, {}, P::None, weak);
    add(Material::Decal(U'→'), 259, H, P::None, weak);
    add(Material::Decal(U'↑'), 259, D, P::None, weak);
    add(Material::Decal(U'↓'), 259, V ^ D, P::None, weak);
    add(Material::BuildEmpty(), 0, {}, P::None, fert(4), weak);
    for (uint32_t n = 0; n < 4; ++n) add(Material::Background(n), 202, bits(3 - n), P::None, weak);
    add(Material::BdDoor(), 240, {}, P::Solid, fert(1));
    add(Material::BdFull(), 240, {}, P::Solid, fert(3));
    for (bool b : {false, true}) add(Material::BdSlope(b), 240, flip_if(b, H), P::Solid, ev(1), fert(1));
    for (uint8_t d = 0; d < 10; ++d) add(Material::Glyph(brennic::Glyph::c(d)), 320 + d);
    // The glyph tiles lie in rows of sixteen, the tail choosing the row: digit 3 with tail 2 is
    // 336 + 32 + 3 = 371. The V forms use columns 11 to 15 of the same rows, so the two sets do
    // not collide.
    for (uint8_t d = 0; d < 10; ++d)
        for (uint8_t t = 0; t <= 10; ++t) add(Material::Glyph(brennic::Glyph::cx(d, t)), 336 + 16 * t + d);
    for (uint8_t d = 0; d < 5; ++d) add(Material::Glyph(brennic::Glyph::v(d)), 331 + d);
    for (uint8_t d = 0; d < 5; ++d)
        for (uint8_t t = 0; t <= 7; ++t) add(Material::Glyph(brennic::Glyph::vx(d, t)), 347 + 16 * t + d);
    for (uint32_t i = 0; i < 10; ++i)
        for (uint32_t j = 0; j < 4; ++j) add(Material::RkFull(i, j), 240 + i, bits(3 - j), P::None, ev(7), fert(3));
    add(Material::RkBrennic(), 240, {}, P::Solid);
    for (bool a : {false, true})
        for (bool b : {false, true}) {
            // Inner corners flip when the flag is false and outer ones when it is true, so
            // RkIn(true, true) and RkOut(false, false) show their tiles as drawn.
            add(Material::RkIn(a, b), 224, flip_if(!a, H) ^ flip_if(!b, V), P::Solid);
            // Outer corners with b false are slopes, whose side follows a; with b true they are
            // plain solid.
            const P out = !b ? (a ? P::RightSlope : P::LeftSlope) : P::Solid;
            add(Material::RkOut(a, b), 226, flip_if(a, H) ^ flip_if(b, V), out);
        }
    add(Material::RkFloor(), 225, {}, P::Solid);
    // Roof and walls reuse the floor's tile: V turns it upside down, D stands it upright, and H
    // then picks the wall's side.
    add(Material::RkRoof(), 225, V, P::Solid);
    for (bool b : {false, true}) add(Material::RkWall(b), 225, D ^ flip_if(b, H), P::Solid);
    for (uint32_t n = 0; n < 5; ++n) {
        add(Material::VeinTolt(n), 197, {}, P::None, ev(3), fert(3));
        add(Material::VeinFima(n), 213 + n, {}, P::None, ev(3), fert(3));
        add(Material::VeinMuot(n), 229 + n, {}, P::None, ev(3), fert(3));
    }
    add(Material::WlBrennic(), 255, {}, P::Solid, fert(9));
    for (bool a : {false, true})
        for (bool b : {false, true}) {
            add(Material::WlIn(a, b), 208, flip_if(!a, H) ^ flip_if(!b, V), P::Solid, fert(9));
            add(Material::WlOut(a, b), 212, flip_if(a, H) ^ flip_if(b, V), P::Solid, fert(9));
        }
    add(Material::WlFloor(), 209, {}, P::Solid, ev(8), fert(9));
    add(Material::WlRoof(), 209, V, P::Solid, ev(8), fert(9));
    for (bool b : {false, true}) add(Material::WlWall(b), 209, D ^ flip_if(b, H), P::Solid, ev(8), fert(9));
    for (uint32_t n = 0; n < 26; ++n) add(Material::Exotic(n), 273 + n, D);
    add(Material::GrFull(), 255, {}, P::None, weak);
    add(Material::GrJungle(), 255, {}, P::None, ev(1), fert(1), weak);
    for (bool b : {false, true}) {
        add(Material::GrDiagonal(b), 223, flip_if(b, V), P::None, weak);
        add(Material::GrRoot(b), 252, flip_if(b, V), P::None, weak);
    }
    for (bool a : {false, true})
        for (bool b : {false, true}) {
            add(Material::GrIn(a, b), 239, flip_if(!a, H) ^ flip_if(!b, V), P::None, weak);
            add(Material::GrOut(a, b), 206, flip_if(a, H) ^ flip_if(b, V), P::None, weak);
            for (uint32_t n = 0; n < 2; ++n)
                add(Material::GrFlower(a, b, n), n == 0 ? 206 : 251, flip_if(a, H) ^ flip_if(b, V), P::None,
                    forage(30), weak);
            add(Material::GrStalk(a, b), 237, flip_if(a, H) ^ flip_if(b, V), P::None, weak);
        }
    for (uint32_t n = 0; n < 4; ++n) add(Material::GrSeed(n), 218, bits(n), P::None, weak);
    for (uint32_t n = 0; n < 2; ++n) {
        const Flip h = flip_if(n == 1, H);
        add(Material::GrFloor(n), 238, h, P::None, weak);
        add(Material::GrRoof(n), 238, V ^ h, P::None, weak);
        for (bool b : {false, true})
            add(Material::GrWall(b, n), 238, D ^ flip_if(b, H) ^ flip_if(n == 1, V), P::None, weak);
        add(Material::GrStem(n), 221, h, P::None, weak);
        add(Material::GrTree(n), 234, h, P::None, forage(1), weak);
        add(Material::FlTree(n), 236, h, P::None, forage(1), weak);
        add(Material::FlGall(n), 250, h, P::None, forage(1), weak);
        add(Material::FlBigMush(n), 205, h, P::None, forage(1), weak);
    }
    for (uint32_t n = 0; n < 8; ++n) {
        // Two successive numbers share a tile and the odd one is flipped, so four tiles give eight
        // looks: n = 5 is the third tile of its group, flipped.
        const Flip h = flip_if(n % 2 == 1, H);
        add(Material::GrStickFloor(n), 180 + n / 2, h, P::None, forage(100), weak);
        add(Material::GrGlobeFloor(n), 184 + n / 2, h, P::None, forage(30), weak);
        add(Material::GrMushFloor(n), 188 + n / 2, h, P::None, forage(50), weak);
    }
    add(Material::Nest(), 177);
    return out;
}

}  // namespace

// Fills the fixed slots first, so Build entries are appended after them and the built-in indexes
// stay put. An entry with no slot, or two entries on one slot, means the list and the layout
// disagree, and that stops construction at once.
MaterialTable::MaterialTable() : props_(detail::kBuiltinSlots) {
    std::vector<bool> seen(detail::kBuiltinSlots, false);
    for (const auto& [m, p] : builtin_entries()) {
        const uint32_t i = builtin_index(m);
        if (i == kNone || seen[i]) throw std::logic_error("material layout broken at " + m.to_string());
        seen[i] = true;
        props_[i] = p;
        ++entries_;
    }
    // The slot count must be a power of two, because mask_ replaces a division; grow keeps this by
    // doubling.
    slots_.resize(64);
    mask_ = slots_.size() - 1;
}

// Walks from the hashed slot to the match or the first empty slot. The loop ends because
// insert_build keeps at least half the slots empty. Emptying a slot inside a run would hide the
// entries after it.
uint32_t MaterialTable::build_index(const Material& m) const {
    for (uint64_t at = m.hash() & mask_;; at = (at + 1) & mask_) {
        const Slot& s = slots_[at];
        if (s.index == kNone) return kNone;
        if (s.key == m) return s.index;
    }
}

void MaterialTable::grow() {
    std::vector<Slot> old = std::move(slots_);
    // A larger mask changes where keys belong, so each used slot is placed again. The indexes into
    // props_ are copied unchanged; the properties themselves do not move.
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.index == kNone) continue;
        uint64_t at = s.key.hash() & mask_;
        while (slots_[at].index != kNone) at = (at + 1) & mask_;
        slots_[at] = s;
    }
}

void MaterialTable::insert_build(const Material& m, const MaterialProps& p) {
    const uint32_t found = build_index(m);
    // A key seen before gets the new properties in its old place, so the later of two rows wins
    // and the entry counts stay the same.
    if (found != kNone) {
        props_[found] = p;
        return;
    }
    // Keeps the table at most half full: with 64 slots, the 33rd key makes 66 > 64 and doubles it.
    // This has to come before the slot is searched, as growing changes both mask_ and the
    // positions.
    if ((builds_ + 1) * 2 > slots_.size()) grow();
    uint64_t at = m.hash() & mask_;
    while (slots_[at].index != kNone) at = (at + 1) & mask_;
    slots_[at] = Slot{m, static_cast<uint32_t>(props_.size())};
    props_.push_back(p);
    ++builds_;
    ++entries_;
}

// For each colour this stores an undecided pair, plain and mirrored, and one pair for each
// variant. A row with four variants therefore makes 10 * 2 * (1 + 4) = 100 insertions.
void MaterialTable::add_row(const MaterialData& r) {
    for (uint8_t c = 0; c < 10; ++c) {
        // Colours 1 and 3 are the ones that take the row's physics; the rest can be drawn but do
        // not block.
        const bool solid = c == 1 || c == 3;
        const std::optional<BuildKey> key = BuildKey::from_key(r.key, c);
        if (!key) return;
        const BuildKey k = *key;
        BuildKey km = k;
        km.mirrored = true;

        MaterialProps plain;
        plain.tile = r.tile;
        // The undecided entry keeps the row's algorithm, which get_variant_with_neighbours reads
        // to choose a drawing. It has no physics, even for the solid colours, until that is done.
        plain.variants = r.variants;
        plain.odds = r.odds;
        plain.forage_odds = r.forage_odds;
        plain.opposite = km;
        plain.fertility = 9;
        plain.flip = r.flip;
        plain.physics = MaterialPhysics::None;
        plain.fall_through = r.fall_through;
        MaterialProps mirrored = plain;
        mirrored.opposite = k;
        // Exclusive or, so a row that is already flipped horizontally comes out unflipped in its
        // mirrored form.
        mirrored.flip = r.flip ^ Flip::H();
        insert_build(Material::Build(k), plain);
        insert_build(Material::Build(km), mirrored);

        for (const Variant& v : r.variants.all_variants()) {
            MaterialProps p = plain;
            p.tile = r.tile + v.tile_offset();
            // The drawing is settled for this entry: offset and flip are already worked into it,
            // so nothing is left to choose.
            p.variants = VariantAlgorithm::Fixed();
            p.flip = r.flip ^ v.flip();
            p.physics = solid ? r.physics : MaterialPhysics::None;
            MaterialProps pm = p;
            pm.opposite = k;
            pm.flip = p.flip ^ Flip::H();
            // The picture is turned over, so a left slope has to become a right slope for the
            // shape to match what is drawn.
            pm.physics = solid ? mirror(r.physics) : MaterialPhysics::None;
            insert_build(Material::Build(k, v), p);
            insert_build(Material::Build(km, v), pm);
        }
    }
}

namespace {

[[noreturn]] void unreadable(const std::filesystem::path& path, const std::string& why) {
    throw Fatal("Could not read decoration config file " + debug_quote(path.string()) + ": " + why);
}

}  // namespace

// Checks each row before adding it and stops the program at the first bad one, naming its position
// (counted from 0) and its name.
MaterialTable materials_from_str(std::string_view text, const std::filesystem::path& path) {
    std::vector<MaterialData> rows;
    try {
        rows = ron::from_str<std::vector<MaterialData>>(text);
    } catch (const ron::Error& e) {
        unreadable(path, e.what());
    }
    MaterialTable table;
    for (size_t i = 0; i < rows.size(); ++i) {
        const MaterialData& r = rows[i];
        const std::string where = "row " + std::to_string(i) + " (\"" + r.name + "\")";
        // add_row returns silently on such a key, so without this test the row would simply be
        // absent.
        if (utf8_length(r.key) < 2)
            unreadable(path, where + ": key \"" + r.key + "\" is shorter than two characters");
        if (r.variants.kind == VariantAlgorithm::Kind::Truchet && !r.variants.pattern.exists())
            unreadable(path, where + ": " + r.variants.pattern.to_string() + " is not in the truchet table");
        table.add_row(r);
    }
    return table;
}

MaterialTable build_materials(const std::filesystem::path& path) {
    std::string text;
    try {
        text = read_file(path, {.limit = kAssetFileLimit});
    } catch (const FileError& e) {
        // A missing file gets its own message; other read failures, such as one over the size
        // limit, are reported like unreadable content.
        if (e.kind() == FileError::Kind::Missing)
            throw Fatal("Could not find decoration config file " + debug_quote(path.string()) + ": " + e.what());
        unreadable(path, e.what());
    }
    return materials_from_str(text, path);
}

const MaterialTable& MATERIALS() {
    // Loaded once, on the first call, and shared from then on. If loading throws, the static stays
    // uninitialised and the next call tries again.
    static const MaterialTable table = build_materials(get_asset_path("materials.ron"));
    return table;
}

// ---- stored form ------------------------------------------------------------------------

namespace ron {

MaterialPhysics Codec<MaterialPhysics>::decode(const Value& v, const Ctx&) {
    return decode_unit_enum<MaterialPhysics>(v, kPhysicsNames, "MaterialPhysics");
}

Value Codec<MaterialPhysics>::encode(const MaterialPhysics& p) {
    return Value::ident(std::string(brennic::to_string(p)));
}

MaterialData Codec<MaterialData>::decode(const Value& v, const Ctx& ctx) {
    // Name, key and tile are required. Rows that leave out the rest get a single fixed drawing,
    // odds of 1, infinite forage odds, no flip, solid physics and no falling through.
    RecordReader r(v, ctx, "MaterialData");
    MaterialData d;
    d.name = r.required<std::string>("name");
    d.key = r.required<std::string>("key");
    d.tile = r.required<uint64_t>("tile");
    d.variants = r.or_default<VariantAlgorithm>("variants", VariantAlgorithm::Fixed());
    d.odds = r.or_default<float>("odds", 1.0f);
    d.forage_odds = r.or_default<float>("forage_odds", std::numeric_limits<float>::infinity());
    d.flip = r.or_default<Flip>("flip", Flip{});
    d.physics = r.or_default<MaterialPhysics>("physics", MaterialPhysics::Solid);
    d.fall_through = r.or_default<bool>("fall_through", false);
    return d;
}

// The field names must match those the decoder asks for, or written rows would not read back.
Value Codec<MaterialData>::encode(const MaterialData& d) {
    return RecordWriter()
        .field("name", d.name)
        .field("key", d.key)
        .field("tile", d.tile)
        .field("variants", d.variants)
        .field("odds", d.odds)
        .field("forage_odds", d.forage_odds)
        .field("flip", d.flip)
        .field("physics", d.physics)
        .field("fall_through", d.fall_through)
        .finish();
}

}  // namespace ron
}  // namespace brennic
