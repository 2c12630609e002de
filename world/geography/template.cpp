#include "world/geography/template.h"

#include <iostream>

#include "core/log.h"
#include "core/fatal.h"
#include "world/geography/geography.h"
#include "world/geography/lineage_knowledge.h"
#include "world/util/asset.h"
#include "world/geography/secret_register.h"

namespace brennic {

namespace {

constexpr const char* kNoSourceTemplate =
    "fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-jelgawibow-biworvisf";

struct Resolved {
    std::vector<Blueprint> blueprints;
    bool fallback = false;  // the interior of the fallback place
};

Resolved resolve(const Geography& geography, const std::string& name, const Address& address) {
    const Expertise expertise = Expertise::Architect{name};
    std::optional<Address> source;
    if (const std::optional<Lineage> lineage = geography.get_lineage(address))
        source = LineageKnowledge::locate_knowledge(*lineage, geography, expertise);
    const auto& base = base_templates();
    if (!source) {
        const auto it = base.find(name);
        if (it != base.end()) source = it->second;
    }
    if (source) {
        const Place place = geography.get(*source);
        if (place.speciality) {
            if (const auto* architect = place.speciality->get_if<Speciality::Architect>())
                return Resolved{architect->template_, false};
        }
    }
    return Resolved{geography.get(no_source_template()).interior, true};
}

// Walks templates and clones, remembering which are being expanded so that a template or a place
// that reaches itself again is cut instead of expanded without end.
class Expansion {
public:
    Expansion(const Geography& geography, const SecretRegister& secrets) : geography_(geography), secrets_(secrets) {}

    void collect_place(const Address& address, std::vector<Blueprint>& out) {
        if (!enter_place(address)) return;
        const Place place = geography_.get(address);
        if (secrets_.is_unlocked(geography_, address, Puzzle::A)) collect_list(place.secret_interior, address, false, out);
        collect_list(place.interior, address, false, out);
        places_.pop_back();
    }

    void collect_list(const std::vector<Blueprint>& list, const Address& address, bool in_fallback,
                      std::vector<Blueprint>& out) {
        for (const Blueprint& b : list) {
            if (const auto* t = b.get_if<Blueprint::Template>()) {
                if (!enter_template(b, address, in_fallback)) continue;
                const Resolved r = resolve(geography_, t->name, address);
                collect_list(r.blueprints, address, r.fallback, out);
                templates_.pop_back();
            } else if (const auto* c = b.get_if<Blueprint::Clone>()) {
                collect_place(c->address, out);
            } else if (!b.get_if<Blueprint::Script>() && !b.get_if<Blueprint::Description>()) {
                out.push_back(b);
            }
        }
    }

    std::optional<Blueprint> search_place(const Address& address, const BlueprintQuery& query) {
        if (!enter_place(address)) return std::nullopt;
        const Place place = geography_.get(address);
        std::optional<Blueprint> found;
        if (secrets_.is_unlocked(geography_, address, Puzzle::A))
            found = search_list(place.secret_interior, address, false, query);
        if (!found) found = search_list(place.interior, address, false, query);
        places_.pop_back();
        return found;
    }

    std::optional<Blueprint> search_list(const std::vector<Blueprint>& list, const Address& address, bool in_fallback,
                                         const BlueprintQuery& query) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const Blueprint& b = *it;
            if (query(b)) return b;
            std::optional<Blueprint> found;
            if (const auto* t = b.get_if<Blueprint::Template>()) {
                if (!enter_template(b, address, in_fallback)) continue;
                const Resolved r = resolve(geography_, t->name, address);
                found = search_list(r.blueprints, address, r.fallback, query);
                templates_.pop_back();
            } else if (const auto* c = b.get_if<Blueprint::Clone>()) {
                found = search_place(c->address, query);
            }
            if (found) return found;
        }
        return std::nullopt;
    }

private:
    bool enter_place(const Address& address) {
        for (const Address& a : places_) {
            if (a == address) {
                log::warn("Not expanding " + address.to_debug() + " again inside itself");
                return false;
            }
        }
        places_.push_back(address);
        return true;
    }

    bool enter_template(const Blueprint& b, const Address& address, bool in_fallback) {
        // Every unknown name falls back to the same place, so a template there would lead back to it.
        if (in_fallback) {
            log::warn("Not expanding " + b.to_string() + " inside the fallback template");
            return false;
        }
        const std::string& name = b.get_if<Blueprint::Template>()->name;
        for (const auto& [expanding, at] : templates_) {
            if (expanding == name && at == address) {
                log::warn("Not expanding " + b.to_string() + " again inside itself");
                return false;
            }
        }
        templates_.emplace_back(name, address);
        return true;
    }

    const Geography& geography_;
    const SecretRegister& secrets_;
    std::vector<Address> places_;                             // clones (and the root place) being expanded
    std::vector<std::pair<std::string, Address>> templates_;  // templates being expanded, with their place
};

}  // namespace

const std::unordered_map<std::string, Address>& base_templates() {
    static const auto table = load_ron_asset<std::unordered_map<std::string, Address>>("templates.ron");
    return table;
}

const Address& no_source_template() {
    static const Address address = [] {
        const std::optional<Address> a = Address::from_latin(kNoSourceTemplate);
        if (!a) throw Fatal("NO_SOURCE_TEMPLATE must be a valid address");
        return *a;
    }();
    return address;
}

std::vector<Blueprint> collect_blueprints(const Geography& geography, const Address& address,
                                          const SecretRegister& secrets) {
    std::vector<Blueprint> out;
    Expansion(geography, secrets).collect_place(address, out);
    return out;
}

std::vector<Blueprint> collect_these_blueprints(const Geography& geography, std::vector<Blueprint> blueprints,
                                                const Address& address, const SecretRegister& secrets) {
    std::vector<Blueprint> out;
    Expansion(geography, secrets).collect_list(blueprints, address, false, out);
    return out;
}

std::vector<Blueprint> resolve_template(const Geography& geography, const std::string& name, const Address& address) {
    return resolve(geography, name, address).blueprints;
}

std::optional<Blueprint> search_blueprints(const Geography& geography, const Address& address,
                                           const SecretRegister& secrets, const BlueprintQuery& query) {
    return Expansion(geography, secrets).search_place(address, query);
}

std::optional<Blueprint> search_these_blueprints(const Geography& geography, std::vector<Blueprint> blueprints,
                                                 const Address& address, const SecretRegister& secrets,
                                                 const BlueprintQuery& query) {
    return Expansion(geography, secrets).search_list(blueprints, address, false, query);
}

std::optional<ScriptState> get_script_state(const Geography& geography, const Address& address,
                                            const SecretRegister& secrets, const ScriptKey& key) {
    const auto found = search_blueprints(geography, address, secrets, [&](const Blueprint& b) {
        const auto* script = b.get_if<Blueprint::Script>();
        return script && script->key == key;
    });
    if (!found) return std::nullopt;
    return found->get_if<Blueprint::Script>()->state;
}

std::optional<std::unordered_map<std::string, std::string>> search_values(const Geography& geography,
                                                                          const Address& address,
                                                                          const SecretRegister& secrets) {
    const auto found = search_blueprints(geography, address, secrets,
                                         [](const Blueprint& b) { return b.get_if<Blueprint::Values>() != nullptr; });
    if (!found) return std::nullopt;
    return found->get_if<Blueprint::Values>()->values;
}

std::optional<std::string> search_description(const Geography& geography, const Address& address,
                                              const SecretRegister& secrets) {
    const auto found = search_blueprints(geography, address, secrets,
                                         [](const Blueprint& b) { return b.get_if<Blueprint::Description>() != nullptr; });
    if (!found) return std::nullopt;
    return found->get_if<Blueprint::Description>()->text;
}

std::optional<std::string> search_background(const Geography& geography, const Address& address,
                                             const SecretRegister& secrets) {
    const auto found = search_blueprints(geography, address, secrets,
                                         [](const Blueprint& b) { return b.get_if<Blueprint::SvgBackground>() != nullptr; });
    if (!found) return std::nullopt;
    return found->get_if<Blueprint::SvgBackground>()->path;
}

std::optional<std::string> search_template_name(const Geography& geography, const Address& address,
                                                const SecretRegister& secrets) {
    const auto found = search_blueprints(geography, address, secrets,
                                         [](const Blueprint& b) { return b.get_if<Blueprint::Template>() != nullptr; });
    if (!found) return std::nullopt;
    return found->get_if<Blueprint::Template>()->name;
}

std::pair<RoomPalette, RoomPalette> get_colours_for(const Geography& geography, const Address& address) {
    const uint32_t p = static_cast<uint32_t>(room_path(address));
    const uint32_t k = static_cast<uint32_t>(p * 0xB83E72BBu) % 6;

    RoomPalette lineage_palette{{RoomPalette::Colour{0.0f, 1.0f}, RoomPalette::Colour{0.0f, 1.0f},
                                 RoomPalette::Colour{0.0f, 1.0f}}};
    if (const std::optional<Lineage> lineage = geography.get_lineage(address))
        lineage_palette = RoomPalette::from_address(lineage->address);

    const RoomPalette settlement = RoomPalette::from_address(Geography::file_key(address));
    static constexpr size_t kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    RoomPalette reordered;
    for (size_t i = 0; i < 3; ++i) reordered.colours[i] = settlement.colours[kOrders[k][i]];
    return {reordered, lineage_palette};
}

}  // namespace brennic
