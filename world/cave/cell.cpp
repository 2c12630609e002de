/*
 * Compares cells, prints them and tells how a material takes part in the evolver passes. Equality
 * and text both branch on the variant first and then read only the payload that variant uses,
 * going down from the cell to its colour and occasion. Floats are compared by bits and printed
 * with nine digits, so finite values that compare unequal also print differently.
 */
#include "world/cave/cell.h"

#include <bit>
#include <cstdio>

namespace brennic {
namespace {

// By bits, a NaN equals an identical NaN while 0.0 and -0.0 differ, the reverse of what == gives.
bool same_float(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

std::string float_text(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string occasion_text(const Occasion<Actor>& o) {
    using K = Occasion<Actor>::Kind;
    switch (o.kind) {
        case K::Never: return "Never";
        case K::Sparse: return "Sparse(" + float_text(o.odds) + ", " + o.value.to_string() + ")";
        case K::SparseOrEmpty: return "SparseOrEmpty(" + float_text(o.odds) + ", " + o.value.to_string() + ")";
        case K::Seasonal: return "Seasonal(" + std::to_string(o.season) + ", " + o.value.to_string() + ")";
        case K::Always: return "Always(" + o.value.to_string() + ")";
    }
    return "?";
}

// A leftover value in a Never occasion takes no part, and neither do odds or season under a kind
// that does not use them.
bool same_occasion(const Occasion<Actor>& a, const Occasion<Actor>& b) {
    using K = Occasion<Actor>::Kind;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case K::Never: return true;
        case K::Sparse:
        case K::SparseOrEmpty: return same_float(a.odds, b.odds) && a.value == b.value;
        case K::Seasonal: return a.season == b.season && a.value == b.value;
        case K::Always: return a.value == b.value;
    }
    return false;
}

}  // namespace

std::string CellColour::to_string() const {
    switch (kind) {
        case Kind::Plain: return "Plain";
        case Kind::Rock: return "Rock";
        case Kind::Growth: return "Growth";
        case Kind::Dark: return "Dark";
        case Kind::Custom: return "Custom(" + float_text(hue) + ", " + float_text(lightness) + ")";
    }
    return "?";
}

bool operator==(const CellColour& a, const CellColour& b) {
    if (a.kind != b.kind) return false;
    return a.kind != CellColour::Kind::Custom || (same_float(a.hue, b.hue) && same_float(a.lightness, b.lightness));
}

PassBits pass_bits(const Material& m) {
    // As mask bits, 7 makes this rock mutable in passes 1, 2 and 4, and 3 makes it a set neighbour
    // in passes 1 and 2 only. A pass with mask 8 neither changes nor counts it.
    if (m.is(MaterialKind::RkTruchet) || m.is(MaterialKind::RkFinal)) return {7, 3};
    const MaterialProps& p = m.props();
    return {p.evolvable, p.fertility};
}

bool Cell::is_fertile(uint8_t mask) const {
    if (kind != Kind::Material) return false;
    // With fertility 3, mask 2 passes and mask 4 fails; mask 0 would accept every material cell.
    return (pass_bits(material).fertility & mask) == mask;
}

std::string Cell::to_string() const {
    switch (kind) {
        case Kind::Empty: return "Empty";
        case Kind::Cavern: return "Cavern";
        case Kind::Retain: return "Retain";
        case Kind::Clone:
        case Kind::CloneOpposite:
            // An offset of (-1, 2) in rock colour reads "Clone((-1, 2), Rock)".
            return std::string(kind == Kind::Clone ? "Clone" : "CloneOpposite") + "((" + std::to_string(dx) +
                   ", " + std::to_string(dy) + "), " + colour.to_string() + ")";
        case Kind::Material:
            return "Material(" + colour.to_string() + ", " + material.to_string() + ", " + occasion_text(occasion) +
                   ")";
    }
    return "?";
}

bool operator==(const Cell& a, const Cell& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Cell::Kind::Empty:
        case Cell::Kind::Cavern:
        case Cell::Kind::Retain: return true;
        case Cell::Kind::Clone:
        case Cell::Kind::CloneOpposite: return a.dx == b.dx && a.dy == b.dy && a.colour == b.colour;
        case Cell::Kind::Material:
            return a.colour == b.colour && a.material == b.material && same_occasion(a.occasion, b.occasion);
    }
    return false;
}

}  // namespace brennic
