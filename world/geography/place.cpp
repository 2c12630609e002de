/*
 * Converts places and the geography root between their in-memory structs and the generic Value
 * tree, and holds the one edit that swaps a template in a place's interior. Enum values travel as
 * names looked up in the tables below, in both directions. The Place codec is a matched pair:
 * encode leaves a field out when it holds its default, and decode puts that default back when the
 * field is absent, so the two must change together. Saving a whole geography gathers pointers to
 * its entries and hands them to encode_places, which sorts them before anything is encoded.
 */
#include "world/geography/place.h"

#include <algorithm>
#include <array>

#include "world/util/enum_text.h"

namespace brennic {

namespace {
// Indexed by the numeric value of EditPolicy::Kind, so the order must follow the enum: Md5 is 2
// and finds the third name. Decoding uses the same position in reverse, so a reordering would
// change the meaning of stored files.
constexpr std::array<std::string_view, EditPolicy::kCount> kPolicyNames = {"Open", "Password", "Md5", "Locked"};
constexpr std::array<std::string_view, 2> kStateNames = {"Unvisited", "Visited"};
}  // namespace

std::string_view EditPolicy::name(Kind k) { return kPolicyNames.at(static_cast<size_t>(k)); }

// Searches `interior` alone; `secret_interior` is left as it is. Later templates also stay, since
// the search stops at the first match, and the new blueprint takes over that position in the
// order.
void Place::replace_template(Blueprint blueprint) {
    const auto it = std::find_if(interior.begin(), interior.end(),
                                 [](const Blueprint& b) { return b.kind() == Blueprint::Kind::Template; });
    if (it == interior.end()) interior.push_back(std::move(blueprint));
    else *it = std::move(blueprint);
}

namespace ron {

// The name selects the kind first, and the kind then decides which shape is legal: Open and Locked
// must stand bare, while Password and Md5 must wrap one string.
EditPolicy Codec<EditPolicy>::decode(const Value& v, const Ctx& ctx) {
    using K = EditPolicy::Kind;
    const VariantView vv = variant(v, "EditPolicy");
    // The table position doubles as the enum value, so "Locked" gives 3 and casts to Kind::Locked.
    // A negative index means the name is not in the table and must not reach the cast.
    const int i = records::index_of(kPolicyNames, vv.name);
    if (i < 0) records::unknown(vv, "EditPolicy", kPolicyNames);
    const auto kind = static_cast<K>(i);
    if (kind == K::Open || kind == K::Locked) {
        if (vv.shape != VariantView::Shape::Unit)
            throw invalid_type(v, "unit variant EditPolicy::" + std::string(vv.name));
        return EditPolicy(kind);
    }
    const std::string expected = "newtype variant EditPolicy::" + std::string(vv.name);
    records::require_tuple(vv, expected);
    return EditPolicy(kind, vv.single<std::string>(ctx, expected));
}

// Reads the private text through the codec's friendship, as EditPolicy has no public accessor for
// it. The text is written for the same two kinds that decode requires it for.
Value Codec<EditPolicy>::encode(const EditPolicy& p) {
    const std::string name(EditPolicy::name(p.kind_));
    if (p.kind_ == EditPolicy::Kind::Password || p.kind_ == EditPolicy::Kind::Md5)
        return Value::tuple_variant(name, {Value::string(p.text_)});
    return Value::unit_variant(name);
}

PlaceState Codec<PlaceState>::decode(const Value& v, const Ctx&) {
    return records::decode_unit<PlaceState>(v, kStateNames, "PlaceState");
}

Value Codec<PlaceState>::encode(PlaceState s) {
    return Value::unit_variant(std::string(kStateNames.at(static_cast<size_t>(s))));
}

// Fields are looked up by name, so the order of these lines does not matter to the input.
// `optional` keeps absence visible in the struct, whereas `or_default` merges an absent field with
// one that holds the default.
Place Codec<Place>::decode(const Value& v, const Ctx& ctx) {
    const RecordReader r(v, ctx, "Place");
    Place p;
    p.name = r.optional<std::string>("name");
    p.comment = r.optional<std::string>("comment");
    p.edit_policy = r.or_default<EditPolicy>("edit_policy");
    p.reject = r.optional<std::string>("reject");
    p.lineage = r.optional<Lineage>("lineage");
    p.links = r.or_default<Links>("links");
    p.state = r.or_default<PlaceState>("state");
    p.speciality = r.optional<Speciality>("speciality");
    p.interior = r.or_default<std::vector<Blueprint>>("interior");
    p.solutions = r.or_default<Solutions>("solutions");
    p.secret_interior = r.or_default<std::vector<Blueprint>>("secret_interior");
    p.decals = r.or_default<Decals>("decals");
    p.knowledge = r.optional<Knowledge>("knowledge");
    p.on_enter = r.optional<Action>("on_enter");
    p.on_look = r.optional<Action>("on_look");
    return p;
}

Value Codec<Place>::encode(const Place& p) {
    RecordWriter w;
    w.optional("name", p.name);
    w.optional("comment", p.comment);
    // Each skip condition has to match what decode supplies for a missing field. Here a missing
    // policy decodes as Open, so Open may be dropped but Locked has to be written.
    w.field_if(p.edit_policy.kind() != EditPolicy::Kind::Open, "edit_policy", p.edit_policy);
    w.optional("reject", p.reject);
    w.optional("lineage", p.lineage);
    w.field_if(!p.links.empty(), "links", p.links);
    w.field_if(p.state != PlaceState::Unvisited, "state", p.state);
    w.optional("speciality", p.speciality);
    w.field_if(!p.interior.empty(), "interior", p.interior);
    w.field_if(!p.solutions.empty(), "solutions", p.solutions);
    w.field_if(!p.secret_interior.empty(), "secret_interior", p.secret_interior);
    w.field_if(!p.decals.empty(), "decals", p.decals);
    w.optional("knowledge", p.knowledge);
    w.optional("on_enter", p.on_enter);
    w.optional("on_look", p.on_look);
    return w.finish();
}

GeographyData Codec<GeographyData>::decode(const Value& v, const Ctx& ctx) {
    const RecordReader r(v, ctx, "GeographyData");
    return GeographyData{r.required<std::unordered_map<Address, Place>>("places")};
}

Value encode_places(std::vector<std::pair<const Address*, const Place*>> entries) {
    // Compares the addresses pointed to, not the pointers, whose order would depend on memory
    // layout. The vector was taken by value, so sorting does not disturb the caller's list.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    Entries out;
    out.reserve(entries.size());
    for (const auto& [address, place] : entries) out.emplace_back(ron::encode(*address), ron::encode(*place));
    RecordWriter w;
    w.raw("places", Value::map(std::move(out)));
    return w.finish();
}

Value Codec<GeographyData>::encode(const GeographyData& d) {
    std::vector<std::pair<const Address*, const Place*>> entries;
    entries.reserve(d.places.size());
    // Iteration order of the unordered map is unspecified, which is why the sort follows. Storing
    // pointers avoids copying whole places, and they stay valid because `d` is not changed during
    // the call.
    for (const auto& [address, place] : d.places) entries.emplace_back(&address, &place);
    return encode_places(std::move(entries));
}

}  // namespace ron

}  // namespace brennic
