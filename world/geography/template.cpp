#include "world/geography/template.h"

#include <algorithm>
#include <unordered_set>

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
    Address source;  // the architect's place, or the fallback place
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
                return Resolved{architect->template_, *source};
        }
    }
    return Resolved{geography.get(no_source_template()).interior, no_source_template()};
}

// One list being expanded: a place's own blueprints (the root place or a clone), or a template's
// design as seen from the place `at`, whose lineage resolves the names inside it. A design is
// known by its source place, so that every name leading to the fallback place is the same design.
struct Frame {
    bool is_template = false;
    Address source;
    Address at;
    friend bool operator==(const Frame&, const Frame&) = default;
};

struct FrameHash {
    size_t operator()(const Frame& f) const noexcept {
        const std::hash<Address> h;
        return (h(f.source) * 31 + h(f.at)) * 2 + f.is_template;
    }
};

// Walks templates and clones. A frame met again inside itself is a cycle and is cut there; a frame
// met again elsewhere reuses its first result (when no cycle was cut inside it), so that a chain of
// places each cloning the next twice costs one expansion per place, not one per path. Every element
// walked or reused counts against one budget, so that what still fans out (cycles among such
// chains, or an output that doubles at every step) stops at kMaxExpandedBlueprints.
class Expansion {
public:
    // A collection appends to `out`; a search leaves it out.
    Expansion(const Geography& geography, const SecretRegister& secrets, const Address& root,
              std::vector<Blueprint>* out = nullptr)
        : geography_(geography), secrets_(secrets), root_(root), out_(out) {}

    void collect_place(const Address& address, const Blueprint* cause) {
        const Frame frame{false, address, address};
        enter(frame, cause, collected_, [&] {
            const size_t begin = out_->size();
            const Place place = geography_.get(address);
            if (secrets_.is_unlocked(geography_, address, Puzzle::A)) collect_list(place.secret_interior, address);
            collect_list(place.interior, address);
            return Range{begin, out_->size()};
        });
    }

    void collect_list(const std::vector<Blueprint>& list, const Address& address) {
        for (const Blueprint& b : list) {
            if (!spend(1)) return;
            if (const auto* t = b.get_if<Blueprint::Template>()) {
                const Resolved r = resolve(geography_, t->name, address);
                const Frame frame{true, r.source, address};
                enter(frame, &b, collected_, [&] {
                    const size_t begin = out_->size();
                    collect_list(r.blueprints, address);
                    return Range{begin, out_->size()};
                });
            } else if (const auto* c = b.get_if<Blueprint::Clone>()) {
                collect_place(c->address, &b);
            } else if (!b.get_if<Blueprint::Script>() && !b.get_if<Blueprint::Description>()) {
                out_->push_back(b);
            }
        }
    }

    std::optional<Blueprint> search_place(const Address& address, const Blueprint* cause,
                                          const BlueprintQuery& query) {
        const Frame frame{false, address, address};
        return enter(frame, cause, found_, [&] {
            const Place place = geography_.get(address);
            std::optional<Blueprint> found;
            if (secrets_.is_unlocked(geography_, address, Puzzle::A))
                found = search_list(place.secret_interior, address, query);
            if (!found) found = search_list(place.interior, address, query);
            return found;
        });
    }

    std::optional<Blueprint> search_list(const std::vector<Blueprint>& list, const Address& address,
                                         const BlueprintQuery& query) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (!spend(1)) return std::nullopt;
            const Blueprint& b = *it;
            if (query(b)) return b;
            std::optional<Blueprint> found;
            if (const auto* t = b.get_if<Blueprint::Template>()) {
                const Resolved r = resolve(geography_, t->name, address);
                const Frame frame{true, r.source, address};
                found = enter(frame, &b, found_, [&] { return search_list(r.blueprints, address, query); });
            } else if (const auto* c = b.get_if<Blueprint::Clone>()) {
                found = search_place(c->address, &b, query);
            }
            if (found) return found;
        }
        return std::nullopt;
    }

private:
    // Where a frame's expansion stands in the output.
    struct Range {
        size_t begin = 0;
        size_t end = 0;
    };

    // The result of `expand` for the frame: an empty result when the frame is already being
    // expanded (a cycle), the earlier result when there is one.
    template <class R, class F>
    R enter(const Frame& frame, const Blueprint* cause, std::unordered_map<Frame, R, FrameHash>& memo, F&& expand) {
        if (std::find(stack_.begin(), stack_.end(), frame) != stack_.end()) {
            // One line per cycle, however many ways lead into it.
            if (cut_frames_.insert(frame).second)
                log::warn("Not expanding " + (cause ? cause->to_string() : frame.source.to_debug()) +
                          " again inside itself");
            cut_ = true;
            return R{};
        }
        if (const auto it = memo.find(frame); it != memo.end()) {
            R reused = it->second;
            charge(reused);
            return reused;
        }
        const bool outer_cut = cut_;
        cut_ = false;
        stack_.push_back(frame);
        R result = expand();
        stack_.pop_back();
        // Only a result without a cut is the same wherever the frame is met: what a cycle cuts
        // depends on the way that led to it.
        if (!cut_ && !stopped_) memo.emplace(frame, result);
        cut_ = cut_ || outer_cut;
        return result;
    }

    // Counts up to n elements against the budget and gives how many it granted; logs once when
    // the budget runs out.
    size_t take(size_t n) {
        const size_t granted = stopped_ ? 0 : std::min(n, kMaxExpandedBlueprints - spent_);
        spent_ += granted;
        if (granted < n && !stopped_) {
            stopped_ = true;
            log::warn("Stopped expanding the blueprints of " + root_.to_debug() + " at " +
                      std::to_string(kMaxExpandedBlueprints) + " elements: its templates or clones fan out too far");
        }
        return granted;
    }
    bool spend(size_t n) { return take(n) == n; }

    // A reused result counts again. A collection copies it to the end of the output, as much of it
    // as the budget allows.
    void charge(Range& range) {
        const size_t n = take(range.end - range.begin);
        const size_t at = out_->size();
        // Room first, so that the elements copied stay where they are; growing by doubling, so
        // that many small copies stay linear.
        if (out_->capacity() < at + n) out_->reserve(std::max(at + n, 2 * out_->capacity()));
        for (size_t i = 0; i < n; ++i) out_->push_back((*out_)[range.begin + i]);
        range = Range{at, at + n};
    }
    void charge(std::optional<Blueprint>&) { take(1); }

    const Geography& geography_;
    const SecretRegister& secrets_;
    const Address root_;  // named in the log line when the budget is spent
    std::vector<Blueprint>* out_;
    std::vector<Frame> stack_;
    std::unordered_map<Frame, Range, FrameHash> collected_;
    std::unordered_map<Frame, std::optional<Blueprint>, FrameHash> found_;
    std::unordered_set<Frame, FrameHash> cut_frames_;  // the cycles logged
    bool cut_ = false;                                  // a cycle was cut inside the frame being expanded
    size_t spent_ = 0;
    bool stopped_ = false;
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
    Expansion(geography, secrets, address, &out).collect_place(address, nullptr);
    return out;
}

std::vector<Blueprint> collect_these_blueprints(const Geography& geography, std::vector<Blueprint> blueprints,
                                                const Address& address, const SecretRegister& secrets) {
    std::vector<Blueprint> out;
    Expansion(geography, secrets, address, &out).collect_list(blueprints, address);
    return out;
}

std::vector<Blueprint> resolve_template(const Geography& geography, const std::string& name, const Address& address) {
    return resolve(geography, name, address).blueprints;
}

std::optional<Blueprint> search_blueprints(const Geography& geography, const Address& address,
                                           const SecretRegister& secrets, const BlueprintQuery& query) {
    return Expansion(geography, secrets, address).search_place(address, nullptr, query);
}

std::optional<Blueprint> search_these_blueprints(const Geography& geography, std::vector<Blueprint> blueprints,
                                                 const Address& address, const SecretRegister& secrets,
                                                 const BlueprintQuery& query) {
    return Expansion(geography, secrets, address).search_list(blueprints, address, query);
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
