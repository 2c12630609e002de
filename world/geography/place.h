#pragma once
// The record the world store keeps for one place, and the root record of a world-data file.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/geography/blueprint.h"
#include "world/cave/decal.h"
#include "world/geography/knowledge.h"
#include "world/geography/lineage.h"
#include "world/geography/link.h"
#include "world/geography/solution.h"
#include "world/geography/speciality.h"
#include "world/geography/action.h"

namespace brennic {

// Who may edit a place. `Password` and `Md5` carry a text from the world-data file that is kept
// verbatim so it survives a save; the game grants no way to use it, so both count as locked, and
// the text is never put into a log or debug form.
class EditPolicy {
public:
    enum class Kind : uint8_t { Open, Password, Md5, Locked };
    static constexpr size_t kCount = 4;

    EditPolicy() = default;
    EditPolicy(Kind k) : kind_(k) {}  // implicit: `EditPolicy p = EditPolicy::Kind::Locked`
    static EditPolicy password(std::string text) { return EditPolicy(Kind::Password, std::move(text)); }
    static EditPolicy md5(std::string text) { return EditPolicy(Kind::Md5, std::move(text)); }

    Kind kind() const { return kind_; }
    // Everything but Open refuses edits.
    bool is_locked() const { return kind_ != Kind::Open; }

    static std::string_view name(Kind k);
    // Debug form: the variant name alone; the text of Password and Md5 is never shown.
    std::string to_string() const { return std::string(name(kind_)); }

    friend bool operator==(const EditPolicy&, const EditPolicy&) = default;

private:
    friend struct ron::Codec<EditPolicy>;
    EditPolicy(Kind k, std::string text) : kind_(k), text_(std::move(text)) {}

    Kind kind_ = Kind::Open;
    std::string text_;  // Password, Md5: only ever read by the stored form
};

enum class PlaceState : uint8_t { Unvisited, Visited };

// Decals keyed by absolute world cell; sorted, so files list them in a stable order.
using Decals = std::map<DecalCell, Decal>;
using Links = std::map<Link, Address>;

struct Place {
    std::optional<std::string> name;
    std::optional<std::string> comment;
    EditPolicy edit_policy{};
    std::optional<std::string> reject;  // why the place is set aside; such places are not used
    std::optional<Lineage> lineage;
    Links links;  // at most one address per kind
    PlaceState state = PlaceState::Unvisited;
    std::optional<Speciality> speciality;
    std::vector<Blueprint> interior;
    Solutions solutions;
    std::vector<Blueprint> secret_interior;
    Decals decals;
    std::optional<Knowledge> knowledge;  // absent and present-but-empty differ, and both are kept
    std::optional<Action> on_enter;
    std::optional<Action> on_look;

    // The link of a kind, or nullptr.
    const Address* link(Link kind) const {
        const auto it = links.find(kind);
        return it == links.end() ? nullptr : &it->second;
    }

    // Puts `blueprint` in place of the first Template of the interior, or appends it when the
    // interior holds none.
    void replace_template(Blueprint blueprint);

    // Debug form: the name, or "_". Nothing else of the record is shown.
    std::string to_string() const { return name ? *name : "_"; }

    friend bool operator==(const Place&, const Place&) = default;
};

// The root record of one world-data file.
struct GeographyData {
    std::unordered_map<Address, Place> places;

    friend bool operator==(const GeographyData&, const GeographyData&) = default;
};

namespace ron {

template <>
struct Codec<EditPolicy> {
    static EditPolicy decode(const Value& v, const Ctx& ctx);
    static Value encode(const EditPolicy& p);
};
template <>
struct Codec<PlaceState> {
    static PlaceState decode(const Value& v, const Ctx& ctx);
    static Value encode(PlaceState s);
};
// A record without a type name; fields equal to their defaults are left out.
template <>
struct Codec<Place> {
    static Place decode(const Value& v, const Ctx& ctx);
    static Value encode(const Place& p);
};
// `places` is required; it is written in address order.
template <>
struct Codec<GeographyData> {
    static GeographyData decode(const Value& v, const Ctx& ctx);
    static Value encode(const GeographyData& d);
};

// The stored form of a file's places, sorted by address; the entries need not be sorted.
Value encode_places(std::vector<std::pair<const Address*, const Place*>> entries);

}  // namespace ron

}  // namespace brennic
