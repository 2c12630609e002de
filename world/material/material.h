#pragma once
// The material of a cave cell and the shared table of material properties.
//
// A Material is a 16-byte trivially copyable value: its kind and a packed payload. The cave
// generator keeps one per cell, and Material::props() runs for every cell of every generator
// pass, so the table is a flat array: the cave's own materials index it directly by kind and
// payload, and build colours through a small open-addressing index of packed materials.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ron/codec.h"
#include "world/material/build_key.h"
#include "world/material/flip.h"
#include "world/material/truchet.h"
#include "world/material/variant.h"
#include "world/base/word.h"

namespace brennic {

enum class MaterialKind : uint8_t {
    Oob, Empty, BuildEmpty, Decal, Background, RkFull, RkTruchet, RkBrennic, RkFloor, RkRoof,
    RkWall, RkIn, RkOut, RkFinal, WlBrennic, WlFloor, WlRoof, WlWall, WlIn, WlOut,
    VeinTolt, VeinFima, VeinMuot, Exotic, Letter, Glyph, GrFull, GrJungle, GrStem, GrTree,
    GrFloor, GrStickFloor, GrGlobeFloor, GrMushFloor, GrRoof, GrWall, GrDiagonal, GrRoot, GrIn, GrOut,
    GrFlower, GrStalk, GrSeed, FlTolt, FlFima, FlMuot, FlMush, FlTree, FlGall, FlBigMush,
    BdDoor, BdFull, BdSlope, Build, Nest,
};
inline constexpr size_t kMaterialKinds = 55;

// The variant name of a kind, e.g. "RkFull".
std::string_view material_kind_name(MaterialKind k);

// The collision shape of a cell.
enum class MaterialPhysics : uint8_t { None, Solid, LeftSlope, RightSlope, Bump, BottomHalf };
// The horizontally mirrored shape: the two slopes swap.
MaterialPhysics mirror(MaterialPhysics p);
std::string_view to_string(MaterialPhysics p);

// The evolver masks of the cave generator's passes.
inline constexpr uint8_t kEvolveGrowth = 1;
inline constexpr uint8_t kEvolveRock = 2;
inline constexpr uint8_t kEvolveBuild = 4;
inline constexpr uint8_t kEvolveWall = 8;

struct MaterialProps;

class Material {
public:
    // Oob.
    constexpr Material() = default;

    static constexpr Material Oob() { return Material(MaterialKind::Oob); }
    static constexpr Material Empty() { return Material(MaterialKind::Empty); }
    static constexpr Material BuildEmpty() { return Material(MaterialKind::BuildEmpty); }
    static constexpr Material Decal(char32_t c) { return with_value(MaterialKind::Decal, c); }
    static constexpr Material Background(uint32_t n) { return with_value(MaterialKind::Background, n); }
    static constexpr Material RkFull(uint32_t i, uint32_t j) {
        Material m(MaterialKind::RkFull);
        m.w_ = i;
        m.q_ = j;
        return m;
    }
    static constexpr Material RkTruchet(TruchetPattern p) {
        Material m(MaterialKind::RkTruchet);
        m.w_ = p.tranche > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(p.tranche);
        m.q_ = p.pattern;
        return m;
    }
    static constexpr Material RkBrennic() { return Material(MaterialKind::RkBrennic); }
    static constexpr Material RkFloor() { return Material(MaterialKind::RkFloor); }
    static constexpr Material RkRoof() { return Material(MaterialKind::RkRoof); }
    static constexpr Material RkWall(bool b) { return with_flags(MaterialKind::RkWall, b, false); }
    static constexpr Material RkIn(bool a, bool b) { return with_flags(MaterialKind::RkIn, a, b); }
    static constexpr Material RkOut(bool a, bool b) { return with_flags(MaterialKind::RkOut, a, b); }
    static constexpr Material RkFinal(uint64_t tile, Flip flip) {
        Material m(MaterialKind::RkFinal);
        m.b_ = flip.bits;
        m.q_ = tile;
        return m;
    }
    static constexpr Material WlBrennic() { return Material(MaterialKind::WlBrennic); }
    static constexpr Material WlFloor() { return Material(MaterialKind::WlFloor); }
    static constexpr Material WlRoof() { return Material(MaterialKind::WlRoof); }
    static constexpr Material WlWall(bool b) { return with_flags(MaterialKind::WlWall, b, false); }
    static constexpr Material WlIn(bool a, bool b) { return with_flags(MaterialKind::WlIn, a, b); }
    static constexpr Material WlOut(bool a, bool b) { return with_flags(MaterialKind::WlOut, a, b); }
    static constexpr Material VeinTolt(uint32_t n) { return with_value(MaterialKind::VeinTolt, n); }
    static constexpr Material VeinFima(uint32_t n) { return with_value(MaterialKind::VeinFima, n); }
    static constexpr Material VeinMuot(uint32_t n) { return with_value(MaterialKind::VeinMuot, n); }
    static constexpr Material Exotic(uint32_t n) { return with_value(MaterialKind::Exotic, n); }
    static constexpr Material Letter(char32_t c) { return with_value(MaterialKind::Letter, c); }
    static constexpr Material Glyph(brennic::Glyph g) {
        Material m(MaterialKind::Glyph);
        m.b_ = static_cast<uint8_t>(g.kind);
        switch (g.kind) {
            case brennic::Glyph::Kind::C:
            case brennic::Glyph::Kind::V: m.h_ = g.digit; break;
            case brennic::Glyph::Kind::Cx:
            case brennic::Glyph::Kind::Vx: m.h_ = static_cast<uint16_t>(g.digit | g.tail << 8); break;
            default: break;
        }
        return m;
    }
    static constexpr Material GrFull() { return Material(MaterialKind::GrFull); }
    static constexpr Material GrJungle() { return Material(MaterialKind::GrJungle); }
    static constexpr Material GrStem(uint32_t n) { return with_value(MaterialKind::GrStem, n); }
    static constexpr Material GrTree(uint32_t n) { return with_value(MaterialKind::GrTree, n); }
    static constexpr Material GrFloor(uint32_t n) { return with_value(MaterialKind::GrFloor, n); }
    static constexpr Material GrStickFloor(uint32_t n) { return with_value(MaterialKind::GrStickFloor, n); }
    static constexpr Material GrGlobeFloor(uint32_t n) { return with_value(MaterialKind::GrGlobeFloor, n); }
    static constexpr Material GrMushFloor(uint32_t n) { return with_value(MaterialKind::GrMushFloor, n); }
    static constexpr Material GrRoof(uint32_t n) { return with_value(MaterialKind::GrRoof, n); }
    static constexpr Material GrWall(bool b, uint32_t n) {
        Material m = with_flags(MaterialKind::GrWall, b, false);
        m.w_ = n;
        return m;
    }
    static constexpr Material GrDiagonal(bool b) { return with_flags(MaterialKind::GrDiagonal, b, false); }
    static constexpr Material GrRoot(bool b) { return with_flags(MaterialKind::GrRoot, b, false); }
    static constexpr Material GrIn(bool a, bool b) { return with_flags(MaterialKind::GrIn, a, b); }
    static constexpr Material GrOut(bool a, bool b) { return with_flags(MaterialKind::GrOut, a, b); }
    static constexpr Material GrFlower(bool a, bool b, uint32_t n) {
        Material m = with_flags(MaterialKind::GrFlower, a, b);
        m.w_ = n;
        return m;
    }
    static constexpr Material GrStalk(bool a, bool b) { return with_flags(MaterialKind::GrStalk, a, b); }
    static constexpr Material GrSeed(uint32_t n) { return with_value(MaterialKind::GrSeed, n); }
    static constexpr Material FlTolt(uint32_t n) { return with_value(MaterialKind::FlTolt, n); }
    static constexpr Material FlFima(uint32_t n) { return with_value(MaterialKind::FlFima, n); }
    static constexpr Material FlMuot(uint32_t n) { return with_value(MaterialKind::FlMuot, n); }
    static constexpr Material FlMush(uint32_t n) { return with_value(MaterialKind::FlMush, n); }
    static constexpr Material FlTree(uint32_t n) { return with_value(MaterialKind::FlTree, n); }
    static constexpr Material FlGall(uint32_t n) { return with_value(MaterialKind::FlGall, n); }
    static constexpr Material FlBigMush(uint32_t n) { return with_value(MaterialKind::FlBigMush, n); }
    static constexpr Material BdDoor() { return Material(MaterialKind::BdDoor); }
    static constexpr Material BdFull() { return Material(MaterialKind::BdFull); }
    static constexpr Material BdSlope(bool b) { return with_flags(MaterialKind::BdSlope, b, false); }
    static Material Build(const BuildKey& key, const std::optional<Variant>& variant = std::nullopt);
    static constexpr Material Nest() { return Material(MaterialKind::Nest); }

    constexpr MaterialKind kind() const { return kind_; }
    constexpr bool is(MaterialKind k) const { return kind_ == k; }

    // Payload accessors; each answers for the kinds named and is 0/false for the others.
    // The first boolean (RkWall, WlWall, GrWall, GrDiagonal, GrRoot, BdSlope and the pairs).
    constexpr bool a() const { return (b_ & 1) != 0 && has_flags(); }
    // The second boolean of the pairs (RkIn, RkOut, WlIn, WlOut, GrIn, GrOut, GrFlower, GrStalk).
    constexpr bool b() const { return (b_ & 2) != 0 && has_flags(); }
    // The number of the one-number kinds, of GrWall and GrFlower, and RkFull's first number.
    constexpr uint32_t value() const { return w_; }
    // RkFull's second number.
    constexpr uint32_t value2() const { return kind_ == MaterialKind::RkFull ? static_cast<uint32_t>(q_) : 0; }
    // Decal and Letter.
    constexpr char32_t character() const { return static_cast<char32_t>(w_); }
    // RkTruchet.
    constexpr TruchetPattern truchet() const { return TruchetPattern{w_, q_}; }
    // RkFinal.
    constexpr uint64_t final_tile() const { return kind_ == MaterialKind::RkFinal ? q_ : 0; }
    constexpr Flip final_flip() const { return Flip::from_bits(kind_ == MaterialKind::RkFinal ? b_ : 0); }
    // Glyph.
    brennic::Glyph glyph() const;
    // Build.
    BuildKey build_key() const;
    bool has_variant() const { return kind_ == MaterialKind::Build && (b_ & 7) != 0; }
    std::optional<Variant> variant() const;

    // The shared properties of this material; a material without an entry gets Oob's, with a
    // warning line on standard error (never for RkTruchet and RkFinal, which their readers resolve).
    inline const MaterialProps& props() const;
    // The same material with an undecided drawing decided from one draw, the cell and, for build
    // colours, the resolved neighbours at (x - 1, y) and (x, y - 1).
    Material get_variant_with_neighbours(uint32_t draw, uint32_t x, uint32_t y,
                                         const std::optional<Material>& prev_x,
                                         const std::optional<Material>& prev_y) const;
    // The horizontally mirrored build colour; any other material unchanged.
    Material opposite() const;

    // Debug form, e.g. "RkFull(3, 2)" or "Build(abc, None)".
    std::string to_string() const;

    friend constexpr bool operator==(const Material& x, const Material& y) {
        return x.kind_ == y.kind_ && x.b_ == y.b_ && x.h_ == y.h_ && x.w_ == y.w_ && x.q_ == y.q_;
    }
    size_t hash() const;

    // The packed form, for tables keyed by material.
    constexpr uint64_t packed_low() const {
        return static_cast<uint64_t>(kind_) | static_cast<uint64_t>(b_) << 8 | static_cast<uint64_t>(h_) << 16 |
               static_cast<uint64_t>(w_) << 32;
    }
    constexpr uint64_t packed_high() const { return q_; }

private:
    friend class MaterialTable;
    const MaterialProps& props_fallback() const;
    constexpr explicit Material(MaterialKind k) : kind_(k) {}
    static constexpr Material with_value(MaterialKind k, uint32_t v) {
        Material m(k);
        m.w_ = v;
        return m;
    }
    static constexpr Material with_flags(MaterialKind k, bool a, bool b) {
        Material m(k);
        m.b_ = static_cast<uint8_t>((a ? 1 : 0) | (b ? 2 : 0));
        return m;
    }
    constexpr bool has_flags() const {
        return kind_ != MaterialKind::RkFinal && kind_ != MaterialKind::Glyph && kind_ != MaterialKind::Build;
    }
    // Build: the variant number.
    uint64_t variant_i() const;

    MaterialKind kind_ = MaterialKind::Oob;
    uint8_t b_ = 0;    // booleans; RkFinal flip; Glyph kind; Build variant tag and AnyOf flips
    uint16_t h_ = 0;   // Glyph digits; Build: AnyOf tiles, Wang1 n or truchet tranche
    uint32_t w_ = 0;   // numbers and characters; RkTruchet tranche; Build: variant number or truchet pattern
    uint64_t q_ = 0;   // RkFull's second number; RkTruchet pattern; RkFinal tile; Build: key (and truchet i)
};
static_assert(sizeof(Material) == 16);
static_assert(std::is_trivially_copyable_v<Material>);

struct MaterialProps {
    uint64_t tile = 0;
    VariantAlgorithm variants;
    float odds = 1.0f;
    float forage_odds = std::numeric_limits<float>::infinity();
    std::optional<BuildKey> opposite;
    uint8_t evolvable = 0;
    uint8_t fertility = 0;
    Flip flip;
    MaterialPhysics physics = MaterialPhysics::None;
    bool fall_through = false;
    bool weak = false;

    friend bool operator==(const MaterialProps&, const MaterialProps&) = default;
};

// One row of "materials.ron".
struct MaterialData {
    std::string name;
    std::string key;
    uint64_t tile = 0;
    VariantAlgorithm variants;
    float odds = 1.0f;
    float forage_odds = std::numeric_limits<float>::infinity();
    Flip flip;
    MaterialPhysics physics = MaterialPhysics::Solid;
    bool fall_through = false;
};

namespace detail {
// Where each kind's built-in entries sit in the flat table, and how its payload picks one:
// index = base + (flags & bmask) * bmul + number * wmul + second number, valid while the number
// is below wlim and the second number below qlim. Decal and Glyph take a slower path, build
// colours the hashed one; kinds with wlim 0 have no entries.
struct KindLayout {
    uint32_t base = 0;
    uint32_t wlim = 0;
    uint32_t wmul = 0;
    uint8_t bmask = 0;
    uint8_t bmul = 0;
    uint8_t qlim = 1;
    bool special = false;
};

inline constexpr std::array<KindLayout, kMaterialKinds> kKindLayout = [] {
    std::array<KindLayout, kMaterialKinds> l{};
    auto unit = [&](MaterialKind k) { l[static_cast<size_t>(k)] = KindLayout{0, 1, 0, 0, 0, 1, false}; };
    auto number = [&](MaterialKind k, uint32_t n) { l[static_cast<size_t>(k)] = KindLayout{0, n, 1, 0, 0, 1, false}; };
    auto flags = [&](MaterialKind k, uint8_t mask) { l[static_cast<size_t>(k)] = KindLayout{0, 1, 0, mask, 1, 1, false}; };
    using K = MaterialKind;
    for (K k : {K::Oob, K::Empty, K::BuildEmpty, K::RkBrennic, K::RkFloor, K::RkRoof, K::WlBrennic, K::WlFloor,
                K::WlRoof, K::GrFull, K::GrJungle, K::BdDoor, K::BdFull, K::Nest})
        unit(k);
    l[static_cast<size_t>(K::Decal)] = KindLayout{0, 7, 0, 0, 0, 1, true};
    l[static_cast<size_t>(K::Glyph)] = KindLayout{0, 165, 0, 0, 0, 1, true};
    l[static_cast<size_t>(K::Build)] = KindLayout{0, 0, 0, 0, 0, 1, true};
    number(K::Background, 4);
    number(K::GrSeed, 4);
    l[static_cast<size_t>(K::RkFull)] = KindLayout{0, 10, 4, 0, 0, 4, false};
    for (K k : {K::RkWall, K::WlWall, K::GrDiagonal, K::GrRoot, K::BdSlope}) flags(k, 1);
    for (K k : {K::RkIn, K::RkOut, K::WlIn, K::WlOut, K::GrIn, K::GrOut, K::GrStalk}) flags(k, 3);
    for (K k : {K::VeinTolt, K::VeinFima, K::VeinMuot}) number(k, 5);
    number(K::Exotic, 26);
    for (K k : {K::GrStem, K::GrTree, K::GrFloor, K::GrRoof, K::FlTree, K::FlGall, K::FlBigMush}) number(k, 2);
    for (K k : {K::GrStickFloor, K::GrGlobeFloor, K::GrMushFloor}) number(k, 8);
    l[static_cast<size_t>(K::GrWall)] = KindLayout{0, 2, 1, 1, 2, 1, false};
    l[static_cast<size_t>(K::GrFlower)] = KindLayout{0, 2, 1, 3, 2, 1, false};
    uint32_t at = 0;
    for (auto& e : l) {
        e.base = at;
        if (e.special || e.wlim == 0) at += e.wlim;
        else at += e.bmask * e.bmul + (e.wlim - 1) * e.wmul + (e.qlim - 1) + 1;
    }
    return l;
}();
inline constexpr uint32_t kBuiltinSlots =
    kKindLayout[kMaterialKinds - 1].base + 1;  // Nest, the last kind, has one entry
static_assert(kBuiltinSlots == 363);
}  // namespace detail

// The material table: the built-in entries and the build colours of the material rows.
class MaterialTable {
public:
    // The entry of a material, or nullptr.
    const MaterialProps* find(const Material& m) const {
        const uint32_t i = index_of(m);
        return i == kNone ? nullptr : &props_[i];
    }
    size_t size() const { return entries_; }
    const MaterialProps& oob() const { return props_[0]; }

    // Built-ins only.
    MaterialTable();
    // Inserts the entries of one row, replacing entries of the same materials.
    // The row must have a key of at least two characters.
    void add_row(const MaterialData& row);

    // Directly indexed entries of the cave's own materials, in a fixed layout.
    static uint32_t builtin_index(const Material& m);
    static constexpr uint32_t kNone = 0xffffffffu;

private:
    uint32_t index_of(const Material& m) const {
        const detail::KindLayout& l = detail::kKindLayout[static_cast<size_t>(m.kind_)];
        if (l.special) [[unlikely]]
            return m.kind_ == MaterialKind::Build ? build_index(m) : builtin_index(m);
        if (m.w_ >= l.wlim || m.q_ >= l.qlim) return kNone;
        return l.base + (m.b_ & l.bmask) * l.bmul + m.w_ * l.wmul + static_cast<uint32_t>(m.q_);
    }
    uint32_t build_index(const Material& m) const;
    void insert_build(const Material& m, const MaterialProps& p);
    void grow();

    struct Slot {
        Material key;
        uint32_t index = kNone;
    };
    std::vector<MaterialProps> props_;
    std::vector<Slot> slots_;  // open addressing, linear probing, capacity a power of two
    uint64_t mask_ = 0;
    size_t builds_ = 0;
    size_t entries_ = 0;
};

// Builds the table from the built-in entries and the rows of the file at `path`. Stops the
// program with "Could not find decoration config file " or "Could not read decoration config
// file " and the quoted path when the file cannot be opened or read, or a row is unusable (a key
// shorter than two characters, a truchet pattern that "truchet.ron" lacks).
MaterialTable build_materials(const std::filesystem::path& path);
// The same from the file's text; `path` names the file in the messages.
MaterialTable materials_from_str(std::string_view text, const std::filesystem::path& path);

// The shared table, built from "materials.ron" in the asset folder on first use.
const MaterialTable& MATERIALS();

inline const MaterialProps& Material::props() const {
    if (const MaterialProps* p = MATERIALS().find(*this)) [[likely]]
        return *p;
    return props_fallback();
}

namespace ron {
template <>
struct Codec<MaterialPhysics> {
    static MaterialPhysics decode(const Value& v, const Ctx& ctx);
    static Value encode(const MaterialPhysics& p);
};
template <>
struct Codec<MaterialData> {
    static MaterialData decode(const Value& v, const Ctx& ctx);
    static Value encode(const MaterialData& d);
};
}  // namespace ron

}  // namespace brennic

template <>
struct std::hash<brennic::Material> {
    size_t operator()(const brennic::Material& m) const noexcept { return m.hash(); }
};
