/*
 * Answers questions about a place's trade, such as its expertise, display name, lore and weight,
 * and converts it to debug text and to a saved record. Each query looks at which alternative the
 * variant holds and returns nothing where the trade has no answer to give. Debug text is built by
 * DebugFields from the dbg overloads and shows absent values as None, while the codec mostly
 * leaves them out. Decoding and encoding mirror each other field by field, so a new field needs a
 * line in both as well as in to_string.
 */
#include "world/geography/speciality.h"

#include <array>

#include "world/util/enum_text.h"
#include "world/util/overload.h"

namespace brennic {

namespace {
using S = Speciality;
// The position is the numeric value of the Kind, used by kind_name in one direction and by decode
// in the other. The names are also the ones written to saved records, so renaming an entry makes
// older records unreadable.
constexpr std::array<std::string_view, Speciality::kCount> kNames = {
    "Botanist", "Zoologist", "Storyteller", "Architect", "Maker", "Trader", "SecretHolder", "Mixologist", "Navigator",
};

// ---- debug text pieces ----
std::string dbg(const std::string& s) { return records::quoted(s); }
// The two integer widths have their own overloads; a plain int would convert to either equally
// well and fail to compile as ambiguous.
std::string dbg(uint64_t n) { return std::to_string(n); }
std::string dbg(uint32_t n) { return std::to_string(n); }
std::string dbg(const Species& s) { return s.to_string(); }
std::string dbg(const Address& a) { return a.to_debug(); }
std::string dbg(const Expertise& e) { return e.to_string(); }
std::string dbg(const Blueprint& b) { return b.to_string(); }
std::string dbg(const Solution& s) { return s.to_string(); }
std::string dbg(Puzzle p) { return std::string(to_string(p)); }
template <class A, class B>
std::string dbg(const std::pair<A, B>& p) {
    // The templates call dbg on their parts, and such a call finds the overloads declared above
    // the template. A new element type therefore needs its overload before the containers that
    // hold it, as pairs stand before vectors here.
    return "(" + dbg(p.first) + ", " + dbg(p.second) + ")";
}
template <class T>
std::string dbg(const std::optional<T>& o) {
    return o ? "Some(" + dbg(*o) + ")" : "None";
}
template <class T>
std::string dbg(const std::vector<T>& xs) {
    std::string out = "[";
    for (size_t i = 0; i < xs.size(); ++i) out += (i ? ", " : "") + dbg(xs[i]);
    return out + "]";
}
template <class K, class V>
std::string dbg(const std::unordered_map<K, V>& m) {
    std::string out = "{";
    bool first = true;
    // Entries come in the hash map's own order, so text with several of them is not suited to
    // comparing two specialities.
    for (const auto& [k, v] : m) {
        out += (first ? "" : ", ") + dbg(k) + ": " + dbg(v);
        first = false;
    }
    return out + "}";
}

// "Name { a: x, b: y }"
class DebugFields {
public:
    explicit DebugFields(std::string_view name) : out_(name) {}
    template <class T>
    DebugFields& field(std::string_view name, const T& x) {
        // The first field opens the brace and later ones add a comma. A trader with neither side
        // set comes out as Trader { wants: None, provides: None }.
        out_ += first_ ? " { " : ", ";
        first_ = false;
        out_ += std::string(name) + ": " + dbg(x);
        return *this;
    }
    // The brace is closed only if a field opened it; without fields the bare name is returned.
    std::string finish() { return first_ ? out_ : out_ + " }"; }

private:
    std::string out_;
    bool first_ = true;
};
}  // namespace

std::optional<Expertise> Speciality::expertise() const {
    // The lambdas spell out their return type because std::visit needs the same type from all of
    // them, and a bare nullopt would have a type of its own.
    return std::visit(
        Overload{
            [](const Botanist& b) -> std::optional<Expertise> {
                // An expertise is about something definite, so without a species there is none.
                // The next four trades follow the same rule with their own key field: species,
                // cycle, name and origin.
                if (!b.species) return std::nullopt;
                return Expertise::Botanist{*b.species};
            },
            [](const Zoologist& z) -> std::optional<Expertise> {
                if (!z.species) return std::nullopt;
                return Expertise::Zoologist{*z.species};
            },
            [](const Storyteller& s) -> std::optional<Expertise> {
                if (!s.cycle) return std::nullopt;
                // The index goes along with the cycle, so two stories of one cycle give different
                // expertises.
                return Expertise::Storyteller{*s.cycle, s.index};
            },
            [](const Architect& a) -> std::optional<Expertise> {
                if (!a.name) return std::nullopt;
                return Expertise::Architect{*a.name};
            },
            [](const Maker& m) -> std::optional<Expertise> {
                if (!m.origin) return std::nullopt;
                return Expertise::Maker{*m.origin};
            },
            [](const auto&) -> std::optional<Expertise> { return std::nullopt; },
        },
        value);
}

// An empty result does not mean that the trade lacks an expertise: an architect's name is withheld
// here but still makes up the expertise above.
std::optional<std::string> Speciality::name() const {
    if (const auto* b = get_if<Botanist>()) return b->name;
    if (const auto* z = get_if<Zoologist>()) return z->name;
    if (const auto* m = get_if<Maker>()) return m->name;
    if (const auto* s = get_if<Storyteller>()) {
        if (!s->cycle) return std::nullopt;
        // Cycle "Tides" with index 3 gives "Tides (3)". The index alone is no name, hence the
        // check before it.
        return *s->cycle + " (" + std::to_string(s->index) + ")";
    }
    // Architects, mixologists and navigators keep a name field that is not shown.
    return std::nullopt;
}

std::optional<std::string> Speciality::lore() const {
    if (const auto* b = get_if<Botanist>()) return b->lore;
    if (const auto* z = get_if<Zoologist>()) return z->lore;
    if (const auto* s = get_if<Storyteller>()) return s->lore;
    if (const auto* m = get_if<Maker>()) return m->lore;
    // Architects, mixologists and navigators also have a lore field, which appears in the debug
    // text and the saved record but is not returned here.
    return std::nullopt;
}

std::optional<uint32_t> Speciality::weight() const {
    // A maker's weight is stored and may be absent. Botanists and zoologists have no such field
    // and take the count of their species instead, so theirs is absent exactly when the species
    // is.
    if (const auto* m = get_if<Maker>()) return m->weight;
    if (const auto* b = get_if<Botanist>()) {
        if (!b->species) return std::nullopt;
        return b->species->count();
    }
    if (const auto* z = get_if<Zoologist>()) {
        if (!z->species) return std::nullopt;
        return z->species->count();
    }
    return std::nullopt;
}

// A value outside the enum makes at() throw std::out_of_range.
std::string_view Speciality::kind_name(Kind k) { return kNames.at(static_cast<size_t>(k)); }

std::string Speciality::to_string() const {
    // The name is set first and the visitor adds the fields in the order of its calls. Nothing is
    // skipped when empty, so an unset species reads None and an empty list reads [].
    DebugFields d(kind_name(kind()));
    std::visit(Overload{
                   [&](const Botanist& x) {
                       d.field("name", x.name).field("lore", x.lore).field("species", x.species).field("sources", x.sources);
                   },
                   [&](const Zoologist& x) { d.field("name", x.name).field("lore", x.lore).field("species", x.species); },
                   [&](const Storyteller& x) { d.field("cycle", x.cycle).field("index", x.index).field("lore", x.lore); },
                   [&](const Architect& x) { d.field("name", x.name).field("lore", x.lore).field("template", x.template_); },
                   [&](const Maker& x) {
                       d.field("origin", x.origin).field("name", x.name).field("lore", x.lore).field("weight", x.weight);
                   },
                   [&](const Trader& x) { d.field("wants", x.wants).field("provides", x.provides); },
                   [&](const SecretHolder& x) {
                       d.field("target", x.target).field("solutions", x.solutions).field("quests", x.quests);
                   },
                   [&](const Mixologist& x) {
                       d.field("name", x.name).field("lore", x.lore).field("ingredients", x.ingredients);
                   },
                   [&](const Navigator& x) { d.field("name", x.name).field("lore", x.lore).field("waypoints", x.waypoints); },
               },
               value);
    return d.finish();
}

namespace ron {

Speciality Codec<Speciality>::decode(const Value& v, const Ctx& ctx) {
    const VariantView vv = variant(v, "Speciality");
    const int i = records::index_of(kNames, vv.name);
    // This must not return, since -1 would then be cast to a Kind below.
    if (i < 0) records::unknown(vv, "Speciality", kNames);
    // Every trade is written with its parentheses, even when all its fields are left out.
    if (vv.shape != VariantView::Shape::Record) throw invalid_type(v, "struct variant Speciality::" + std::string(vv.name));
    const RecordReader r = vv.record(ctx);
    using Points = std::vector<S::Point>;
    // The braced values go to the members by position. Name and lore have the same type, so
    // swapping them would still compile and silently exchange the two.
    switch (static_cast<S::Kind>(i)) {
        case S::Kind::Botanist:
            // An absent optional field becomes nullopt and an absent list becomes empty, which
            // restores what encode left out.
            return S::Botanist{r.optional<std::string>("name"), r.optional<std::string>("lore"),
                               r.optional<Species>("species"), r.or_default<Points>("sources")};
        case S::Kind::Zoologist:
            return S::Zoologist{r.optional<std::string>("name"), r.optional<std::string>("lore"),
                                r.optional<Species>("species")};
        case S::Kind::Storyteller: {
            S::Storyteller s;
            s.cycle = r.optional<std::string>("cycle");
            // The one required field of a speciality. Encode writes it even when there is no
            // cycle, so its own records have it.
            s.index = r.required<uint64_t>("index");
            s.lore = r.optional<std::string>("lore");
            return s;
        }
        case S::Kind::Architect:
            return S::Architect{r.optional<std::string>("name"), r.optional<std::string>("lore"),
                                r.or_default<std::vector<Blueprint>>("template")};
        case S::Kind::Maker:
            return S::Maker{r.optional<Address>("origin"), r.optional<std::string>("name"),
                            r.optional<std::string>("lore"), r.optional<uint32_t>("weight")};
        case S::Kind::Trader: return S::Trader{r.optional<Expertise>("wants"), r.optional<Expertise>("provides")};
        case S::Kind::SecretHolder:
            return S::SecretHolder{r.optional<Address>("target"), r.or_default<Solutions>("solutions"),
                                   r.or_default<std::vector<S::Quest>>("quests")};
        case S::Kind::Mixologist:
            return S::Mixologist{r.optional<std::string>("name"), r.optional<std::string>("lore"),
                                 r.or_default<std::unordered_map<Expertise, uint64_t>>("ingredients")};
        case S::Kind::Navigator:
            return S::Navigator{r.optional<std::string>("name"), r.optional<std::string>("lore"),
                                r.or_default<Points>("waypoints")};
    }
    // Reached only if a Kind has no case above, as each case returns. The function has no value to
    // give at this point and depends on this call not coming back.
    records::unknown(vv, "Speciality", kNames);
}

Value Codec<Speciality>::encode(const Speciality& s) {
    RecordWriter w;
    std::visit(Overload{
                   [&](const S::Botanist& x) {
                       w.optional("name", x.name).optional("lore", x.lore).optional("species", x.species);
                       // An empty list is left out, and or_default in decode turns the missing
                       // field back into an empty one. The other lists and maps below are treated
                       // alike.
                       w.field_if(!x.sources.empty(), "sources", x.sources);
                   },
                   [&](const S::Zoologist& x) {
                       w.optional("name", x.name).optional("lore", x.lore).optional("species", x.species);
                   },
                   [&](const S::Storyteller& x) {
                       // Written even when absent, as None.
                       w.field("cycle", x.cycle).field("index", x.index).field("lore", x.lore);
                   },
                   [&](const S::Architect& x) {
                       w.optional("name", x.name).optional("lore", x.lore);
                       // The member ends in an underscore because template is a C++ keyword. The
                       // saved name has none, and decode reads it in that form.
                       w.field_if(!x.template_.empty(), "template", x.template_);
                   },
                   [&](const S::Maker& x) {
                       w.optional("origin", x.origin).optional("name", x.name).optional("lore", x.lore);
                       // Goes through field instead of optional, so the record has a weight entry
                       // even when the value is absent, unlike the three fields before it.
                       w.field("weight", x.weight);
                   },
                   [&](const S::Trader& x) { w.optional("wants", x.wants).optional("provides", x.provides); },
                   [&](const S::SecretHolder& x) {
                       w.optional("target", x.target);
                       w.field_if(!x.solutions.empty(), "solutions", x.solutions);
                       w.field_if(!x.quests.empty(), "quests", x.quests);
                   },
                   [&](const S::Mixologist& x) {
                       w.optional("name", x.name).optional("lore", x.lore);
                       w.field_if(!x.ingredients.empty(), "ingredients", x.ingredients);
                   },
                   [&](const S::Navigator& x) {
                       w.optional("name", x.name).optional("lore", x.lore);
                       w.field_if(!x.waypoints.empty(), "waypoints", x.waypoints);
                   },
               },
               s.value);
    // The trade's name becomes the name of the record, and decode picks the alternative by it.
    // Even with no fields written it has to remain a record, because decode refuses other shapes.
    return w.finish(std::string(Speciality::kind_name(s.kind())));
}

}  // namespace ron

}  // namespace brennic
