#pragma once
// The cave cell shared by the generator and the world view: open space, placeholders of room
// interiors, or a material with its colour and the actor that may stand on it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "world/material/material.h"
#include "world/base/actor.h"

namespace brennic {

struct CellColour {
    enum class Kind : uint32_t { Plain, Rock, Growth, Dark, Custom };
    Kind kind = Kind::Plain;
    float hue = 0.0f;        // Custom: degrees
    float lightness = 0.0f;  // Custom

    static constexpr CellColour Plain() { return {Kind::Plain}; }
    static constexpr CellColour Rock() { return {Kind::Rock}; }
    static constexpr CellColour Growth() { return {Kind::Growth}; }
    static constexpr CellColour Dark() { return {Kind::Dark}; }
    static constexpr CellColour Custom(float hue, float lightness) { return {Kind::Custom, hue, lightness}; }

    std::string to_string() const;
    // Custom colours compare by their bits, so that equal cells are equal bit for bit.
    friend bool operator==(const CellColour& a, const CellColour& b);
};

// When the actor of a cell is present.
template <class T>
struct Occasion {
    enum class Kind : uint32_t { Never, Sparse, SparseOrEmpty, Seasonal, Always };
    Kind kind = Kind::Never;
    float odds = 0.0f;   // Sparse, SparseOrEmpty
    size_t season = 0;   // Seasonal
    T value{};           // every kind but Never

    static Occasion Never() { return {}; }
    static Occasion Sparse(float odds, const T& v) { return {Kind::Sparse, odds, 0, v}; }
    static Occasion SparseOrEmpty(float odds, const T& v) { return {Kind::SparseOrEmpty, odds, 0, v}; }
    static Occasion Seasonal(size_t season, const T& v) { return {Kind::Seasonal, 0.0f, season, v}; }
    static Occasion Always(const T& v) { return {Kind::Always, 0.0f, 0, v}; }

    bool is_never() const { return kind == Kind::Never; }
};

struct Cell {
    enum class Kind : uint32_t { Empty, Cavern, Retain, Clone, CloneOpposite, Material };
    Kind kind = Kind::Empty;
    int32_t dx = 0, dy = 0;  // Clone, CloneOpposite: offset of the copied cell
    CellColour colour;       // Clone, CloneOpposite, Material
    brennic::Material material;
    Occasion<Actor> occasion;

    static Cell Empty() { return {}; }
    static Cell Cavern() { return with_kind(Kind::Cavern); }
    static Cell Retain() { return with_kind(Kind::Retain); }
    static Cell Clone(int32_t dx, int32_t dy, CellColour c) { return clone_of(Kind::Clone, dx, dy, c); }
    static Cell CloneOpposite(int32_t dx, int32_t dy, CellColour c) {
        return clone_of(Kind::CloneOpposite, dx, dy, c);
    }
    static Cell Material(CellColour c, const brennic::Material& m,
                         const Occasion<Actor>& o = Occasion<Actor>::Never()) {
        Cell cell;
        cell.kind = Kind::Material;
        cell.colour = c;
        cell.material = m;
        cell.occasion = o;
        return cell;
    }
    // The out-of-bounds cell outside the world's generated band.
    static Cell Oob() { return Material(CellColour::Plain(), brennic::Material::Oob()); }

    bool is_material() const { return kind == Kind::Material; }
    bool is(Kind k) const { return kind == k; }

    // Whether the cell counts as a set neighbour for an evolver pass with this mask: only material
    // cells whose fertility holds every bit of the mask.
    bool is_fertile(uint8_t mask) const;

    // Debug form, e.g. "Material(Rock, RkFull(3, 0), Never)".
    std::string to_string() const;

    // Equal variants with equal payloads; fields a variant does not use are ignored.
    friend bool operator==(const Cell& a, const Cell& b);

private:
    static Cell with_kind(Kind k) {
        Cell c;
        c.kind = k;
        return c;
    }
    static Cell clone_of(Kind k, int32_t dx, int32_t dy, CellColour col) {
        Cell c;
        c.kind = k;
        c.dx = dx;
        c.dy = dy;
        c.colour = col;
        return c;
    }
};

// The mutability and fertility bytes that steer the evolver passes for a material; truchet rock
// carries fixed values of its own.
struct PassBits {
    uint8_t mutability = 0;
    uint8_t fertility = 0;
};
PassBits pass_bits(const Material& m);

}  // namespace brennic
